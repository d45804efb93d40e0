// Orvanta Баланс: the subscriber's balance in the notification area.
#include <windows.h>

#include <exception>

#include "balance/balance_check.h"
#include "shell/Unit1.h"
#include "shell/application.h"
#include "shell/errors.h"
#include "shell/program_file.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  shell::Application application;
  try {
    const std::wstring fileName(shell::ProgramFileName(shell::ExecutablePath()));
    // Creating the window adds the tray icon, starts the timer and runs the
    // first check, so the first notice comes before anything else. A start
    // while a copy runs hands its notice to that copy and ends at once.
    shell::TForm1 Form1(application, std::string(balance::ConfiguredBalanceHost()), fileName.c_str());
    if (Form1.NoticeHandedOver()) return 0;
    // Another copy runs but took no notice: this one ends once its notice
    // has been seen; leaving the block takes its icon away.
    if (Form1.processExists(fileName)) Form1.EndAfterNotice();
    application.Run(Form1.Handle());
  } catch (const std::exception& error) {
    shell::ShowErrorBox(nullptr, error);
    return 1;
  }
  return 0;
}
