#include "linux/tray_host_watch.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

#include <cstdlib>
#include <string>

namespace linux_front {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Bound on asking the tray host whether it takes StatusNotifierItems.
constexpr int kTrayQueryTimeoutMs = 2000;
// After the start, the watcher's name appearing or its host registering:
// how often, and how far apart, to look again for its host. A panel that is
// itself starting may answer late, or register its host without a signal.
constexpr int kHostRechecks = 30;
constexpr int kHostRecheckMs = 1000;

QDBusMessage HostRegisteredQuery() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  return get;
}

// The screen number in DISPLAY (":0.1" is screen 1), as Xlib and xcb read it.
int DisplayScreenNumber() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return 0;
  const std::string name(display);
  const auto colon = name.rfind(':');
  const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
  return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

xcb_atom_t InternedAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool HostRegisteredIn(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

}  // namespace

bool StatusNotifierHostPresent() {
  // Bounded: a tray host that hangs must not hold the program.
  return HostRegisteredIn(QDBusConnection::sessionBus().call(HostRegisteredQuery(), QDBus::Block, kTrayQueryTimeoutMs));
}

TrayHostWatch::TrayHostWatch(std::function<void()> hostAppeared)
    : m_hostAppeared(std::move(hostAppeared)),
      // Asked at once: the answer comes while the start walks the process
      // list, and Start reads it then.
      m_firstLook(QDBusConnection::sessionBus().asyncCall(HostRegisteredQuery(), kTrayQueryTimeoutMs)) {
  m_recheck.setInterval(kHostRecheckMs);
  connect(&m_recheck, &QTimer::timeout, this, [this] {
    if (--m_rechecksLeft <= 0) m_recheck.stop();
    CheckStatusNotifierHost();
  });
}

TrayHostWatch::~TrayHostWatch() {
  if (m_filtering && qApp != nullptr) qApp->removeNativeEventFilter(this);
}

void TrayHostWatch::Start() {
  // The first look is done before Start returns: a second start that asks
  // this copy whether its icon is shown gets the true answer.
  m_firstLook.waitForFinished();
  const bool statusNotifierHost = HostRegisteredIn(m_firstLook.reply());
  if (!statusNotifierHost) InternXEmbedAtoms();
  if (statusNotifierHost || XEmbedTrayOwned()) {
    // The tray icon is made at once, on this answer: one round trip to the
    // tray host fewer before the first notice.
    m_statusNotifierHost = statusNotifierHost;
    Report();
    return;
  }

  QDBusConnection bus = QDBusConnection::sessionBus();
  // A tray host that starts later: first its watcher's name, then its host
  // registers with it.
  m_watcherName.setConnection(bus);
  m_watcherName.addWatchedService(kWatcherService);
  m_watcherName.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
  connect(&m_watcherName, &QDBusServiceWatcher::serviceRegistered, this, [this] { LookAgainForAWhile(); });
  bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
              SLOT(LookAgainForAWhile()));
  // A host that came between the look above and the watching, or that did
  // not answer it in time.
  LookAgainForAWhile();

  // X11 only: a tray that takes the selection announces it with a MANAGER
  // message to the root window, which Qt's own connection already listens
  // for (Wayland has no XEmbed tray).
  if (m_trayAtom != XCB_ATOM_NONE) {
    qApp->installNativeEventFilter(this);
    m_filtering = true;
    if (XEmbedTrayOwned()) Report();
  }
}

void TrayHostWatch::InternXEmbedAtoms() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  // Both asked before either answer is read: one round trip to the X server.
  const std::string trayName = "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreenNumber());
  const std::string managerName = "MANAGER";
  const auto intern = [connection](const std::string& name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
  };
  const xcb_intern_atom_cookie_t tray = intern(trayName);
  const xcb_intern_atom_cookie_t manager = intern(managerName);
  m_trayAtom = InternedAtom(connection, tray);
  m_managerAtom = InternedAtom(connection, manager);
}

bool TrayHostWatch::XEmbedTrayOwned() const {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || m_trayAtom == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_trayAtom), nullptr);
  if (reply == nullptr) return false;
  const bool owned = reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

bool TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (m_reported || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->type == m_managerAtom && client->format == 32 && client->data.data32[1] == m_trayAtom)
    // Qt handles the message too; the icon is made once it has.
    QTimer::singleShot(0, this, [this] { Report(); });
  return false;
}

void TrayHostWatch::LookAgainForAWhile() {
  m_rechecksLeft = kHostRechecks;
  m_recheck.start();
  CheckStatusNotifierHost();
}

void TrayHostWatch::CheckStatusNotifierHost() {
  if (m_reported) return;
  auto* pending = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(HostRegisteredQuery(), kTrayQueryTimeoutMs), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (!reply.isError() && reply.value().variant().toBool()) {
      m_statusNotifierHost = true;
      Report();
    }
  });
}

void TrayHostWatch::Report() {
  if (m_reported) return;
  m_reported = true;
  m_recheck.stop();
  m_watcherName.setWatchedServices({});
  if (m_filtering) {
    qApp->removeNativeEventFilter(this);
    m_filtering = false;
  }
  m_hostAppeared();
}

}  // namespace linux_front
