#include "linux/notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include <utility>

#include "balance/program_values.h"
#include "linux/application.h"
#include "linux/notice_body.h"

namespace linux_front {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// How long a notice stays, as the balloon's requested display time.
constexpr int kExpireTimeoutMs = static_cast<int>(balance::kNoticeTime.count());
// Bound on the server's answer to each call: a hung server loses the notice
// but never holds the program.
constexpr int kCallTimeoutMs = 5000;
// Notices that wait while one is on its way to a slow server; beyond this
// the oldest waiting one goes (it would be closed at once by the next).
constexpr std::size_t kMaxWaitingNotices = 4;
constexpr char kIconName[] = "orvanta-balance";
// The installed desktop entry (orvanta-balance.desktop), for servers that
// group or configure notices by program.
constexpr char kDesktopEntryId[] = "orvanta-balance";
// The action a server invokes on a click on the notice itself. Its label is
// what the click does, for servers that draw every action as a button.
constexpr char kDefaultAction[] = "default";

QDBusMessage NotificationsCall(const QString& service, const char* method) {
  return QDBusMessage::createMethodCall(service, kPath, kInterface, QString::fromLatin1(method));
}

// Sent to the server that gave the id, by its unique name: when that server
// has gone, the call fails at once and no other server (which counts ids
// afresh) closes a notice of another program.
QDBusMessage CloseCall(const ServerNotice& notice) {
  QDBusMessage close = NotificationsCall(QString::fromStdString(notice.server), "CloseNotification");
  close << notice.id;
  return close;
}

}  // namespace

QString NoticeIconFor(const QString& executablePath) {
  const QString icon =
      QFileInfo(executablePath)
          .dir()
          .absoluteFilePath(QStringLiteral("../share/icons/hicolor/48x48/apps/%1.png").arg(QLatin1String(kIconName)));
  if (QFileInfo::exists(icon)) return QUrl::fromLocalFile(QFileInfo(icon).canonicalFilePath()).toString();
  return QString::fromLatin1(kIconName);
}

Notifier::Notifier(QString appIcon) : m_appIcon(std::move(appIcon)) {
  // The servers' signals, from any sender: which server sent one is checked
  // against the server that gave the id (see KeptNotice), by the unique name
  // the bus writes into each signal. Subscribed to the name instead, Qt
  // would first ask the bus who owns it, a round trip before the first
  // notice.
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString anySender;
  // A server of notification standard 1.2 sends ActivationToken just before
  // the ActionInvoked it belongs to.
  bus.connect(anySender, kPath, kInterface, QStringLiteral("ActivationToken"), this,
              SLOT(OnActivationToken(uint, QString)));
  bus.connect(anySender, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
              SLOT(OnActionInvoked(uint, QString)));
  bus.connect(anySender, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
              SLOT(OnNotificationClosed(uint, uint)));
  m_firstCapabilities = bus.asyncCall(NotificationsCall(kService, "GetCapabilities"), kCallTimeoutMs);
}

void Notifier::Show(const std::u16string& notice) {
  m_waiting.push_back(notice);
  if (m_waiting.size() > kMaxWaitingNotices) m_waiting.pop_front();
  if (!m_sending) ShowNext();
}

void Notifier::ShowNext() {
  if (m_waiting.empty()) {
    m_sending = false;
    return;
  }
  m_sending = true;
  const std::u16string notice = std::move(m_waiting.front());
  m_waiting.pop_front();
  const QDBusPendingCall capabilities =
      m_firstCapabilities
          ? *std::exchange(m_firstCapabilities, std::nullopt)
          : QDBusConnection::sessionBus().asyncCall(NotificationsCall(kService, "GetCapabilities"), kCallTimeoutMs);
  // The first notice's answer is mostly in already: used at once (a watcher
  // would report it on the loop's next turn).
  if (capabilities.isFinished()) {
    NotifyWith(capabilities, notice);
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(capabilities, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, Guarded([this, watcher, notice] {
            watcher->deleteLater();
            NotifyWith(*watcher, notice);
          }));
}

void Notifier::NotifyWith(const QDBusPendingCall& capabilitiesCall, const std::u16string& notice) {
  const QDBusPendingReply<QStringList> capabilities = capabilitiesCall;
  if (capabilities.isError()) {
    // No notification server (or none that answers).
    Done();
    return;
  }
  CloseKeptThenNotify(notice, capabilities.value().contains(QStringLiteral("body-markup")));
}

void Notifier::CloseKeptThenNotify(const std::u16string& notice, bool serverReadsMarkup) {
  const std::optional<ServerNotice> kept = m_kept.TakeForClosing();
  if (!kept) {
    Notify(notice, serverReadsMarkup);
    return;
  }
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(CloseCall(*kept), kCallTimeoutMs), this);
  // The new notice goes out only after the close's answer, whatever it is (an
  // error for an id the server no longer knows, or no answer within the
  // bound): the server has then dealt with the old one, and the new one is
  // never the one closed.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, Guarded([this, watcher, notice, serverReadsMarkup] {
            watcher->deleteLater();
            Notify(notice, serverReadsMarkup);
          }));
}

void Notifier::Notify(const std::u16string& notice, bool serverReadsMarkup) {
  QDBusMessage call = NotificationsCall(kService, "Notify");
  const NoticeParts parts = NoticePartsFor(notice, serverReadsMarkup);
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntryId));
  // Plasma invalidates a notice whose popup expired, unless it is resident:
  // its click in the history then reaches no one. Resident, the server
  // keeps it until it is closed, which the program does before the next
  // notice and after a click on it.
  hints.insert(QStringLiteral("resident"), true);
  const QStringList actions{QString::fromLatin1(kDefaultAction), QString::fromUtf8(balance::kN2Caption)};
  call << QString::fromUtf8(balance::kProgramTitle)  // app_name
       << 0u                                         // replaces_id: the previous notice was closed instead
       << m_appIcon                                  // app_icon
       << QString::fromStdString(parts.summary) << QString::fromStdString(parts.body) << actions << hints
       << kExpireTimeoutMs;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, Guarded([this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<uint> id = *watcher;
            if (!id.isError()) m_kept.Shown({id.value(), id.reply().service().toStdString()});
            Done();
          }));
}

void Notifier::Done() {
  Q_EMIT Handed();
  ShowNext();
}

void Notifier::OnActivationToken(uint id, const QString& token) {
  m_activationToken.emplace(ServerNotice{id, message().service().toStdString()}, token);
}

void Notifier::OnActionInvoked(uint id, const QString& action) {
  const ServerNotice notice{id, message().service().toStdString()};
  const std::optional<std::pair<ServerNotice, QString>> token = std::exchange(m_activationToken, std::nullopt);
  if (action != QLatin1String(kDefaultAction) || !m_kept.IsKept(notice)) return;
  // A resident notice stays after its click: closed here, as servers close
  // other notices on a click. The next notice has nothing to close.
  m_kept.TakeForClosing();
  QDBusConnection::sessionBus().asyncCall(CloseCall(notice), kCallTimeoutMs);
  Q_EMIT Clicked(token && token->first == notice ? token->second : QString());
}

void Notifier::OnNotificationClosed(uint id, uint reason) {
  m_kept.Closed({id, message().service().toStdString()}, reason);
}

}  // namespace linux_front
