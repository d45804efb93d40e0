#include "linux/check_runner.h"

#include <QCoreApplication>
#include <QEvent>

namespace linux_front {

CheckRunner::CheckRunner(std::function<std::u16string()> check) : m_check(std::move(check)) {
  m_thread.setObjectName(QStringLiteral("balance check"));
  m_worker.moveToThread(&m_thread);
  m_thread.start();
}

CheckRunner::~CheckRunner() {
  // A check in progress ends within the exchange's bound; nothing is
  // cut short in the middle of the client's work.
  m_thread.quit();
  m_thread.wait();
}

void CheckRunner::Request() {
  if (m_running) {
    m_waiting = true;
    return;
  }
  StartNext();
}

void CheckRunner::StartNext() {
  m_running = true;
  QMetaObject::invokeMethod(
      &m_worker,
      [this] {
        const std::u16string notice = m_check();
        QMetaObject::invokeMethod(
            this, [this, notice] { OnCheckDone(notice); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void CheckRunner::ReportEnded() {
  // The check's end comes to this thread as a queued call (OnCheckDone).
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CheckRunner::OnCheckDone(const std::u16string& notice) {
  m_running = false;
  if (m_waiting) {
    m_waiting = false;
    StartNext();
  }
  Q_EMIT Finished(notice);
}

}  // namespace linux_front
