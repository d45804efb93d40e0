#include "shell/popup_menu.h"

#include <algorithm>

#include "shell/errors.h"
#include "shell/newer_windows.h"

namespace shell {
namespace {

COLORREF Blend(COLORREF a, COLORREF b, int num, int den) {
  const auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  // ExtTextOut with ETO_OPAQUE fills a rectangle without making a brush.
  ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

MenuColours SystemMenuColours() {
  return MenuColours{::GetSysColor(COLOR_MENU), ::GetSysColor(COLOR_MENUTEXT), ::GetSysColor(COLOR_HIGHLIGHT),
                     ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_GRAYTEXT)};
}

}  // namespace

MenuPalette PaletteFor(const MenuColours& c, bool highContrast) {
  if (highContrast) {
    // The user chose these colours to be able to read at all: no shading,
    // no tints, the selection as the system draws it.
    return MenuPalette{c.menu,      c.menu,      c.menu,          c.menuText, c.grayText,
                       c.highlight, c.highlight, c.highlightText, c.menuText};
  }
  // Tints stay close to the menu's own background, so the menu's text reads
  // on all of them as it does on the menu.
  return MenuPalette{c.menu,
                     Blend(c.menu, c.highlight, 1, 5),
                     c.menu,
                     c.menuText,
                     c.grayText,
                     Blend(c.menu, c.highlight, 1, 4),
                     c.highlight,
                     c.menuText,
                     Blend(c.menu, c.grayText, 1, 2)};
}

struct PopupMenu::Look {
  MenuPalette palette;
  UniqueFont normal;
  UniqueFont bold;
  int strip;    // width of the shaded strip
  int padding;  // space between strip and text, and after the text
  int itemHeight;
  int separatorHeight;
  int frameInset;  // between the item's edge and the selection frame
};

UINT MenuDropAlignment() {
  // Nonzero: "drop-down menus are right-aligned with the corresponding
  // menu-bar item"; the tray menu then opens to the left of its point.
  return ::GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
}

PopupMenu::PopupMenu(std::vector<MenuItem> items) : m_items(std::move(items)), m_menu(::CreatePopupMenu()) {
  if (!m_menu) ThrowLastError(L"Cannot create the menu");
  m_data.reserve(m_items.size());
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // The name as the item's text has it, "&" and all: the accelerator
    // comes from it as from a menu the system draws. A separator has none.
    std::wstring& caption = m_items[i].caption;
    const bool separator = m_items[i].id == 0;
    MenuItemData data{};
    data.accessible.dwMSAASignature = static_cast<DWORD>(MSAA_MENU_SIG);
    data.accessible.cchWText = separator ? 0 : static_cast<DWORD>(caption.size());
    data.accessible.pszWText = separator ? caption.data() + caption.size() : caption.data();
    data.index = i;
    m_data.push_back(data);
  }
  AppendItems();
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::AppendItems() {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const MenuItem& item = m_items[i];
    const bool separator = item.id == 0;
    // Drawn by us, yet with the caption as the item's text, and as the name
    // in the item's data: screen readers say it as the item's name (the
    // system does not draw it). The data also carries the index into
    // m_items, for measuring and drawing.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | (separator ? 0u : MIIM_STRING);
    info.fType = MFT_OWNERDRAW | (separator ? MFT_SEPARATOR : 0u);
    info.wID = item.id;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&m_data[i]);
    info.dwTypeData = const_cast<wchar_t*>(item.caption.c_str());
    ::InsertMenuItemW(m_menu.Get(), static_cast<UINT>(i), TRUE, &info);
    if (item.isDefault) ::SetMenuDefaultItem(m_menu.Get(), item.id, FALSE);
  }
}

void PopupMenu::Prepare(UINT dpi) {
  auto look = std::make_unique<Look>();
  look->palette = PaletteFor(SystemMenuColours(), HighContrastOn());
  // The menu font at this dpi, so the menu scales with its monitor.
  const LOGFONTW menuFont = MenuFontForDpi(dpi);
  look->normal.Reset(::CreateFontIndirectW(&menuFont));
  LOGFONTW boldFont = menuFont;
  boldFont.lfWeight = FW_BOLD;
  look->bold.Reset(::CreateFontIndirectW(&boldFont));
  const int scale = static_cast<int>(dpi);
  look->strip = MulDiv(24, scale, 96);
  look->padding = MulDiv(8, scale, 96);
  const int fontHeight = menuFont.lfHeight < 0 ? -menuFont.lfHeight : menuFont.lfHeight;
  look->itemHeight = std::max(MulDiv(22, scale, 96), fontHeight + MulDiv(10, scale, 96));
  look->separatorHeight = MulDiv(7, scale, 96);
  look->frameInset = MulDiv(1, scale, 96);
  m_look = std::move(look);
}

const MenuItem* PopupMenu::ItemOf(ULONG_PTR data) const {
  for (const MenuItemData& item : m_data)
    if (data == reinterpret_cast<ULONG_PTR>(&item)) return &m_items[item.index];
  return nullptr;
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
  // One opening at a time: a request that comes while the menu is open (the
  // menu's own message loop passes the window its messages) is dropped.
  if (m_open) return;
  // The menu opens on the monitor of its point (the click's, or the
  // icon's), which need not be the one of the (hidden) owner window.
  Prepare(DpiAtPoint(at));
  // The system keeps the sizes it measured at an earlier opening; items
  // appended afresh are measured again, at this opening's dpi.
  while (::GetMenuItemCount(m_menu.Get()) > 0) ::DeleteMenu(m_menu.Get(), 0, MF_BYPOSITION);
  AppendItems();
  // The menu closes when the user clicks elsewhere only if our window is the
  // foreground window while it is tracked.
  const HWND before = ::GetForegroundWindow();
  ::SetForegroundWindow(owner);
  m_open = true;
  const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | MenuDropAlignment() | TPM_BOTTOMALIGN;
  const UINT command = static_cast<UINT>(::TrackPopupMenuEx(m_menu.Get(), flags, at.x, at.y, owner, nullptr));
  m_open = false;
  // Without a message after the menu, a second right-click would open the
  // menu and close it again at once.
  ::PostMessageW(owner, WM_NULL, 0, 0);
  // The fonts live for one opening.
  m_look.reset();
  if (OnClose) OnClose(command, before);
  if (command == 0) return;
  for (const auto& item : m_items)
    if (item.id == command && item.onClick) item.onClick();
}

bool PopupMenu::HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto& mi = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      const MenuItem* const ours = mi.CtlType == ODT_MENU ? ItemOf(mi.itemData) : nullptr;
      if (!ours) return false;
      if (!m_look) Prepare(WindowDpi(owner));
      const MenuItem& item = *ours;
      if (item.id == 0) {
        mi.itemWidth = 0;
        mi.itemHeight = static_cast<UINT>(m_look->separatorHeight);
      } else {
        RECT text{};
        {
          const WindowDc dc(owner);
          SelectIn font(dc.Get(), m_look->bold.Get());  // the widest form, so no caption is cut
          ::DrawTextW(dc.Get(), item.caption.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
        }
        // The system adds the width of a check mark itself; the strip takes its place.
        mi.itemWidth = static_cast<UINT>(m_look->padding + (text.right - text.left) + 3 * m_look->padding);
        mi.itemHeight = static_cast<UINT>(m_look->itemHeight);
      }
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto& di = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const MenuItem* const ours = di.CtlType == ODT_MENU ? ItemOf(di.itemData) : nullptr;
      if (!ours) return false;
      if (!m_look) Prepare(WindowDpi(owner));
      Draw(di, *ours);
      result = TRUE;
      return true;
    }
    case WM_MENUCHAR: {
      // A system that does not search the texts of owner-drawn items for
      // the accelerator (Wine does, before it asks) asks us.
      if (reinterpret_cast<HMENU>(lParam) != m_menu.Get()) return false;
      const int position = FindAccelerator(static_cast<wchar_t>(LOWORD(wParam)));
      result = position < 0 ? MAKELRESULT(0, MNC_IGNORE) : MAKELRESULT(position, MNC_EXECUTE);
      return true;
    }
    default: return false;
  }
}

void PopupMenu::Draw(const DRAWITEMSTRUCT& di, const MenuItem& item) const {
  const Look& look = *m_look;
  const MenuPalette& colours = look.palette;
  const HDC dc = di.hDC;
  const RECT& r = di.rcItem;

  // The strip: shaded column by column (one colour under high contrast).
  for (int x = 0; x < look.strip; ++x) {
    const RECT column{r.left + x, r.top, r.left + x + 1, r.bottom};
    Fill(dc, column, Blend(colours.stripFrom, colours.stripTo, x, look.strip));
  }
  const RECT body{r.left + look.strip, r.top, r.right, r.bottom};
  Fill(dc, body, colours.background);

  if (item.id == 0) {
    const int y = (r.top + r.bottom) / 2;
    const RECT line{r.left + look.strip + look.padding, y, r.right, y + 1};
    Fill(dc, line, colours.separator);
    return;
  }

  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  const bool disabled = (di.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  const bool highlighted = selected && !disabled;
  if (highlighted) {
    const int inset = look.frameInset;
    const RECT frame{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    Fill(dc, frame, colours.selectedFrame);
    const RECT fill{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    Fill(dc, fill, colours.selectedFill);
  }

  SelectIn font(dc, item.isDefault ? look.bold.Get() : look.normal.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, disabled ? colours.disabledText : highlighted ? colours.selectedText : colours.text);
  RECT text{r.left + look.strip + look.padding, r.top, r.right - look.padding, r.bottom};
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // The accelerator letters are underlined only once the user works the
  // menu by keyboard, as in every other menu.
  if (di.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  ::DrawTextW(dc, item.caption.c_str(), -1, &text, format);
}

}  // namespace shell
