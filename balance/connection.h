#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "balance/exchange_waits.h"
#include "balance/host_address.h"

namespace balance {

// What one wait for reply bytes brought.
enum class Received { kData, kClosed, kTimedOut };

// One byte stream to the server. The client composes requests into it and
// reads replies out of it without knowing what is underneath: a TCP socket
// in the program, bytes from memory in tests. Failures throw RequestFailed.
class Connection {
 public:
  virtual ~Connection() = default;

  // Hands all of bytes to the connection, waiting at most `wait` for room.
  virtual void Send(std::string_view bytes, std::chrono::milliseconds wait) = 0;

  // Waits at most `wait` (zero: only looks) for bytes and appends those that
  // have arrived to `into`. kClosed: the server has ended the stream;
  // kTimedOut: the whole wait passed without bytes. A reset throws.
  virtual Received Receive(std::string& into, std::chrono::milliseconds wait) = 0;
};

// Opens connections to the server: first the host's address, then the
// connection, so that the client computes the connect's wait after the name
// lookup has taken its time.
class Connector {
 public:
  virtual ~Connector() = default;

  // The host's IPv4 address (FixedHostAddress, else the system's resolver).
  // Throws RequestFailed (kResolve) when it has none.
  virtual Ipv4 Resolve(std::string_view host) = 0;

  // A connection to the server's port at address, given up when `wait` runs out
  // (with its failure). Throws RequestFailed on failure.
  virtual std::unique_ptr<Connection> Connect(const Ipv4& address, const Wait& wait) = 0;
};

// TCP over IPv4 to `port` of the host, through the system's sockets (BSD
// sockets or Winsock, one backend per system).
std::unique_ptr<Connector> MakeTcpConnector(std::uint16_t port);

}  // namespace balance
