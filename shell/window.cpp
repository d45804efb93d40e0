#include "shell/window.h"

#include <exception>

#include "shell/errors.h"
#include "shell/newer_windows.h"

namespace shell {

Window::Window(const ClassInfo& windowClass, DWORD exStyle, DWORD style, const wchar_t* caption) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hIcon = windowClass.icon;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = windowClass.background;
  wc.lpszClassName = windowClass.name;
  // A second window of the same class finds it registered already; that is fine.
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowLastError(L"Cannot register the window class");
  m_hwnd = ::CreateWindowExW(exStyle, windowClass.name, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!m_hwnd) ThrowLastError(L"Cannot create the window");
}

Window::~Window() {
  if (!m_hwnd) return;
  // Detach first: the messages of the destruction must not reach a derived
  // object that is already gone.
  ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(m_hwnd);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Only now can the frame be made to follow the monitor's dpi (Windows 10
    // 1607), so that the size computed for it is the size it gets.
    RequestFrameScaling(hwnd);
  }
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->m_ready) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  // No exception may unwind through the system's code that called us.
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    ShowErrorBox(hwnd, error);
  } catch (...) {
    ShowErrorBox(hwnd, L"Unknown error");
  }
  return 0;
}

ButtonControl::ButtonControl(HWND parent, int id, DWORD style, const wchar_t* caption) : m_id(id) {
  m_hwnd = ::CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (!m_hwnd) ThrowLastError(L"Cannot create a control");
}

ButtonControl::~ButtonControl() { ::DestroyWindow(m_hwnd); }

void ButtonControl::SetBounds(const RECT& bounds) {
  ::SetWindowPos(m_hwnd, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ButtonControl::SetFont(HFONT font) { ::SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

bool ButtonControl::HandleCommand(WPARAM wParam) {
  if (LOWORD(wParam) != m_id || HIWORD(wParam) != BN_CLICKED) return false;
  if (OnClick) OnClick();
  return true;
}

PushButton::PushButton(HWND parent, int id, const wchar_t* caption)
    : ButtonControl(parent, id, WS_TABSTOP | BS_PUSHBUTTON, caption) {}

// BS_AUTOCHECKBOX: the control toggles itself on a click or Space and then
// notifies, so the click handler sees the new state. No WS_TABSTOP: Tab
// passes it by. BS_MULTILINE: a caption wider than the room beside the box
// ("Запускать при запуске системы" in Tahoma 8 pt) wraps to a second line
// instead of being cut.
CheckBox::CheckBox(HWND parent, int id, const wchar_t* caption)
    : ButtonControl(parent, id, BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | BS_MULTILINE, caption) {}

bool CheckBox::Checked() const { return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK changes the state without a BN_CLICKED.
void CheckBox::SetChecked(bool checked) {
  ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

Timer::Timer(HWND owner, UINT_PTR id, UINT intervalMs, bool enabled)
    : m_owner(owner), m_id(id), m_interval(intervalMs) {
  SetEnabled(enabled);
}

Timer::~Timer() { SetEnabled(false); }

void Timer::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  if (enabled) m_enabled = ::SetTimer(m_owner, m_id, m_interval, nullptr) != 0;
  else {
    ::KillTimer(m_owner, m_id);
    m_enabled = false;
  }
}

bool Timer::HandleTimer(WPARAM wParam) {
  if (wParam != m_id) return false;
  if (OnTimer) OnTimer();
  return true;
}

}  // namespace shell
