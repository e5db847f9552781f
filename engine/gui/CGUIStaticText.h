#pragma once

// The label element (see IGUIStaticText). With the game's skin ("KestruneSkin") in use at its
// creation and not made plain, it draws its text in its override colour over a black shadow.
// Made by the environment's addStaticText; owned by its parent.

#include "engine/array.h"
#include "engine/gui/IGUIStaticText.h"

namespace eng {
namespace gui {

class CGUIStaticText : public IGUIStaticText {
public:
    CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle, bool background = false, bool plain = false);
    ~CGUIStaticText() override;

    void draw() override;
    // Breaks the new text.
    void setText(const wchar_t* text) override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setOverrideColor(video::SColor color) override;
    void enableOverrideColor(bool enable) override;
    void setWordWrap(bool enable) override;
    s32 getTextHeight() const override;
    IGUIFont* getFont() const override;

    // The lines of the last break.
    const core::array<core::string<wchar_t>>& getBrokenLines() const { return m_brokenText; }

private:
    void breakText();

    bool m_border = false;
    bool m_overrideColorEnabled = false;
    bool m_wordWrap = false;
    bool m_background = false;
    bool m_gameSkinLook = false;
    video::SColor m_overrideColor = video::SColor(0xFFFFFF00);
    IGUIFont* m_pOverrideFont = nullptr;
    IGUIFont* m_pLastBreakFont = nullptr; // not a reference
    core::array<core::string<wchar_t>> m_brokenText;
};

} // namespace gui
} // namespace eng
