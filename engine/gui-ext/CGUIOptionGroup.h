#pragma once

// A group of radio buttons in one element: each option is a small sunken square (skin size 3)
// with a caption beside it, at its own position in the group. Clicking a square checks that
// option, unchecks the others and sends the GUI event 5 to the parent. Under the game skin
// (recognised by its tag when the group is made) captions are yellow with a black shadow. The
// creator keeps its reference.

#include "engine/array.h"
#include "engine/gui/IGUIElement.h"
#include "engine/vector2d.h"

namespace eng {
namespace gui {

class CGUIOptionGroup : public IGUIElement {
public:
    struct TButtonInfo {
        core::string<wchar_t> text;
        bool pressed;
        bool checked;
        core::vector2d<s32> position; // top-left of the square, relative to the group
    };

    // The flag is not used.
    CGUIOptionGroup(bool flag, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                    const core::rect<s32>& rectangle);
    ~CGUIOptionGroup() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // Checks exactly the option of that index; an index past the end unchecks all. No event.
    virtual void setChecked(u32 index);
    virtual bool isChecked(u32 index) const;
    // Other options keep their state.
    virtual void addButton(const wchar_t* text, bool checked, const core::vector2d<s32>& position);
    // The first checked option, -1 for none.
    virtual s32 getChecked() const;

    bool hasGameLook() const { return m_gameLook; }
    const core::array<TButtonInfo>& getButtons() const { return m_buttons; }

private:
    s32 squareSize() const;
    bool hits(const TButtonInfo& button, s32 x, s32 y) const;

    bool m_gameLook = false;
    core::array<TButtonInfo> m_buttons;
};

} // namespace gui
} // namespace eng
