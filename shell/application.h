#pragma once

#include <windows.h>

#include <functional>

namespace shell {

// The application object: set-up, the message loop, termination, and the
// minimize event that reaches it from the main window.
class Application {
 public:
  // Loads the themed common controls (version 6, from the manifest). Called
  // when the window makes its first control, not at start-up: a tray program
  // whose window is seldom opened need not carry the controls' DLL all day
  // (under Wine it is some 1.7 MiB of the process's private memory).
  void Initialize();

  std::function<void()> OnMinimize;
  void Minimize() {
    if (OnMinimize) OnMinimize();
  }

  // Ends the message loop once the current handler returns.
  void Terminate();

  // The message loop; dialogWindow gets the keyboard navigation of a dialog
  // (Tab between controls, Space on the focused one). Returns the exit code.
  int Run(HWND dialogWindow);
};

}  // namespace shell
