#pragma once

// A readable content source held in memory: its lines split into words, each
// line remembering its number, and the error that names the file and the line.
// A word is a run of characters without blanks, or a "quoted text" that may hold
// blanks; '#' at the start of a line makes it a comment. Grid lines are taken
// whole, blanks included. The content tool makes one per source file and drops it
// when the file has been turned into game data.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// A source that cannot become game data: "<file>:<line>: <what>".
class CContentError : public std::runtime_error {
public:
    CContentError(const std::string& file, int line, const std::string& what);
};

struct TSourceLine {
    int m_Number = 0;
    std::string m_Text;               // the line without its end
    std::vector<std::string> m_Words; // quotes removed
};

class CSourceText {
public:
    // Reads the file; a file that cannot be read is an error of line 0.
    explicit CSourceText(const std::string& path);

    const std::string& Path() const { return m_Path; }
    // The lines that are neither empty nor comments, in file order.
    const std::vector<TSourceLine>& Lines() const { return m_Lines; }
    // The raw lines, comments and empty lines included; index = line number - 1.
    const std::vector<std::string>& RawLines() const { return m_Raw; }

    [[noreturn]] void Fail(int line, const std::string& what) const;
    // The word as a number in [0, maximum]; anything else fails naming the line.
    unsigned long Number(const TSourceLine& line, size_t word, unsigned long maximum) const;
    // The line must hold exactly the given number of words (at least when atLeast).
    void Expect(const TSourceLine& line, size_t words, bool atLeast = false) const;

private:
    std::string m_Path;
    std::vector<std::string> m_Raw;
    std::vector<TSourceLine> m_Lines;
};
