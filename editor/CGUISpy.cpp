/*
 * Shows the element tree of the running GUI and the details of the node the user picks.
 * UpdateContents walks down from the environment's root element and stores each element's pointer
 * in its tree node; on a selection event OnEvent takes that pointer back and UpdateInfo writes the
 * element's data as text into the info box. The tree and the text are snapshots of the moment they
 * were filled. remove empties the tree before the window goes, because its nodes refer to live
 * elements.
 */
#include "editor/CGUISpy.h"

#include "QVLib/qvstring.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUITreeView.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

constexpr s32 WindowWidth = 600;
constexpr s32 WindowHeight = 580;

// The bracketed names of the built-in font's icon characters U+0101..U+010F, in order.
constexpr const wchar_t* IconNames[] = {
    L"[maximize]", L"[restore]", L"[close]", L"[minimize]", L"[up]",    L"[down]",  L"[left]", L"[right]",
    L"[check]",    L"[dropdown]", L"[sm_up]", L"[sm_dn]",   L"[radio]", L"[file]", L"[dir]",
};
constexpr wchar_t FirstIcon = 0x0101;
constexpr wchar_t LastIcon = 0x010F;
// A name is found by subtracting FirstIcon, so the table must cover the range without a gap:
// 0x010F - 0x0101 + 1 = 15 names.
static_assert(sizeof(IconNames) / sizeof(IconNames[0]) == LastIcon - FirstIcon + 1, "one name per icon");

const wchar_t* YesNo(bool value)
{
    return value ? L"yes" : L"no";
}

} // namespace

CGUISpy::CGUISpy(IGUIEnvironment* env, IGUIElement* parent)
    : CGUIKestruneWindow(env, parent, L"GUI Spy", Box(20, 30, WindowWidth, WindowHeight), -1, true)
{
    m_CloseButton = env->addButton(Box(230, WindowHeight - 30, 60, 20), this, -1,
                                   CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
    m_Tree = env->addTreeView(Box(5, 35, 280, 500), this, -1, true, true, false);
    // The tree is filled before the info box exists, so this first listing has no node for that
    // box.
    UpdateContents();

    IGUISkin* skin = env->getSkin();
    m_InfoBox = new CGUITextBox(skin ? skin->getFont() : nullptr, L"", env, Box(290, 35, 300, 380), this, -1, true, 10);
    // The window's child list keeps the box alive.
    m_InfoBox->drop();
    m_InfoBox->setOverrideColor(video::SColor(0xFFFFFFFFu));
    m_InfoBox->setBackgroundColor(video::SColor(0xFF000000u));
}

CGUISpy::~CGUISpy() = default;

std::wstring CGUISpy::GetElemClassName(IGUIElement* element)
{
    // The unsigned cast turns a negative type into a large number, so one comparison keeps the
    // table index in range at both ends.
    const u32 kind = static_cast<u32>(element->getType());
    if (kind < EGUIET_COUNT)
        return GUIElementTypeNames[kind];
    return L"unknown";
}

std::wstring CGUISpy::GetElemText(IGUIElement* element)
{
    const wchar_t* text = element->getText();
    if (!text)
        return std::wstring();
    // Only a text of exactly one icon character is replaced: U+0103 gives index 2, [close]. An
    // empty text fails the first test, so text[1] is not read past its end.
    if (text[0] >= FirstIcon && text[0] <= LastIcon && text[1] == 0)
        return IconNames[text[0] - FirstIcon];
    return text;
}

void CGUISpy::RecursiveAddElem(IGUIElement* element, IGUITreeViewNode* parent)
{
    std::wstring label = GetElemClassName(element);
    const std::wstring text = GetElemText(element);
    if (!text.empty())
        label += L" \"" + text + L"\"";
    // The element goes in as the node's second data item, where OnEvent looks for it. Its children
    // are then appended below this node in their own order, depth first.
    IGUITreeViewNode* node = parent->addChildBack(label.c_str(), nullptr, -1, -1, nullptr, element);
    for (auto* entry = element->getChildren().getFirst(); entry; entry = entry->next)
        RecursiveAddElem(entry->element, node);
}

void CGUISpy::UpdateContents()
{
    IGUITreeViewNode* root = m_Tree->getRoot();
    root->clearChilds();
    RecursiveAddElem(m_pEnvironment->getRootGUIElement(), root);
    if (IGUITreeViewNode* first = root->getFirstChild())
        first->setExpanded(true);
}

void CGUISpy::UpdateInfo(IGUIElement* element)
{
    std::wstring info;
    info.reserve(8192);
    const core::rect<s32>& abs = element->getAbsolutePosition();
    const core::rect<s32> clip = element->getClippingRect();
    const core::rect<s32>& rel = element->getRelativePosition();
    info += L"class: " + GetElemClassName(element) + L"\n";
    info += L"text: " + GetElemText(element) + L"\n";
    // Width and height are the differences of the corners: (310, 65) and (610, 445) print as 310,
    // 65 300x380.
    info += qv::strf(L"abs rect: %i, %i %ix%i\n", abs.upperLeft.x, abs.upperLeft.y,
                     abs.lowerRight.x - abs.upperLeft.x, abs.lowerRight.y - abs.upperLeft.y);
    info += qv::strf(L"clip rect: %i, %i %ix%i\n", clip.upperLeft.x, clip.upperLeft.y,
                     clip.lowerRight.x - clip.upperLeft.x, clip.lowerRight.y - clip.upperLeft.y);
    info += qv::strf(L"rel pos: %i, %i\n", rel.upperLeft.x, rel.upperLeft.y);
    info += std::wstring(L"visible: ") + YesNo(element->isVisible()) + L"\n";
    info += std::wstring(L"enabled: ") + YesNo(element->isEnabled()) + L"\n";
    info += qv::strf(L"id: %i\n", element->getID());
    const wchar_t* tag = element->getTag();
    info += std::wstring(L"tag: ") + (tag ? tag : L"") + L"\n";
    m_InfoBox->setText(info.c_str());
}

bool CGUISpy::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_TREEVIEW_NODE_SELECT) {
        // A node without an element fails the cast and leaves the info box as it was; the event
        // still counts as handled.
        if (IGUITreeViewNode* node = m_Tree->getSelected())
            if (auto* element = dynamic_cast<IGUIElement*>(node->getData2()))
                UpdateInfo(element);
        return true;
    }
    return CloseOrAbsorb(event, m_CloseButton);
}

void CGUISpy::remove()
{
    if (m_Tree)
        m_Tree->getRoot()->clearChilds();
    CGUIKestruneWindow::remove();
}

void CGUISpy::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
