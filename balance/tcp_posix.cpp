// The TCP connection over BSD sockets (Linux and other POSIX systems).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "balance/connection.h"
#include "balance/posix_handles.h"
#include "balance/receive_wait.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

// Bytes taken from the socket per receive call.
constexpr std::size_t kReceiveChunkBytes = 16384;

// poll takes an int and reads a negative one as "wait for ever", so a deadline already passed
// becomes 0 and a very long wait is cut to the largest int.
int PollMilliseconds(std::chrono::milliseconds wait) {
  if (wait.count() <= 0) return 0;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), std::numeric_limits<int>::max()));
}

// The error number comes in by value, so building the text cannot change it through errno.
[[noreturn]] void Fail(Failure kind, const char* what, int error) {
  throw RequestFailed(kind, std::string(what) + ": " + std::strerror(error));
}

// Waits at most `wait` for `events` on fd; an interrupted wait goes on for
// what is left of it. False when the whole wait passed without them.
bool PollFor(int fd, short events, std::chrono::milliseconds wait, Failure kind) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Rounded up: with 0.4 ms left, rounding down would poll for 0 ms and report the time-out too
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, PollMilliseconds(left));
    // poll also counts an error or hang-up as ready, so true does not promise the event asked for;
    // the caller's next socket call shows what happened.
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) Fail(kind, "poll", errno);
  }
}

// Owns one non-blocking socket. Send tries first and waits only when the system's buffer is full;
// Receive waits first and then reads.
class TcpConnection final : public Connection {
 public:
  explicit TcpConnection(int fd) : m_socket(fd) {}

  // The wait bounds each stall, not the whole call: it starts afresh whenever the socket has no
  // room.
  void Send(std::string_view bytes, std::chrono::milliseconds wait) override {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL: a peer that has gone away is an error, not SIGPIPE.
      ssize_t sent = ::send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        // send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!PollFor(m_socket.Get(), POLLOUT, wait, Failure::kSocket)) {
          throw RequestFailed(Failure::kSocket, "send: no room within " + std::to_string(wait.count()) + " ms");
        }
        continue;
      }
      Fail(Failure::kSocket, "send", errno);
    }
  }

  // Received bytes are appended, so what `into` already holds stays. One call takes at most one
  // chunk, and more may still be waiting in the socket.
  Received Receive(std::string& into, std::chrono::milliseconds wait) override {
    const int fd = m_socket.Get();
    return ReceiveWithin(
        wait, [&](std::chrono::milliseconds left) { return PollFor(fd, POLLIN, left, Failure::kSocket); },
        [&] {
          char buffer[kReceiveChunkBytes];
          ssize_t got;
          do {
            got = ::recv(fd, buffer, sizeof buffer, 0);
          } while (got < 0 && errno == EINTR);
          if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return Attempt::kData;
          }
          // The buffer is never empty, so 0 can only mean that the peer has ended its stream.
          if (got == 0) return Attempt::kClosed;
          if (errno == EAGAIN || errno == EWOULDBLOCK) return Attempt::kWouldBlock;
          Fail(Failure::kSocket, "recv", errno);
        });
  }

 private:
  UniqueFd m_socket;
};

class TcpConnector final : public Connector {
 public:
  explicit TcpConnector(std::uint16_t port) : m_port(port) {}

  Ipv4 Resolve(std::string_view host) override { return ResolveHost(host); }

  // Starts the handshake, waits for it to finish and then asks the socket how it ended.
  std::unique_ptr<Connection> Connect(const Ipv4& address, const Wait& wait) override {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) Fail(Failure::kConnect, "socket", errno);
    // The descriptor gets its owner before anything else can fail, so that each throw below closes
    // it.
    auto connection = std::make_unique<TcpConnection>(fd);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    std::memcpy(&to.sin_addr, address.data(), address.size());
    // Non-blocking, so that the wait for the handshake has our bound and not
    // the system's much longer one.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return connection;
    // EINPROGRESS is the usual answer of a non-blocking connect: the handshake is still under way.
    if (errno != EINPROGRESS) Fail(Failure::kConnect, "connect", errno);

    if (!PollFor(fd, POLLOUT, wait.length, Failure::kConnect)) throw wait.Expired("connect");
    int error = 0;
    socklen_t length = sizeof error;
    // The socket turns writable when the handshake fails as well as when it succeeds; SO_ERROR
    // tells which, with 0 for success. If the query itself fails, its own errno is reported
    // instead.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) Fail(Failure::kConnect, "connect", error);
    return connection;
  }

 private:
  std::uint16_t m_port;
};

}  // namespace

std::unique_ptr<Connector> MakeTcpConnector(std::uint16_t port) { return std::make_unique<TcpConnector>(port); }

}  // namespace balance
