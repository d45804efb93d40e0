#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "balance/program_values.h"
#include "shell/program_ids.h"
#include "shell/win_handles.h"
#include "shell/window.h"

namespace shell {

// One icon in the notification area, owned by a window that passes its
// messages to HandleMessage. Added on construction (unless told to wait for
// Add), removed on destruction.
// While the icon is not in the notification area (no task bar yet, or a
// shell too busy to answer at log-on), it is added again on a short timer
// of the owner's until it is there.
class TrayIcon {
 public:
  // The message the shell sends the owner for mouse events on the icon.
  static constexpr UINT kCallbackMessage = kTrayCallbackMessage;
  // The tooltip takes at most this many UTF-16 units.
  static constexpr std::size_t kHintMaxUnits = 127;
  // How often a missing icon is added again: soon enough that the user
  // finds it once the task bar is up, seldom enough that a hung shell (each
  // call may wait seconds for it) leaves the program time for its messages.
  static constexpr UINT kRetryPeriodMs = 2000;

  // The shell's call, Shell_NotifyIconW; tests put their own in its place.
  using ShellCall = std::function<bool(DWORD message, NOTIFYICONDATAW& data)>;
  static bool CallShell(DWORD message, NOTIFYICONDATAW& data);

  // Lets one message through to a window from processes of lower integrity
  // (ChangeWindowMessageFilterEx); tests put their own in its place.
  using MessageFilter = bool (*)(HWND window, UINT message);
  static bool AllowFromShell(HWND window, UINT message);
  // Whether this process runs elevated, above the shell (its token's
  // TokenElevation); tests put their own in its place (nullptr: this one).
  using ElevationQuery = bool (*)();
  static bool RunsElevated();
  // The program's icon at a size in pixels; the tray icon owns what it gives.
  using IconLoader = HICON (*)(int size);
  // The size the notification area draws icons at now: the small icon's at
  // the task bar's dpi; tests put their own in its place (nullptr: this one).
  using IconSizeQuery = int (*)();
  static int NotificationAreaIconSize();

  // retryTimerId: a timer id of the owner's that nothing else uses. The
  // icon is loaded at the notification area's size, and again whenever that
  // may have changed: the dpi or the display changed (WM_DPICHANGED,
  // WM_DISPLAYCHANGE), a setting such as the task bar's place or size
  // (WM_SETTINGCHANGE), or a new task bar.
  TrayIcon(HWND owner, UINT id, UINT_PTR retryTimerId, IconLoader icon, std::wstring hint, ShellCall shell = CallShell,
           MessageFilter allow = AllowFromShell, ElevationQuery elevated = nullptr, IconSizeQuery iconSize = nullptr,
           bool addNow = true);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  void Add();
  void Remove();
  // True while the icon is in the notification area.
  bool Visible() const { return m_added; }
  void SetVisible(bool visible);

  // Balloon settings; ShowBalloonHint asks the shell for one balloon with
  // them. The text is cut to the balloon's limit by the caller. A notice the
  // shell took before is removed first, with the icon (see ShowBalloonHint).
  std::wstring BalloonHint;
  std::wstring BalloonTitle;
  DWORD BalloonFlags = NIIF_INFO;
  UINT BalloonTimeout = static_cast<UINT>(balance::kNoticeTime.count());
  // True when the shell took the balloon (it cannot while the icon is not in
  // the notification area).
  bool ShowBalloonHint();
  // The shell reports the balloon gone: its time ran out or the user closed
  // it (NIN_BALLOONTIMEOUT), clicked it (NIN_BALLOONUSERCLICK), or it was
  // hidden for another reason (NIN_BALLOONHIDE).
  std::function<void()> OnBalloonGone;

  // Double-click with any button.
  std::function<void()> OnDblClick;
  // The menu is asked for: a right-click, or the context-menu key, Enter or
  // Space on the icon (NIN_KEYSELECT). at: the screen point the shell passes
  // with the event (where the click was; the icon's corner for a key), or
  // under a shell that kept the oldest mode, where the pointer was when the
  // shell sent the click (GetMessagePos), not where it is when the message
  // is handled.
  std::function<void(POINT at)> OnContextPopup;

  // True when the shell took version 4 (NIM_SETVERSION after each add).
  bool Version4() const { return m_version4; }
  // Hands the keyboard back to the notification area (NIM_SETFOCUS), as a
  // menu opened from the icon does when it closes. False if the shell did
  // not take it.
  bool ReturnFocus();

  // True when the message was the icon's (callback, the retry timer, or the
  // shell's announcement of a new task bar, after which the icon is added
  // again). The changes of dpi, display and settings that it reloads the
  // icon for are the owner's too: false for them.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  NOTIFYICONDATAW Data(UINT flags) const;
  // Loads the icon again if the notification area's size is not the one it
  // has, and gives it to the shell.
  void FitIcon();

  HWND m_owner;
  UINT m_id;
  // Runs while the icon is missing. A timer of the owner's window: its
  // WM_TIMER comes through the owner's message loop to HandleMessage, on the
  // one thread, between other work.
  Timer m_retry;
  IconLoader m_load;
  IconSizeQuery m_iconSize;
  UniqueIcon m_icon;
  int m_loadedSize = 0;
  std::wstring m_hint;
  ShellCall m_shell;
  UINT m_taskbarCreated;
  bool m_added = false;
  bool m_version4 = false;
  // The shell took a notice since the icon was last added: Windows 10 may
  // still keep it in its Notification Center.
  bool m_noticeKept = false;
};

}  // namespace shell
