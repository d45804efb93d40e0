// The stand-ins for functions of later Windows: here, where the newer
// functions exist too, both must give the same answers, so that Windows 7
// and 8.1 see what Windows 10 sees at their system dpi.
#include "shell/newer_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "shell/Unit1.h"
#include "shell/tray_icon.h"

namespace shell {
namespace {

TEST(NewerWindows, FallbacksAgreeWithTheNewerFunctions) {
  const UINT dpi = SystemDpi();
  ASSERT_GE(dpi, 96u);

  for (const UINT at : {dpi, 2 * dpi}) {
    const LOGFONTW newer = MenuFontForDpi(at), older = fallback::MenuFontForDpi(at);
    EXPECT_NEAR(older.lfHeight, newer.lfHeight, 1) << at << " dpi";
    EXPECT_STREQ(older.lfFaceName, newer.lfFaceName) << at << " dpi";
  }

  // One monitor here: the task bar's is the system's dpi, and the tray
  // icon's size the small icon's, scaled as GetSystemMetricsForDpi
  // (Windows 10 1607) has it at each dpi.
  EXPECT_EQ(TaskbarDpi(), dpi);
  EXPECT_EQ(TrayIcon::NotificationAreaIconSize(), GetSystemMetrics(SM_CXSMICON));
  using GetSystemMetricsForDpiFn = int WINAPI(int, UINT);
  if (const auto forDpi = reinterpret_cast<GetSystemMetricsForDpiFn*>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")))) {
    for (const UINT at : {96u, 120u, 144u, 168u, 192u})
      EXPECT_EQ(MulDiv(GetSystemMetrics(SM_CXSMICON), static_cast<int>(at), static_cast<int>(dpi)),
                forDpi(SM_CXSMICON, at))
          << at << " dpi";
  }

  RECT newer{0, 0, 272, 40}, older = newer;
  AdjustWindowRectForDpi(newer, kFormStyle, kFormExStyle, dpi);
  fallback::AdjustWindowRectForDpi(older, kFormStyle, kFormExStyle);
  EXPECT_EQ(older.left, newer.left);
  EXPECT_EQ(older.top, newer.top);
  EXPECT_EQ(older.right, newer.right);
  EXPECT_EQ(older.bottom, newer.bottom);

  const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(fallback::WindowDpi(window), WindowDpi(window));
  DestroyWindow(window);
}

bool g_askedAtCreation = false;

LRESULT CALLBACK AskingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) g_askedAtCreation = RequestFrameScaling(window);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Whether a window created now, on this thread, asks for its frame to scale
// (a message-only one: tests may run without a display).
bool WindowAsks() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AskingProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"FrameScalingTest";
  RegisterClassW(&windowClass);
  g_askedAtCreation = false;
  const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                      HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
  return g_askedAtCreation;
}

TEST(NewerWindows, OnlyAWindowCreatedUnderPerMonitorV1AsksForItsFrameToScale) {
  // SetThreadDpiAwarenessContext (Windows 10 1607) and the contexts, which
  // the headers hold back below Windows 10.
  using SetThreadDpiAwarenessContextFn = HANDLE WINAPI(HANDLE);
  const auto setContext = reinterpret_cast<SetThreadDpiAwarenessContextFn*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  if (!setContext) {
    // Before 1607 there is nothing to ask for.
    EXPECT_FALSE(WindowAsks());
    return;
  }
  struct Case {
    const char* awareness;
    INT_PTR context;
    bool asks;
  };
  const Case cases[] = {
      {"unaware", -1, false},
      {"system aware", -2, false},
      {"per-monitor v1 (all that Windows 10 1607 knows)", -3, true},
      {"per-monitor v2 (its frame scales by itself)", -4, false},
  };
  for (const Case& c : cases) {
    const HANDLE previous = setContext(reinterpret_cast<HANDLE>(c.context));
    if (!previous) {
      // Wine 8 knows no v2; Windows 10 from 1703 does.
      std::printf("not on this system: %s\n", c.awareness);
      continue;
    }
    EXPECT_EQ(WindowAsks(), c.asks) << c.awareness;
    setContext(previous);
  }
}

}  // namespace
}  // namespace shell
