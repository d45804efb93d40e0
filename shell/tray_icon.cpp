#include "shell/tray_icon.h"

#include <algorithm>
#include <cwchar>

#include "balance/text_cut.h"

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

TrayIcon::TrayIcon(HWND owner, UINT id, UINT_PTR retryTimerId, HICON icon, std::wstring hint, ShellCall shell)
    : m_owner(owner),
      m_id(id),
      m_retry(owner, retryTimerId, kRetryPeriodMs, false),
      m_icon(icon),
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
  Add();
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
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = m_icon;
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
}

void TrayIcon::Remove() {
  m_retry.SetEnabled(false);
  if (!m_added) return;
  NOTIFYICONDATAW data = Data(0);
  m_shell(NIM_DELETE, data);
  m_added = false;
}

void TrayIcon::SetVisible(bool visible) {
  if (visible && !m_added) Add();
  if (!visible) Remove();
}

void TrayIcon::ShowBalloonHint() {
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyCut(data.szInfo, BalloonHint);
  CopyCut(data.szInfoTitle, BalloonTitle);
  data.dwInfoFlags = BalloonFlags;
  data.uTimeout = BalloonTimeout;
  // An icon that is not in the notification area shows nothing; the notice is
  // lost without a report.
  m_shell(NIM_MODIFY, data);
}

bool TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_taskbarCreated && m_taskbarCreated != 0) {
    Add();
    return true;
  }
  if (message == WM_TIMER && m_retry.HandleTimer(wParam)) return true;
  if (message != kCallbackMessage || wParam != m_id) return false;
  // The classic callback: lParam is the mouse message on the icon.
  switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      break;
    case WM_RBUTTONUP:
      if (OnContextPopup) OnContextPopup();
      break;
    default:
      break;
  }
  return true;
}

}  // namespace shell
