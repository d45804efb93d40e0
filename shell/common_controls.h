#pragma once

#include <windows.h>

namespace shell {

// The common controls' DLL, which the program does not import: it is loaded
// when first needed, which for most runs is never (the settings window is
// seldom opened, and between the standard sizes only is the tray icon
// loaded through it). Loaded, it stays for the run.

// InitCommonControlsEx for the classes given; false when the DLL or the
// function cannot be had.
bool InitializeCommonControls(DWORD classes);

// LoadIconWithScaleDown; E_NOTIMPL when the DLL or the function cannot be had.
HRESULT LoadIconWithScaleDownLate(HINSTANCE instance, const wchar_t* name, int width, int height, HICON* icon);

}  // namespace shell
