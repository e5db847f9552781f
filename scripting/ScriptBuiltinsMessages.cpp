#include "scripting/CScript.h"

#include "scripting/ScriptBuiltinsSupport.h"
#include "world/CGameContext.h"

#include <iostream>

// The game built-ins of messages and time: the log line and the message box, the argument test
// and the game time since the last visit.

using namespace builtins;

int CScript::BuiltInTest(std::stack<std::wstring>& a, int, int)
{
    const size_t count = a.size();
    const std::wstring text = PopStrArg(a);
    const int number = PopIntArg(a);
    std::wcout << L"Args: " << count << std::endl;
    std::wcout << L"Arg 2: " << text << std::endl;
    std::wcout << L"Arg 1: " << number << std::endl;
    return 0;
}

int CScript::BuiltInMsgLog(std::stack<std::wstring>& a, int, int)
{
    const int type = PopIntArg(a);
    const std::wstring text = StringText(PopStrArg(a));
    Game().LogMsg(text.c_str(), static_cast<ELogMsgType>(type), false);
    return 0;
}

int CScript::BuiltInMsgBox(std::stack<std::wstring>& a, int, int)
{
    // A message of the story, shown over the game: the important flag is the error box's,
    // which blacks the screen out.
    Game().ImportantMsg(StringText(PopStrArg(a)), false);
    return 0;
}

int CScript::BuiltInDiffSeconds(std::stack<std::wstring>&, int, int)
{
    // A difference beyond the result's range (about 68 game years) stays at its largest value.
    const uint32_t diff = Game().GetLastVisitTimeDiff();
    return diff > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(diff);
}

int CScript::BuiltInDiffHours(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Game().GetLastVisitTimeDiff() / 3600u);
}

int CScript::BuiltInDiffDays(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Game().GetLastVisitTimeDiff() / 43200u);
}

int CScript::BuiltInDiffMonths(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Game().GetLastVisitTimeDiff() / 1296000u);
}

int CScript::BuiltInDiffYears(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Game().GetLastVisitTimeDiff() / 15552000u);
}
