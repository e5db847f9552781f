/*
 * Carries out script calls that set the start location and change locations and their cells.
 * Handlers pop their arguments last to first, check or narrow the numbers, and pass the work to
 * World() for sites and entry, to Gameplay() for objects, items and monsters, or straight to a
 * location. Most name the location by uid, while Reveal takes the current one. Bad site measures
 * raise a script error, whereas a start or light location that cannot be used throws a
 * qv::CException.
 */
#include "scripting/CScript.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CSize.h"
#include "script/CScriptException.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/ScriptBuiltinsSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <iostream>

// The game built-ins of the world: the start location, dungeon sites, revealing and lighting a
// location, and the objects, specials, items and monsters of a location's cells.

using namespace builtins;

int CScript::BuiltInSetStartLoc(std::stack<std::wstring>& a, int, int)
{
    const int y = PopIntArg(a), x = PopIntArg(a);
    const std::wstring uid = PopStrArg(a);
    bool entered = false;
    // Enter reports success through its second argument. A refused start position ends in an
    // exception, so the script does not go on without a start location.
    World().Enter(uid, entered, Low16(x), Low16(y));
    if (!entered)
        throw qv::CException(L"Cannot access the location at specified position - " + uid +
                                 qv::strf(L", x=%u, y=%u", static_cast<unsigned>(x), static_cast<unsigned>(y)),
                             __LINE__, kSource, L"ExecuteFunction", true);
    return 0;
}

int CScript::BuiltInCreateDungeonSite(std::stack<std::wstring>& a, int index, int)
{
    // The script's order is width, height, levels, name, x, y. The first three are popped last but
    // checked before the site is made.
    const int y = PopIntArg(a), x = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    const int levels = PopIntArg(a), height = PopIntArg(a), width = PopIntArg(a);
    // The function's name comes from the script's own table, through the index of the call, and
    // opens each error text below.
    const std::wstring& self = m_Functions[index].m_Name;
    // A width must be a positive multiple of 20: 40 passes and 30 is refused. The lower bound is
    // needed as well, because 0 and -20 also leave no remainder.
    if (width < 20 || width % 20 != 0)
        Raise(SE_BUILTIN, self + L": width", L"ExecuteFunction", __LINE__);
    // The same rule in steps of 15: 45 passes, while 0 is stopped only by the lower bound.
    if (height < 15 || height % 15 != 0)
        Raise(SE_BUILTIN, self + L": height", L"ExecuteFunction", __LINE__);
    // The upper limit also keeps the later cast to unsigned short from losing anything.
    if (levels < 1 || levels > 1000)
        Raise(SE_BUILTIN, self + L": levels", L"ExecuteFunction", __LINE__);
    World().CreateDungeonSite(qv::CSize(width, height), static_cast<unsigned short>(levels), name,
                              qv::CPoint(x, y));
    return 0;
}

int CScript::BuiltInReveal(std::stack<std::wstring>& a, int, int)
{
    PopIntArg(a);
    // A start script may run before the hero is anywhere: then there is nothing to reveal.
    if (CLoc* loc = Game().m_pCurLoc)
        loc->Reveal();
    else
        std::wcout << qv::yellow << L"Warning, no current location to reveal (Reveal)" << qv::eendl;
    return 0;
}

int CScript::BuiltInAddLocLightEffect(std::stack<std::wstring>& a, int, int)
{
    // The script gives uid, alpha, red, green, blue, so blue comes off first.
    const int blue = PopIntArg(a), green = PopIntArg(a), red = PopIntArg(a), alpha = PopIntArg(a);
    const std::wstring uid = PopStrArg(a);
    TWorldLocInfo cell;
    // An unknown uid is an error of the script and throws, unlike the known cell without a
    // location below, which only warns.
    if (!World().FindLoc(uid, cell, FLT_UID))
        throw qv::CException(L"Couldn't find location " + uid, __LINE__, kSource, L"ExecuteFunction", true);
    // A cell whose location was never made has nothing to light; the script goes on.
    if (!cell.m_pLoc) {
        std::wcout << qv::yellow << L"Warning, location not loaded - " << uid << L" (AddLocLightEffect)"
                   << qv::eendl;
        return 0;
    }
    // Channel holds each part within 0 to 255, so none spills into its neighbour: alpha 128, red
    // 255, green 0, blue 300 gives 0x80FF00FF. It returns uint32_t, which keeps the shift by 24
    // free of signed overflow.
    const uint32_t colour = Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
    cell.m_pLoc->AddLocEffect(TLocEffect(LET_LIGHT, colour));
    return 0;
}

int CScript::BuiltInAddObject(std::stack<std::wstring>& a, int, int)
{
    // The object is a number here, while items and monsters are given by name. It is cut to 16
    // bits like the coordinates.
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a)), object = Low16(PopIntArg(a));
    const std::wstring uid = PopStrArg(a);
    Gameplay().AddObject(uid, object, x, y);
    return 0;
}

int CScript::BuiltInDeleteObject(std::stack<std::wstring>& a, int, int)
{
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    Gameplay().DeleteObject(PopStrArg(a), x, y);
    return 0;
}

int CScript::BuiltInActivateSpecial(std::stack<std::wstring>& a, int, int)
{
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    // The last flag alone separates this call from BuiltInDeactivateSpecial.
    Gameplay().ActivateSpecial(PopStrArg(a), x, y, true);
    return 0;
}

int CScript::BuiltInDeactivateSpecial(std::stack<std::wstring>& a, int, int)
{
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    Gameplay().ActivateSpecial(PopStrArg(a), x, y, false);
    return 0;
}

int CScript::BuiltInAddItem(std::stack<std::wstring>& a, int, int)
{
    // The pops run against the script's order of uid, name, x, y. BuiltInDeleteItem and
    // BuiltInAddMonster use the same order, so a change to one belongs in all three.
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().AddItem(uid, name, x, y);
    return 0;
}

int CScript::BuiltInDeleteItem(std::stack<std::wstring>& a, int, int)
{
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().DeleteItem(uid, name, x, y);
    return 0;
}

int CScript::BuiltInAddMonster(std::stack<std::wstring>& a, int, int)
{
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().AddMonster(uid, name, x, y);
    return 0;
}

int CScript::BuiltInDeleteAllItems(std::stack<std::wstring>& a, int, int)
{
    // No item name is taken: the uid and the cell are enough, which sets this apart from
    // BuiltInDeleteItem.
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    Gameplay().DeleteAllItems(PopStrArg(a), x, y);
    return 0;
}

int CScript::BuiltInDeleteAllMonsters(std::stack<std::wstring>& a, int, int)
{
    Gameplay().DeleteAllMonsters(PopStrArg(a));
    return 0;
}

int CScript::BuiltInAnyAliveMonster(std::stack<std::wstring>& a, int, int)
{
    return Gameplay().AnyAliveMonsters(PopStrArg(a)) ? 1 : 0;
}
