#include "linux/window_activation.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "linux/startup_id.h"

namespace linux_front {
namespace {

// _NET_ACTIVE_WINDOW's source indication: a request of the program itself
// (not of a pager), which the window manager checks against the time.
constexpr std::uint32_t kSourceApplication = 1;
// A startup-notification message goes in client messages of 20 bytes each.
constexpr std::size_t kStartupChunk = 20;
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  return screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

bool WindowManagerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow) {
  const ReplyPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024),
      nullptr));
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  return std::find(atoms, atoms + count, activeWindow) != atoms + count;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, const xcb_client_message_event_t& message,
                std::uint32_t mask) {
  xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&message));
}

// The startup sequence the token began, ended: the desktop then stops
// showing the launch as under way.
void EndStartup(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const std::string& token) {
  const std::string text = StartupRemoveMessage(token);
  const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
  // The text with its terminating zero, in chunks; the last one padded.
  for (std::size_t offset = 0; offset <= text.size(); offset += kStartupChunk) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 8;
    message.window = window;
    message.type = offset == 0 ? begin : more;
    std::memcpy(message.data.data8, text.data() + offset, std::min(kStartupChunk, text.size() - offset));
    SendToRoot(connection, root, message, XCB_EVENT_MASK_PROPERTY_CHANGE);
  }
}

// False when there is no time of the user's action to send, or the window
// manager takes no activation requests.
bool ActivateOnX11(xcb_window_t window, const QString& token) {
  const std::string startupId = token.toStdString();
  const std::optional<std::uint32_t> time = StartupIdTime(startupId);
  if (!time) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return false;
  const xcb_window_t root = RootWindow(connection);
  const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
  if (!WindowManagerActivates(connection, root, activeWindow)) return false;
  EndStartup(connection, root, window, startupId);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = activeWindow;
  message.data.data32[0] = kSourceApplication;
  message.data.data32[1] = *time;
  message.data.data32[2] = XCB_WINDOW_NONE;
  SendToRoot(connection, root, message, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  xcb_flush(connection);
  return true;
}

}  // namespace

void BringToFront(QWidget& window, const QString& activationToken) {
  window.raise();
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) {
    // Qt's xdg-shell sends the token with its next activation request and
    // then removes it from the environment.
    if (!activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
  } else if (platform == QLatin1String("xcb") &&
             ActivateOnX11(static_cast<xcb_window_t>(window.winId()), activationToken)) {
    return;
  }
  window.activateWindow();
}

}  // namespace linux_front
