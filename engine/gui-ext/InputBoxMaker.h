#pragma once

// Lets the environment's addInputBox (in the GUI layer below) make CGUIInputBox boxes. Call once
// at start-up, before the first addInputBox.

namespace eng {
namespace gui {

void registerInputBox();

} // namespace gui
} // namespace eng
