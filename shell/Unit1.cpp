#include "shell/Unit1.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "balance/balance_check.h"
#include "balance/notices.h"
#include "shell/autostart.h"
#include "shell/common_controls.h"
#include "shell/errors.h"
#include "shell/icon_group.h"
#include "shell/newer_windows.h"
#include "shell/notice_handover.h"
#include "shell/placement.h"
#include "shell/program_file.h"
#include "shell/program_ids.h"
#include "shell/program_texts.h"

namespace shell {
namespace {

constexpr int kMainIconId = 1;

// Asked by Windows 10 1703 and later before the window moves to a monitor of
// another dpi (the headers hold it back below that version).
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

RECT ScaledRect(int left, int top, int width, int height, UINT dpi) {
  return RECT{Scale(left, dpi), Scale(top, dpi), Scale(left + width, dpi), Scale(top + height, dpi)};
}

// Whether the icon resource 1 of module has an image of exactly this size.
bool MainIconHasSize(HINSTANCE module, int size) {
  const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(kMainIconId), RT_GROUP_ICON);
  const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* group = loaded ? ::LockResource(loaded) : nullptr;
  if (!group) return false;
  return IconGroupHasSize({static_cast<const std::byte*>(group), ::SizeofResource(module, found)}, size);
}

Window::ClassInfo FormClass() {
  // No class icon: a dialog frame then draws no icon in the caption. The
  // task-bar button gets the big icon through WM_SETICON instead.
  return {kFormClassName, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
}

// The user's notification time in seconds (Ease of Access, "Show
// notifications for"), 0 where the system does not say (the headers hold the
// value back below Vista).
ULONG UserNoticeSeconds() {
  constexpr UINT kGetMessageDuration = 0x2016;  // SPI_GETMESSAGEDURATION
  ULONG seconds = 0;
  if (!::SystemParametersInfoW(kGetMessageDuration, 0, &seconds, 0)) seconds = 0;
  return seconds;
}

std::wstring AsWide(std::u16string_view text) {
  // UTF-16 both: wchar_t is 16 bits on Windows.
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

}  // namespace

HICON LoadTrayIcon(HINSTANCE module, int size) {
  // Where the resource holds an image of the size (16 and 32 px, the small
  // icon at 100 and 200 %) LoadImageW takes that very image, without loading
  // the common controls' DLL; only between them is LoadIconWithScaleDown
  // asked, which scales a larger image down where LoadImageW might scale a
  // smaller one up.
  HICON icon = nullptr;
  if (!MainIconHasSize(module, size) &&
      SUCCEEDED(LoadIconWithScaleDownLate(module, MAKEINTRESOURCEW(kMainIconId), size, size, &icon)))
    return icon;
  return static_cast<HICON>(
      ::LoadImageW(module, MAKEINTRESOURCEW(kMainIconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

HICON LoadProgramTrayIcon(int size) { return LoadTrayIcon(::GetModuleHandleW(nullptr), size); }

FormLayout LayoutForDpi(UINT dpi) {
  FormLayout layout{};
  layout.client = SIZE{Scale(272, dpi), Scale(40, dpi)};
  layout.button1 = ScaledRect(184, 8, 75, 25, dpi);
  layout.checkRun = ScaledRect(8, 8, 153, 25, dpi);
  layout.fontHeight = -MulDiv(kFontPoints, static_cast<int>(dpi), 72);
  return layout;
}

TForm1::TForm1(Application& application, std::string host, const wchar_t* exeFileName)
    : Window(FormClass(), kFormExStyle, kFormStyle, kProgramTitle),
      m_app(application),
      m_host(std::move(host)),
      m_fileName(exeFileName),
      // Asked before the icon is added: a start that hands its notice over
      // shows no icon of its own. Where no copy's window is in this session
      // (another user's copy runs), the start shows its notice itself, and
      // its icon comes now, as the first copy's does.
      m_secondStart(processExists(m_fileName) && NextCopyWindow(Handle(), nullptr)),
      m_noticeBound(Handle(), kNoticeBoundTimerId, NoticeBoundMs(UserNoticeSeconds()), false),
      TrayIcon1(Handle(), kTrayIconId, kTrayRetryTimerId, LoadProgramTrayIcon, kWide<balance::kTrayHint>,
                TrayIcon::CallShell, TrayIcon::AllowFromShell, nullptr, nullptr, !m_secondStart),
      Timer1(Handle(), kTimer1Id, static_cast<UINT>(balance::kCheckPeriod.count())),
      AdvPopupMenu1({
          {kN4, kWide<balance::kN4Caption>, true, [this] { N4Click(); }},
          {0, L"-", false, {}},
          {kN2, kWide<balance::kN2Caption>, false, [this] { TrayIcon1DblClick(); }},
          {kN1, kWide<balance::kN1Caption>, false, [this] { N1Click(); }},
      }) {
  ::SendMessageW(Handle(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMainIconId))));
  // Themed frames may still draw the big icon in the caption; this asks the
  // theme not to.
  WTA_OPTIONS noIcon{WTNCA_NODRAWICON, WTNCA_NODRAWICON};
  ::SetWindowThemeAttribute(Handle(), WTA_NONCLIENT, &noIcon, sizeof noIcon);
  // The system draws the whole window at this opacity.
  ::SetLayeredWindowAttributes(Handle(), 0, static_cast<BYTE>(balance::kFormAlpha), LWA_ALPHA);
  m_dpi = WindowDpi(Handle());
  ApplyLayout();

  Timer1.OnTimer = [this] { Timer1Timer(); };
  TrayIcon1.OnDblClick = [this] { TrayIcon1DblClick(); };
  TrayIcon1.OnContextPopup = [this](POINT at) { AdvPopupMenu1.Popup(Handle(), at); };
  AdvPopupMenu1.OnClose = [this](UINT command, HWND before) {
    // The menu made the hidden window the foreground window. Unless the
    // choice shows it, the keyboard goes back to the notification area, or
    // where the shell does not take it back (Wine), to the window that had
    // it before the menu.
    if (command == kN2 || ::IsWindowVisible(Handle())) return;
    if (!TrayIcon1.ReturnFocus() && before != Handle()) ::SetForegroundWindow(before);
  };
  SetReady();
  FormCreate();
}

TForm1::~TForm1() {
  // The members go before the window: from here on its messages get the
  // default handling, as they did before the members existed.
  StopMessages();
}

SIZE TForm1::OuterSizeForDpi(UINT dpi) {
  // The client area scales with the dpi; the frame around it does not quite
  // (its borders and caption are measured for each dpi on their own).
  const SIZE client = LayoutForDpi(dpi).client;
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectForDpi(outer, kFormStyle, kFormExStyle, dpi);
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

void TForm1::ApplyLayout() {
  const FormLayout layout = LayoutForDpi(m_dpi);
  LOGFONTW font{};
  font.lfHeight = layout.fontHeight;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  ::lstrcpynW(font.lfFaceName, kFontFace, LF_FACESIZE);
  m_font.Reset(::CreateFontIndirectW(&font));
  if (Button1 && check_run) {
    Button1->SetFont(m_font.Get());
    check_run->SetFont(m_font.Get());
    Button1->SetBounds(layout.button1);
    check_run->SetBounds(layout.checkRun);
  }

  const SIZE outer = OuterSizeForDpi(m_dpi);
  ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::CreateControls() {
  if (Button1 && check_run) return;
  m_app.Initialize();
  // Tab order follows creation order: Button1 first, then check_run.
  Button1.emplace(Handle(), kButton1Id, kWide<balance::kButton1Caption>);
  check_run.emplace(Handle(), kCheckRunId, kWide<balance::kCheckRunCaption>);
  Button1->OnClick = [this] { Button1Click(); };
  check_run->OnClick = [this] { check_runClick(); };
  ApplyLayout();
}

void TForm1::FormCreate() {
  IdHTTP.ConnectTimeout = balance::kConnectTimeout;
  IdHTTP.ReadTimeout = balance::kReadTimeout;
  m_app.OnMinimize = [this] { OnMinimize(); };
  ::ShowWindow(Handle(), SW_HIDE);
  Timer1Timer();
}

bool TForm1::processExists(std::wstring_view exeFileName) {
  // This process has not ended, so its copy is always read.
  return EarlierCopyRunsNamed(exeFileName, *CopyOfProcess(::GetCurrentProcessId()));
}

void TForm1::Timer1Timer() {
  const std::u16string notice = balance::CheckBalance(IdHTTP, m_host);
  // The balloon's empty title, information type and time are the tray
  // icon's settings (shell/tray_icon.h); only the text changes.
  TrayIcon1.BalloonHint = AsWide(balance::BalloonText(notice));
  if (m_secondStart) {
    // Once only: should this copy run on, its later notices are its own.
    m_secondStart = false;
    m_handedOver = HandNoticeToRunningCopy(Handle(), TrayIcon1.BalloonHint);
    if (m_handedOver) return;
    // The other copy did not take it (it runs elevated, and user-interface
    // privilege isolation drops our message, or it has just ended): this
    // copy shows it with an icon of its own.
    TrayIcon1.SetVisible(true);
  }
  m_noticeShown = TrayIcon1.ShowBalloonHint();
}

bool TForm1::TakeHandedNotice(HWND sender, const COPYDATASTRUCT& data) {
  // Only the copy that runs on: a start that hands its own notice over or
  // ends would show it on an icon about to go, or on none.
  if (m_secondStart || m_ending) return false;
  // The process of the window that the message names (0 for no window).
  // No check runs for the notice.
  DWORD senderId = 0;
  ::GetWindowThreadProcessId(sender, &senderId);
  std::wstring_view notice;
  if (!AcceptedNotice(data, senderId, ::GetCurrentProcessId(), m_fileName, nullptr, notice)) return false;
  TrayIcon1.BalloonHint = std::wstring(notice.data(), notice.size());
  return TrayIcon1.ShowBalloonHint();
}

void TForm1::EndAfterNotice() {
  m_ending = true;
  Timer1.SetEnabled(false);
  TrayIcon1.OnDblClick = nullptr;
  TrayIcon1.OnContextPopup = nullptr;
  // No icon, or a shell that did not take the balloon: nothing is on screen.
  if (!m_noticeShown) {
    m_app.Terminate();
    return;
  }
  // The bound counts from here: the notice was asked for just before, at the
  // end of the first check, and only the process list has been read since.
  const auto end = [this] { m_app.Terminate(); };
  TrayIcon1.OnBalloonGone = end;
  m_noticeBound.OnTimer = end;
  m_noticeBound.SetEnabled(true);
}

void TForm1::TrayIcon1DblClick() {
  CreateControls();
  if (!m_placed) {
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    const POINT at = FirstPlacement(DesktopMonitors(), SIZE{window.right - window.left, window.bottom - window.top});
    ::SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_placed = true;
  }
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  // Opened from the tray, the window would otherwise come up behind the
  // window the user was working in.
  ::SetForegroundWindow(Handle());
  // The check box takes the keys, so Space toggles it at once; WM_ACTIVATE
  // gives it the focus again should the activation come later.
  m_focus = check_run->Handle();
  ::SetFocus(m_focus);
  check_run->SetChecked(AutostartEntry(ExecutablePath()).IsOn());
}

void TForm1::HideToTray() { ::ShowWindow(Handle(), SW_HIDE); }

void TForm1::Button1Click() {
  HideToTray();
  TrayIcon1.SetVisible(true);
}

void TForm1::OnMinimize() { Button1Click(); }

void TForm1::FormClose(bool& closeAllowed) {
  closeAllowed = false;
  HideToTray();
}

void TForm1::check_runClick() { AutostartEntry(ExecutablePath()).Set(check_run->Checked()); }

void TForm1::N1Click() { m_app.Terminate(); }

void TForm1::N4Click() {
  // Off and on again: the next scheduled check is a full period from now.
  Timer1.SetEnabled(false);
  Timer1.SetEnabled(true);
  Timer1Timer();
}

bool TForm1::HandleComponentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  // The tray icon's: its mouse and key callback, its retry timer, and the
  // shell's TaskbarCreated, after which it adds itself again.
  if (TrayIcon1.HandleMessage(message, wParam, lParam)) return true;
  // The menu's: drawing and measuring its items, and its commands.
  if (AdvPopupMenu1.HandleMessage(Handle(), message, wParam, lParam, result)) return true;
  if (message == WM_COMMAND)
    return (Button1 && Button1->HandleCommand(wParam)) || (check_run && check_run->HandleCommand(wParam));
  if (message == WM_TIMER) return Timer1.HandleTimer(wParam) || m_noticeBound.HandleTimer(wParam);
  return false;
}

bool TForm1::HandleActivation(WPARAM wParam) {
  // As a dialog does: the focused control is kept while the window is
  // inactive and given back when it is active again (the default handling
  // would give the focus to the window itself). Not while the window is
  // hidden: the tray menu makes it the foreground window, and a key meant
  // for nothing on screen would reach the check box.
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(Handle(), focus)) m_focus = focus;
    return true;
  }
  if (m_focus && !HIWORD(wParam) && ::IsWindowVisible(Handle())) {
    ::SetFocus(m_focus);
    return true;
  }
  return false;
}

void TForm1::HandleDpiChange(UINT dpi, const RECT& suggested) {
  // Moved to a monitor of another dpi: take the suggested place, then scale
  // the client area, the controls and the font.
  m_dpi = dpi;
  ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyLayout();
}

void TForm1::HandleSessionEnd() {
  // The process may be ended as soon as this returns: take the icon out of
  // the notification area now so it does not linger there.
  TrayIcon1.Remove();
  m_app.Terminate();
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleComponentMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CLOSE: {
      // Close box, Alt+F4 and the system menu's close all arrive here.
      bool closeAllowed = true;
      FormClose(closeAllowed);
      if (!closeAllowed) return 0;
      break;
    }
    case WM_SYSCOMMAND:
      // A minimize command goes to the application, whose handler hides the
      // window to the tray (there is no minimized window to show).
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        m_app.Minimize();
        return 0;
      }
      break;
    case WM_SIZE:
      // Minimized by other means than the command (e.g. ShowWindow from outside).
      if (wParam == SIZE_MINIMIZED) {
        m_app.Minimize();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (HandleActivation(wParam)) return 0;
      break;
    case kGetDpiScaledSize:
      // The size the window takes at the new dpi, so that the rectangle the
      // system then suggests is that size and the window being dragged stays
      // under the pointer; the system's own guess scales the frame too.
      *reinterpret_cast<SIZE*>(lParam) = OuterSizeForDpi(static_cast<UINT>(wParam));
      return TRUE;
    case WM_DPICHANGED: HandleDpiChange(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_COPYDATA:
      return TakeHandedNotice(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wParam) HandleSessionEnd();
      return 0;
    default: break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace shell
