// Orvanta Баланс: the subscriber's balance in the desktop's tray.
#include <malloc.h>

#include <cstdlib>
#include <optional>

#include "balance/balance_check.h"
#include "linux/Unit1.h"
#include "linux/application.h"
#include "linux/program_file.h"
#include "linux/remote_control.h"

int main(int argc, char** argv) {
  // One malloc arena for every thread. The check's thread and Qt's own
  // threads allocate little, and seldom at the same moment; an arena of their
  // own would each keep about 150 KiB of memory from their first allocations on.
  mallopt(M_ARENA_MAX, 1);
  linux_front::ChooseX11WhereAvailable();
  linux_front::NameWindowsAfterMenuEntry();
  linux_front::Application application(argc, argv);
  // The desktop entry's actions: handed to the copy that runs, which does
  // the work; this start checks nothing of its own and ends.
  const linux_front::StartCommand command = linux_front::StartCommandFrom(application.arguments());
  if (command != linux_front::StartCommand::kNone && linux_front::SendToRunningCopy(command)) return 0;
  // No copy runs: nothing to end. "--check" and "--settings" start the
  // program, whose start checks anyway.
  if (command == linux_front::StartCommand::kQuit) return 0;
  int exitCode = 1;
  linux_front::RunHandler([&] {
    // Creating the window makes the menu, starts the timer and the first
    // check; its notice comes once the check is done.
    linux_front::TForm1 Form1(std::string(balance::ConfiguredBalanceHost()));
    std::optional<linux_front::RemoteControl> control;
    const std::string path = linux_front::ExecutablePath();
    if (Form1.processExists(std::string(linux_front::ProgramFileName(path)))) {
      // A copy that started before this one runs: this one shows its notice,
      // without an icon of its own, and ends. Without an icon of its own the
      // first copy is out of reach but for the desktop entry's actions: it
      // shows its settings window.
      if (linux_front::RunningCopyShowsIcon() == false)
        linux_front::SendToRunningCopy(linux_front::StartCommand::kShowSettings);
      Form1.EndAfterFirstNotice();
    } else {
      // The icon (once there is a tray), then the bus name: a start that
      // finds the name asks whether the icon is shown.
      Form1.ShowInTray();
      control.emplace(Form1);
      control->Register();
      if (command == linux_front::StartCommand::kShowSettings) Form1.TrayIcon1DblClick();
      // The first check has mostly ended by now. Its notice goes out before
      // the loop's first turn, which would first do Qt's and the desktop
      // theme's own start-up work and answer the tray host's first
      // questions to the new icon. (A second start ends on the loop once
      // its notice is handed over, so its notice waits for the loop.)
      Form1.ShowEndedCheck();
    }
    application.OnEndSignal([&] { Form1.N1Click(); });
    application.exec();
    application.OnEndSignal(nullptr);
    exitCode = 0;
    // A check still waiting for the server would hold the exit until its
    // bound: end now; nothing is left to save, the system closes the socket.
    if (Form1.CheckInProgress()) std::_Exit(exitCode);
  });
  return exitCode;
}
