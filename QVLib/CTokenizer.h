#pragma once

// A small text tokenizer with configurable delimiter pairs: runs of
// non-blank characters and runs of white space form tokens of their own, and
// a start character begins a token that ends with, and includes, its end
// character. The text is not owned and must outlive GetTokenList.

#include <vector>

#include "QVLib/qvstring.h"

namespace qv {

struct SDelimiter {
    qvchar start;
    qvchar end;
};

class CTokenizer {
public:
    explicit CTokenizer(const qvstring* text) : m_pText(text) {}
    virtual ~CTokenizer() = default;

    void AddDelimiter(qvchar start, qvchar end) { m_Delimiters.push_back(SDelimiter{start, end}); }
    void ClearDelimiters() { m_Delimiters.clear(); }
    // Kept for callers; tokenizing does not consult the keywords.
    void AddKeyword(const qvstring& keyword) { m_Keywords.push_back(keyword); }
    void ClearKeywords() { m_Keywords.clear(); }

    bool IsDelimiterStart(qvchar c) const;
    bool IsDelimiterEnd(qvchar start, qvchar end) const;

    // Appends the tokens of the text; nothing for a null text.
    void GetTokenList(std::vector<qvstring>& tokens) const;

private:
    const qvstring* m_pText;
    std::vector<qvstring> m_Keywords;
    std::vector<SDelimiter> m_Delimiters;
};

} // namespace qv
