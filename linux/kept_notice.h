#pragma once

// The one notice of the program that the desktop's notification server
// keeps in its list. Servers that keep a history (GNOME Shell, KDE Plasma,
// Cinnamon) keep every notice until it is closed, also after its popup
// expired; the program closes the previous notice before it sends the next,
// so the list holds one balance, the newest.
#include <cstdint>
#include <optional>
#include <string>

namespace linux_front {

// A notice as the server knows it: its id and the unique bus name of the
// server that gave the id. Ids are the server's own: a server started again
// counts afresh, so an id means nothing to another server, or to another
// instance of the same one.
struct ServerNotice {
  std::uint32_t id = 0;
  std::string server;
  bool operator==(const ServerNotice&) const = default;
};

class KeptNotice {
 public:
  // The server took a notice under this id.
  void Shown(ServerNotice notice);

  // The notice to close before the next one is sent, if one is kept; it is
  // forgotten here, since whatever the server answers, the next notice goes
  // out.
  std::optional<ServerNotice> TakeForClosing();

  // The server's NotificationClosed. A notice that expired stays in the
  // server's list and is still closed before the next one; one the user
  // dismissed, or that a call closed, is gone.
  void Closed(const ServerNotice& notice, std::uint32_t reason);

  // Whether a server's ActionInvoked is about the program's notice (and not
  // about another program's that a restarted server gave the same id).
  bool IsKept(const ServerNotice& notice) const { return m_kept && *m_kept == notice; }

 private:
  std::optional<ServerNotice> m_kept;
};

}  // namespace linux_front
