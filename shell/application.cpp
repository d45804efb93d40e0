#include "shell/application.h"

#include <commctrl.h>

#include "shell/common_controls.h"

namespace shell {

void Application::Initialize() { InitializeCommonControls(ICC_STANDARD_CLASSES); }

void Application::Terminate() { ::PostQuitMessage(0); }

int Application::Run(HWND dialogWindow) {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The dialog keys only while the window is shown: Tab or an arrow key
    // would otherwise move the focus to a control nobody sees.
    if (dialogWindow && ::IsWindowVisible(dialogWindow) && ::IsDialogMessageW(dialogWindow, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace shell
