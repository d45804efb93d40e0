// The floor: the least a tray program must do for what the user sees at
// start-up. It adds a tray icon with a hint, shows one fixed three-line
// balloon and waits in its message loop. The benchmark measures the program
// against it; it makes no check and reads no reply.
//
// It is written as a C++ program of this kind is: its texts in std::wstring,
// its window procedure the edge where exceptions stop. So it links the parts
// of the C++ runtime that any such program needs (exception handling,
// strings, operator new), statically, as the program does.
//
// It ends on WM_CLOSE or WM_ENDSESSION (the benchmark sends one), taking its
// icon out of the notification area first.
#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <string>

namespace {

constexpr UINT kIconId = 1;
constexpr UINT kCallbackMessage = WM_APP + 1;

// The same shape of text as the program's notice: three lines of about the
// same length, so the balloon takes the same work to lay out and draw.
const std::wstring kHint = L"Проверка состояния баланса";
const std::wstring kBalloon = L"Текущий баланс: 0000.00 руб\rЛицевой счет: 000000000\rИмя пользователя: Иванов";

NOTIFYICONDATAW IconData(HWND window, UINT flags) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: ::DestroyWindow(window); return 0;
    case WM_ENDSESSION:
      if (wParam) ::DestroyWindow(window);
      return 0;
    case WM_DESTROY: {
      // Otherwise the icon stays in the tray until the pointer passes over it.
      NOTIFYICONDATAW data = IconData(window, 0);
      ::Shell_NotifyIconW(NIM_DELETE, &data);
      ::PostQuitMessage(0);
      return 0;
    }
    default: return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No exception may unwind through the system's code that called us.
  try {
    return Handle(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    ::MessageBoxA(window, error.what(), "Floor", MB_OK | MB_ICONERROR);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"BenchFloor";
  ::RegisterClassW(&windowClass);
  // A hidden top-level window: the tray needs a window to send its
  // notifications to.
  HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Floor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);
  if (!window) return 1;

  NOTIFYICONDATAW data = IconData(window, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  kHint.copy(data.szTip, ARRAYSIZE(data.szTip) - 1);
  ::Shell_NotifyIconW(NIM_ADD, &data);

  data = IconData(window, NIF_INFO);
  kBalloon.copy(data.szInfo, ARRAYSIZE(data.szInfo) - 1);
  data.dwInfoFlags = NIIF_INFO;
  data.uTimeout = 5000;
  ::Shell_NotifyIconW(NIM_MODIFY, &data);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
