#pragma once

// The character screen (window 1026): the hero's portrait, name and age, the six attributes, the
// five resistances and the combat summary (damage range, armour, shield block). It reads the hero
// of the game context afresh on every frame and changes nothing. Always modal; the game's window
// dispatcher runs the nested loop, and Hide (the close button, the title close button, Escape or
// the key C) ends it. The hero sheet is borrowed and outlives the window; the close button is a
// child and dies with it.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;
class CHero;
struct THeroInfo;

namespace eng {
namespace gui {

class IGUIButton;

class CCharacterScreen : public CGUIKestruneWindow {
public:
    // One labelled value of the sheet, relative to the window's top-left corner.
    struct TRow {
        int x, y;
        std::wstring label;
        std::wstring value;
    };

    CCharacterScreen(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id,
                     CBitmap* heroSheet);
    ~CCharacterScreen() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The fourteen rows of the sheet for the hero, in drawing order: attributes, resistances,
    // then damage, armour and block.
    static std::vector<TRow> SheetRows(const CHero& hero);
    // The name line: the name, then " (<age text> <age>)".
    static std::wstring NameLine(const CHero& hero);
    // The entry of the portrait table for the hero's portrait index; entry 0 for an index outside
    // the table (a save made with another hero table), null for an empty table.
    static const THeroInfo* PortraitEntry(const CHero& hero, const std::vector<THeroInfo>& table);

    IGUIButton* getBodyCloseButton() const { return m_pClose; }

private:
    IGUIButton* m_pClose = nullptr;
    CBitmap* m_pHeroSheet = nullptr; // borrowed
};

} // namespace gui
} // namespace eng
