#pragma once

// Start-up of the foundation library: InitQVLib(true) is the first call of main.

namespace qv {

// The library's banner line.
extern const wchar_t* const g_QVLibBanner;

} // namespace qv

// Prints the banner and "Detecting memory leaks: " with "enabled" or "disabled".
void InitQVLib(bool leakDetection);
