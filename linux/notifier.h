#pragma once

// Shows notices through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "linux/kept_notice.h"

namespace linux_front {

class Notifier : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  // appIcon: what the server shows as the program's icon (a file URI or an
  // icon name).
  explicit Notifier(QString appIcon);

  // Shows the notice: its first line as the summary, the rest as the body,
  // with the program's name and icon, 5000 ms, and a default action (a
  // click on it). The previous notice is closed first, so the server's list
  // keeps one. Calls go out one notice at a time, asynchronously, each
  // bounded; none blocks the program. With no server the notice is lost
  // without a report.
  void Show(const std::u16string& notice);

 Q_SIGNALS:
  // The server has answered the notice's Notify call, or there was no
  // server to take it.
  void Handed();
  // The user clicked the program's notice (its default action).
  // activationToken: what the server handed over to raise a window with
  // (its ActivationToken signal), empty when it sent none.
  void Clicked(const QString& activationToken);

 private Q_SLOTS:
  void OnActivationToken(uint id, const QString& token);
  void OnActionInvoked(uint id, const QString& action);
  void OnNotificationClosed(uint id, uint reason);

 private:
  void ShowNext();
  // The notice, once the server has answered capabilitiesCall.
  void NotifyWith(const QDBusPendingCall& capabilitiesCall, const std::u16string& notice);
  void CloseKeptThenNotify(const std::u16string& notice, bool serverReadsMarkup);
  void Notify(const std::u16string& notice, bool serverReadsMarkup);
  void Done();

  QString m_appIcon;
  // The server's capabilities, asked for when the program starts, while its
  // first check runs: the first notice then waits for one round trip to
  // the server fewer. Each later notice asks afresh.
  std::optional<QDBusPendingCall> m_firstCapabilities;
  // Notices waiting for the one on its way.
  std::deque<std::u16string> m_waiting;
  bool m_sending = false;
  KeptNotice m_kept;
  // The token the server sent just before the action it belongs to.
  std::optional<std::pair<ServerNotice, QString>> m_activationToken;
};

// The icon for notices: the installed icon file beside the program
// (<prefix>/share/icons/hicolor/48x48/apps), as a file URI, or else the
// icon's name in the theme.
QString NoticeIconFor(const QString& executablePath);

}  // namespace linux_front
