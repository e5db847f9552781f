#include "game/CGame.h"
#include "game/CCharacterCreation.h"
#include "game/CCharacterScreen.h"
#include "game/CGUISkillWindow.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/Gfx.h"
#include "game/base/KestruneDefs.h"
#include "game/CDialog.h"
#include "game/CGUISpellWindow.h"
#include "game/CInvShell.h"
#include "game/CKeyList.h"
#include "game/CWorldMap.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "editor/CGUICheat.h"
#include "editor/CGUIEditVars.h"
#include "editor/CGUISpy.h"
#include "items/CItemRef.h"
#include "windows/CBestiary.h"
#include "windows/CGUIConstruct.h"
#include "windows/CGUICreateItem.h"
#include "windows/CGUIDetectItems.h"
#include "windows/CGUINameWindow.h"
#include "windows/CGUINumWindow.h"
#include "windows/CGUIRestType.h"
#include "windows/CGUIStats.h"
#include "windows/CInv.h"
#include "windows/CLoadGame.h"
#include "windows/CTrade.h"
#include "windows/ILoadGameHost.h"
#include "windows/IConstructHost.h"
#include "windows/TNumParams.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <algorithm>
#include <iostream>

namespace {

struct TWindowEntry {
    EWindowID id;
    const wchar_t* caption; // string id; null: no caption
    const wchar_t* name;    // for the console line of a build without the window
};

constexpr TWindowEntry WindowTable[] = {
    {WND_INVENTORY, L"STR_DLG_TITLE_INV", L"the inventory"},
    {WND_CHARACTER, L"STR_DLG_TITLE_CHAR", L"the character screen"},
    {WND_SPELLS, L"STR_DLG_TITLE_SPELLS", L"the spell book"},
    {WND_SKILLS, L"STR_DLG_TITLE_SKILLS", L"the skill window"},
    {WND_DIALOG, L"STR_DLG_TITLE_DIALOG", L"the conversation window"},
    {WND_DETECT, L"STR_DLG_TITLE_DETECT", L"the detected-items window"},
    {WND_TRADE, L"STR_DLG_TITLE_TRADE", L"the trade window"},
    {WND_NUMBER, L"STR_DLG_TITLE_NUM", L"the number prompt"},
    {WND_REST, L"STR_DLG_TITLE_REST", L"the rest window"},
    {WND_STATS, L"STR_DLG_TITLE_STATS", L"the statistics window"},
    {WND_WORLDMAP, L"STR_DLG_TITLE_MAP", L"the world map"},
    {WND_KEYS, L"STR_DLG_TITLE_KEYS", L"the key list"},
    {WND_CREATION, L"STR_DLG_TITLE_CREATION", L"character creation"},
    {WND_NAME, L"STR_DLG_TITLE_NAME", L"the name prompt"},
    {WND_CREATEITEM, L"STR_DLG_TITLE_CREATEITEM", L"the item choice"},
    {WND_SPY, nullptr, L"the GUI inspector"},
    {WND_EDITVARS, nullptr, L"the script-variable editor"},
    {WND_CHEAT, nullptr, L"the cheat window"},
    {WND_BESTIARY, L"STR_DLG_TITLE_BESTIARY", L"the bestiary"},
    {WND_LOADGAME, L"STR_DLG_TITLE_LOAD", L"the load window"},
    {WND_CONSTRUCT, L"STR_DLG_TITLE_CONSTRUCT", L"the crafting window"},
};

const TWindowEntry* FindWindowEntry(int id)
{
    for (const TWindowEntry& entry : WindowTable)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The crafting window's view of the game: the cell picture, item pictures, frames, the number
// prompt and the Shift key; the trade window draws through it too. One such window is open at a time.
class CConstructHost : public eng::gui::IConstructHost {
public:
    void DrawCell(const qv::CPoint& at) override
    {
        CBitmap& cells = m_pGame->GetBitmap(BMP_CELL);
        cells.SetClipIndex(0);
        cells.Draw(at.x, at.y, nullptr);
    }
    void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) override
    {
        m_pGame->DrawItem(item, at, showCount, nullptr, nullptr);
    }
    void DrawFrame(int x, int y, int width, int height) override
    {
        Gfx::DrawFrame(x, y, width, height, m_pGame->GetDevice()->getVideoDriver());
    }
    unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) override
    {
        return m_pGame->GetNumber(minimum, maximum, initial, prompt);
    }
    bool IsShiftDown() const override { return m_pGame->GetDevice()->isShiftDown(); }

    CGame* m_pGame = nullptr;
};

CConstructHost ConstructHost;

// The load game window's host: loads through the game and shows its messages.
class CLoadGameHost : public ILoadGameHost {
public:
    bool LoadSavedGame(const std::wstring& name) override
    {
        try {
            return m_pGame->Load(name);
        } catch (const qv::CFileException& e) {
            m_pGame->ReportLoadFailure(e);
            throw;
        }
    }
    void ShowMainMenu() override { m_pGame->ChangeState(GS_MAINMENU); }
    void ShowMessage(const std::wstring& text) override { m_pGame->ImportantMsg(text, false); }

    CGame* m_pGame = nullptr;
};

CLoadGameHost LoadGameHost;

// Takes the element out of the tree when it is still in it.
void RemoveFromTree(eng::gui::IGUIElement* element)
{
    if (element && element->getParent())
        element->remove();
}

// Holds one reference to an element for the time of the call, so that the element can still be
// asked after it has left the tree (a closed window, a modal screen that removed itself).
class CHeld {
public:
    explicit CHeld(eng::gui::IGUIElement* element) : m_pElement(element)
    {
        if (m_pElement)
            m_pElement->grab();
    }
    ~CHeld()
    {
        if (m_pElement)
            m_pElement->drop();
    }
    CHeld(const CHeld&) = delete;
    CHeld& operator=(const CHeld&) = delete;
    void Remove() { RemoveFromTree(m_pElement); }

private:
    eng::gui::IGUIElement* m_pElement;
};

} // namespace

eng::gui::CGUIKestruneWindow* CGame::CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                          const wchar_t* caption, int argument, bool, void* data)
{
    switch (id) {
    case WND_NUMBER:
    case WND_NAME:
    case WND_CREATEITEM:
    case WND_REST:
    case WND_CREATION:
        return CreatePromptWindow(id, parent, caption, data);
    case WND_INVENTORY:
    case WND_DIALOG:
    case WND_TRADE:
    case WND_CONSTRUCT:
    case WND_DETECT:
        return CreatePlayWindow(id, parent, caption, argument);
    case WND_CHARACTER:
    case WND_SKILLS:
    case WND_SPELLS:
    case WND_BESTIARY:
    case WND_STATS:
    case WND_WORLDMAP:
    case WND_KEYS:
    case WND_LOADGAME:
        return CreateBookWindow(id, parent, caption);
    case WND_SPY:
    case WND_EDITVARS:
    case WND_CHEAT:
        return CreateDeveloperWindow(id, parent);
    default:
        break;
    }
    const TWindowEntry* entry = FindWindowEntry(id);
    std::wcout << L"Window " << static_cast<int>(id) << L": " << (entry ? entry->name : L"this window")
               << L" is not part of this build." << qv::eendl;
    return nullptr;
}

eng::gui::CGUIKestruneWindow* CGame::CreatePromptWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                        const wchar_t* caption, void* data)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    switch (id) {
    case WND_NUMBER: {
        auto* prompt = new eng::gui::CGUINumWindow(m_pDevice, env, parent, caption, WND_NUMBER);
        if (data)
            prompt->Init(*static_cast<const TNumParams*>(data));
        return prompt;
    }
    case WND_NAME: {
        auto* prompt = new eng::gui::CGUINameWindow(m_pDevice->getOSOperator(), env, parent, caption, WND_NAME);
        prompt->Init(m_Strings.GetString(L"STR_DLG_TITLE_NAME_PROMPT").c_str(), static_cast<qvstring*>(data));
        return prompt;
    }
    case WND_CREATEITEM: {
        auto* choice = new eng::gui::CGUICreateItem(env, parent, caption, WND_CREATEITEM);
        if (data)
            choice->Init(*static_cast<const std::vector<CItemRef>*>(data));
        return choice;
    }
    case WND_REST: {
        // The hero's asking rest hands the address of its kind as the data: a pointer does not
        // fit the int argument.
        auto* rest = new eng::gui::CGUIRestType(env, parent, caption, WND_REST);
        if (data)
            rest->Init(*static_cast<ERestType*>(data));
        return rest;
    }
    default: { // WND_CREATION
        std::vector<qvstring> skills;
        for (uint16_t skill = 1; skill <= 27; ++skill)
            skills.push_back(GetSkillName(skill, false));
        std::vector<qvstring> saved;
        qv::ListDir(Dir_Save, saved, nullptr);
        return new eng::gui::CCharacterCreation(env, parent, caption, WND_CREATION, m_pDevice,
                                                static_cast<eng::gui::TCreationInfo*>(data), skills, saved);
    }
    }
}

eng::gui::CGUIKestruneWindow* CGame::CreatePlayWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                      const wchar_t* caption, int argument)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    switch (id) {
    case WND_INVENTORY:
        if (!m_pInvShell)
            m_pInvShell = std::make_unique<CInvShell>(*this);
        eng::gui::CInv::SetHost(m_pInvShell.get());
        return new eng::gui::CInv(static_cast<EInvMode>(argument), env, parent, caption, WND_INVENTORY);
    case WND_DIALOG:
        return new CDialog(static_cast<uint32_t>(argument) & 0xFFFFu, env, parent, caption, WND_DIALOG);
    case WND_TRADE: {
        // Drawn and prompted through the crafting window's host: the same cells, pictures, frames,
        // number prompt and Shift key.
        ConstructHost.m_pGame = this;
        // A refused partner throws; the caller takes the window away with its modal screen.
        auto* trade = new eng::gui::CTrade(env, parent, caption, WND_TRADE, &ConstructHost);
        trade->Init(static_cast<uint32_t>(argument));
        return trade;
    }
    case WND_CONSTRUCT:
        ConstructHost.m_pGame = this;
        return new eng::gui::CGUIConstruct(env, parent, caption, WND_CONSTRUCT, &ConstructHost);
    default: { // WND_DETECT
        auto* detected = new eng::gui::CGUIDetectItems(env, parent, caption, WND_DETECT);
        if (m_pCurLoc)
            detected->Init(m_pCurLoc->m_ItemMap);
        return detected;
    }
    }
}

eng::gui::CGUIKestruneWindow* CGame::CreateBookWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                      const wchar_t* caption)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    switch (id) {
    case WND_CHARACTER:
        return new eng::gui::CCharacterScreen(env, parent, caption, WND_CHARACTER, &GetBitmap(BMP_HERO));
    case WND_SKILLS: {
        std::vector<qvstring> names;
        for (uint16_t skill = 1; skill <= LastNamedSkill; ++skill)
            names.push_back(GetSkillName(skill, false));
        auto* skills = new eng::gui::CGUISkillWindow(env, parent, caption, WND_SKILLS);
        skills->Init(m_pHero, names);
        return skills;
    }
    case WND_SPELLS: {
        auto* book = new eng::gui::CGUISpellWindow(env, parent, caption, WND_SPELLS);
        if (m_pHero)
            book->Init(m_pHero, m_Info.spells);
        return book;
    }
    case WND_BESTIARY:
        return new eng::gui::CBestiary(env, parent, caption, WND_BESTIARY, m_KillStats, m_Bestiary, m_Info.monsters,
                                       Dir_Data + qvstring(L"bestiary.") +
                                           m_Config.GetValue(L"lang").ConvertToString() + L".txt",
                                       m_pDevice->getOSOperator());
    case WND_STATS: {
        auto* stats = new eng::gui::CGUIStats(env, parent, caption, WND_STATS);
        stats->Init(m_KillStats, m_Info.monsters, m_StatDetails);
        return stats;
    }
    case WND_WORLDMAP: {
        auto* map = new eng::gui::CWorldMap(env, parent, caption, WND_WORLDMAP);
        const eng::core::vector2d<float> place = WorldMapPlace();
        map->Init(&GetBitmap(BMP_WORLDMAP), &GetBitmap(BMP_WORLDMAP_M), place.x, place.y);
        return map;
    }
    case WND_KEYS:
        return new eng::gui::CKeyList(env, parent, caption, WND_KEYS);
    default: // WND_LOADGAME
        LoadGameHost.m_pGame = this;
        return new eng::gui::CLoadGame(env, parent, caption, WND_LOADGAME, &LoadGameHost);
    }
}

eng::gui::CGUIKestruneWindow* CGame::CreateDeveloperWindow(EWindowID id, eng::gui::IGUIElement* parent)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    switch (id) {
    case WND_SPY:
        return new eng::gui::CGUISpy(env, parent);
    case WND_EDITVARS:
        // The variables of the global declarations and of the NPCs of the hero's location.
        if (!m_pCurLoc) {
            std::wcout << L"Window " << static_cast<int>(id) << L": there is no current location." << qv::eendl;
            return nullptr;
        }
        return new eng::gui::CGUIEditVars(env, parent, m_pCurLoc);
    default: // WND_CHEAT
        return new eng::gui::CGUICheat(env, parent);
    }
}

eng::core::vector2d<float> CGame::WorldMapPlace() const
{
    if (!m_pHero || !m_pWorld)
        return eng::core::vector2d<float>(0.0f, 0.0f);
    const CHero& hero = *m_pHero;
    // The location's top-left world cell; without a world cell the hero's own world cell less the
    // world cells his place lies past it.
    unsigned baseX = hero.m_WorldX - std::min<unsigned>(hero.m_WorldX, hero.m_PosX / 20u);
    unsigned baseY = hero.m_WorldY - std::min<unsigned>(hero.m_WorldY, hero.m_PosY / 15u);
    if (m_pCurLoc && m_pCurLoc->m_pWorldLoc) {
        baseX = m_pCurLoc->m_pWorldLoc->GetBaseX(m_pWorld);
        baseY = m_pCurLoc->m_pWorldLoc->GetBaseY(m_pWorld);
    }
    return eng::gui::CWorldMap::HeroPlace(baseX, baseY, hero.m_PosX, hero.m_PosY, m_pWorld->m_Width,
                                          m_pWorld->m_Height);
}

void CGame::SetCloseAble(bool closeAble)
{
    m_bCloseAble = closeAble;
    if (m_pDevice)
        m_pDevice->setCloseAble(closeAble);
}

int CGame::ShowKestruneWindow(EWindowID id, int argument, bool modal, void* data)
{
    const TWindowEntry* entry = FindWindowEntry(id);
    if (!entry) {
        std::wcout << qv::yellow << L"Warning: invalid window ID specified - " << static_cast<int>(id) << qv::eendl;
        return 0;
    }
    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    if (!env) {
        std::wcout << qv::red << L"Window " << static_cast<int>(id) << L": the game has no GUI." << qv::eendl;
        return 0;
    }
    if (id == WND_LOADGAME) {
        if (eng::gui::CLoadGame::ListSaves().empty()) {
            ImportantMsg(m_Strings.GetString(L"STR_GAME_NO_GAMES"), false);
            return 0;
        }
    }
    if ((id == WND_TRADE || id == WND_INVENTORY) && m_pDialog)
        argument = EndConversationFor(id, argument);

    const uint32_t restTime = m_MouseRestTime;
    SetArrowCursor();
    // Tool tips wait until the pointer has rested again after the window came up.
    m_MouseRestTime += 2000;

    const int heldId = m_OpenWindowID;
    const bool heldCloseAble = m_bCloseAble;
    eng::gui::IGUIElement* screen = modal ? env->addModalScreen(nullptr) : nullptr;
    CHeld heldScreen(screen);
    const qvstring caption = entry->caption ? m_Strings.GetString(entry->caption) : qvstring();
    eng::gui::CGUIKestruneWindow* window = nullptr;
    try {
        window = CreateKestruneWindow(id, screen ? screen : env->getRootGUIElement(),
                                      entry->caption ? caption.c_str() : nullptr, argument, modal, data);
    } catch (...) {
        heldScreen.Remove();
        throw;
    }
    if (!window) {
        heldScreen.Remove();
        m_MouseRestTime = restTime;
        return id == WND_CREATEITEM ? -1 : 0;
    }
    CHeld heldWindow(window);
    try {
        return RunKestruneWindow(id, *window, screen, modal, heldId);
    } catch (...) {
        // The window's construction or its nested loop failed (the hero's death throws through
        // it): nothing of the window stays, and the open-window id and the close permission are
        // those held before the call, so that the main menu and Exit that follow still complete.
        env->removeFocus(window);
        heldWindow.Remove();
        heldScreen.Remove();
        m_OpenWindowID = heldId;
        SetCloseAble(heldCloseAble);
        if (id == WND_DIALOG)
            m_pDialog = nullptr;
        throw;
    }
}

int CGame::EndConversationFor(EWindowID id, int argument)
{
    // The trade and repair answers end the conversation: its window goes first, with its modal
    // screen (the conversation's own call still holds both). The trade window opens with the
    // conversation partner.
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    if (id == WND_TRADE) {
        const CMonster* partner = m_pDialog->GetTalker();
        argument = static_cast<int>(partner ? partner->m_ID & 0xFFFFu : m_pDialog->GetTalkerIndex());
    }
    eng::gui::IGUIElement* dialogScreen = m_pDialog->getParent();
    env->removeFocus(m_pDialog);
    if (dialogScreen && dialogScreen != env->getRootGUIElement() && dialogScreen->getParent())
        dialogScreen->remove();
    else if (m_pDialog->getParent())
        m_pDialog->remove();
    m_pDialog = nullptr;
    m_OpenWindowID = WND_NONE;
    SetCloseAble(true);
    return argument;
}

int CGame::RunKestruneWindow(EWindowID id, eng::gui::CGUIKestruneWindow& window, eng::gui::IGUIElement* screen,
                             bool modal, int heldId)
{
    switch (id) {
    case WND_NUMBER:
        return RunNumberPrompt(window, heldId);
    case WND_NAME:
        m_OpenWindowID = WND_NAME;
        SetCloseAble(false);
        TheLoop(nullptr);
        SetArrowCursor();
        m_OpenWindowID = WND_NONE;
        SetCloseAble(true);
        return 0;
    case WND_DIALOG:
        RunConversation(static_cast<CDialog&>(window), screen);
        return 0;
    case WND_CREATEITEM: {
        TheLoop(nullptr);
        const auto* choice = dynamic_cast<const eng::gui::CGUICreateItem*>(&window);
        return choice ? choice->GetSelected() : window.getReturnValue();
    }
    default:
        m_OpenWindowID = id;
        SetCloseAble(false);
        if (modal)
            TheLoop(nullptr);
        SetArrowCursor();
        m_OpenWindowID = WND_NONE;
        SetCloseAble(true);
        return 0;
    }
}

int CGame::RunNumberPrompt(eng::gui::CGUIKestruneWindow& window, int outerId)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    m_OpenWindowID = WND_NUMBER;
    SetCloseAble(false);
    TheLoop(nullptr);
    const auto* prompt = dynamic_cast<const eng::gui::CGUINumWindow*>(&window);
    const int number = prompt ? static_cast<int>(prompt->GetResult()) : window.getReturnValue();
    m_OpenWindowID = outerId;
    SetCloseAble(outerId == WND_NONE);
    if (eng::gui::IGUIElement* outer = env->getRootGUIElement()->getElementFromId(outerId, true))
        env->setFocus(outer);
    return number;
}

void CGame::RunConversation(CDialog& dialog, eng::gui::IGUIElement* screen)
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    m_pDialog = &dialog;
    m_OpenWindowID = WND_DIALOG;
    SetCloseAble(false);
    dialog.Init();
    // An answer that opened the trade or repair window has already removed the window and ended
    // its turn.
    if (m_OpenWindowID == WND_NONE)
        return;
    // The window takes every key while it has the focus, and it gets the focus back after a
    // number prompt (a bank answer): a window gone keeps no focus. The caller still holds the
    // window and its screen.
    env->removeFocus(&dialog);
    RemoveFromTree(&dialog);
    RemoveFromTree(screen);
    m_pDialog = nullptr;
    // The attack order keeps the target cursor it chose.
    if (!m_bKeepCursor)
        SetArrowCursor();
    m_bKeepCursor = false;
    m_OpenWindowID = WND_NONE;
    SetCloseAble(true);
}

IConversationWindow* CGame::GetCurrentDialog()
{
    return m_pDialog;
}

CMonster* CGame::GetTalker()
{
    return m_pDialog ? m_pDialog->GetTalker() : nullptr;
}

void CGame::DialogOrder(int order)
{
    // The attack order leaves the game choosing a target: its cursor stays after the conversation.
    if (order == ST_ATTACKING)
        m_bKeepCursor = true;
    IssueOrder(GetTalker(), static_cast<EStateType>(order));
}

void CGame::DialogBank(int action)
{
    // The bank's own conversation runs without a partner; the deposit and the withdrawal are made
    // with the partner when it is an NPC, and do nothing with any other creature.
    CMonster* talker = action == BANK_SCRIPT ? nullptr : GetTalker();
    CNpc* banker = talker && talker->Class() == CLASS_NPC ? static_cast<CNpc*>(talker) : nullptr;
    InvokeBankAction(static_cast<EBankAction>(action), banker);
}

int CGame::ShowGameWindow(int id, int argument, void* data)
{
    return ShowKestruneWindow(static_cast<EWindowID>(id), argument, true, data);
}

CItemRef CGame::GetInvSelection() const
{
    return eng::gui::CInv::m_Sel;
}

void CGame::ClearInvSelection()
{
    eng::gui::CInv::m_Sel.Clear();
}

void CGame::DestroyInvSelection()
{
    eng::gui::CInv::SelDestroy();
}

void CGame::ShowGUISpy()
{
    ShowKestruneWindow(WND_SPY, 0, true, nullptr);
}

unsigned CGame::GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const qvstring& prompt)
{
    TNumParams params;
    params.m_Minimum = minimum;
    params.m_Maximum = maximum;
    params.m_Initial = initial;
    params.m_Prompt = prompt;
    return static_cast<unsigned>(ShowKestruneWindow(WND_NUMBER, 0, true, &params));
}
