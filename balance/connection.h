#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  // have arrived to `into`. kClosed: the server has ended the stream.
  // A reset throws.
  virtual Received Receive(std::string& into, std::chrono::milliseconds wait) = 0;
};

// Opens connections to the server.
class Connector {
 public:
  virtual ~Connector() = default;

  // A connection to host, given up after `timeout`. Throws on failure.
  virtual std::unique_ptr<Connection> Connect(std::string_view host,
                                              std::chrono::milliseconds timeout) = 0;
};

// TCP over IPv4 to `port` of the host, through the system's sockets (BSD
// sockets or Winsock, one backend per system).
std::unique_ptr<Connector> MakeTcpConnector(std::uint16_t port);

}  // namespace balance
