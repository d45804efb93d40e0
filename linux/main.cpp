// Orvanta Баланс: the subscriber's balance in the desktop's tray.
#include <cstdlib>

#include "balance/balance_check.h"
#include "linux/Unit1.h"
#include "linux/application.h"
#include "linux/program_file.h"

int main(int argc, char** argv) {
  linux_shell::Application application(argc, argv);
  int exitCode = 1;
  linux_shell::RunHandler([&] {
    // Creating the window makes the tray icon and the menu, starts the timer
    // and the first check; its notice comes once the check is done.
    linux_shell::TForm1 Form1(std::string(balance::ConfiguredBalanceHost()));
    const std::string path = linux_shell::ExecutablePath();
    if (Form1.processExists(std::string(linux_shell::ProgramFileName(path)))) {
      // Another copy runs: this one shows its notice, without an icon of its
      // own in the tray, and ends.
      Form1.EndAfterFirstNotice();
    } else {
      Form1.TrayIcon1.show();
    }
    application.exec();
    exitCode = 0;
    // A check still waiting for the server would hold the exit until its
    // bound: end now; nothing is left to save, the system closes the socket.
    if (Form1.CheckInProgress()) std::_Exit(exitCode);
  });
  return exitCode;
}
