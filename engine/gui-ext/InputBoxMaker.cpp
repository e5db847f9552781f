/*
 * Plugs CGUIInputBox into the environment's input box factory through two functions, one that
 * builds a box and one that reads its text back.
 */
#include "engine/gui-ext/InputBoxMaker.h"

#include "engine/gui-ext/CGUIInputBox.h"
#include "engine/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

namespace {

IGUIWindow* MakeInputBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* prompt, s32 flags,
                         IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, const wchar_t*)
{
    return new CGUIInputBox(environment, caption, prompt, flags, parent, id, rectangle, true);
}

const wchar_t* InputText(IGUIWindow* box)
{
    // The cast yields null for a null pointer as well as for another kind of window, and both give
    // the fixed text.
    CGUIInputBox* input = dynamic_cast<CGUIInputBox*>(box);
    return input ? input->GetInputText() : L"Error!";
}

} // namespace

void registerInputBox()
{
    const SInputBoxMaker maker = {MakeInputBox, InputText};
    registerInputBoxMaker(&maker);
}

} // namespace gui
} // namespace eng
