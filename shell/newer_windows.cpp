#include "shell/newer_windows.h"

#include <shellapi.h>
#include <shellscalingapi.h>

#include "shell/win_handles.h"

namespace shell {
namespace {

// A function of a system DLL, or nullptr where this Windows lacks it (or the
// DLL itself). Looked up on each call: these run on rare events (a window
// shown, a menu opened), and the look-up is cheap next to what follows.
template <class Function>
Function* Find(HMODULE dll, const char* name) {
  if (!dll) return nullptr;
  // GetProcAddress returns a generic function pointer; its real type is the
  // one the function is documented with.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(dll, name)));
}

HMODULE User32() {
  // Loaded already: the program imports from it.
  return ::GetModuleHandleW(L"user32.dll");
}

HMODULE Shcore() {
  // Windows 8.1 and later only. LOAD_LIBRARY_SEARCH_SYSTEM32 keeps a file of
  // that name beside the program from being loaded instead; on Windows 7
  // without the update that knows the flag the call fails, as it would
  // anyway there, and the fallback takes over. Kept loaded for the run: a
  // system DLL, loaded once.
  static const HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return shcore;
}

UINT MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
  const auto getDpiForMonitor = Find<GetDpiForMonitorFn>(Shcore(), "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (monitor && getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) return x;
  return SystemDpi();
}

}  // namespace

UINT SystemDpi() {
  const WindowDc screen(nullptr);
  const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT WINAPI(HWND);
  if (const auto getDpiForWindow = Find<GetDpiForWindowFn>(User32(), "GetDpiForWindow")) {
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  return fallback::WindowDpi(window);
}

UINT fallback::WindowDpi(HWND window) { return MonitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }

UINT DpiAtPoint(POINT point) { return MonitorDpi(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)); }

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustWindowRectExForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  if (const auto adjust = Find<AdjustWindowRectExForDpiFn>(User32(), "AdjustWindowRectExForDpi")) {
    if (adjust(&rect, style, FALSE, exStyle, dpi)) return;
  }
  fallback::AdjustWindowRectForDpi(rect, style, exStyle);
}

void fallback::AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle) {
  ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

bool RequestFrameScaling(HWND window) {
  using GetThreadDpiAwarenessContextFn = HANDLE WINAPI();
  using AreDpiAwarenessContextsEqualFn = BOOL WINAPI(HANDLE, HANDLE);
  using EnableNonClientDpiScalingFn = BOOL WINAPI(HWND);
  const HMODULE user32 = User32();
  const auto current = Find<GetThreadDpiAwarenessContextFn>(user32, "GetThreadDpiAwarenessContext");
  const auto equal = Find<AreDpiAwarenessContextsEqualFn>(user32, "AreDpiAwarenessContextsEqual");
  const auto enable = Find<EnableNonClientDpiScalingFn>(user32, "EnableNonClientDpiScaling");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE, which the headers hold back
  // below Windows 10. The thread's own context is another value of the same
  // meaning, so only AreDpiAwarenessContextsEqual can compare the two.
  const auto perMonitorV1 = reinterpret_cast<HANDLE>(-3);
  if (!current || !equal || !enable || !equal(current(), perMonitorV1)) return false;
  // Should the request fail, the frame stays as it was: nothing better to do.
  enable(window);
  return true;
}

LOGFONTW MenuFontForDpi(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using SystemParametersInfoForDpiFn = BOOL WINAPI(UINT, UINT, PVOID, UINT, UINT);
  if (const auto forDpi = Find<SystemParametersInfoForDpiFn>(User32(), "SystemParametersInfoForDpi")) {
    if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return metrics.lfMenuFont;
  }
  return fallback::MenuFontForDpi(dpi);
}

LOGFONTW fallback::MenuFontForDpi(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Should even this fail, the zeroed font asks GDI for its default face.
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The system's font is sized for the system's dpi.
  LOGFONTW font = metrics.lfMenuFont;
  font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return font;
}

UINT TaskbarDpi() {
  // The notification area is on the task bar: its centre is on the
  // monitor whose dpi the shell draws the icons at. Without an answer, the
  // primary monitor (the one at 0,0), which holds the task bar by default.
  APPBARDATA taskbar{};
  taskbar.cbSize = sizeof taskbar;
  POINT centre{0, 0};
  if (::SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar))
    centre = POINT{taskbar.rc.left + (taskbar.rc.right - taskbar.rc.left) / 2,
                   taskbar.rc.top + (taskbar.rc.bottom - taskbar.rc.top) / 2};
  return DpiAtPoint(centre);
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace shell
