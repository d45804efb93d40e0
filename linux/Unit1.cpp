#include "linux/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "balance/balance_check.h"
#include "balance/program_values.h"
#include "linux/application.h"
#include "linux/autostart.h"
#include "linux/program_file.h"
#include "linux/remote_control.h"
#include "linux/window_activation.h"

namespace linux_front {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The program's icon at the sizes given (built into the program).
QIcon ProgramIcon(std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  return icon;
}

// Every size drawn for it, for the window (task switchers draw it large).
QIcon WindowIcon() { return ProgramIcon({16, 22, 24, 32, 48, 64, 128, 256}); }

// The tray's: the sizes up to 64 px, as many as Qt hands a StatusNotifierItem
// host (it leaves larger ones out) and all an XEmbed tray draws. Qt decodes
// every image of a tray or window icon when it is set, and the 128 and
// 256 px images alone are 320 KiB.
QIcon TrayIconImages() { return ProgramIcon({16, 22, 24, 32, 48, 64}); }

}  // namespace

TForm1::TForm1(std::string host)
    : m_host(std::move(host)),
      m_executablePath(ExecutablePath()),
      // The check runs on the runner's thread; the client is used there only.
      m_checks([this] { return balance::CheckBalance(IdHTTP, m_host); }),
      m_notifier(NoticeIconFor(QString::fromStdString(m_executablePath))),
      m_trayWatch([this] { RunHandler([this] { CreateTrayIcon(); }); }) {
  SetUpWindow();
  CreateActions();
  ConnectChecks();
  Timer1.start();
  FormCreate();
}

void TForm1::SetUpWindow() {
  setWindowTitle(Text(balance::kProgramTitle));
  // A caption and a close box only: no minimize or maximize box. A window,
  // not a dialog, to the window manager: a dialog without a parent is made
  // transient for the program, and task bars leave such windows out.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Drawn at this opacity where the desktop composites.
  setWindowOpacity(balance::kFormAlpha / 255.0);
}

void TForm1::CreateControls() {
  // Alt+З: the caption's first letter; nothing else in the window has a
  // mnemonic, and the window manager's Alt+Space and Alt+F4 take no letter.
  check_run.emplace(QStringLiteral("&") + Text(balance::kCheckRunCaption));
  Button1.emplace(Text(balance::kButton1Caption));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(&*check_run);
  layout->addSpacing(16);
  layout->addWidget(&*Button1);
  // The size the desktop's font and scale call for, and not resizable.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Not a tab stop, as in the Windows program; a click, its mnemonic and
  // the opening of the window focus it.
  check_run->setFocusPolicy(Qt::ClickFocus);
  check_run->installEventFilter(this);
  Button1->setDefault(true);

  connect(&*Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
  // toggled: a click, Space, Alt+З and a screen reader's Toggle action all
  // change the setting. The box set from the entry runs no handler (see
  // ShowEntryState).
  connect(&*check_run, &QCheckBox::toggled, this, Guarded([this] { check_runClick(); }));
}

void TForm1::CreateActions() {
  N4 = AdvPopupMenu1.addAction(Text(balance::kN4Caption));
  N3 = AdvPopupMenu1.addSeparator();
  N2 = AdvPopupMenu1.addAction(Text(balance::kN2Caption));
  N1 = AdvPopupMenu1.addAction(Text(balance::kN1Caption));
  AdvPopupMenu1.setDefaultAction(N4);
  connect(N4, &QAction::triggered, this, Guarded([this] { N4Click(); }));
  connect(N2, &QAction::triggered, this, Guarded([this] { TrayIcon1DblClick(); }));
  connect(N1, &QAction::triggered, this, Guarded([this] { N1Click(); }));
}

void TForm1::ConnectChecks() {
  Timer1.setInterval(balance::kCheckPeriod);
  connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
  connect(&m_checks, &CheckRunner::Finished, this,
          [this](const std::u16string& notice) { RunHandler([&] { ShowNotice(notice); }); });
  connect(&m_notifier, &Notifier::Handed, this, [this] {
    if (m_endAfterFirstNotice) QApplication::exit(0);
  });
  // A click on a notice comes to this copy and checks nothing: it opens the
  // settings window, the program's one window (on a desktop without a tray,
  // the only way to it besides the menu entry's actions).
  connect(&m_notifier, &Notifier::Clicked, this,
          [this](const QString& activationToken) { RunHandler([&] { ShowSettingsFromNotice(activationToken); }); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  IdHTTP.ConnectTimeout = balance::kConnectTimeout;
  IdHTTP.ReadTimeout = balance::kReadTimeout;
  hide();
  Timer1Timer();
}

void TForm1::ShowInTray() { m_trayWatch.Start(); }

void TForm1::CreateTrayIcon() {
  if (TrayIcon1) return;
  // Qt picks StatusNotifierItem or XEmbed when the icon is made, for the
  // rest of the process; the same test tells which clicks mean "open the
  // settings".
  const std::optional<bool> answered = m_trayWatch.StatusNotifierHostAnswer();
  m_statusNotifierItem = answered ? *answered : StatusNotifierHostPresent();
  TrayIcon1.emplace();
  TrayIcon1->setIcon(TrayIconImages());
  TrayIcon1->setToolTip(Text(balance::kTrayHint));
  TrayIcon1->setContextMenu(&AdvPopupMenu1);
  connect(&*TrayIcon1, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { RunHandler([&] { OnTrayActivated(reason); }); });
  TrayIcon1->show();
  // Hosts list the item by its Title: the program's title, where Qt would
  // give the menu entry's name (see TrayItemTitle).
  if (m_statusNotifierItem) m_trayTitle = TrayItemTitle::TakeOver(Text(balance::kProgramTitle));
}

bool TForm1::processExists(const std::string& exeFileName) {
  // Only a copy that started before this one counts: of two copies started
  // at the same moment, exactly one runs on.
  const std::vector<balance::RunningCopy> copies = RunningCopiesNamed(exeFileName);
  const auto self = std::find_if(copies.begin(), copies.end(),
                                 [](const balance::RunningCopy& copy) { return copy.processId == OwnProcessId(); });
  const balance::RunningCopy own =
      self != copies.end() ? *self : balance::RunningCopy{ProcessStartTime("/proc/self"), OwnProcessId()};
  return balance::EarlierCopyRuns(copies, own);
}

void TForm1::EndAfterFirstNotice() {
  m_endAfterFirstNotice = true;
  Timer1.stop();
}

void TForm1::Timer1Timer() { m_checks.Request(); }

void TForm1::ShowNotice(const std::u16string& notice) {
  // A second start's notice is shown by the copy that runs on, which closes
  // it before its own next notice and answers a click on it; this start then
  // ends. Without an answer it shows the notice itself.
  if (m_endAfterFirstNotice && HandNoticeToRunningCopy(notice)) {
    QApplication::exit(0);
    return;
  }
  m_notifier.Show(notice);
}

void TForm1::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  // A StatusNotifierItem host sends a left click as activation (and a
  // double-click as two); an XEmbed icon sends a click as Trigger and a
  // double-click as Trigger then DoubleClick, and there a single click does
  // nothing.
  if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && m_statusNotifierItem))
    TrayIcon1DblClick();
}

void TForm1::TrayIcon1DblClick() {
  if (!m_placed) {
    // The window's controls and icon are made when the window is first
    // shown: a run that never opens the window never holds its large
    // images, and the start makes no widget before its first notice.
    CreateControls();
    setWindowIcon(WindowIcon());
    // The first time: centred on the whole desktop (all screens); afterwards
    // where the user left it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect desktop = screen->virtualGeometry();
      move(desktop.center() - rect().center());
    }
    m_placed = true;
  }
  show();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  // Opened from the tray or a notice, the window would otherwise come up
  // behind the window the user was working in, or under the list the user
  // clicked in.
  BringToFront(*this, std::exchange(m_activationToken, QString()));
  TakeBackActivation();
  // The box takes the keys, so Space toggles it at once, as on Windows.
  check_run->setFocus(Qt::ActiveWindowFocusReason);
  ShowEntryState(AutostartEntry(m_executablePath, UserAutostartFolder()).IsOn());
}

void TForm1::TakeBackActivation() {
  // hide() lets the window go as the active one at once, but to Qt's window
  // layer it stays the input window until the focus-out has settled, about
  // a tenth of a second later on X11. Opened again before that, the input
  // focus comes back to a window the layer never let go, and nothing tells
  // the widgets: the box takes the keys, yet a screen reader finds the
  // window inactive with nothing focused. The window is active again here,
  // as the focus's return makes it at any other time; should the desktop
  // refuse the focus, the focus-out that settles then deactivates it.
  if (isActiveWindow() || QGuiApplication::focusWindow() != windowHandle()) return;
  QApplication::setActiveWindow(this);
  // What the window layer tells accessibility tools when the focus comes in.
  QAccessible::State active;
  active.active = true;
  QAccessibleStateChangeEvent activated(this, active);
  QAccessible::updateAccessibility(&activated);
}

void TForm1::ShowSettingsFromNotice(const QString& activationToken) {
  m_activationToken = activationToken;
  TrayIcon1DblClick();
}

void TForm1::Button1Click() {
  hide();
  if (TrayIcon1) TrayIcon1->setVisible(true);
}

void TForm1::OnMinimize() { Button1Click(); }

void TForm1::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void TForm1::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // A minimize command from the window manager: hide to the tray instead
  // (there is no minimized window to show). Hiding inside the state change
  // confuses some window managers, so it waits for the loop.
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    QTimer::singleShot(0, this, Guarded([this] {
                         setWindowState(windowState() & ~Qt::WindowMinimized);
                         OnMinimize();
                       }));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Space alone clicks the box. Desktops of the GNOME family also press a
  // focused button with Enter; here Enter stays the window's key and
  // presses "Принять", so it never changes the setting by surprise.
  if (check_run && watched == &*check_run && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      keyPressEvent(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TForm1::check_runClick() {
  const AutostartEntry entry(m_executablePath, UserAutostartFolder());
  try {
    entry.Set(check_run->isChecked());
  } catch (...) {
    // After any click the box shows the entry in force, also when the
    // write failed; the error box then says why.
    ShowEntryState(entry.IsOn());
    throw;
  }
  ShowEntryState(entry.IsOn());
}

void TForm1::ShowEntryState(bool on) {
  const QSignalBlocker fromTheEntry(&*check_run);
  check_run->setChecked(on);
}

void TForm1::N1Click() {
  // The icon leaves the tray at once, even if a check still waits for the
  // server when the loop ends.
  if (TrayIcon1) TrayIcon1->hide();
  // Not quit(): that first asks every window to close, and the settings
  // window refuses (it hides instead), which cancels the quit; on an XEmbed
  // tray the icon is a window too. Nothing is left to save.
  QApplication::exit(0);
}

void TForm1::N4Click() {
  // Off and on again: the next scheduled check is a full period from now.
  Timer1.stop();
  Timer1.start();
  Timer1Timer();
}

}  // namespace linux_front
