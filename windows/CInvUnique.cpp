// The description box of unique items: when the pointer has rested a second over a unique item
// and nothing is dragged, a box beside the pointer names the item and lists its bonuses. The lines
// (items/UniqueItemDesc.h) are built afresh in every frame that draws the box.

#include "windows/CInv.h"

#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "items/UniqueItemDesc.h"
#include "windows/IInvHost.h"

#include <vector>

namespace eng {
namespace gui {

namespace {

constexpr uint32_t HoverDelay = 1000; // ms

} // namespace

void CInv::DrawUniqueItemDesc()
{
    if (!s_pHost || s_pHost->RealTime() - m_HoverTime < HoverDelay || m_DragItem.m_Count != 0)
        return;
    const uint16_t id = DetectID(qv::CPoint(m_MousePos.x - GetWndX(), m_MousePos.y - GetWndY()));
    if (id == 0)
        return;
    const CItem item = *IDToRef(id);
    if (item.m_Count == 0)
        return;
    const std::vector<std::wstring> lines = UniqueItemDescLines(item);
    IGUIFont* font = IGUIFontFactory::DefaultFont;
    if (lines.empty() || !font)
        return;
    std::vector<TLineSize> sizes;
    for (const std::wstring& line : lines) {
        const core::dimension2d<s32> size = font->getDimension(line.c_str());
        sizes.push_back({size.width, size.height});
    }
    const TUniqueDescLayout box = UniqueItemDescLayout(sizes, m_MousePos.x, m_MousePos.y);
    if (auto* skin = dynamic_cast<CGUIKestruneSkin*>(getEnvironment()->getSkin()))
        skin->draw3DWindowBackgroundAlpha(core::rect<s32>(box.m_X, box.m_Y, box.m_X + box.m_Width, box.m_Y + box.m_Height),
                                          static_cast<u8>(UniqueDescBoxAlpha), true,
                                          video::SColor(UniqueDescBoxColour));
    for (size_t i = 0; i < lines.size(); ++i) {
        const s32 y = box.m_TextY + static_cast<s32>(i) * box.m_LineHeight;
        s_pHost->DrawText3D(lines[i], core::rect<s32>(box.m_TextX, y, box.m_TextX + box.m_TextWidth, y + box.m_LineHeight),
                            video::SColor(i == 0 ? UniqueDescNameColour : UniqueDescLineColour), i == 0);
    }
}

} // namespace gui
} // namespace eng
