// The stand-ins for functions of later Windows: here, where the newer
// functions exist too, both must give the same answers, so that Windows 7
// and 8.1 see what Windows 10 sees at their system dpi.
#include "shell/newer_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

#include "shell/Unit1.h"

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

}  // namespace
}  // namespace shell
