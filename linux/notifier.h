#pragma once

// Shows notices through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
#include <QObject>
#include <QString>

#include <string>

namespace linux_shell {

class Notifier : public QObject {
  Q_OBJECT

 public:
  // appIcon: what the server shows as the program's icon (a file URI or an
  // icon name).
  explicit Notifier(QString appIcon);

  // One Notify call for the notice: the program's name and icon, no title,
  // the notice as the body, 5000 ms, replacing nothing, no actions. Asks
  // the server first whether it reads body markup, so the text can be
  // escaped; both calls are asynchronous and neither blocks the program.
  // With no server the notice is lost without a report.
  void Show(const std::u16string& notice);

 Q_SIGNALS:
  // The server has answered the notice's Notify call, or there was no
  // server to take it.
  void Handed();

 private:
  void Notify(const std::u16string& notice, bool serverReadsMarkup);

  QString m_appIcon;
};

// The icon for notices: the installed icon file beside the program
// (<prefix>/share/icons/hicolor/48x48/apps), as a file URI, or else the
// icon's name in the theme.
QString NoticeIconFor(const QString& executablePath);

}  // namespace linux_shell
