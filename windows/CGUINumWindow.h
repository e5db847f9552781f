#pragma once

// The number prompt: a prompt line, a number box and the buttons OK, MAX and Cancel. It asks for a
// whole number between a minimum and a maximum (the box refuses typed digits that leave the range)
// and keeps it as its result when OK or Enter closes it; Cancel, the title close button and
// Escape leave the result 0. The space key shows the maximum, Delete shows "0". Always modal;
// the game's window dispatcher runs the nested loop and reads GetResult afterwards.

#include "windows/CGUIPromptWindow.h"
#include "windows/TNumParams.h"

#include <cstdint>

namespace eng {
class IEngineDevice;
namespace gui {

class CGUINumBox;

class CGUINumWindow : public CGUIPromptWindow {
public:
    // 200 x 105 at (215, 240) of parent, with its widgets; the range is 0 to 100 until Init.
    CGUINumWindow(IEngineDevice* device, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                  s32 id);
    ~CGUINumWindow() override;

    // Takes range, initial value and prompt, and gives the number box the focus.
    void Init(const TNumParams& params);

    // Forgets the result of an earlier close, then handles the event as every prompt does.
    bool OnEvent(const SEvent& event) override;

    // The number given back: 0 unless OK or Enter closed the window. Never above the maximum.
    uint32_t GetResult() const { return m_Result; }

    CGUINumBox* getNumBox() const { return m_pNumBox; }
    IGUIButton* getMaxButton() const { return m_pMax; }

protected:
    bool onClick(const IGUIElement* caller) override;
    bool onKey(const SEvent& event) override;

private:
    IGUIButton* m_pMax = nullptr;
    CGUINumBox* m_pNumBox = nullptr;
    uint32_t m_Minimum = 0;
    uint32_t m_Maximum = 0;
    uint32_t m_Initial = 0;
    uint32_t m_Result = 0;
};

} // namespace gui
} // namespace eng
