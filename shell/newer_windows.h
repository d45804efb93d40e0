#pragma once

// Functions of Windows versions newer than 7, reached through GetProcAddress
// so that the program still starts on Windows 7 SP1, with the older call
// that stands in for each where it is missing.
#include <windows.h>

namespace shell {

// Dots per inch of the screen as a whole (the system's dpi, the only one on
// Windows 7 and 8).
UINT SystemDpi();

// The dpi a window is drawn at: GetDpiForWindow (Windows 10 1607), else the
// dpi of the window's monitor (GetDpiForMonitor, Windows 8.1), else the
// system's.
UINT WindowDpi(HWND window);

// The dpi of the monitor that holds a screen point (or is nearest to it):
// GetDpiForMonitor (Windows 8.1), else the system's.
UINT DpiAtPoint(POINT point);

// AdjustWindowRectExForDpi (Windows 10 1607), else AdjustWindowRectEx, whose
// frame is that of the system's dpi.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// The menu font at a dpi: from SystemParametersInfoForDpi (Windows 10 1607),
// else from SystemParametersInfoW at the system's dpi, scaled to `dpi`.
LOGFONTW MenuFontForDpi(UINT dpi);

// Whether the user has turned high contrast on (SPI_GETHIGHCONTRAST).
bool HighContrastOn();

// What stands in where a newer function is missing. The functions above
// fall back on these; tests compare the two where both exist.
namespace fallback {
UINT WindowDpi(HWND window);
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle);
LOGFONTW MenuFontForDpi(UINT dpi);
}  // namespace fallback

}  // namespace shell
