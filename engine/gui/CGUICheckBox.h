#pragma once

// The standard check box (see IGUICheckBox): a sunken box with a check mark and a caption.
// Made by the environment's addCheckBox; owned by its parent.

#include "engine/gui/IGUICheckBox.h"

namespace eng {
namespace gui {

class CGUICheckBox : public IGUICheckBox {
public:
    CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                 core::rect<s32> rectangle);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    void setChecked(bool checked) override;
    bool isChecked() const override;

private:
    bool m_pressed = false;
    bool m_checked = false;
};

} // namespace gui
} // namespace eng
