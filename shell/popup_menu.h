#pragma once

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/win_handles.h"

namespace shell {

struct MenuItem {
  UINT id = 0;             // 0 for a separator
  std::wstring caption;    // "&" marks the accelerator letter
  bool isDefault = false;  // drawn bold
  std::function<void()> onClick;
};

// The system's colours that a menu is drawn with (GetSysColor).
struct MenuColours {
  COLORREF menu;
  COLORREF menuText;
  COLORREF highlight;
  COLORREF highlightText;
  COLORREF grayText;
};

// Every colour of the drawn menu. Each text colour and the background it
// stands on come from one scheme, so the menu reads under any scheme.
struct MenuPalette {
  COLORREF stripFrom, stripTo;  // the strip's shading, left to right
  COLORREF background;
  COLORREF text, disabledText;
  COLORREF selectedFill, selectedFrame, selectedText;
  COLORREF separator;
};
// The office look as tints of the scheme's colours; under high contrast the
// scheme's colours as they are, without shading or tints.
MenuPalette PaletteFor(const MenuColours& colours, bool highContrast);

// TrackPopupMenuEx's horizontal alignment for the user's handedness
// (SM_MENUDROPALIGNMENT): a hand-held machine set for the right hand drops
// menus to the left of the point, so the hand does not cover them.
UINT MenuDropAlignment();

// What a menu item's data points to. Assistive tools read an owner-drawn
// item's name from the MSAAMENUINFO that begins its data, the documented
// way for items the system does not draw: so it must stay the first member.
struct MenuItemData {
  MSAAMENUINFO accessible;
  std::size_t index;  // into the menu's items
};

// A pop-up menu that we draw ourselves in an office style: a shaded strip
// down the left, a framed highlight, the default item in bold. Its owner
// window passes WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR to HandleMessage.
class PopupMenu {
 public:
  explicit PopupMenu(std::vector<MenuItem> items);
  // The items' data points into this object.
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

  // Opens the menu at a screen point, measured and drawn for the dpi of the
  // monitor there, and runs the chosen item's handler after it has closed.
  // Does nothing while the menu is open already.
  void Popup(HWND owner, POINT at);
  // Runs as soon as the menu has closed, before the chosen item's handler:
  // command is the item's id, or 0 when the menu was closed without a
  // choice; before, the window that was the foreground window before the
  // menu made its owner the foreground window.
  std::function<void(UINT command, HWND before)> OnClose;

  // Measures and draws for this dpi, with the system's colours as they are
  // now, until the next call (Popup makes one per opening).
  void Prepare(UINT dpi);

  bool HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HMENU Handle() const { return m_menu.Get(); }
  const std::vector<MenuItem>& Items() const { return m_items; }
  // Position of the item whose accelerator is ch (upper- or lower-case), or -1.
  int FindAccelerator(wchar_t ch) const;

 private:
  struct Look;
  void AppendItems();
  // The item whose data this is, or nullptr for data that is not ours.
  const MenuItem* ItemOf(ULONG_PTR data) const;
  void Draw(const DRAWITEMSTRUCT& di, const MenuItem& item) const;

  std::vector<MenuItem> m_items;
  // One per item, made once: the names point into m_items' captions.
  std::vector<MenuItemData> m_data;
  UniqueMenu m_menu;
  // Fonts, sizes and colours of the current opening.
  std::unique_ptr<Look> m_look;
  bool m_open = false;
};

}  // namespace shell
