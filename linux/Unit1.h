#pragma once

// The settings window TForm1: the program's one window, owner of the tray
// icon, its menu, the check timer, the HTTP client, and of every handler.
//
//   Button1        "Принять": hides the window to the tray (Button1Click).
//   check_run      "Запускать при запуске системы": the autostart entry,
//                  written at each toggle (check_runClick).
//   TrayIcon1      the tray icon; a double-click (or a click on a
//                  StatusNotifierItem host) opens this window
//                  (TrayIcon1DblClick). Made once the desktop has a tray.
//   AdvPopupMenu1  the tray icon's menu:
//     N4           "&Баланс", the default item: a check now, and the next
//                  one a full period later (N4Click).
//     N3           the separator.
//     N2           "Настройки": opens this window (TrayIcon1DblClick).
//     N1           "&Выход": ends the program (N1Click).
//   Timer1         the check period; each tick runs a check (Timer1Timer).
//   IdHTTP         the HTTP client that asks the balance server, used on
//                  the check runner's thread only.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "balance/http_client.h"
#include "linux/check_runner.h"
#include "linux/notifier.h"
#include "linux/tray_host_watch.h"
#include "linux/tray_item_title.h"

namespace linux_front {

// A dialog to the desktop's accessibility tools (a plain widget reads as a
// filler), with the keys of one: Enter presses "Принять", Escape hides.
class TForm1 : public QDialog {
  Q_OBJECT

 public:
  // host: the balance server's host name.
  explicit TForm1(std::string host);
  ~TForm1() override;

  // True when a process of this file name that started before this one
  // runs (at the same start time, the lower process id is the earlier).
  bool processExists(const std::string& exeFileName);

  // For the one copy that runs: the icon goes to the tray as soon as the
  // desktop has one, at once or however late it comes.
  void ShowInTray();
  bool TrayIconShown() const { return TrayIcon1.has_value() && TrayIcon1->isVisible(); }
  // For a second copy: end the program once the first check's notice has
  // been handed to the notification server.
  void EndAfterFirstNotice();
  // Shows a notice: a check's, or one a second start handed over.
  void ShowNotice(const std::u16string& notice);
  // True while a check waits for the server.
  bool CheckInProgress() const { return m_checks.Busy(); }
  // The notice of a check that ended while the program started, shown now
  // rather than on the loop's first turn.
  void ShowEndedCheck() { m_checks.ReportEnded(); }

  // Handlers.
  void FormCreate();
  void Timer1Timer();
  void TrayIcon1DblClick();
  void Button1Click();
  void check_runClick();
  void N1Click();
  void N4Click();
  void OnMinimize();

 protected:
  // FormClose: the close box, Alt+F4 and the window menu's close hide the
  // window; the program goes on.
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps, in order. The tray icon comes last, made once
  // the desktop has a tray (ShowInTray); the controls when the window is
  // first shown (TrayIcon1DblClick).
  void SetUpWindow();
  void CreateActions();
  void ConnectChecks();
  void CreateTrayIcon();
  void CreateControls();

  // Makes the reopened window the active one where the window system
  // still holds it as the input window from before it was hidden.
  void TakeBackActivation();
  // Sets the box to the entry's state without running check_runClick.
  void ShowEntryState(bool on);
  // TrayIcon1DblClick for a click on the program's notice, with the
  // server's token for raising the window (empty for none).
  void ShowSettingsFromNotice(const QString& activationToken);
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

  std::string m_host;
  std::string m_executablePath;
  bool m_placed = false;
  bool m_statusNotifierItem = false;
  bool m_endAfterFirstNotice = false;
  // The token for the window's next raise, set by a click on a notice.
  QString m_activationToken;

 public:
  // Made when the window is first shown.
  std::optional<QPushButton> Button1;
  std::optional<QCheckBox> check_run;
  // Made only once a tray host exists (see TrayHostWatch).
  std::optional<QSystemTrayIcon> TrayIcon1;
  // The tray item's Title, once the icon is a StatusNotifierItem; gone
  // before the icon.
  std::unique_ptr<TrayItemTitle> m_trayTitle;
  QTimer Timer1;
  QMenu AdvPopupMenu1;
  QAction* N4 = nullptr;
  QAction* N3 = nullptr;
  QAction* N2 = nullptr;
  QAction* N1 = nullptr;
  balance::HttpClient IdHTTP;

 private:
  // Made after the client and gone before it: the runner's thread uses the
  // client, and the runner waits for that thread when it goes.
  CheckRunner m_checks;
  Notifier m_notifier;
  TrayHostWatch m_trayWatch;
};

}  // namespace linux_front
