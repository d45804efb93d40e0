// The tray icon against a stand-in for the shell, and the window timer: an
// owner window of its own (message-only: no display needed), and the timer
// messages taken from its queue as the program's loop takes them.
#include "shell/tray_icon.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/window.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every wait for a message has this bound.
constexpr milliseconds kWaitBound{10000};

// The notification area as far as the icon sees it.
struct FakeShell {
  int addFailures = 0;      // NIM_ADD calls that fail before one succeeds
  bool addsAnyway = false;  // a failing NIM_ADD puts the icon there all the same (a time-out)
  bool present = false;
  int adds = 0;
  bool takesVersion4 = true;  // a shell of Windows Vista or later
  bool takesFocus = true;
  int version4Sets = 0;  // NIM_SETVERSION with version 4 while the icon is there
  int focusReturns = 0;
  struct Recorded {
    DWORD message;
    UINT flags;
    std::wstring tip;
    HICON icon;
    std::wstring info, infoTitle;  // the balloon's text and title
    DWORD infoFlags;
    UINT timeout;
  };
  std::vector<Recorded> calls;

  bool Call(DWORD message, NOTIFYICONDATAW& data) {
    calls.push_back(
        {message, data.uFlags, data.szTip, data.hIcon, data.szInfo, data.szInfoTitle, data.dwInfoFlags, data.uTimeout});
    switch (message) {
      case NIM_SETVERSION:
        if (!present || !takesVersion4 || data.uVersion != NOTIFYICON_VERSION_4) return false;
        ++version4Sets;
        return true;
      case NIM_SETFOCUS:
        if (!present || !takesFocus) return false;
        ++focusReturns;
        return true;
      case NIM_ADD:
        ++adds;
        if (addFailures > 0) {
          --addFailures;
          present = present || addsAnyway;
          return false;
        }
        present = true;
        return true;
      case NIM_MODIFY: return present;
      case NIM_DELETE: {
        const bool was = present;
        present = false;
        return was;
      }
      default: return false;
    }
  }
  TrayIcon::ShellCall AsCall() {
    return [this](DWORD message, NOTIFYICONDATAW& data) { return Call(message, data); };
  }
};

class OwnerWindow : public ::testing::Test {
 protected:
  static constexpr UINT_PTR kRetryTimer = 2;

  void SetUp() override {
    m_owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_owner, nullptr);
  }
  void TearDown() override { DestroyWindow(m_owner); }

  // The next WM_TIMER of the owner's, with when it came; none within the bound.
  std::optional<std::pair<UINT_PTR, Clock::time_point>> NextTimer() {
    const auto end = Clock::now() + kWaitBound;
    MSG msg;
    while (Clock::now() < end) {
      if (PeekMessageW(&msg, m_owner, WM_TIMER, WM_TIMER, PM_REMOVE)) return std::make_pair(msg.wParam, Clock::now());
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_TIMER);
    }
    return std::nullopt;
  }

  HWND m_owner = nullptr;
};

TEST_F(OwnerWindow, AMissingIconIsAddedAgainOnATimerUntilTheShellTakesIt) {
  FakeShell shell;
  shell.addFailures = 3;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  EXPECT_FALSE(icon.Visible());
  EXPECT_EQ(shell.adds, 1);

  // The first retry comes from the real timer, through the owner's queue.
  const auto tick = NextTimer();
  ASSERT_TRUE(tick.has_value()) << "no retry timer";
  EXPECT_EQ(tick->first, kRetryTimer);
  EXPECT_TRUE(icon.HandleMessage(WM_TIMER, tick->first, 0));
  EXPECT_EQ(shell.adds, 2);
  EXPECT_FALSE(icon.Visible());
  // The timer's message again, until the shell takes the icon.
  icon.HandleMessage(WM_TIMER, kRetryTimer, 0);
  EXPECT_FALSE(icon.Visible());
  icon.HandleMessage(WM_TIMER, kRetryTimer, 0);
  EXPECT_TRUE(icon.Visible());
  EXPECT_TRUE(shell.present);
  EXPECT_EQ(shell.adds, 4);
  // Added: no more retries, and a stray tick adds nothing.
  EXPECT_FALSE(KillTimer(m_owner, kRetryTimer)) << "the retry timer still runs";
  icon.HandleMessage(WM_TIMER, kRetryTimer, 0);
  EXPECT_EQ(shell.adds, 4);
}

TEST_F(OwnerWindow, AnAddReportedFailedWhoseIconExistsCountsAsAdded) {
  FakeShell shell;
  shell.addFailures = 1;
  shell.addsAnyway = true;
  {
    TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
    EXPECT_TRUE(icon.Visible());
    EXPECT_FALSE(KillTimer(m_owner, kRetryTimer)) << "retrying an icon that is there";
  }
  EXPECT_FALSE(shell.present) << "the icon stays after the program";
}

TEST_F(OwnerWindow, ANewTaskBarGetsTheIconAtOnce) {
  FakeShell shell;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  ASSERT_TRUE(shell.present);
  shell.present = false;  // the shell restarted and lost every icon
  EXPECT_TRUE(icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0));
  EXPECT_TRUE(shell.present);
  EXPECT_TRUE(icon.Visible());
}

TEST_F(OwnerWindow, Version4IsAskedForAfterEveryAdd) {
  FakeShell shell;
  shell.addFailures = 1;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  EXPECT_EQ(shell.version4Sets, 0) << "a version set for an icon that is not there";
  EXPECT_FALSE(icon.Version4());
  icon.HandleMessage(WM_TIMER, kRetryTimer, 0);  // the retry's add
  EXPECT_EQ(shell.version4Sets, 1);
  EXPECT_TRUE(icon.Version4());
  shell.present = false;  // a new task bar, which knows no icon and no version
  icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(shell.version4Sets, 2);
  icon.SetVisible(false);
  icon.SetVisible(true);
  EXPECT_EQ(shell.version4Sets, 3);
}

TEST_F(OwnerWindow, EveryCallThatCarriesTheTooltipAsksForItToBeShown) {
  // "Normally, when uVersion is set to NOTIFYICON_VERSION_4, the standard
  // tooltip is suppressed ... specify NIF_SHOWTIP to indicate the standard
  // tooltip should still be shown" (NOTIFYICONDATA). Wine shows it anyway.
  FakeShell shell;
  shell.addFailures = 1;  // a timed-out add: the modify that follows carries the tip too
  shell.addsAnyway = true;
  const std::wstring hint = L"Проверка состояния баланса";
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, hint, shell.AsCall());
  shell.present = false;  // a new task bar: added again
  icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  icon.BalloonHint = L"notice";
  icon.ShowBalloonHint();
  int adds = 0, modifies = 0;
  for (const auto& call : shell.calls) {
    if (!(call.flags & NIF_TIP)) continue;
    EXPECT_TRUE(call.flags & NIF_SHOWTIP) << "call " << call.message;
    EXPECT_EQ(call.tip, hint) << "call " << call.message;
    adds += call.message == NIM_ADD;
    modifies += call.message == NIM_MODIFY;
  }
  EXPECT_EQ(adds, 2);
  EXPECT_EQ(modifies, 1);
}

// What the icon let through to its owner window from processes of lower
// integrity.
std::vector<std::pair<HWND, UINT>> allowedMessages;
bool RecordAllowed(HWND window, UINT message) {
  allowedMessages.emplace_back(window, message);
  return true;
}

TEST_F(OwnerWindow, TheShellsMessagesPassToTheOwnerOnlyWhenElevated) {
  // User-interface privilege isolation keeps messages above WM_USER from a
  // process of lower integrity (the shell) away from an elevated program's
  // window; MSGFLT_ALLOW "enables the message to be received by hWnd,
  // regardless of the source of the message, even it comes from a lower
  // privileged process" (ChangeWindowMessageFilterEx): every lower process,
  // so a program at the user's level, which gets the shell's messages
  // anyway, lets nothing through. Wine has no such isolation: without the
  // call, or with it always, every other test there still passes.
  const std::vector<std::pair<HWND, UINT>> both = {{m_owner, TrayIcon::kCallbackMessage},
                                                   {m_owner, RegisterWindowMessageW(L"TaskbarCreated")}};
  struct Case {
    TrayIcon::ElevationQuery elevated;
    std::vector<std::pair<HWND, UINT>> allowed;
  };
  const Case cases[] = {{[] { return true; }, both}, {[] { return false; }, {}}};
  for (const Case& c : cases) {
    allowedMessages.clear();
    FakeShell shell;
    TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall(), RecordAllowed, c.elevated);
    std::sort(allowedMessages.begin(), allowedMessages.end());
    auto expected = c.allowed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(allowedMessages, expected) << (c.elevated() ? "elevated" : "not elevated");
    EXPECT_TRUE(icon.Visible());
  }
  // The call the program makes is one this system takes.
  EXPECT_TRUE(TrayIcon::AllowFromShell(m_owner, TrayIcon::kCallbackMessage));
}

// The callback as a version-4 shell sends it: the event and the icon's id in
// lParam, the point in wParam.
struct Callback {
  UINT event;
  short x, y;
  UINT id = 1;
  WPARAM wParam() const { return MAKEWPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
  LPARAM lParam() const { return MAKELPARAM(event, id); }
};

TEST_F(OwnerWindow, Version4OpensTheMenuAtThePointTheShellPasses) {
  FakeShell shell;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  ASSERT_TRUE(icon.Version4());
  std::vector<POINT> menus;
  int doubleClicks = 0;
  icon.OnContextPopup = [&](POINT at) { menus.push_back(at); };
  icon.OnDblClick = [&] { ++doubleClicks; };
  const auto send = [&](const Callback& c) {
    return icon.HandleMessage(TrayIcon::kCallbackMessage, c.wParam(), c.lParam());
  };
  // A right-click: the release, then WM_CONTEXTMENU at the click; one menu.
  EXPECT_TRUE(send({WM_RBUTTONDOWN, 1000, 740}));
  EXPECT_TRUE(send({WM_RBUTTONUP, 1000, 740}));
  EXPECT_TRUE(menus.empty()) << "the menu opened on the release and would open twice";
  EXPECT_TRUE(send({WM_CONTEXTMENU, 1000, 740}));
  // Enter or Space on the icon reached by Win+B: the icon's corner.
  EXPECT_TRUE(send({NIN_KEYSELECT, 996, 730}));
  // A monitor left of the primary one: negative coordinates.
  EXPECT_TRUE(send({WM_CONTEXTMENU, -300, 500}));
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0].x, 1000);
  EXPECT_EQ(menus[0].y, 740);
  EXPECT_EQ(menus[1].x, 996);
  EXPECT_EQ(menus[1].y, 730);
  EXPECT_EQ(menus[2].x, -300);
  EXPECT_EQ(menus[2].y, 500);
  // A single left click selects (NIN_SELECT) and does nothing, as before;
  // the double-click opens the settings.
  EXPECT_TRUE(send({WM_LBUTTONUP, 1000, 740}));
  EXPECT_TRUE(send({NIN_SELECT, 1000, 740}));
  EXPECT_EQ(menus.size(), 3u);
  EXPECT_EQ(doubleClicks, 0);
  EXPECT_TRUE(send({WM_LBUTTONDBLCLK, 1000, 740}));
  EXPECT_EQ(doubleClicks, 1);
  // Another icon's callback is not this one's.
  EXPECT_FALSE(send({WM_CONTEXTMENU, 1000, 740, 2}));
  EXPECT_EQ(menus.size(), 3u);
}

TEST_F(OwnerWindow, TheOldestModeOpensTheMenuWhereTheClickWas) {
  // A shell that keeps the oldest mode: the id in wParam, the mouse message
  // in lParam, no point. The point is where the pointer was when the shell
  // sent the click, even when the message waited in the queue (behind a
  // check) while the pointer moved on.
  FakeShell shell;
  shell.takesVersion4 = false;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  ASSERT_FALSE(icon.Version4());
  std::vector<POINT> menus;
  icon.OnContextPopup = [&](POINT at) { menus.push_back(at); };
  ASSERT_TRUE(SetCursorPos(300, 200));
  ASSERT_TRUE(PostMessageW(m_owner, TrayIcon::kCallbackMessage, 1, WM_RBUTTONUP));
  ASSERT_TRUE(SetCursorPos(20, 30));
  POINT now{};
  GetCursorPos(&now);
  ASSERT_EQ(now.x, 20) << "the pointer cannot be moved here";
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, m_owner, TrayIcon::kCallbackMessage, TrayIcon::kCallbackMessage, PM_REMOVE));
  EXPECT_TRUE(icon.HandleMessage(msg.message, msg.wParam, msg.lParam));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].x, 300);
  EXPECT_EQ(menus[0].y, 200);
  // The version-4 form of the callback is not this mode's.
  EXPECT_FALSE(icon.HandleMessage(TrayIcon::kCallbackMessage, MAKEWPARAM(5, 5), MAKELPARAM(WM_CONTEXTMENU, 1)));
  EXPECT_EQ(menus.size(), 1u);
}

TEST_F(OwnerWindow, TheShellsReportThatTheBalloonIsGoneIsPassedOn) {
  // A copy that ends after its notice waits for these (Wine's shell sends
  // none). NIN_BALLOONHIDE: "Sent when the balloon disappears ... not sent if
  // the balloon is dismissed because of a timeout or if the user clicks the
  // mouse": those two have their own events, so all three are needed.
  FakeShell shell;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  ASSERT_TRUE(icon.Version4());
  int gone = 0;
  icon.OnBalloonGone = [&] { ++gone; };
  const auto send = [&](const Callback& c) {
    return icon.HandleMessage(TrayIcon::kCallbackMessage, c.wParam(), c.lParam());
  };
  struct Case {
    Callback callback;
    int gone;  // OnBalloonGone calls it adds
  };
  const Case cases[] = {
      {{NIN_BALLOONSHOW, 1000, 740}, 0},        // shown: not gone
      {{NIN_BALLOONTIMEOUT, 1000, 740}, 1},     // its time ran out, or its close box
      {{NIN_BALLOONUSERCLICK, 1000, 740}, 1},   // clicked
      {{NIN_BALLOONHIDE, 1000, 740}, 1},        // hidden for another reason
      {{NIN_BALLOONTIMEOUT, 1000, 740, 2}, 0},  // another icon's balloon
      {{WM_MOUSEMOVE, 1000, 740}, 0},
  };
  for (const Case& c : cases) {
    const int before = gone;
    send(c.callback);
    EXPECT_EQ(gone - before, c.gone) << "event " << c.callback.event << " of icon " << c.callback.id;
  }
  // The oldest mode: the id in wParam, the event in lParam.
  shell.takesVersion4 = false;
  icon.SetVisible(false);
  icon.SetVisible(true);
  ASSERT_FALSE(icon.Version4());
  EXPECT_TRUE(icon.HandleMessage(TrayIcon::kCallbackMessage, 1, NIN_BALLOONTIMEOUT));
  EXPECT_EQ(gone, 4);
}

TEST_F(OwnerWindow, ABalloonIsTakenOnlyWhileTheIconIsThere) {
  FakeShell shell;
  shell.addFailures = 1;  // no task bar yet
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  icon.BalloonHint = L"notice";
  EXPECT_FALSE(icon.ShowBalloonHint());
  icon.HandleMessage(WM_TIMER, kRetryTimer, 0);
  ASSERT_TRUE(icon.Visible());
  EXPECT_TRUE(icon.ShowBalloonHint());
  // The shell lost the icon and has not said so yet, and takes no new one:
  // the add before the next notice fails, and the notice is lost.
  shell.present = false;
  shell.addFailures = 1;
  EXPECT_FALSE(icon.ShowBalloonHint());
  EXPECT_FALSE(icon.Visible());
}

// The messages of the shell calls from `from` on.
std::vector<DWORD> MessagesFrom(const FakeShell& shell, std::size_t from) {
  std::vector<DWORD> messages;
  for (std::size_t i = from; i < shell.calls.size(); ++i) messages.push_back(shell.calls[i].message);
  return messages;
}

TEST_F(OwnerWindow, EachNoticeFirstRemovesThePreviousOneWithTheIcon) {
  // Windows 10 shows balloons as banners "which then stay in the
  // Notification Center until dismissed" (Shell_NotifyIcon): a check every
  // 15 minutes would leave 96 a day. "To remove the balloon notification
  // from the UI, either delete the icon (with NIM_DELETE) or ..."
  // (NOTIFYICONDATA). Wine has no notification center: this order of calls
  // is all there is to see of it here.
  FakeShell shell;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  const auto notice = [&](const wchar_t* text) {
    const std::size_t from = shell.calls.size();
    icon.BalloonHint = text;
    EXPECT_TRUE(icon.ShowBalloonHint()) << "notice " << testing::PrintToString(std::wstring(text));
    return MessagesFrom(shell, from);
  };
  using Calls = std::vector<DWORD>;
  // Nothing to remove before the first one.
  EXPECT_EQ(notice(L"first"), (Calls{NIM_MODIFY}));
  // Then the icon goes with the notice it holds and comes back (its
  // version asked for again) before the next one; a repeated text too.
  const Calls replaced{NIM_DELETE, NIM_ADD, NIM_SETVERSION, NIM_MODIFY};
  EXPECT_EQ(notice(L"second"), replaced);
  EXPECT_EQ(notice(L"second"), replaced);
  // The notice itself is as before: its text, no title, the information
  // icon, 5000 ms.
  const auto& shown = shell.calls.back();
  EXPECT_EQ(shown.flags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(shown.info, L"second");
  EXPECT_EQ(shown.infoTitle, L"");
  EXPECT_EQ(shown.infoFlags, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(shown.timeout, 5000u);
  EXPECT_TRUE(shell.present);
  EXPECT_TRUE(icon.Visible());

  // An icon added again since (a new task bar) holds no notice: nothing more
  // to remove.
  shell.present = false;
  icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(notice(L"third"), (Calls{NIM_MODIFY}));
}

// The notification area's icon size as the stand-in task bar has it.
int g_iconSize = 16;
int NotificationAreaSize() { return g_iconSize; }

// An icon of a size, and the sizes asked for.
struct IconLoads {
  std::vector<int> sizes;
  std::vector<HICON> icons;
};
IconLoads loads;
HICON MakeIcon(int size) {
  std::vector<BYTE> bits(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0xFF);
  const HICON icon = CreateIcon(nullptr, size, size, 1, 1, bits.data(), bits.data());
  loads.sizes.push_back(size);
  loads.icons.push_back(icon);
  return icon;
}

TEST_F(OwnerWindow, TheIconIsLoadedAgainWhenTheTaskBarsIconSizeChanges) {
  // The user changes the scale, or moves the task bar to a monitor of
  // another dpi: the icon of start-up's size would be scaled by the shell,
  // blurred. Wine has one monitor at one dpi and never changes it.
  g_iconSize = 16;
  loads = {};
  FakeShell shell;
  TrayIcon icon(
      m_owner, 1, kRetryTimer, MakeIcon, L"hint", shell.AsCall(), nullptr, [] { return false; }, NotificationAreaSize);
  ASSERT_EQ(loads.sizes, std::vector<int>{16});
  EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_SETVERSION));
  const auto added = std::find_if(shell.calls.begin(), shell.calls.end(), [](auto& c) { return c.message == NIM_ADD; });
  ASSERT_NE(added, shell.calls.end());
  EXPECT_EQ(added->icon, loads.icons.back());

  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    int size;  // the notification area's icon size when it comes
  };
  const Case cases[] = {
      {"a setting, the icon size unchanged", WM_SETTINGCHANGE, 0, 16},
      {"the window's dpi (150 %)", WM_DPICHANGED, MAKEWPARAM(144, 144), 24},
      {"the task bar moved (work area)", WM_SETTINGCHANGE, SPI_SETWORKAREA, 20},
      {"the displays changed", WM_DISPLAYCHANGE, 32, 32},
  };
  for (const Case& c : cases) {
    const std::size_t loaded = loads.sizes.size(), called = shell.calls.size();
    g_iconSize = c.size;
    // The owner handles these too (its own layout at a new dpi).
    EXPECT_FALSE(icon.HandleMessage(c.message, c.wParam, 0)) << c.what;
    if (c.size == loads.sizes[loaded - 1]) {
      EXPECT_EQ(loads.sizes.size(), loaded) << c.what << ": loaded again";
      EXPECT_EQ(shell.calls.size(), called) << c.what << ": the shell asked";
      continue;
    }
    ASSERT_EQ(loads.sizes.size(), loaded + 1) << c.what;
    EXPECT_EQ(loads.sizes.back(), c.size) << c.what;
    ASSERT_EQ(shell.calls.size(), called + 1) << c.what;
    EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_MODIFY)) << c.what;
    EXPECT_EQ(shell.calls.back().flags, static_cast<UINT>(NIF_ICON)) << c.what;
    EXPECT_EQ(shell.calls.back().icon, loads.icons.back()) << c.what;
  }

  // A new task bar, at another dpi: added with the icon of its size.
  g_iconSize = 40;
  shell.present = false;
  EXPECT_TRUE(icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0));
  EXPECT_EQ(loads.sizes.back(), 40);
  EXPECT_EQ(shell.calls[shell.calls.size() - 2].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(shell.calls[shell.calls.size() - 2].icon, loads.icons.back());
}

TEST_F(OwnerWindow, TheKeyboardIsHandedBackToTheNotificationArea) {
  FakeShell shell;
  TrayIcon icon(m_owner, 1, kRetryTimer, nullptr, L"hint", shell.AsCall());
  EXPECT_TRUE(icon.ReturnFocus());
  EXPECT_EQ(shell.focusReturns, 1);
  shell.takesFocus = false;  // a shell without NIM_SETFOCUS (Wine's)
  EXPECT_FALSE(icon.ReturnFocus());
  icon.SetVisible(false);
  shell.takesFocus = true;
  EXPECT_FALSE(icon.ReturnFocus()) << "the focus handed to an icon that is not there";
}

TEST_F(OwnerWindow, ATimerTurnedOffAndOnStartsItsPeriodAfresh) {
  // What "&Баланс" does to the check timer, with a short period.
  constexpr milliseconds kPeriod{500};
  const auto created = Clock::now();
  Timer timer(m_owner, 7, static_cast<UINT>(kPeriod.count()));
  // Half the period on, the timer is started again.
  while (Clock::now() < created + kPeriod / 2) Sleep(10);
  const auto restarted = Clock::now();
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  const auto tick = NextTimer();
  ASSERT_TRUE(tick.has_value()) << "no tick";
  EXPECT_EQ(tick->first, 7u);
  // Not at the old due time, half a period after the restart: a full period
  // after it (a timer is never early; a busy machine only makes it later).
  EXPECT_GE(tick->second - restarted, kPeriod - milliseconds(60));
}

}  // namespace
}  // namespace shell
