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

// Asks for the frame of a window being created (from its WM_NCCREATE) to
// scale with its monitor's dpi, where the system would otherwise draw it at
// the log-on dpi on every monitor: under per-monitor awareness v1, the only
// kind Windows 10 1607 knows (it takes v1 from the manifest), by
// EnableNonClientDpiScaling (1607). AdjustWindowRectExForDpi then measures
// the frame the window gets. Under v2 the frame scales by itself; unaware and
// system-aware windows have one dpi; Windows 8.1's v1 cannot ask, and there
// the fallback of AdjustWindowRectForDpi measures the unscaled frame it
// draws. Returns whether it asked (whatever the answer).
bool RequestFrameScaling(HWND window);

// The menu font at a dpi: from SystemParametersInfoForDpi (Windows 10 1607),
// else from SystemParametersInfoW at the system's dpi, scaled to `dpi`.
LOGFONTW MenuFontForDpi(UINT dpi);

// The dpi of the monitor that holds the task bar (ABM_GETTASKBARPOS), of
// the primary one where there is no task bar to ask: GetDpiForMonitor
// (Windows 8.1), else the system's.
UINT TaskbarDpi();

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
