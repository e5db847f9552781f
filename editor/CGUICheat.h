#pragma once

// The cheat window "Cheat Menu" (window 1047, 525 x 350 at (230, 95), modal), a developer's tool
// for a game in progress: "Teleport" moves the hero at once into the fixed location chosen in the
// combo (one row per location UID, case ignored, in alphabetical order; random cells are not
// offered), and "Wizzard!" gives the hero the full reading skill, a very high INT and every spell
// of the game's table at level 1 with the focus full. The location list is taken from the game's
// world when the window is made; the window borrows the world's cells. Close, the title close
// button and Escape close it; other mouse and key input stays inside.

#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <vector>

struct TWorldLocInfo;

namespace eng {
namespace gui {

class IGUIComboBox;

class CGUICheat : public CGUIKestruneWindow {
public:
    CGUICheat(IGUIEnvironment* env, IGUIElement* parent);
    ~CGUICheat() override;

    // Moves the hero into the location of the combo's selection; nothing without one. Always true.
    bool OnBtnTeleport(const SEvent& event);
    // The reading skill, INT and the spells; always true.
    bool OnBtnWizzard(const SEvent& event);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIButton* getBodyCloseButton() const { return m_CloseButton; }
    IGUIButton* getTeleportButton() const { return m_TeleportButton; }
    IGUIComboBox* getLocCombo() const { return m_LocCombo; }
    IGUIButton* getWizzardButton() const { return m_WizzardButton; }
    const std::vector<TWorldLocInfo*>& GetLocations() const { return m_Locations; }

private:
    void Wizzard();

    IGUIButton* m_CloseButton = nullptr;
    IGUIButton* m_TeleportButton = nullptr;
    IGUIComboBox* m_LocCombo = nullptr;
    IGUIButton* m_WizzardButton = nullptr;
    std::vector<TWorldLocInfo*> m_Locations;
};

} // namespace gui
} // namespace eng
