#pragma once

// Path and file-name constants shared by every source file of the game, and the
// global pointer to the one game object. The constants have internal linkage, so
// each file that includes this header holds its own copy.

class CGame;

// The one game object; null until main has constructed it.
extern CGame* Game;

namespace {

const wchar_t* const File_Global = L"_global.k";
const wchar_t* const File_OnLoad = L"_onload.k";
const wchar_t* const File_OnLoadCstm = L"_onload_c.k";
const wchar_t* const File_OnLoadTest = L"_test.k";
const wchar_t* const Ext_Save = L".sav";
const wchar_t* const File_AutoSave = L"Save/autosave.sav";
const wchar_t* const Dir_Save = L"Save/";
const wchar_t* const Dir_Data = L"Data/";
const wchar_t* const Dir_Gfx = L"Graphics/";
const wchar_t* const Dir_Scripts = L"Data/Scripts/";
const wchar_t* const Dir_LocScripts = L"Data/Scripts/Locations/";
const wchar_t* const Dir_Maps = L"Data/Locations/";
const wchar_t* const Dir_Templates = L"Data/Templates/";

// File magics, narrow; compared byte by byte without a terminator.
const char STR_MAPHDR[] = "MAP";
const char STR_SAVEHDR[] = "SAVEGAME";

} // namespace
