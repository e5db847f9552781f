#pragma once

// An if condition in the form its evaluation runs fastest: its variables found once
// and read through pointers, each operator one step that reads two values and
// writes one. Made by the evaluator the first time the condition runs and again
// after what its variables' names give, or the commands, changed (the stamps it keeps:
// the deepest local it reads, the script variables', the commands' generation);
// run-time state only, never saved or copied. Conditions with calls, and
// those naming a variable bound to a game value or found outside the script's own
// lists, are not compiled: they keep the general evaluation.
//
// A condition made only of comparisons between variables and numbers, joined by
// "&&", "||" and "!", also gets a branching form: one comparison a branch, each going
// on to the next branch to ask or ending with the value. It asks only what decides
// the value, which is the same value, since reading a variable changes nothing.

#include <cstddef>
#include <vector>

struct TConditionStep {
    int m_Kind = 0;                         // EToken of the operator
    const unsigned long long* m_Left;       // a variable's value, a constant or a slot
    const unsigned long long* m_Right;      // the same; for "!" equal to m_Left
    unsigned long long* m_Out;              // the slot of the result
};

struct TConditionBranch {
    static constexpr int kTrue = -1;        // an end: the condition's value is 1
    static constexpr int kFalse = -2;       // an end: its value is 0
    bool m_Equal = false;                   // asks *m_Left == *m_Right, else *m_Left < *m_Right
    const unsigned long long* m_Left = nullptr;
    const unsigned long long* m_Right = nullptr;
    int m_OnTrue = kTrue;                   // the next branch (always a later one) or an end
    int m_OnFalse = kFalse;
};

struct TCompiledCondition {
    TCompiledCondition() = default;
    // A copy is made again from its own script's lists.
    TCompiledCondition(const TCompiledCondition&) {}
    TCompiledCondition& operator=(const TCompiledCondition&) { return *this = TCompiledCondition(); }
    TCompiledCondition(TCompiledCondition&&) = default;
    TCompiledCondition& operator=(TCompiledCondition&&) = default;

    unsigned long long m_CmdGeneration = 0; // 0: not made yet
    size_t m_LocalCount = 0;                 // locals 0..m_LocalCount - 1 hold what it reads
    unsigned long long m_LocalStamp = 0;     // their stamp
    bool m_ReadsScriptVars = false;
    unsigned long long m_ScriptVarStamp = 0;
    bool m_Usable = false;                   // false: the general evaluation runs
    // The if command (its index) that runs this condition, with its braces found under the
    // commands' generation noted; 0: none. Only a usable form made under it gets it.
    unsigned long long m_IfGeneration = 0;
    int m_IfCommand = -1;
    const unsigned long long* m_Result = nullptr;
    std::vector<TConditionStep> m_Steps;
    std::vector<TConditionBranch> m_Branches; // the branching form; empty: the steps run
    // The constants, then the slots, then a 0 for the branches; never resized once made.
    std::vector<unsigned long long> m_Values;
};

// The value of a condition with its branching form (m_Branches not empty).
inline bool RunConditionBranches(const TCompiledCondition& c)
{
    const TConditionBranch* branches = c.m_Branches.data();
    int next = 0;
    do {
        const TConditionBranch& b = branches[next];
        const bool holds = b.m_Equal ? *b.m_Left == *b.m_Right : *b.m_Left < *b.m_Right;
        next = holds ? b.m_OnTrue : b.m_OnFalse;
    } while (next >= 0);
    return next == TConditionBranch::kTrue;
}
