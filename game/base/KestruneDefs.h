#pragma once

// Path and file-name constants shared by every source file of the game. They are
// inline, so the whole program holds one copy of each.

inline constexpr const wchar_t* File_Global = L"_global.k";
inline constexpr const wchar_t* File_OnLoad = L"_onload.k";
inline constexpr const wchar_t* File_OnLoadCstm = L"_onload_c.k";
inline constexpr const wchar_t* File_OnLoadTest = L"_test.k";
inline constexpr const wchar_t* Ext_Save = L".sav";
inline constexpr const wchar_t* File_AutoSave = L"Save/autosave.sav";
inline constexpr const wchar_t* Dir_Save = L"Save/";
inline constexpr const wchar_t* Dir_Data = L"Data/";
inline constexpr const wchar_t* Dir_Gfx = L"Graphics/";
inline constexpr const wchar_t* Dir_Scripts = L"Data/Scripts/";
inline constexpr const wchar_t* Dir_LocScripts = L"Data/Scripts/Locations/";
inline constexpr const wchar_t* Dir_Maps = L"Data/Locations/";
inline constexpr const wchar_t* Dir_Templates = L"Data/Templates/";

// File magics, narrow; compared byte by byte without a terminator.
inline constexpr char STR_MAPHDR[] = "MAP";
inline constexpr char STR_SAVEHDR[] = "SAVEGAME";
