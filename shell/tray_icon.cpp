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

TrayIcon::TrayIcon(HWND owner, UINT id, HICON icon, std::wstring hint)
    : m_owner(owner),
      m_id(id),
      m_icon(icon),
      m_hint(std::move(hint)),
      // Explorer broadcasts this message when it (re)creates the task bar;
      // icons added before then are gone and must be added again.
      m_taskbarCreated(::RegisterWindowMessageW(L"TaskbarCreated")) {
  const std::u16string_view hint16(reinterpret_cast<const char16_t*>(m_hint.data()), m_hint.size());
  m_hint.resize(balance::CutToUnits(hint16, kHintMaxUnits).size());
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
  // A stale entry of ours (after the shell came back) is replaced, not doubled.
  ::Shell_NotifyIconW(NIM_DELETE, &data);
  // Without a task bar (yet) this fails; the TaskbarCreated broadcast brings
  // us back here once there is one.
  m_added = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TrayIcon::Remove() {
  if (!m_added) return;
  NOTIFYICONDATAW data = Data(0);
  ::Shell_NotifyIconW(NIM_DELETE, &data);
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
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

bool TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_taskbarCreated && m_taskbarCreated != 0) {
    Add();
    return true;
  }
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
