#pragma once

// Runs balance checks one at a time on a thread of their own, so the tray
// and the settings window answer while a check waits for the server.
#include <QObject>
#include <QThread>

#include <functional>
#include <string>

namespace linux_front {

class CheckRunner : public QObject {
  Q_OBJECT

 public:
  // check runs on the runner's thread and must not throw; its notice comes
  // back through Finished on the thread that owns the runner.
  explicit CheckRunner(std::function<std::u16string()> check);
  ~CheckRunner() override;

  // A check now, or after the one in progress. At most one check waits,
  // whatever asked for it (the menu, the timer, another start): clicks
  // during a check that hangs do not pile up behind it, and a request while
  // one waits is served by that one.
  void Request();

  bool Busy() const { return m_running; }

  // Reports a check that has ended, now, if its Finished is still on its
  // way to this thread's loop.
  void ReportEnded();

 Q_SIGNALS:
  void Finished(const std::u16string& notice);

 private:
  void StartNext();
  void OnCheckDone(const std::u16string& notice);

  std::function<std::u16string()> m_check;
  QThread m_thread;
  QObject m_worker;  // lives on m_thread: checks are queued to it
  bool m_running = false;
  bool m_waiting = false;
};

}  // namespace linux_front
