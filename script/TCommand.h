#pragma once

// One statement of a parsed script. A parsed script is a flat vector of commands in
// source order; blocks, branches and loops are jumps to command indexes stored in
// the numbers. The meaning of the numbers and texts depends on the type (see the
// comments of ECmdType). Commands are rebuilt by every parse and never saved by the
// game; Serialize exists for the record's own stored form.

#include "QVLib/Serialization.h"
#include "script/TLookupCache.h"

#include <string>

enum ECmdType : int {
    CMD_NONE = 0,
    CMD_ASSIGN = 1,     // first: value, or 0x7FFFFFFF when the next call stores it; assignee
    CMD_RBRACKET = 2,   // first: kind of block closed; second: for index / end of else chain
    CMD_IF = 3,         // first: condition list index; second: own closing brace
    CMD_ELSE = 4,       // first: 1 for "else if"
    CMD_LABEL = 5,      // name
    CMD_GOTO = 6,       // name
    CMD_RETURN = 7,     // first: value
    CMD_FUNCTION = 8,   // first: function-table index; second: first parameter name; third: count
    CMD_FOR = 9,        // first: start; second: end; name: counter
    CMD_BREAK = 10,     // first: closing brace of the loop
    CMD_CONTINUE = 11,  // first: closing brace of the loop
    CMD_EXIT = 14,
    CMD_PRINTLN = 15,   // first: -1 text, 1 variable; name
    CMD_PRINT = 16,
    CMD_INPUT = 17,     // assignee
    CMD_ISHR = 18,
    CMD_ISHL = 19,
    CMD_IADD = 20,
    CMD_ISUB = 21,
    CMD_IIN = 22,
    CMD_IOUT = 23,
    CMD_ICMP = 24,
    CMD_ILOOP = 25,
    CMD_SYSTEM = 26,    // name: command line
    CMD_CALL = 27,      // first: 1 when assigned; name; argument text
    CMD_USERCALL = 28,  // as CMD_CALL
    CMD_INCR = 29,      // assignee
    CMD_DECR = 30,      // assignee
    CMD_SUPER = 31,     // name: enclosing function
    CMD_END = 32,
    CMD_ACTION = 33,
    CMD_ACTION_END = 35,
    CMD_TEXT = 36,
    CMD_OPTION = 37,
    CMD_ITEM = 38,
    CMD_SET_DEFAULT_ACTION = 39
};

class TCommand : public qv::ISerializable {
public:
    TCommand() = default;
    TCommand(const TCommand& other) = default;
    TCommand& operator=(const TCommand& other) = default;
    ~TCommand() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override;
    virtual void Serialize();

    // Type 0, numbers and flag 0, texts empty.
    void Clear();

    int m_Type = 0;
    int m_Param1 = 0;
    int m_Param2 = 0;
    int m_Param3 = 0;
    int m_Depth = 0;
    int m_CharPos = 0;          // token start of the statement in the script text
    unsigned char m_Overridden = 0;
    std::wstring m_Name;
    std::wstring m_ArgText;
    std::wstring m_Assignee;

    // Filled by the executor; not one of the command's fields (not saved, not cleared by a run).
    TLookupCache m_Cache;
};
