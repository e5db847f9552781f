#pragma once

// One node of an if condition in postfix order, as the expression parser stores it
// and the evaluator reads it. Kinds are the EToken values of the expression parser.

#include "QVLib/Serialization.h"
#include "script/TLookupCache.h"

#include <string>

// Token and node kinds of a condition.
enum EToken : int {
    TOK_NONE = 0,
    TOK_VARIABLE = 1,
    TOK_NUMBER = 2,
    TOK_OR = 3,
    TOK_XOR = 4,
    TOK_NOT = 5,
    TOK_AND = 6,
    TOK_EQUAL = 7,
    TOK_NOT_EQUAL = 8,
    TOK_LESS = 9,
    TOK_GREATER = 10,
    TOK_LESS_EQUAL = 11,
    TOK_GREATER_EQUAL = 12,
    TOK_OPEN = 13,
    TOK_CLOSE = 14,
    TOK_CALL = 15,
    TOK_ARGUMENT = 16
};

struct TNodeBase {
    int m_Kind = 0;
    std::wstring m_Name;  // variable name
    std::wstring m_Text;  // operator, argument or function name
};

class TNode : public TNodeBase, public qv::ISerializable {
public:
    TNode() = default;
    TNode(const TNode& other) = default;
    TNode& operator=(const TNode& other) = default;
    ~TNode() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override;
    virtual void Serialize();

    unsigned long long m_Value = ~0ULL;  // all ones where the node carries no number

    // Filled by the evaluator; not one of the node's fields (not saved).
    TLookupCache m_Cache;
};
