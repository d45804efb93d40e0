#pragma once

// The settings window TForm1: the program's one window, owner of the tray
// icon, its menu, the check timer and the HTTP client, and of every handler.
//
//   Button1        "Принять": hides the window to the tray (Button1Click).
//   check_run      "Запускать при запуске системы": the log-on start entry,
//                  written at each click (check_runClick).
//   TrayIcon1      the notification-area icon; a double-click opens this
//                  window (TrayIcon1DblClick), a right-click its menu.
//   AdvPopupMenu1  the tray icon's menu:
//     N4           "&Баланс", the default item: a check now, and the next
//                  one a full period later (N4Click).
//     N3           the separator.
//     N2           "Настройки": opens this window (TrayIcon1DblClick).
//     N1           "&Выход": ends the program (N1Click).
//   Timer1         the check period; each tick runs a check (Timer1Timer).
//   IdHTTP         the HTTP client that asks the balance server.
#include <windows.h>

#include <optional>
#include <string>

#include "balance/http_client.h"
#include "balance/program_values.h"
#include "shell/application.h"
#include "shell/popup_menu.h"
#include "shell/program_ids.h"
#include "shell/tray_icon.h"
#include "shell/win_handles.h"
#include "shell/window.h"

namespace shell {

inline constexpr wchar_t kFontFace[] = L"Tahoma";
inline constexpr int kFontPoints = 8;

// Dialog frame with caption and close box only: no minimize or maximize box,
// not resizable. WS_EX_DLGMODALFRAME leaves the caption without an icon;
// WS_EX_APPWINDOW gives a task-bar button while the window is visible.
inline constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
inline constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// Positions and sizes of the window at a given dpi (designed at 96).
struct FormLayout {
  SIZE client;
  RECT button1;
  RECT checkRun;
  int fontHeight;  // LOGFONT height: negative, in pixels
};
FormLayout LayoutForDpi(UINT dpi);

// The program's icon (resource 1 of module) at a size in pixels, for the
// notification area.
HICON LoadTrayIcon(HINSTANCE module, int size);
// The same from this program's own file.
HICON LoadProgramTrayIcon(int size);

// How long an ending copy waits at most for the shell to report its notice
// gone, for a user whose notices stay userSeconds on screen (0: not known).
// The notice's time; the same again for a notice queued behind another
// copy's (the shell shows one balloon at a time); and 2 s for a shell that
// shows it late (Wine's, about 2 s after it is asked for). Waiting longer
// keeps a second icon in the tray for a notice that is no longer there.
constexpr UINT NoticeBoundMs(ULONG userSeconds) {
  // "Notification display times are now based on system accessibility
  // settings": the notice's 5 s where the user's time is not known or is
  // shorter, and at most 5 min, the longest that Windows' settings offer.
  const ULONG noticeSeconds = static_cast<ULONG>(balance::kNoticeTime.count() / 1000);
  const ULONG seconds = userSeconds < noticeSeconds ? noticeSeconds : userSeconds > 300 ? 300 : userSeconds;
  return 2 * 1000 * static_cast<UINT>(seconds) + 2000;
}

class TForm1 : public Window {
 public:
  // host: the balance server's host name; exeFileName: this program's file
  // name. Of a start while a copy that started before it runs in this
  // session, the icon is not added: its first notice is handed to that copy
  // (NoticeHandedOver).
  TForm1(Application& application, std::string host, const wchar_t* exeFileName);
  ~TForm1() override;

  // True when a process of this file name that started before this one runs
  // (of two started at the same moment, the one with the lower id counts as
  // earlier). Counting alone would end both of two copies started together.
  bool processExists(std::wstring_view exeFileName);

  // For a copy that ends because another runs: the message loop ends once
  // this copy's notice has been seen (deleting the icon would take the
  // balloon with it), at once when there is no notice on screen to wait
  // for. Until then no further check runs and the icon opens nothing.
  void EndAfterNotice();
  // True when the first check's notice was handed to the copy that runs on,
  // which shows it: this start then ends at once.
  bool NoticeHandedOver() const { return m_handedOver; }

  // Handlers.
  void FormCreate();
  void FormClose(bool& closeAllowed);
  void Timer1Timer();
  void TrayIcon1DblClick();
  void Button1Click();
  void check_runClick();
  void N1Click();
  void N4Click();
  void OnMinimize();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr int kButton1Id = 100;
  static constexpr int kCheckRunId = 101;
  static constexpr UINT_PTR kTimer1Id = kCheckTimerId;
  static constexpr UINT_PTR kTrayRetryTimerId = 2;
  static constexpr UINT_PTR kNoticeBoundTimerId = 3;
  static_assert(kTimer1Id != kTrayRetryTimerId && kTimer1Id != kNoticeBoundTimerId);
  // Clear of the control ids and of IDOK and IDCANCEL, which IsDialogMessage
  // sends on Enter and Esc.
  static constexpr UINT kN4 = 204, kN2 = 202, kN1 = 201;
  static_assert(kN1 != IDOK && kN1 != IDCANCEL && kN2 != IDOK && kN2 != IDCANCEL && kN4 != IDOK && kN4 != IDCANCEL);

  // The window's outer size at a dpi: the client area of LayoutForDpi and
  // the frame of that dpi.
  static SIZE OuterSizeForDpi(UINT dpi);
  void ApplyLayout();
  // Makes the window's controls, once: when the window is first shown.
  void CreateControls();
  void HideToTray();

  // HandleMessage's parts. True when the message was handled (result: its
  // answer).
  bool HandleComponentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool HandleActivation(WPARAM wParam);
  void HandleDpiChange(UINT dpi, const RECT& suggested);
  void HandleSessionEnd();
  // A notice handed over by a second start (WM_COPYDATA); true when shown.
  bool TakeHandedNotice(HWND sender, const COPYDATASTRUCT& data);

  Application& m_app;
  std::string m_host;
  // Outlives the window: the entry's, or a literal.
  const wchar_t* m_fileName;
  // A copy that started before this one ran in this session when this one
  // started: the first notice goes to it, and this copy takes none.
  bool m_secondStart;
  bool m_handedOver = false;
  // Once EndAfterNotice ran: this copy takes no notice either.
  bool m_ending = false;
  UINT m_dpi = 96;
  bool m_placed = false;
  // The control that has the keyboard focus when the window is activated.
  HWND m_focus = nullptr;
  UniqueFont m_font;
  // Whether the shell took the last notice.
  bool m_noticeShown = false;
  // Ends an ending copy whose notice the shell never reports gone.
  Timer m_noticeBound;

 public:
  // Made when the window is first shown (CreateControls); until then the
  // program loads no control DLL.
  std::optional<PushButton> Button1;
  std::optional<CheckBox> check_run;
  TrayIcon TrayIcon1;
  Timer Timer1;
  PopupMenu AdvPopupMenu1;
  balance::HttpClient IdHTTP;
};

}  // namespace shell
