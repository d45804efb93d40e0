// The tray icon against a stand-in for the shell, and the window timer: an
// owner window of its own (message-only: no display needed), and the timer
// messages taken from its queue as the program's loop takes them.
#include "shell/tray_icon.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>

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

  bool Call(DWORD message, NOTIFYICONDATAW&) {
    switch (message) {
      case NIM_ADD:
        ++adds;
        if (addFailures > 0) {
          --addFailures;
          present = present || addsAnyway;
          return false;
        }
        present = true;
        return true;
      case NIM_MODIFY:
        return present;
      case NIM_DELETE: {
        const bool was = present;
        present = false;
        return was;
      }
      default:
        return false;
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
