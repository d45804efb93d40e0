#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "shell/Unit1.h"
#include "shell/application.h"
#include "shell/newer_windows.h"
#include "shell/placement.h"

namespace shell {
namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(FormLayout, DesignedAt96DpiAndScaledAbove) {
  struct Case {
    UINT dpi;
    SIZE client;
    RECT button1;
    RECT checkRun;
    int fontHeight;
  };
  const Case cases[] = {
      {96, {272, 40}, {184, 8, 259, 33}, {8, 8, 161, 33}, -11},
      {120, {340, 50}, {230, 10, 324, 41}, {10, 10, 201, 41}, -13},
      {144, {408, 60}, {276, 12, 389, 50}, {12, 12, 242, 50}, -16},
      {192, {544, 80}, {368, 16, 518, 66}, {16, 16, 322, 66}, -21},
  };
  for (const auto& c : cases) {
    const FormLayout layout = LayoutForDpi(c.dpi);
    EXPECT_EQ(layout.client.cx, c.client.cx) << c.dpi;
    EXPECT_EQ(layout.client.cy, c.client.cy) << c.dpi;
    EXPECT_TRUE(layout.button1 == c.button1) << c.dpi;
    EXPECT_TRUE(layout.checkRun == c.checkRun) << c.dpi;
    EXPECT_EQ(layout.fontHeight, c.fontHeight) << c.dpi;
  }
}

TEST(Form, AnswersTheSizeItTakesAtANewDpi) {
  // Windows 10 1703 and later send WM_GETDPISCALEDSIZE before a move to a
  // monitor of another dpi; "If the application responds to this message,
  // the resulting size will be the candidate rectangle sent to
  // WM_DPICHANGED". Answered with the size the window then takes, the
  // window does not change size again under the pointer that drags it.
  // A top-level window needs a display: the end-to-end run starts this test
  // on its own (its check asks a loopback address nothing answers on).
  if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) GTEST_SKIP() << "no display for a top-level window";
  Application application;
  TForm1 form(application, "127.0.0.1", L"no copy runs of this.exe");
  constexpr UINT kGetDpiScaledSize = 0x02E4;
  RECT now{};
  ASSERT_TRUE(GetWindowRect(form.Handle(), &now));
  for (const UINT dpi : {96u, 144u, 192u}) {
    SIZE size{now.right - now.left, now.bottom - now.top};
    ASSERT_TRUE(SendMessageW(form.Handle(), kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&size))) << dpi;
    // The client area of the layout and a frame around it.
    const SIZE client = LayoutForDpi(dpi).client;
    EXPECT_GT(size.cx, client.cx) << dpi;
    EXPECT_GT(size.cy, client.cy) << dpi;
    RECT suggested{100, 100, 100 + size.cx, 100 + size.cy};
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT taken{};
    GetWindowRect(form.Handle(), &taken);
    EXPECT_EQ(taken.right - taken.left, size.cx) << dpi;
    EXPECT_EQ(taken.bottom - taken.top, size.cy) << dpi;
  }
}

TEST(FirstPlacement, CentredOnTheWholeDesktopUnlessThatLeavesTheMonitors) {
  const SIZE window{278, 65};
  struct Case {
    const char* layout;
    std::vector<MonitorArea> monitors;  // bounds, work area; primary first
    POINT at;
  };
  const Case cases[] = {
      {"one monitor", {{{0, 0, 1024, 768}, {0, 0, 1024, 740}}}, {373, 351}},
      // Across the seam of two monitors that meet there: the whole desktop's centre.
      {"two alike, the second to the left",
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}},
       {-139, 507}},
      {"a small one beside a large one, the centre on the large one",
       {{{0, 0, 1366, 768}, {0, 0, 1366, 728}}, {{1366, 0, 3926, 1440}, {1366, 0, 3926, 1400}}},
       {1824, 687}},
      // The desktop's centre is the corner where two monitors touch: part of
      // the window would lie on neither. The nearest monitor is the one the
      // centre lies on.
      {"offset diagonally",
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 1080, 3840, 2160}, {1920, 1080, 3840, 2120}}},
       {2741, 1567}},
      // Offset vertically: the window's lower left corner would hang below
      // the left monitor; the centre lies on the edge of the right one.
      {"offset vertically, the window's corner off both",
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 1050, 3840, 2130}, {1920, 1050, 3840, 2130}}},
       {2741, 1557}},
      // Sizes differ: the centre falls in the empty corner below the small one.
      {"a portrait monitor beside a small landscape one, tops aligned",
       {{{0, 0, 1080, 1920}, {0, 0, 1080, 1880}}, {{1080, 0, 2360, 720}, {1080, 0, 2360, 720}}},
       {401, 907}},
      {"centre in the gap between two that do not touch",
       {{{0, 0, 1300, 1024}, {0, 0, 1300, 984}}, {{1400, 0, 2680, 1024}, {1400, 0, 2680, 1024}}},
       {511, 459}},
  };
  for (const auto& c : cases) {
    const POINT at = FirstPlacement(c.monitors, window);
    EXPECT_EQ(at.x, c.at.x) << c.layout;
    EXPECT_EQ(at.y, c.at.y) << c.layout;
  }
}

}  // namespace
}  // namespace shell
