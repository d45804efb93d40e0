#pragma once

// Runs balance checks one at a time on a thread of their own, so the tray
// and the settings window answer while a check waits for the server.
#include <QObject>
#include <QThread>

#include <functional>
#include <string>

namespace linux_shell {

class CheckRunner : public QObject {
  Q_OBJECT

 public:
  // check runs on the runner's thread and must not throw; its notice comes
  // back through Finished on the thread that owns the runner.
  explicit CheckRunner(std::function<std::u16string()> check);
  ~CheckRunner() override;

  // A check now, or after those in progress and waiting: each request is
  // one check (two quick uses of the menu make two).
  void Request();
  // A timer tick: as a request, but a tick that finds a check waiting
  // already adds none (ticks do not pile up behind a slow check).
  void RequestUnlessWaiting();

  bool Busy() const { return m_running; }

 Q_SIGNALS:
  void Finished(const std::u16string& notice);

 private:
  void StartNext();
  void OnCheckDone(const std::u16string& notice);

  std::function<std::u16string()> m_check;
  QThread m_thread;
  QObject m_worker;  // lives on m_thread: checks are queued to it
  bool m_running = false;
  int m_waiting = 0;
};

}  // namespace linux_shell
