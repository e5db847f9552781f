#pragma once

// A failure of loading, parsing or running a script, thrown by value. It carries the
// error code (an EScriptError), the script file and line taken from the lexer when
// it is built, the raising site in the engine, and the full message: the code's text
// from the game's string table ("errors.txt"), a blank and the detail. It is a type
// of its own, not a qv::CException.

#include <string>

class CParserCore;

// The error codes. The text of SE_<name> is the entry ERR_SCRIPT_<name> of the game's
// string table, the code's place after ERR_SCRIPT_FILE_OPEN. The dialog codes and the
// codes of the game's built-ins are raised by the game's script class.
enum EScriptError : int {
    SE_LOAD_STATE = 1,          // not loaded; print at the end of the text; for without brace; no scope
    SE_RUNTIME = 2,             // running: not parsed, a broken jump or loop, a refused store, call or system
    SE_STRING_EXPECTED = 3,     // extends without a quoted file name, or naming a file it may not read
    SE_NAME_EXPECTED = 4,       // input, incr, decr, var or for without a name
    SE_SYSTEM_TEXT = 5,         // system without a quoted command
    SE_VALUE_EXPECTED = 6,      // var without a value; an assignment of neither a number nor a call
    SE_UNKNOWN_STATEMENT = 7,   // a statement of no known form; for with nothing after its counter
    SE_FOR_START_MISSING = 8,   // for with nothing after its start value
    SE_FOR_START_NAN = 9,       // for whose start value is not a number
    SE_FOR_END_NAN = 10,        // for whose end value is not a number
    SE_BRACE_EXPECTED = 11,     // no "{" after the header of for, function, if or else
    SE_GOTO_LABEL = 12,         // goto without a label name
    SE_FUNCTION_NAME = 13,      // function without a name
    SE_IF_CONDITION = 14,       // if without a bracketed condition, or with an empty one
    SE_PARAM_LIST = 15,         // function without a bracketed parameter list
    SE_EXPR_OPERATOR_RUN = 16,  // condition: more operator characters than an operator has
    SE_EXPR_BAD_OPERATOR = 17,  // condition: operator characters that make no operator
    SE_EXPR_BAD_CHAR = 18,      // condition: a character of no token
    SE_EXPR_NAME_START = 19,    // condition: a name that does not begin with a letter
    SE_EXPR_AFTER_NAME = 20,    // condition: a character that may not follow a name
    SE_EXPR_AFTER_NUMBER = 21,  // condition: a character that may not follow a number
    SE_EXPR_CLOSE_BRACKET = 22, // condition: ")" without its "("
    SE_EXPR_BAD_NODE = 23,      // condition list: a node of no known kind
    SE_BRACKETS = 24,           // unbalanced brackets
    SE_EXPR_OPERANDS = 25,      // condition: an operator without its operands
    SE_EXPR_CALL_ARG = 26,      // condition: a call argument that is neither digits nor quoted text
    SE_EXPR_ARG_COUNT = 27,     // condition: a call with the wrong number of arguments
    SE_EXPR_ARG_TYPE = 28,      // condition: a call argument that does not fit the signature
    SE_FOR_RANGE = 29,          // for whose end is below its start, or with negative values
    SE_BLOCK_OPEN = 30,         // a block without its closing brace
    SE_LABEL_UNKNOWN = 31,      // goto to a label that does not exist
    SE_VARIABLE_UNKNOWN = 32,   // a variable that does not exist
    SE_FUNCTION_UNKNOWN = 33,   // a function that does not exist
    SE_RETURN_OUTSIDE = 34,     // return without a call to return from
    SE_VARIABLE_SCOPE = 35,     // a variable used outside its block
    SE_ELSE_MISPLACED = 36,     // else without its if
    SE_FUNCTION_DUPLICATE = 37, // two definitions of one function
    SE_VARIABLE_DUPLICATE = 38, // two variables of one name, or a loop counter named like a block variable
    SE_LABEL_DUPLICATE = 39,    // two labels of one name
    SE_VARIABLE_NAME = 40,      // a variable name of other characters than a letter, then letters, digits and "_"
    SE_ARG_CHARACTER = 41,      // a misplaced character in an argument list
    SE_ARG_COUNT = 42,          // a call with the wrong number of arguments
    SE_ARG_NUMBER = 43,         // a text where the signature wants a number
    SE_BUILTIN = 44,            // a game built-in that fails
    SE_EXTENDS_LATE = 45,       // extends after the first command, or of the script itself
    SE_OVERRIDDEN_MISUSE = 46,  // overridden without a function, or in a script that extends none
    SE_SUPER_OUTSIDE = 47,      // super outside a function body
    SE_SIGNATURE_DIFFERS = 48,  // an overriding function whose parameters differ
    SE_BREAK_OUTSIDE = 49,      // break outside a for loop
    SE_CONTINUE_OUTSIDE = 50,   // continue outside a for loop
    SE_COMMAND_UNKNOWN = 51,    // a command of no known type at run time
    SE_DIALOG_NO_DEFAULT = 52,  // a dialog run without a default action
    SE_ACTION_NAME = 53,        // a dialog action without a name
    SE_AFTER_DEFAULT = 54,      // text after a dialog's default
    SE_ACTION_NESTED = 55,      // a dialog action inside another
    SE_UNUSED_56 = 56,          // never raised
    SE_TEXT_OUTSIDE = 57,       // a dialog text outside an action
    SE_OPTION_OUTSIDE = 58,     // a dialog option outside an action
    SE_ACTION_STATEMENT = 59,   // a statement a dialog action may not run
    SE_DEFAULT_TWICE = 60,      // a second default action
    SE_OPTION_TARGET = 61,      // a dialog option leading to an unknown action
    SE_UNUSED_62 = 62,          // never raised
    SE_ACTION_DUPLICATE = 63,   // two dialog actions of one name
    SE_LANGUAGE_PARTS = 64,     // a dialog text with too few language parts
    SE_INVENTORY_FULL = 65,     // an item that does not fit into the inventory
    SE_ITEM_NOT_ADDED = 66,     // an item that cannot be equipped or added
    SE_ITEM_UNKNOWN = 67,       // an unknown item name
    SE_ALIAS_UNKNOWN = 68,      // an unknown item alias
    SE_SETUP_ONLY = 69,         // a function allowed only while a brain is set up
    SE_CORPSE_ALIAS = 70,       // an invalid corpse alias
    SE_SPELL_UNKNOWN = 71,      // an unknown spell
};

class CScriptException {
public:
    CScriptException(EScriptError code, const std::wstring& detail, const std::wstring& engineFile,
                     const std::wstring& engineFunction, long engineLine, const CParserCore* lexer);
    CScriptException(const CScriptException&) = default;
    CScriptException& operator=(const CScriptException&) = default;
    ~CScriptException() = default;

    // Shows the error through qv::CSystem::Message; the answer Abort ends the process
    // with exit code 1, Retry raises a debug break, anything else returns.
    void Handle() const;
    // "file (line): message".
    std::wstring GetShortMessage() const;
    // "line: error 0041: message" and two empty lines on the wide standard output.
    void HandleInConsole() const;

    EScriptError GetCode() const { return m_Code; }
    unsigned GetScriptLine() const { return m_ScriptLine; }
    const std::wstring& GetScriptFile() const { return m_ScriptFile; }
    long GetEngineLine() const { return m_EngineLine; }
    const std::wstring& GetEngineFile() const { return m_EngineFile; }
    const std::wstring& GetEngineFunction() const { return m_EngineFunction; }
    const std::wstring& GetMessage() const { return m_Message; }

private:
    EScriptError m_Code;
    unsigned m_ScriptLine = 0;
    std::wstring m_ScriptFile;
    long m_EngineLine;
    std::wstring m_EngineFile;
    std::wstring m_EngineFunction;
    std::wstring m_Message;
};
