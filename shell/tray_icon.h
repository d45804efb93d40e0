#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace shell {

// One icon in the notification area, owned by a window that passes its
// messages to HandleMessage. Added on construction, removed on destruction.
class TrayIcon {
 public:
  // The message the shell sends the owner for mouse events on the icon.
  static constexpr UINT kCallbackMessage = WM_APP + 1;
  // The tooltip takes at most this many UTF-16 units.
  static constexpr std::size_t kHintMaxUnits = 127;

  TrayIcon(HWND owner, UINT id, HICON icon, std::wstring hint);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  void Add();
  void Remove();
  bool Visible() const { return m_added; }
  void SetVisible(bool visible);

  // Balloon settings; ShowBalloonHint asks the shell for one balloon with
  // them. The text is cut to the balloon's limit by the caller.
  std::wstring BalloonHint;
  std::wstring BalloonTitle;
  DWORD BalloonFlags = NIIF_INFO;
  UINT BalloonTimeout = 5000;
  void ShowBalloonHint();

  // Double-click with any button; release of the right button.
  std::function<void()> OnDblClick;
  std::function<void()> OnContextPopup;

  // True when the message was the icon's (mouse callback, or the shell's
  // announcement of a new task bar, after which the icon is added again).
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  NOTIFYICONDATAW Data(UINT flags) const;

  HWND m_owner;
  UINT m_id;
  HICON m_icon;
  std::wstring m_hint;
  UINT m_taskbarCreated;
  bool m_added = false;
};

}  // namespace shell
