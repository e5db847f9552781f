#pragma once

// What the load game window needs of the game: loading a save and going back to the main menu.
// The game object implements it; tests give a host of their own.

#include <string>

class ILoadGameHost {
public:
    virtual ~ILoadGameHost() = default;
    // Loads "Save/" + name; true when the game runs the loaded state. A save game that cannot be
    // used throws qv::CFileException (kind 6 for another version).
    virtual bool LoadSavedGame(const std::wstring& name) = 0;
    // The main menu.
    virtual void ShowMainMenu() = 0;
    // The text in the game's message box; returns when it is closed.
    virtual void ShowMessage(const std::wstring& text) = 0;
};
