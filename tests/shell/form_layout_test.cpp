#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/Unit1.h"
#include "shell/application.h"
#include "shell/newer_windows.h"
#include "shell/placement.h"
#include "shell/win_handles.h"

namespace shell {
namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A picture of what a window draws, in 32-bit pixels (0x00RRGGBB), drawn by
// the window itself into memory: the settings window is layered, so the
// screen shows it blended with whatever lies behind.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Draws with draw(dc) into a picture of width x height.
template <class Draw>
Picture Drawn(int width, int height, Draw draw) {
  Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const WindowDc screen(nullptr);
  const HDC dc = CreateCompatibleDC(screen.Get());
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  {
    const SelectIn selected(dc, bitmap);
    draw(dc);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), picture.pixels.size(), picture.pixels.begin());
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

// Dark enough to be a letter's: text is drawn in the button-text colour
// (black) on the button face (light grey).
bool Ink(std::uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r * 30 + g * 59 + b * 11 < 100 * 100;
}

// The letters' pixels, right of the box where there is one: the box is the
// leftmost drawing (its frame may be lighter than ink), and a column of
// nothing but the background (the colour of the upper right corner) parts
// it from the caption.
struct CaptionInk {
  int pixels = 0;
  RECT bounds{};  // of the caption's ink
};
CaptionInk CaptionInkOf(const Picture& picture, bool hasBox) {
  const std::uint32_t background = picture.At(picture.width - 1, 0);
  const auto columnDrawn = [&](int x) {
    for (int y = 0; y < picture.height; ++y)
      if (picture.At(x, y) != background) return true;
    return false;
  };
  int x = 0;
  while (hasBox && x < picture.width && !columnDrawn(x)) ++x;  // before the box
  while (hasBox && x < picture.width && columnDrawn(x)) ++x;   // the box
  CaptionInk ink{0, {picture.width, picture.height, 0, 0}};
  for (int y = 0; y < picture.height; ++y)
    for (int column = x; column < picture.width; ++column) {
      if (!Ink(picture.At(column, y))) continue;
      ++ink.pixels;
      ink.bounds = {std::min<LONG>(ink.bounds.left, column), std::min<LONG>(ink.bounds.top, y),
                    std::max<LONG>(ink.bounds.right, column + 1), std::max<LONG>(ink.bounds.bottom, y + 1)};
    }
  return ink;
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

TEST(Form, CheckBoxCaptionDrawnWholeInsideItsControl) {
  // "Запускать при запуске системы" in Tahoma 8 pt is wider than the room
  // right of the box (158 of about 136 px at 96 dpi): on one line it is cut
  // after "запуске". The box's picture, at each dpi, must hold every pixel
  // of the caption as the same font draws it alone, clear of the control's
  // edges, and the focus rectangle around it whole. Under Wine this needs
  // its Tahoma (Debian's fonts-wine): any other font draws other pixels.
  if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) GTEST_SKIP() << "no display for a top-level window";
  Application application;
  TForm1 form(application, "127.0.0.1", L"no copy runs of this.exe");
  form.TrayIcon1DblClick();
  ASSERT_TRUE(form.check_run);
  const HWND box = form.check_run->Handle();
  {
    // Wine's own Tahoma, not a substitute that no Windows user sees.
    const WindowDc dc(box);
    const SelectIn selected(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.Get(), LF_FACESIZE, face);
    ASSERT_STREQ(face, L"Tahoma") << "Tahoma is missing (Debian's fonts-wine under Wine)";
  }
  for (const UINT dpi : {96u, 120u, 144u, 192u}) {
    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&outer));
    const FormLayout layout = LayoutForDpi(dpi);
    const int width = layout.checkRun.right - layout.checkRun.left;
    const int height = layout.checkRun.bottom - layout.checkRun.top;
    // The focus rectangle is drawn only once the keyboard has been used.
    SendMessageW(box, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    SetFocus(form.Handle());
    const auto drawBox = [&](HDC dc) {
      RECT all{0, 0, width, height};
      FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
      SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    };
    const Picture plain = Drawn(width, height, drawBox);
    SetFocus(box);
    const Picture focused = Drawn(width, height, drawBox);

    // The caption as the window's font draws it with room to spare.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    const std::wstring caption = L"Запускать при запуске системы";
    const Picture alone = Drawn(4 * width, height, [&](HDC dc) {
      RECT all{0, 0, 4 * width, height};
      FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
      const SelectIn selected(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      TextOutW(dc, 4, 0, caption.data(), static_cast<int>(caption.size()));
    });
    const CaptionInk expected = CaptionInkOf(alone, false);
    const CaptionInk drawn = CaptionInkOf(plain, true);
    EXPECT_GT(expected.pixels, 0) << dpi;
    EXPECT_EQ(drawn.pixels, expected.pixels) << "the caption's pixels at " << dpi << " dpi";
    // A line cut at the right edge leaves its ink in the last column.
    EXPECT_LT(drawn.bounds.right, width) << dpi;

    // The focus rectangle: what focusing adds, a frame whose four sides are
    // all inside the control.
    RECT frame{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (plain.At(x, y) != focused.At(x, y))
          frame = {std::min<LONG>(frame.left, x), std::min<LONG>(frame.top, y), std::max<LONG>(frame.right, x + 1),
                   std::max<LONG>(frame.bottom, y + 1)};
    ASSERT_LT(frame.left, frame.right) << "no focus rectangle at " << dpi << " dpi";
    const auto changedInRow = [&](int y) {
      int count = 0;
      for (int x = frame.left; x < frame.right; ++x) count += plain.At(x, y) != focused.At(x, y);
      return count;
    };
    const int side = (frame.right - frame.left) / 4;
    EXPECT_GT(changedInRow(frame.top), side) << "the focus rectangle's top side at " << dpi << " dpi";
    EXPECT_GT(changedInRow(frame.bottom - 1), side) << "the focus rectangle's bottom side at " << dpi << " dpi";
    EXPECT_LE(frame.left, drawn.bounds.left) << dpi;
    EXPECT_GE(frame.right, drawn.bounds.right) << dpi;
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
