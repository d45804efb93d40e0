#include "linux/application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QMessageBox>
#include <QSessionManager>

#include <cerrno>
#include <cstdlib>

#include "balance/program_values.h"

namespace linux_front {
namespace {

int g_signalWriteEnd = -1;

void WriteEndSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // Async-signal-safe; a full pipe already holds the news.
  [[maybe_unused]] const ssize_t ignored = ::write(g_signalWriteEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

void ShowErrorBox(const std::exception& error) noexcept {
  try {
    QMessageBox::critical(nullptr, QString::fromUtf8(balance::kProgramTitle), QString::fromUtf8(error.what()));
  } catch (...) {
    // Nothing left to show it with.
  }
}

void NameWindowsAfterMenuEntry() {
  // Qt takes the instance part of WM_CLASS from "-name", then from
  // RESOURCE_NAME, then from the file name the program was started by,
  // which a user's copy or a package may have renamed. A name the user
  // chose stays.
  ::setenv("RESOURCE_NAME", kMenuEntryName, 0);
}

void ChooseX11WhereAvailable() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if ((chosen && *chosen) || !std::getenv("DISPLAY")) return;
  ::setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The name the desktop knows the program by: its menu entry's, plain
  // ASCII. Qt on X11 writes it as the class of WM_CLASS, which X reads as
  // Latin-1 (a Cyrillic name would show garbled in a desktop's top bar and
  // match no menu entry), and as the tray item's Id, which hosts keep its
  // settings by. The windows' titles are the display name, and so is the
  // tray item's Title (see TrayItemTitle).
  setApplicationName(QString::fromLatin1(kMenuEntryName));
  setApplicationDisplayName(QString::fromUtf8(balance::kProgramTitle));
  setDesktopFileName(QString::fromLatin1(kMenuEntryName));
  // Russian whatever the locale, as the program's own texts are; without
  // the translations (qt6-translations-l10n) Qt's texts stay English.
  if (m_qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(&m_qtTexts);
  // Hiding the settings window must not end the program.
  setQuitOnLastWindowClosed(false);
  // A desktop that saves sessions would otherwise start the program again at
  // the next log-on: whether it starts then is the autostart entry's say.
  connect(this, &QGuiApplication::saveStateRequest, this,
          [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
  WatchEndSignals();
}

Application::~Application() {
  g_signalWriteEnd = -1;
  // The notifier watches the read end, so it goes before the pipe does.
  m_signalNotifier.reset();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void Application::WatchEndSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_signalReadEnd.Reset(ends[0]);
  m_signalWriteEnd.Reset(ends[1]);
  g_signalWriteEnd = m_signalWriteEnd.Get();
  m_signalNotifier = std::make_unique<QSocketNotifier>(m_signalReadEnd.Get(), QSocketNotifier::Read);
  QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(m_signalReadEnd.Get(), bytes, sizeof bytes) > 0) {
    }
    if (m_endHandler) RunHandler(m_endHandler);
    else exit(0);
  });
  struct sigaction action {};
  action.sa_handler = WriteEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace linux_front
