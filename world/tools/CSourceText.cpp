/*
 * Loads a readable content source, keeps its raw lines, and derives from them the numbered word
 * lines that statement readers walk through. Readers then use the same object to check word counts
 * and number ranges. Each failed check ends in one throwing function, so reading stops at the
 * first error.
 */
#include "world/tools/CSourceText.h"

#include <fstream>
#include <sstream>

CContentError::CContentError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what)
{
}

namespace {

// Splits a line into words; an unclosed quote fails.
bool SplitWords(const std::string& text, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // A quote opens a text only at the start of a word: ab"c d" gives the two words ab"c and
        // d". An empty pair of quotes still gives a word, an empty one.
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return true;
}

} // namespace

CSourceText::CSourceText(const std::string& path) : m_Path(path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(0, "the source cannot be read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string all = bytes.str();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string text = all.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        m_Raw.push_back(text);
        start = end + 1;
    }
    // Comment lines are dropped before splitting, so a lone quote in them does no harm. Lines
    // without words are dropped too, so readers may use m_Words[0] unchecked.
    for (size_t i = 0; i < m_Raw.size(); ++i) {
        TSourceLine line;
        line.m_Number = static_cast<int>(i + 1);
        line.m_Text = m_Raw[i];
        if (!line.m_Text.empty() && line.m_Text[0] == '#')
            continue;
        if (!SplitWords(line.m_Text, line.m_Words))
            Fail(line.m_Number, "a quoted text is not closed");
        if (!line.m_Words.empty())
            m_Lines.push_back(line);
    }
}

void CSourceText::Fail(int line, const std::string& what) const
{
    throw CContentError(m_Path, line, what);
}

unsigned long CSourceText::Number(const TSourceLine& line, size_t word, unsigned long maximum) const
{
    if (word >= line.m_Words.size())
        Fail(line.m_Number, "a number is missing after \"" + line.m_Words[0] + "\"");
    const std::string& text = line.m_Words[word];
    // Only digits pass, because stoul alone would also take "-1" and wrap it to a huge value.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        Fail(line.m_Number, "\"" + text + "\" is not a number");
    const unsigned long value = std::stoul(text);
    if (value > maximum)
        Fail(line.m_Number, text + " is larger than " + std::to_string(maximum));
    return value;
}

void CSourceText::Expect(const TSourceLine& line, size_t words, bool atLeast) const
{
    // The count includes the keyword, the message does not: "size 40" checked against 3 words
    // reports 2 values expected and 1 found.
    const size_t n = line.m_Words.size();
    if (n == words || (atLeast && n > words))
        return;
    Fail(line.m_Number, "\"" + line.m_Words[0] + "\" takes " + (atLeast ? "at least " : "") +
                            std::to_string(words - 1) + " values, the line has " + std::to_string(n - 1));
}
