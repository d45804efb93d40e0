// The tray menu: accelerators, the default item, its colours under any
// scheme, and its size at the dpi of the monitor it opens on.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "shell/popup_menu.h"

namespace shell {
namespace {

const std::vector<MenuItem> kTrayItems = {
    {204, L"&Баланс", true, {}}, {0, L"-", false, {}}, {202, L"Настройки", false, {}}, {201, L"&Выход", false, {}}};

TEST(TrayMenu, AcceleratorsFindTheirItemInEitherCase) {
  const PopupMenu menu(kTrayItems);
  struct Case {
    wchar_t key;
    int item;
  };
  const Case cases[] = {{L'б', 0}, {L'Б', 0}, {L'в', 3}, {L'В', 3}, {L'н', -1}, {L'b', -1}, {L'-', -1}};
  for (const auto& c : cases) EXPECT_EQ(menu.FindAccelerator(c.key), c.item) << static_cast<int>(c.key);
  EXPECT_EQ(GetMenuDefaultItem(menu.Handle(), FALSE, 0), 204u);
  EXPECT_EQ(GetMenuItemCount(menu.Handle()), 4);
}

// The data of the item at a position, as the system hands it back.
ULONG_PTR ItemData(const PopupMenu& menu, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  if (!GetMenuItemInfoW(menu.Handle(), position, TRUE, &info)) return 0;
  return info.dwItemData;
}

TEST(TrayMenu, EachItemNamesItselfToScreenReaders) {
  // Two ways a screen reader learns an owner-drawn item's name: its text,
  // and the MSAAMENUINFO its data begins with, whose signature is
  // MSAA_MENU_SIG, cchWText the text's length "not including the Unicode
  // null-terminated character" and pszWText the text "including" it
  // (MSAAMENUINFO, "Exposing Owner-Drawn Menu Items"). The items stay
  // owner-drawn.
  PopupMenu menu(kTrayItems);
  const wchar_t* const texts[] = {L"&Баланс", L"", L"Настройки", L"&Выход"};
  ASSERT_EQ(GetMenuItemCount(menu.Handle()), 4);
  for (UINT i = 0; i < 4; ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu.Handle(), i, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, texts[i]) << i;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), i, TRUE, &info)) << i;
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
    EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, i == 1) << i;
    EXPECT_EQ(info.wID, kTrayItems[i].id) << i;
    const auto* accessible = reinterpret_cast<const MSAAMENUINFO*>(ItemData(menu, i));
    ASSERT_NE(accessible, nullptr) << i;
    EXPECT_EQ(accessible->dwMSAASignature, static_cast<DWORD>(MSAA_MENU_SIG)) << i;
    EXPECT_EQ(accessible->cchWText, std::wcslen(texts[i])) << i;
    EXPECT_STREQ(accessible->pszWText, texts[i]) << i;
  }
  // Data that is not one of its items' is not the menu's to measure.
  MEASUREITEMSTRUCT other{};
  other.CtlType = ODT_MENU;
  other.itemData = 1;
  LRESULT result = 0;
  EXPECT_FALSE(menu.HandleMessage(nullptr, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other), result));
}

TEST(TrayMenu, DropsToTheSideOfTheUsersHandedness) {
  // SM_MENUDROPALIGNMENT: "Nonzero if drop-down menus are right-aligned with
  // the corresponding menu-bar item; 0 if the menus are left-aligned". A
  // tablet set for the right hand sets it; the tray menu then opens to the
  // left of the point. The setting is changed for this session only and put
  // back.
  const BOOL before = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0;
  for (const BOOL rightAligned : {TRUE, FALSE, TRUE}) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETMENUDROPALIGNMENT, rightAligned, nullptr, 0));
    EXPECT_EQ(MenuDropAlignment(), rightAligned ? UINT{TPM_RIGHTALIGN} : UINT{TPM_LEFTALIGN}) << rightAligned;
  }
  SystemParametersInfoW(SPI_SETMENUDROPALIGNMENT, before, nullptr, 0);
}

// Relative luminance and contrast ratio as the accessibility guidelines
// (WCAG 2) define them: 1 for equal colours, 21 for black on white.
double Luminance(COLORREF colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
         0.0722 * channel(GetBValue(colour));
}
double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TrayMenu, TextReadsOnItsBackgroundUnderEveryScheme) {
  struct Scheme {
    const char* name;
    MenuColours colours;  // menu, menu text, highlight, highlight text, gray text
    bool highContrast;
  };
  const Scheme schemes[] = {
      {"Windows 7 standard",
       {RGB(240, 240, 240), RGB(0, 0, 0), RGB(51, 153, 255), RGB(255, 255, 255), RGB(109, 109, 109)},
       false},
      {"High Contrast Black",
       {RGB(0, 0, 0), RGB(255, 255, 255), RGB(26, 235, 255), RGB(0, 0, 0), RGB(63, 242, 63)},
       true},
      {"High Contrast White",
       {RGB(255, 255, 255), RGB(0, 0, 0), RGB(55, 0, 110), RGB(255, 255, 255), RGB(96, 0, 0)},
       true},
      // Dark colours with the flag unknown (Wine hands a program the colours
      // but never reports high contrast): the tints must still read.
      {"dark colours, flag off",
       {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 120, 215), RGB(255, 255, 255), RGB(128, 128, 128)},
       false},
  };
  for (const auto& scheme : schemes) {
    const MenuColours& c = scheme.colours;
    const MenuPalette p = PaletteFor(c, scheme.highContrast);
    EXPECT_EQ(p.text, c.menuText) << scheme.name;
    EXPECT_GE(Contrast(p.text, p.background), 4.5) << scheme.name;
    EXPECT_GE(Contrast(p.selectedText, p.selectedFill), 4.5) << scheme.name;
    EXPECT_GE(Contrast(p.separator, p.background), 1.5) << scheme.name;
    EXPECT_EQ(p.disabledText, c.grayText) << scheme.name;
    if (scheme.highContrast) {
      // The scheme's own colours, no shading and no tints.
      EXPECT_EQ(p.stripFrom, c.menu) << scheme.name;
      EXPECT_EQ(p.stripTo, c.menu) << scheme.name;
      EXPECT_EQ(p.background, c.menu) << scheme.name;
      EXPECT_EQ(p.selectedFill, c.highlight) << scheme.name;
      EXPECT_EQ(p.selectedText, c.highlightText) << scheme.name;
    } else {
      EXPECT_NE(p.stripFrom, p.stripTo) << scheme.name << ": the office look keeps its shading";
    }
  }
}

MEASUREITEMSTRUCT Measured(PopupMenu& menu, UINT position) {
  MEASUREITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = menu.Items()[position].id;
  item.itemData = ItemData(menu, position);
  LRESULT result = 0;
  menu.HandleMessage(nullptr, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item), result);
  return item;
}

TEST(TrayMenu, MeasuredForTheDpiItIsPreparedFor) {
  PopupMenu menu(kTrayItems);
  menu.Prepare(96);
  const MEASUREITEMSTRUCT at96 = Measured(menu, 0), separator96 = Measured(menu, 1);
  menu.Prepare(192);
  const MEASUREITEMSTRUCT at192 = Measured(menu, 0), separator192 = Measured(menu, 1);
  EXPECT_NEAR(at192.itemHeight, 2 * at96.itemHeight, 2u);
  EXPECT_NEAR(separator192.itemHeight, 2 * separator96.itemHeight, 1u);
  // The caption is measured in a font twice as large.
  EXPECT_GT(at192.itemWidth, at96.itemWidth * 3 / 2);
}

// Draws one item of the menu into a bitmap; returns the right edge of its
// text (dark pixels right of the strip).
int TextEdgeOfItem(PopupMenu& menu, UINT position) {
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
  item.itemData = ItemData(menu, position);
  LRESULT result = 0;
  menu.HandleMessage(nullptr, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item), result);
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
  PopupMenu menu({{4, L"&Баланс", true, {}}, {5, L"&Баланс", false, {}}});
  menu.Prepare(96);
  const int bold = TextEdgeOfItem(menu, 0);
  const int normal = TextEdgeOfItem(menu, 1);
  EXPECT_GT(normal, 30);
  EXPECT_GT(bold, normal);
}

}  // namespace
}  // namespace shell
