#pragma once

#include <windows.h>

#include <functional>

namespace shell {

// A top-level window whose messages go to HandleMessage. The window procedure
// is the edge of every handler: an exception that escapes one is shown in the
// error box there and the program carries on.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return m_hwnd; }

  struct ClassInfo {
    const wchar_t* name;
    HICON icon;
    HBRUSH background;
  };

 protected:
  Window(const ClassInfo& windowClass, DWORD exStyle, DWORD style, const wchar_t* caption);

  // Until the derived class says it is ready, messages get the default
  // handling: its members may not all exist yet. A derived class calls
  // StopMessages first in its destructor, for the same reason: its members
  // go before this base does, and destroying a child control sends the
  // window messages.
  void SetReady() { m_ready = true; }
  void StopMessages() { m_ready = false; }
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  bool m_ready = false;
};

// A child control of class BUTTON: a push button or a check box. Its click
// (mouse or Space) arrives at the parent as WM_COMMAND/BN_CLICKED and is
// passed on to OnClick.
class ButtonControl {
 public:
  ButtonControl(HWND parent, int id, DWORD style, const wchar_t* caption);
  ButtonControl(const ButtonControl&) = delete;
  ButtonControl& operator=(const ButtonControl&) = delete;
  ~ButtonControl();

  HWND Handle() const { return m_hwnd; }
  void SetBounds(const RECT& bounds);
  void SetFont(HFONT font);
  // True when the WM_COMMAND was this control's click and OnClick ran.
  bool HandleCommand(WPARAM wParam);

  std::function<void()> OnClick;

 private:
  HWND m_hwnd;
  int m_id;
};

class PushButton : public ButtonControl {
 public:
  PushButton(HWND parent, int id, const wchar_t* caption);
};

// A two-state check box, its box at the left of the caption. The box changes
// its state before the click is raised; setting it from code raises none.
class CheckBox : public ButtonControl {
 public:
  CheckBox(HWND parent, int id, const wchar_t* caption);
  bool Checked() const;
  void SetChecked(bool checked);
};

// A window timer of its owner window; counts from construction unless made
// disabled.
class Timer {
 public:
  Timer(HWND owner, UINT_PTR id, UINT intervalMs, bool enabled = true);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  // Disabling and enabling again starts the period afresh.
  void SetEnabled(bool enabled);
  // True when the WM_TIMER was this timer's and OnTimer ran.
  bool HandleTimer(WPARAM wParam);

  std::function<void()> OnTimer;

 private:
  HWND m_owner;
  UINT_PTR m_id;
  UINT m_interval;
  bool m_enabled = false;
};

}  // namespace shell
