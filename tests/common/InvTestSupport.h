/*
 * Stands in for the game around the inventory window, turning each request into a simple drawing,
 * a recorded entry or a prepared answer. Drawing goes through the device's driver and the default
 * font, while the vectors keep what was asked for, so a test can check either pixels or lists.
 * Answers are set up beforehand: queued numbers, the item-use flags and the fixed clock. Item uses
 * reach the recorder only while `useOn` is set.
 */
#pragma once

// A host for the inventory window in tests: it draws slots, items, frames and texts as plain
// shapes with the built-in font (each item type in a colour of its own), records cursor changes,
// tool tips, number prompts and unique-box lines, answers number prompts from a queue, reads the
// Shift key from the device, and keeps a clock the test may move on. The hero's item uses are a
// recording stand-in that the test switches on.

#include "creatures/IHeroItemUse.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "items/CItem.h"
#include "windows/IInvHost.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ktest {

// The colour an item type is drawn in.
inline unsigned ItemColour(uint16_t type)
{
    // The unsigned product wraps, its low 24 bits give the colour, and the last OR keeps every
    // channel at 0x40 or more, so no item is black. Type 0 gives 0xFF404040; type 1 gives 0x3779B1
    // before the OR and 0xFF7779F1 after it.
    return 0xFF000000u | ((type * 0x9E3779B1u) & 0x00FFFFFFu) | 0x00404040u;
}

// Records the hero's item uses and answers as the test says.
class CRecordingItemUse : public IHeroItemUse {
public:
    struct TCall {
        std::string what;
        // Copies taken at the time of the call, so later changes to the real items don't show
        // here. `other` is the liquid of a dip and a default item otherwise.
        CItem item, other;
        bool onFloor = false;
    };
    bool Read(CItem& item, TInvActionFlags& flags) override
    {
        calls.push_back({"read", item, CItem(), false});
        // With -1 the caller's m_NewMode stays as it was, whereas m_bDestroy is overwritten on
        // every read.
        if (readMode != -1)
            flags.m_NewMode = readMode;
        flags.m_bDestroy = readDestroys;
        return true;
    }
    bool Eat(CItem& item, bool onFloor, bool) override
    {
        calls.push_back({"eat", item, CItem(), onFloor});
        return eatAnswer;
    }
    bool Dip(CItem& item, CItem& liquid, bool& usedUp) override
    {
        calls.push_back({"dip", item, liquid, false});
        usedUp = dipUsesUp;
        return true;
    }
    std::vector<TCall> calls;
    int readMode = -1;
    bool readDestroys = false;
    bool eatAnswer = true;
    bool dipUsesUp = false;
};

// Does not own the device, which must outlive the host. IsShiftDown and RealTime accept a null
// device, but the shape-drawing calls dereference it.
class CTestInvHost : public eng::gui::IInvHost {
public:
    explicit CTestInvHost(eng::IEngineDevice* device) : m_pDevice(device) {}

    void ChangeCursor(int state) override { cursors.push_back(state); }
    void ShowItemCursor(const CItem& item) override
    {
        // Logged as state 4 in the same list as ChangeCursor, so the order of both kinds of change
        // is kept; the item itself goes to cursorItems.
        cursors.push_back(4);
        cursorItems.push_back(item);
    }
    void DrawPicture(eng::gui::EInvPicture which, int x, int y) override
    {
        if (which == eng::gui::INVPIC_CELL)
            Fill(0xFF303030u, x, y, 32, 32);
        else
            Fill(0xFF604020u, x, y, 120, 150);
    }
    void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) override
    {
        // An empty slot is neither painted nor counted in itemsDrawn.
        if (item.m_Count == 0)
            return;
        ++itemsDrawn;
        // The 20-pixel square sits 6 pixels in from each edge of a 32-pixel cell (6 + 20 + 6),
        // leaving the cell's own colour visible around it.
        Fill(ItemColour(item.m_Type), at.x + 6, at.y + 6, 20, 20);
        if (showCount)
            Text(std::to_wstring(item.m_Count), at.x + 2, at.y + 20, 0xFFFFFFFFu);
    }
    void DrawFrame(int x, int y, int width, int height) override
    {
        Driver()->draw2DRectangleOutlineFast(eng::core::rect<eng::s32>(x, y, x + width, y + height),
                                         eng::video::SColor(0xFFB9B989u));
    }
    void DrawValue(const std::wstring& label, const std::wstring& value, const qv::CPoint& at) override
    {
        values.push_back(label + L": " + value);
        Text(label + L": " + value, at.x, at.y, 0xFFFFFF00u);
    }
    void DrawText3D(const std::wstring& text, const eng::core::rect<eng::s32>& rect, eng::video::SColor colour,
                    bool) override
    {
        boxLines.push_back(text);
        Text(text, rect.upperLeft.x, rect.upperLeft.y, colour.color);
    }
    eng::video::ITexture* ButtonTexture() override { return nullptr; }
    eng::gui::IGUIFont* TextFont() override { return nullptr; }
    // Keyed by id alone, since the element is ignored: a second tip with the same id replaces the
    // first, whichever element it belongs to. The text must not be null, as it is copied into a
    // string.
    void AddToolTip(const wchar_t* text, eng::gui::IGUIElement*, int id) override { toolTips[id] = text; }
    void RemoveToolTip(eng::gui::IGUIElement*, int id) override { toolTips.erase(id); }
    unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) override
    {
        prompts.push_back(prompt);
        promptRanges.push_back({minimum, maximum, initial});
        // With {3} queued and an initial value of 5, the first prompt returns 3 and the next
        // returns 5. Queued numbers are not clamped to the range, which is recorded for the test
        // to check.
        if (numbers.empty())
            return initial;
        const unsigned n = numbers.front();
        numbers.pop_front();
        return n;
    }
    bool IsShiftDown() const override { return m_pDevice && m_pDevice->isShiftDown(); }
    uint32_t RealTime() const override
    {
        // With fixedTime set, time moves only when the test changes `now`.
        if (fixedTime)
            return now;
        return m_pDevice && m_pDevice->getTimer() ? m_pDevice->getTimer()->getRealTime() : 0;
    }
    IHeroItemUse* ItemUse() override { return useOn ? &use : nullptr; }

    std::vector<int> cursors;
    std::vector<CItem> cursorItems;
    std::vector<std::wstring> values, boxLines, prompts;
    struct TRange {
        unsigned minimum, maximum, initial;
    };
    std::vector<TRange> promptRanges;
    std::deque<unsigned> numbers;
    std::map<int, std::wstring> toolTips;
    CRecordingItemUse use;
    bool useOn = false;
    bool fixedTime = false;
    uint32_t now = 0;
    int itemsDrawn = 0;

private:
    eng::video::IVideoDriver* Driver() const { return m_pDevice->getVideoDriver(); }
    void Fill(unsigned colour, int x, int y, int w, int h)
    {
        Driver()->draw2DRectangle(eng::video::SColor(colour), eng::core::rect<eng::s32>(x, y, x + w, y + h));
    }
    void Text(const std::wstring& text, int x, int y, unsigned colour)
    {
        // Without a default font nothing is painted, but callers have already recorded their text.
        if (eng::gui::IGUIFont* font = eng::gui::IGUIFontFactory::DefaultFont)
            font->draw(text.c_str(), eng::core::rect<eng::s32>(x, y, x + 300, y + 14), eng::video::SColor(colour),
                       false, false);
    }
    eng::IEngineDevice* m_pDevice;
};

} // namespace ktest
