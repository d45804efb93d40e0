#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/win_handles.h"

namespace shell {

struct MenuItem {
  UINT id = 0;                  // 0 for a separator
  std::wstring caption;         // "&" marks the accelerator letter
  bool isDefault = false;       // drawn bold
  std::function<void()> onClick;
};

// A pop-up menu that we draw ourselves in an office style: a shaded strip
// down the left, a framed highlight, the default item in bold. Its owner
// window passes WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR to HandleMessage.
class PopupMenu {
 public:
  explicit PopupMenu(std::vector<MenuItem> items);

  // Opens the menu at a screen point and runs the chosen item's handler
  // after the menu has closed.
  void Popup(HWND owner, POINT at);

  bool HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HMENU Handle() const { return m_menu.Get(); }
  const std::vector<MenuItem>& Items() const { return m_items; }
  // Position of the item whose accelerator is ch (upper- or lower-case), or -1.
  int FindAccelerator(wchar_t ch) const;

 private:
  struct Metrics;
  Metrics Measure(HWND owner) const;
  void Draw(const DRAWITEMSTRUCT& item, HWND owner) const;

  std::vector<MenuItem> m_items;
  UniqueMenu m_menu;
};

}  // namespace shell
