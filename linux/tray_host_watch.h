#pragma once

// Tells when the desktop has a tray that can show the program's icon: a
// StatusNotifierWatcher with a registered host on the session bus, or (on X11
// only) an owner of the XEmbed tray selection _NET_SYSTEM_TRAY_S<screen>.
//
// Qt decides once per process, when the first QSystemTrayIcon is made,
// whether it speaks StatusNotifierItem or XEmbed, and never looks again; an
// icon made before any tray exists stays an XEmbed icon that a host of
// StatusNotifierItems never shows. So the icon is made only once this watch
// reports a host, however late one comes, and nothing here asks Qt's tray.
#include <QAbstractNativeEventFilter>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace linux_front {

// True when a StatusNotifierItem host is registered on the session bus: the
// same test Qt makes when the tray icon is made. With a host the icon is a
// StatusNotifierItem (a left click arrives as activation), without one an
// XEmbed icon (a double-click arrives as such).
bool StatusNotifierHostPresent();

class TrayHostWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  // hostAppeared runs once, on the loop, when a tray host of either kind is
  // first seen (at once from Start when one is there already).
  explicit TrayHostWatch(std::function<void()> hostAppeared);
  ~TrayHostWatch() override;

  void Start();

  // What the look that saw the host found of a StatusNotifierItem host, when
  // that look was the question Qt asks too: true or false, made just before
  // hostAppeared ran. Empty when the host was seen otherwise (its XEmbed
  // selection taken later), and then only a new question tells.
  std::optional<bool> StatusNotifierHostAnswer() const { return m_statusNotifierHost; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private Q_SLOTS:
  // Looks now and again every so often for a while: on the watcher's
  // StatusNotifierHostRegistered signal and when its name appears.
  void LookAgainForAWhile();

 private:
  void CheckStatusNotifierHost();
  void InternXEmbedAtoms();
  bool XEmbedTrayOwned() const;
  void Report();

  std::function<void()> m_hostAppeared;
  // The first look for a StatusNotifierItem host, asked when the watch is made.
  QDBusPendingCall m_firstLook;
  QDBusServiceWatcher m_watcherName;
  // Looks again every so often after the start and after each sign of a
  // host, for one that answers late or registers without a signal.
  QTimer m_recheck;
  int m_rechecksLeft = 0;
  // The XEmbed tray selection's atoms on X11, 0 elsewhere.
  std::uint32_t m_trayAtom = 0;
  std::uint32_t m_managerAtom = 0;
  bool m_filtering = false;
  bool m_reported = false;
  std::optional<bool> m_statusNotifierHost;
};

}  // namespace linux_front
