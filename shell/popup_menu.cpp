#include "shell/popup_menu.h"

#include <algorithm>

#include "shell/errors.h"

namespace shell {
namespace {

// Office-style colours: the strip shades from light to a soft blue-grey; the
// highlight is a pale amber with a darker frame.
constexpr COLORREF kStripLight = RGB(250, 250, 253);
constexpr COLORREF kStripDark = RGB(196, 206, 224);
constexpr COLORREF kMenuBack = RGB(252, 252, 252);
constexpr COLORREF kHighlightFill = RGB(255, 231, 162);
constexpr COLORREF kHighlightFrame = RGB(211, 157, 36);
constexpr COLORREF kSeparator = RGB(197, 197, 197);

COLORREF Blend(COLORREF a, COLORREF b, int num, int den) {
  const auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  // ExtTextOut with ETO_OPAQUE fills a rectangle without making a brush.
  ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

UINT DpiOf(HWND owner) {
  const UINT dpi = owner ? ::GetDpiForWindow(owner) : 0;
  return dpi ? dpi : 96;
}

}  // namespace

struct PopupMenu::Metrics {
  UniqueFont normal;
  UniqueFont bold;
  int strip;         // width of the shaded strip
  int padding;       // space between strip and text, and after the text
  int itemHeight;
  int separatorHeight;
};

PopupMenu::PopupMenu(std::vector<MenuItem> items) : m_items(std::move(items)), m_menu(::CreatePopupMenu()) {
  if (!m_menu) throw Error(L"Cannot create the menu");
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // The item data carries the index into m_items, for measuring and drawing.
    const UINT flags = MF_OWNERDRAW | (m_items[i].id == 0 ? MF_SEPARATOR : 0);
    ::AppendMenuW(m_menu.Get(), flags, m_items[i].id, reinterpret_cast<LPCWSTR>(i));
    if (m_items[i].isDefault) ::SetMenuDefaultItem(m_menu.Get(), m_items[i].id, FALSE);
  }
}

PopupMenu::Metrics PopupMenu::Measure(HWND owner) const {
  const UINT dpi = DpiOf(owner);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  // The menu font of the monitor the owner is on, so the menu scales with it.
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi);
  Metrics m;
  m.normal.Reset(::CreateFontIndirectW(&ncm.lfMenuFont));
  LOGFONTW boldFont = ncm.lfMenuFont;
  boldFont.lfWeight = FW_BOLD;
  m.bold.Reset(::CreateFontIndirectW(&boldFont));
  m.strip = MulDiv(24, dpi, 96);
  m.padding = MulDiv(8, dpi, 96);
  const int fontHeight = ncm.lfMenuFont.lfHeight < 0 ? -ncm.lfMenuFont.lfHeight : ncm.lfMenuFont.lfHeight;
  m.itemHeight = std::max(MulDiv(22, dpi, 96), fontHeight + MulDiv(10, dpi, 96));
  m.separatorHeight = MulDiv(7, dpi, 96);
  return m;
}

int PopupMenu::FindAccelerator(wchar_t ch) const {
  wchar_t wanted[2] = {ch, 0};
  // CharUpper: the accelerators are Cyrillic letters, so ASCII rules won't do.
  ::CharUpperW(wanted);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const auto& caption = m_items[i].caption;
    const auto amp = caption.find(L'&');
    if (amp == std::wstring::npos || amp + 1 >= caption.size()) continue;
    wchar_t letter[2] = {caption[amp + 1], 0};
    ::CharUpperW(letter);
    if (letter[0] == wanted[0]) return static_cast<int>(i);
  }
  return -1;
}

void PopupMenu::Popup(HWND owner, POINT at) {
  // The menu closes when the user clicks elsewhere only if our window is the
  // foreground window while it is tracked.
  ::SetForegroundWindow(owner);
  const UINT command = static_cast<UINT>(::TrackPopupMenuEx(
      m_menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_BOTTOMALIGN, at.x, at.y, owner, nullptr));
  // Without a message after the menu, a second right-click would open the
  // menu and close it again at once.
  ::PostMessageW(owner, WM_NULL, 0, 0);
  if (command == 0) return;
  for (const auto& item : m_items)
    if (item.id == command && item.onClick) item.onClick();
}

bool PopupMenu::HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto& mi = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (mi.CtlType != ODT_MENU || mi.itemData >= m_items.size()) return false;
      const MenuItem& item = m_items[mi.itemData];
      const Metrics m = Measure(owner);
      if (item.id == 0) {
        mi.itemWidth = 0;
        mi.itemHeight = m.separatorHeight;
      } else {
        const HDC dc = ::GetDC(owner);
        RECT text{};
        {
          SelectIn font(dc, m.bold.Get());  // the widest form, so no caption is cut
          ::DrawTextW(dc, item.caption.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
        }
        ::ReleaseDC(owner, dc);
        // The system adds the width of a check mark itself; the strip takes its place.
        mi.itemWidth = static_cast<UINT>(m.padding + (text.right - text.left) + 3 * m.padding);
        mi.itemHeight = static_cast<UINT>(m.itemHeight);
      }
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto& di = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (di.CtlType != ODT_MENU || di.itemData >= m_items.size()) return false;
      Draw(di, owner);
      result = TRUE;
      return true;
    }
    case WM_MENUCHAR: {
      // Owner-drawn items have no text the system could search for the
      // accelerator, so it asks us.
      if (reinterpret_cast<HMENU>(lParam) != m_menu.Get()) return false;
      const int position = FindAccelerator(static_cast<wchar_t>(LOWORD(wParam)));
      result = position < 0 ? MAKELRESULT(0, MNC_IGNORE) : MAKELRESULT(position, MNC_EXECUTE);
      return true;
    }
    default:
      return false;
  }
}

void PopupMenu::Draw(const DRAWITEMSTRUCT& di, HWND owner) const {
  const MenuItem& item = m_items[di.itemData];
  const Metrics m = Measure(owner);
  const HDC dc = di.hDC;
  const RECT& r = di.rcItem;

  // The strip: shaded column by column from light to dark.
  for (int x = 0; x < m.strip; ++x) {
    const RECT column{r.left + x, r.top, r.left + x + 1, r.bottom};
    Fill(dc, column, Blend(kStripLight, kStripDark, x, m.strip));
  }
  const RECT body{r.left + m.strip, r.top, r.right, r.bottom};
  Fill(dc, body, kMenuBack);

  if (item.id == 0) {
    const int y = (r.top + r.bottom) / 2;
    const RECT line{r.left + m.strip + m.padding, y, r.right, y + 1};
    Fill(dc, line, kSeparator);
    return;
  }

  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  const bool disabled = (di.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  if (selected && !disabled) {
    const int inset = MulDiv(1, static_cast<int>(DpiOf(owner)), 96);
    const RECT frame{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    Fill(dc, frame, kHighlightFrame);
    const RECT fill{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    Fill(dc, fill, kHighlightFill);
  }

  SelectIn font(dc, item.isDefault ? m.bold.Get() : m.normal.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  RECT text{r.left + m.strip + m.padding, r.top, r.right - m.padding, r.bottom};
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // The accelerator letters are underlined only once the user works the
  // menu by keyboard, as in every other menu.
  if (di.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  ::DrawTextW(dc, item.caption.c_str(), -1, &text, format);
}

}  // namespace shell
