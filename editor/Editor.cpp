/*
 * Holds the storage for the editor pointer, null from program start.
 */
#include "editor/Editor.h"

CEditor* Editor = nullptr;
