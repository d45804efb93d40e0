#pragma once

// The application object: the event loop, the standard error box, the end
// of the session.
#include <QApplication>
#include <QSocketNotifier>
#include <QTranslator>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "balance/posix_handles.h"

namespace linux_front {

// The standard error box: the program's title, the error icon, OK and the
// text of the error.
void ShowErrorBox(const std::exception& error) noexcept;

// Runs a handler; an exception that escapes it is shown in the error box and
// the program goes on (Qt must not see it: an exception through its event
// dispatch is undefined behaviour).
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  } catch (...) {
    ShowErrorBox(std::runtime_error("Unknown error"));
  }
}

// A slot for connect(): the handler under RunHandler.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&...) { RunHandler(handler); };
}

// The name of the program's menu entry (orvanta-balance.desktop), by which
// desktops match its windows and tray item to the entry.
inline constexpr char kMenuEntryName[] = "orvanta-balance";

// Gives the program's X11 windows the menu entry's name as the instance part
// of WM_CLASS, whatever file name the program was started by. Call before
// the first window is made.
void NameWindowsAfterMenuEntry();

// Chooses X11 (through XWayland on a Wayland desktop) unless the user chose
// a platform with QT_QPA_PLATFORM. On Wayland the settings window cannot be
// placed (centred the first time, then where the user left it), its opacity
// is not applied, and a minimize by the desktop never reaches the program,
// which then cannot hide it to the tray. Without an X display (no XWayland)
// Qt goes on to Wayland. Call before the application object is made.
void ChooseX11WhereAvailable();

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // The last line of defence: an exception that a handler let through.
  bool notify(QObject* receiver, QEvent* event) override;

  // What SIGTERM, SIGINT and SIGHUP run: the program's own "&Выход". Until
  // one is set they end the event loop with 0.
  void OnEndSignal(std::function<void()> handler) { m_endHandler = std::move(handler); }

 private:
  // SIGTERM, SIGINT and SIGHUP (the session ending, a log-off) end the
  // program as "&Выход" does, whatever window is shown: the icon leaves the
  // tray and the exit code is 0. The handler only writes to a pipe; the loop
  // reads it.
  void WatchEndSignals();

  // Qt's own texts (the error box's button) in Russian, as the program's.
  QTranslator m_qtTexts;
  std::function<void()> m_endHandler;
  balance::UniqueFd m_signalReadEnd;
  balance::UniqueFd m_signalWriteEnd;
  std::unique_ptr<QSocketNotifier> m_signalNotifier;
};

}  // namespace linux_front
