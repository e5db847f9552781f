#pragma once

// Whether the game's texts fit the fields the windows give them, measured in the game's own fonts:
// ExpectFits for one text and a fixed field (a prompt line whose text is set later), and
// ExpectChildrenFit for every button and label a window holds, each against its own rectangle.
// Include it after gtest.

#include <gtest/gtest.h>

#include "QVLib/qvstring.h"
#include "engine/gui/EGUIElementTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIStaticText.h"

#include <string>

namespace ktest {

// One line of text in font fits width x height; what names the text in a failure.
inline void ExpectFits(eng::gui::IGUIFont* font, const std::wstring& text, int width, int height, const std::string& what)
{
    ASSERT_NE(nullptr, font) << what;
    const eng::core::dimension2d<eng::s32> size = font->getDimension(text.c_str());
    EXPECT_LE(size.width, width) << what << " '" << qv::UnicodeToStr(text) << "' is " << size.width << " wide";
    EXPECT_LE(size.height, height) << what << " '" << qv::UnicodeToStr(text) << "' is " << size.height << " high";
}

// The width a one-line label of parent has for its text, written from its left edge: up to its
// right edge, or to the nearest sibling beside it in the same rows, whichever comes first (a
// sibling with the same text is its shadow, not a neighbour).
inline int FreeWidth(eng::gui::IGUIElement* parent, eng::gui::IGUIElement* label)
{
    const eng::core::rect<eng::s32> r = label->getAbsolutePosition();
    int right = r.lowerRight.x;
    for (auto* node = parent->getChildren().getFirst(); node; node = node->next) {
        if (node->element == label || !node->element->isVisible())
            continue;
        // A shadow drawn under the label is no neighbour.
        const wchar_t* other = node->element->getText();
        if (other && label->getText() && std::wstring(other) == label->getText())
            continue;
        const eng::core::rect<eng::s32> o = node->element->getAbsolutePosition();
        const bool sameRows = o.upperLeft.y < r.lowerRight.y && r.upperLeft.y < o.lowerRight.y;
        if (sameRows && o.upperLeft.x > r.upperLeft.x && o.upperLeft.x < right)
            right = o.upperLeft.x;
    }
    return right - r.upperLeft.x;
}

// Every button and label below element with a text fits its rectangle: a button's text on one
// line in skinFont; a label's on one line in its own font up to its right edge or the next element
// beside it (FreeWidth), or, when the label breaks it into more lines than one, all its lines
// within its height. Scroll bars are passed over: their buttons show
// icons. Returns the number of texts measured.
inline int ExpectChildrenFit(eng::gui::IGUIElement* element, eng::gui::IGUIFont* skinFont, const std::string& where)
{
    int measured = 0;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next) {
        eng::gui::IGUIElement* child = node->element;
        if (child->getType() == eng::gui::EGUIET_SCROLL_BAR)
            continue;
        const std::wstring text = child->getText() ? child->getText() : L"";
        const eng::core::rect<eng::s32> r = child->getAbsolutePosition();
        const int width = r.lowerRight.x - r.upperLeft.x, height = r.lowerRight.y - r.upperLeft.y;
        const std::string what = where + ", the " +
                                 (child->getType() == eng::gui::EGUIET_BUTTON ? "button" : "label") + " at (" +
                                 std::to_string(r.upperLeft.x) + ", " + std::to_string(r.upperLeft.y) + ")";
        if (!text.empty() && child->isVisible()) {
            if (child->getType() == eng::gui::EGUIET_BUTTON) {
                ExpectFits(skinFont, text, width, height, what);
                ++measured;
            } else if (child->getType() == eng::gui::EGUIET_STATIC_TEXT) {
                auto* label = static_cast<eng::gui::IGUIStaticText*>(child);
                eng::gui::IGUIFont* font = label->getFont();
                const int line = font ? font->getDimension(L"A").height : 0;
                if (label->getTextHeight() > line)
                    EXPECT_LE(label->getTextHeight(), height) << what << " '" << qv::UnicodeToStr(text) << "'";
                else
                    ExpectFits(font, text, FreeWidth(element, child), height, what);
                ++measured;
            }
        }
        measured += ExpectChildrenFit(child, skinFont, where);
    }
    return measured;
}

} // namespace ktest
