/*
 * Splits a text into words, runs of white space and delimited pieces, appending them to the
 * caller's list without clearing it. One pass looks at each character, decides whether it ends the
 * current token and whether it belongs to that token or starts the next. The delimiter pairs
 * decide where pieces open and close, and the delimiters stay in the tokens.
 */
#include "QVLib/CTokenizer.h"

#include <cwctype>

namespace qv {

bool CTokenizer::IsDelimiterStart(qvchar c) const
{
    for (const SDelimiter& d : m_Delimiters) {
        if (d.start == c)
            return true;
    }
    return false;
}

bool CTokenizer::IsDelimiterEnd(qvchar start, qvchar end) const
{
    // The search goes on past a matching start, so one start may be listed with several ends.
    for (const SDelimiter& d : m_Delimiters) {
        if (d.start == start && d.end == end)
            return true;
    }
    return false;
}

void CTokenizer::GetTokenList(std::vector<qvstring>& tokens) const
{
    if (!m_pText)
        return;
    if (tokens.capacity() < 1024)
        tokens.reserve(1024);

    enum EMode { PLAIN, DELIMITED, SPACING };
    const qvstring& text = *m_pText;
    qvstring current;
    current.reserve(1024);
    EMode mode = PLAIN;
    bool haveOpen = false;
    qvchar open = 0;
    bool previousBlank = false;

    for (size_t i = 0; i < text.size(); ++i) {
        const qvchar c = text[i];
        const bool blank = std::iswspace(static_cast<wint_t>(c)) != 0;
        const bool s = IsDelimiterStart(c);
        // A closing character counts only when it is paired with the start most recently opened.
        const bool e = haveOpen && IsDelimiterEnd(open, c);
        bool appended = false;
        bool finish = false;
        bool emit = false;

        // The last character forces out what has been gathered. If it is blank it is left out, so
        // "ab " gives just "ab".
        if (i + 1 == text.size()) {
            if (!blank) {
                current += c;
                appended = true;
            }
            finish = true;
        } else if (s) {
            // When a character can both open and close, as a quote may, it is kept with the token
            // it closes.
            if (e) {
                current += c;
                appended = true;
            }
            finish = true;
        } else if (e) {
            current += c;
            appended = true;
            finish = true;
        } else if (mode == SPACING) {
            if (blank) {
                current += c;
                appended = true;
            } else {
                mode = PLAIN;
                emit = true;
            }
        } else if (blank && !previousBlank) {
            mode = SPACING;
            // White space becomes a token of its own: "ab cd" gives "ab", " " and "cd".
            emit = true;
        } else {
            current += c;
            appended = true;
        }

        if (finish) {
            if (s) {
                open = c;
                haveOpen = true;
                mode = DELIMITED;
            } else {
                // After a closed piece the mode is SPACING, so the blanks that follow are
                // gathered: with the pair ( and ), "(ab) cd" gives "(ab)", " " and "cd".
                mode = mode == SPACING ? PLAIN : SPACING;
            }
            emit = true;
        }
        if (emit) {
            // Nothing is gathered when text directly follows a closed piece, and no empty token is
            // stored then.
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
            // A character that ended the token without joining it becomes the first of the next
            // one.
            if (!appended)
                current = c;
        }
        previousBlank = blank;
    }
}

} // namespace qv
