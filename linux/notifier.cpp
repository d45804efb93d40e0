#include "linux/notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "balance/program_values.h"
#include "linux/application.h"
#include "linux/notice_body.h"

namespace linux_shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// How long a notice stays, as the balloon's requested display time.
constexpr int kExpireTimeoutMs = static_cast<int>(balance::kNoticeTime.count());
// Bound on the server's answer to each call: a hung server loses the notice
// but never holds the program.
constexpr int kCallTimeoutMs = 5000;
constexpr char kIconName[] = "orvanta-balance";
// The installed desktop entry (orvanta-balance.desktop), for servers that
// group or configure notices by program.
constexpr char kDesktopEntryId[] = "orvanta-balance";

}  // namespace

QString NoticeIconFor(const QString& executablePath) {
  const QString icon =
      QFileInfo(executablePath)
          .dir()
          .absoluteFilePath(QStringLiteral("../share/icons/hicolor/48x48/apps/%1.png").arg(QLatin1String(kIconName)));
  if (QFileInfo::exists(icon)) return QUrl::fromLocalFile(QFileInfo(icon).canonicalFilePath()).toString();
  return QString::fromLatin1(kIconName);
}

Notifier::Notifier(QString appIcon) : m_appIcon(std::move(appIcon)) {}

void Notifier::Show(const std::u16string& notice) {
  const QDBusMessage ask =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, Guarded([this, watcher, notice] {
            watcher->deleteLater();
            const QDBusPendingReply<QStringList> capabilities = *watcher;
            if (capabilities.isError()) {
              // No notification server (or none that answers).
              Q_EMIT Handed();
              return;
            }
            Notify(notice, capabilities.value().contains(QStringLiteral("body-markup")));
          }));
}

void Notifier::Notify(const std::u16string& notice, bool serverReadsMarkup) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const std::string body = NoticeBody(notice, serverReadsMarkup);
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntryId));
  call << QString::fromUtf8(balance::kProgramTitle)  // app_name
       << 0u                                         // replaces_id: a new notice each time
       << m_appIcon                                  // app_icon
       << QString()                                  // summary: the balloon had no title
       << QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size())) << QStringList()  // actions: none
       << hints << kExpireTimeoutMs;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    Q_EMIT Handed();
  });
}

}  // namespace linux_shell
