#include "linux/remote_control.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include "linux/Unit1.h"
#include "linux/application.h"

namespace linux_front {
namespace {

// Bound on a call to the running copy: one that hangs must not hold the start.
constexpr int kCallTimeoutMs = 5000;

// The running copy's name and object on the session bus.
constexpr char kBusName[] = "org.orvanta.Balance";
constexpr char kBusPath[] = "/org/orvanta/Balance";
// RequestName's flag and answer (the bus's own values): the name or nothing,
// no place in a queue behind another owner; the name is ours.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;

QDBusMessage CallRunningCopy(const char* method, const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                     QString::fromLatin1(kBusName), QString::fromLatin1(method));
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

}  // namespace

StartCommand StartCommandFrom(const QStringList& arguments) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QStringLiteral("--check")) return StartCommand::kCheck;
    if (argument == QStringLiteral("--settings")) return StartCommand::kShowSettings;
    if (argument == QStringLiteral("--quit")) return StartCommand::kQuit;
  }
  return StartCommand::kNone;
}

bool SendToRunningCopy(StartCommand command) {
  const char* method = command == StartCommand::kCheck          ? "Check"
                       : command == StartCommand::kShowSettings ? "ShowSettings"
                       : command == StartCommand::kQuit         ? "Quit"
                                                                : nullptr;
  if (method == nullptr) return false;
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (bus == nullptr || !bus->isServiceRegistered(QString::fromLatin1(kBusName)).value()) return false;
  // The copy that ends on Quit may go before its answer reaches us: once
  // the name had an owner, the command was handed over.
  CallRunningCopy(method);
  return true;
}

std::optional<bool> RunningCopyShowsIcon() {
  const QDBusMessage reply = CallRunningCopy("TrayIconShown");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().constFirst().toBool();
}

bool HandNoticeToRunningCopy(const std::u16string& notice) {
  return CallRunningCopy("ShowNotice", {QString::fromStdU16String(notice)}).type() == QDBusMessage::ReplyMessage;
}

RemoteControl::RemoteControl(TForm1& form) : m_form(form) {}

RemoteControl::~RemoteControl() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (m_nameOwned) bus.unregisterService(QString::fromLatin1(kBusName));
  if (m_objectRegistered) bus.unregisterObject(QString::fromLatin1(kBusPath));
}

void RemoteControl::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  m_objectRegistered = bus.registerObject(QString::fromLatin1(kBusPath), this, QDBusConnection::ExportScriptableSlots);
  if (!m_objectRegistered) return;
  // Asked for without waiting for the bus's answer, which the first notice
  // does not need: the bus takes the calls of one connection in order, so
  // the name is claimed before any later call of this program arrives, and
  // another start finds it from the moment the bus has dealt with it.
  QDBusMessage request =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << QString::fromLatin1(kBusName) << kDoNotQueue;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    m_nameOwned = !reply.isError() && reply.value() == kPrimaryOwner;
    // Another process holds the name: calls to it go there, not here.
    if (!m_nameOwned && m_objectRegistered) {
      QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kBusPath));
      m_objectRegistered = false;
    }
  });
}

void RemoteControl::Check() {
  RunHandler([this] { m_form.N4Click(); });
}

void RemoteControl::ShowSettings() {
  RunHandler([this] { m_form.TrayIcon1DblClick(); });
}

void RemoteControl::Quit() {
  // After the answer has gone out.
  QTimer::singleShot(0, &m_form, [this] { RunHandler([this] { m_form.N1Click(); }); });
}

bool RemoteControl::TrayIconShown() { return m_form.TrayIconShown(); }

void RemoteControl::ShowNotice(const QString& notice) {
  RunHandler([&] { m_form.ShowNotice(notice.toStdU16String()); });
}

}  // namespace linux_front
