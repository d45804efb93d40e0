#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "shell/Unit1.h"
#include "shell/popup_menu.h"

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

TEST(FormLayout, FrameAndLookAsDesigned) {
  EXPECT_EQ(kFormStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  EXPECT_EQ(kFormStyle & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(kFormExStyle & (WS_EX_DLGMODALFRAME | WS_EX_LAYERED | WS_EX_APPWINDOW),
            static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_LAYERED | WS_EX_APPWINDOW));
  EXPECT_EQ(kFormAlpha, 240);
  EXPECT_STREQ(kFontFace, L"Tahoma");
  EXPECT_EQ(kCheckPeriodMs, 900000u);
}

TEST(FormLayout, FirstShownCentredOnTheWholeDesktop) {
  // Two monitors side by side, the second left of the primary one.
  EXPECT_EQ(CentredOn(RECT{-1920, 0, 1920, 1080}, SIZE{278, 65}).x, -139);
  EXPECT_EQ(CentredOn(RECT{-1920, 0, 1920, 1080}, SIZE{278, 65}).y, 507);
  EXPECT_EQ(CentredOn(RECT{0, 0, 1024, 768}, SIZE{278, 65}).x, 373);
  EXPECT_EQ(CentredOn(RECT{0, 0, 1024, 768}, SIZE{278, 65}).y, 351);
}

TEST(TrayMenu, AcceleratorsFindTheirItemInEitherCase) {
  const PopupMenu menu({{4, L"&Баланс", true, {}}, {0, L"-", false, {}}, {2, L"Настройки", false, {}},
                        {1, L"&Выход", false, {}}});
  struct Case {
    wchar_t key;
    int item;
  };
  const Case cases[] = {{L'б', 0}, {L'Б', 0}, {L'в', 3}, {L'В', 3}, {L'н', -1}, {L'b', -1}, {L'-', -1}};
  for (const auto& c : cases) EXPECT_EQ(menu.FindAccelerator(c.key), c.item) << static_cast<int>(c.key);
  EXPECT_EQ(GetMenuDefaultItem(menu.Handle(), FALSE, 0), 4u);
  EXPECT_EQ(GetMenuItemCount(menu.Handle()), 4);
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// Draws one item of the menu into a bitmap; returns the right edge of its
// text.
int TextEdgeOfItem(const PopupMenu& menu, UINT position) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 24);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = menu.Items()[position].id;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = reinterpret_cast<HWND>(menu.Handle());
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 200, 24};
  item.itemData = position;
  LRESULT result = 0;
  const_cast<PopupMenu&>(menu).HandleMessage(nullptr, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item), result);
  int right = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 30; x < 200; ++x) {  // right of the strip
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) right = std::max(right, x);
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return right;
}

TEST(TrayMenu, DefaultItemIsDrawnBold) {
  // The same caption twice, once as the default item: only the weight
  // differs, and bold letters are wider.
  const PopupMenu menu({{4, L"&Баланс", true, {}}, {5, L"&Баланс", false, {}}});
  const int bold = TextEdgeOfItem(menu, 0);
  const int normal = TextEdgeOfItem(menu, 1);
  EXPECT_GT(normal, 30);
  EXPECT_GT(bold, normal);
}

}  // namespace
}  // namespace shell
