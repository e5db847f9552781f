#pragma once

// The global pointer to the location editor: set by the game shell while the game is in the
// editor state, null otherwise.

class CEditor;

extern CEditor* Editor;
