#include "shell/tray_icon.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "balance/text_cut.h"
#include "shell/newer_windows.h"

namespace shell {
namespace {

template <std::size_t N>
void CopyCut(wchar_t (&to)[N], std::wstring_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::wmemcpy(to, text.data(), length);
  to[length] = L'\0';
}

}  // namespace

bool TrayIcon::CallShell(DWORD message, NOTIFYICONDATAW& data) { return ::Shell_NotifyIconW(message, &data) != FALSE; }

bool TrayIcon::AllowFromShell(HWND window, UINT message) {
  return ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr) != FALSE;
}

bool TrayIcon::RunsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const UniqueKernelHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

int TrayIcon::NotificationAreaIconSize() {
  // The small icon's size (SM_CXSMICON), which a per-monitor aware program
  // is told at the system's dpi, the one of log-on: scaled to the task
  // bar's dpi of now, as GetSystemMetricsForDpi (Windows 10 1607) would.
  return ::MulDiv(::GetSystemMetrics(SM_CXSMICON), static_cast<int>(TaskbarDpi()), static_cast<int>(SystemDpi()));
}

TrayIcon::TrayIcon(HWND owner, UINT id, UINT_PTR retryTimerId, IconLoader icon, std::wstring hint, ShellCall shell,
                   MessageFilter allow, ElevationQuery elevated, IconSizeQuery iconSize)
    : m_owner(owner),
      m_id(id),
      m_retry(owner, retryTimerId, kRetryPeriodMs, false),
      m_load(icon),
      m_iconSize(iconSize ? iconSize : NotificationAreaIconSize),
      m_hint(std::move(hint)),
      m_shell(std::move(shell)),
      // Explorer broadcasts this message when it (re)creates the task bar;
      // icons added before then are gone and must be added again.
      m_taskbarCreated(::RegisterWindowMessageW(L"TaskbarCreated")) {
  const std::u16string_view hint16(reinterpret_cast<const char16_t*>(m_hint.data()), m_hint.size());
  m_hint.resize(balance::CutToUnits(hint16, kHintMaxUnits).size());
  m_retry.OnTimer = [this] {
    if (!m_added) Add();
  };
  // The shell runs at the user's integrity level. A program started
  // elevated (from an elevated prompt or installer) would get neither the
  // icon's callback nor, after Explorer restarts, "TaskbarCreated" from it:
  // user-interface privilege isolation drops messages from a lower level
  // unless the window lets them through. The icon's clicks, keys and menu
  // all arrive as the callback message; nothing else of the shell's needs
  // letting through. MSGFLT_ALLOW lets them through "regardless of the
  // source of the message" (ChangeWindowMessageFilterEx), from every lower
  // process, so only an elevated program asks: one at the user's level gets
  // the shell's messages without it. Should a call fail (or the token not
  // be read), the icon works as before for a program that is not elevated.
  if ((elevated ? elevated : RunsElevated)()) {
    allow(owner, kCallbackMessage);
    if (m_taskbarCreated != 0) allow(owner, m_taskbarCreated);
  }
  FitIcon();
  Add();
}

void TrayIcon::FitIcon() {
  // Loaded at start-up for the size of then, the icon would stay at it
  // after the user changes the scale or moves the task bar to a monitor of
  // another dpi, and the shell would scale it, blurred.
  if (!m_load) return;
  const int size = m_iconSize();
  if (size == m_loadedSize) return;
  UniqueIcon icon(m_load(size));
  // Should the loading fail, the icon of the old size is better than none.
  if (!icon) return;
  m_loadedSize = size;
  // The old icon goes only once the shell has the new one.
  std::swap(m_icon, icon);
  if (!m_added) return;
  NOTIFYICONDATAW data = Data(NIF_ICON);
  data.hIcon = m_icon.Get();
  m_shell(NIM_MODIFY, data);
}

TrayIcon::~TrayIcon() { Remove(); }

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_owner;
  data.uID = m_id;
  data.uFlags = flags;
  return data;
}

void TrayIcon::Add() {
  // Under version 4 the shell hides the standard tooltip unless the icon's
  // data asks for it with NIF_SHOWTIP; every add and the modify below carry it.
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
  m_noticeKept = false;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = m_icon.Get();
  CopyCut(data.szTip, m_hint);
  // A stale entry of ours (after the shell came back, or from an add that
  // timed out but went through) is replaced, not doubled.
  m_shell(NIM_DELETE, data);
  bool added = m_shell(NIM_ADD, data);
  // A shell busy at log-on may let the call time out and add the icon all
  // the same: an icon that takes a modify is there, and must count as
  // added so that exit removes it.
  if (!added) added = m_shell(NIM_MODIFY, data);
  m_added = added;
  m_retry.SetEnabled(!added);
  // Version 4 (Windows Vista on): the shell passes the point of each event
  // and sends WM_CONTEXTMENU and NIN_KEYSELECT for the keyboard. It keeps
  // the version with the icon only, so it is asked for after every add.
  NOTIFYICONDATAW version = Data(0);
  version.uVersion = NOTIFYICON_VERSION_4;
  m_version4 = added && m_shell(NIM_SETVERSION, version);
}

bool TrayIcon::ReturnFocus() {
  NOTIFYICONDATAW data = Data(0);
  return m_added && m_shell(NIM_SETFOCUS, data);
}

void TrayIcon::Remove() {
  m_retry.SetEnabled(false);
  if (!m_added) return;
  NOTIFYICONDATAW data = Data(0);
  m_shell(NIM_DELETE, data);
  m_added = false;
  m_noticeKept = false;
}

void TrayIcon::SetVisible(bool visible) {
  if (visible && !m_added) Add();
  if (!visible) Remove();
}

bool TrayIcon::ShowBalloonHint() {
  // Windows 10 keeps every balloon in its Notification Center "until
  // dismissed" (Shell_NotifyIcon): one a check, all but the newest out of
  // date. "To remove the balloon notification from the UI, either delete the
  // icon (with NIM_DELETE) or set ... szInfo to an empty string"
  // (NOTIFYICONDATA): the icon is deleted and added again, which leaves the
  // shell nothing of the old notice to keep (docs/windows.md says why this
  // way). Windows 7, 8.1 and 11 keep none; there the new notice only
  // replaces one still on screen.
  if (m_noticeKept) Add();
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyCut(data.szInfo, BalloonHint);
  CopyCut(data.szInfoTitle, BalloonTitle);
  data.dwInfoFlags = BalloonFlags;
  data.uTimeout = BalloonTimeout;
  // An icon that is not in the notification area shows nothing; the notice is
  // lost without a report.
  m_noticeKept = m_added && m_shell(NIM_MODIFY, data);
  return m_noticeKept;
}

bool TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_taskbarCreated && m_taskbarCreated != 0) {
    // A new task bar holds no icon of ours: the icon of its size is added.
    m_added = false;
    FitIcon();
    Add();
    return true;
  }
  if (message == WM_DPICHANGED || message == WM_DISPLAYCHANGE || message == WM_SETTINGCHANGE) {
    FitIcon();
    return false;
  }
  if (message == WM_TIMER && m_retry.HandleTimer(wParam)) return true;
  if (message != kCallbackMessage) return false;
  UINT event = static_cast<UINT>(lParam);
  // Version 4: the event and the icon's id in lParam, the point in wParam.
  // The oldest mode: the id in wParam, the mouse message in lParam, no point.
  DWORD point = static_cast<DWORD>(wParam);
  if (m_version4) {
    if (HIWORD(lParam) != m_id) return false;
    event = LOWORD(lParam);
  } else {
    if (wParam != m_id) return false;
    point = ::GetMessagePos();
  }
  // Signed: a monitor left of or above the primary one has negative coordinates.
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  switch (event) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      break;
    case WM_RBUTTONUP:
      // The oldest mode's right-click (and its Enter and Space); version 4
      // follows the release with WM_CONTEXTMENU.
      if (!m_version4 && OnContextPopup) OnContextPopup(at);
      break;
    case WM_CONTEXTMENU:  // right-click, Shift+F10 or the context-menu key
    case NIN_KEYSELECT:   // Enter or Space on the icon
      if (OnContextPopup) OnContextPopup(at);
      break;
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONHIDE:
    case NIN_BALLOONUSERCLICK:
      if (OnBalloonGone) OnBalloonGone();
      break;
    // NIN_SELECT (a single left click) does nothing, as the click did before.
    default: break;
  }
  return true;
}

}  // namespace shell
