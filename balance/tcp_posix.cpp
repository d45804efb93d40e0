// The TCP connection over BSD sockets (Linux and other POSIX systems).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "balance/connection.h"
#include "balance/host_address.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

// Bytes taken from the socket per receive call.
constexpr std::size_t kReceiveChunkBytes = 16384;

int PollMilliseconds(std::chrono::milliseconds wait) {
  if (wait.count() <= 0) return 0;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(
      wait.count(), std::numeric_limits<int>::max()));
}

[[noreturn]] void Fail(Failure kind, const char* what, int error) {
  throw RequestFailed(kind, std::string(what) + ": " + std::strerror(error));
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

class TcpConnection final : public Connection {
 public:
  explicit TcpConnection(int fd) : socket_(fd) {}

  void Send(std::string_view bytes, std::chrono::milliseconds wait) override {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL: a peer that has gone away is an error, not SIGPIPE.
      ssize_t sent = ::send(socket_.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{socket_.fd(), POLLOUT, 0};
        int ready = ::poll(&p, 1, PollMilliseconds(wait));
        if (ready == 0) throw RequestFailed(Failure::kSocket, "send: no room within the time-out");
        if (ready < 0 && errno != EINTR) Fail(Failure::kSocket, "poll", errno);
        continue;
      }
      Fail(Failure::kSocket, "send", errno);
    }
  }

  Received Receive(std::string& into, std::chrono::milliseconds wait) override {
    pollfd p{socket_.fd(), POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, PollMilliseconds(wait));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) Fail(Failure::kSocket, "poll", errno);
    if (ready == 0) return Received::kTimedOut;

    char buffer[kReceiveChunkBytes];
    ssize_t got;
    do {
      got = ::recv(socket_.fd(), buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return Received::kData;
    }
    if (got == 0) return Received::kClosed;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Received::kTimedOut;
    Fail(Failure::kSocket, "recv", errno);
  }

 private:
  Socket socket_;
};

Ipv4 Resolve(std::string_view host) {
  if (auto fixed = FixedHostAddress(host)) return *fixed;
  addrinfo hints{};
  hints.ai_family = AF_INET;  // IPv6 is never used
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  int error = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (error != 0 || found == nullptr) {
    throw RequestFailed(Failure::kResolve, "no address for " + name + ": " + ::gai_strerror(error));
  }
  // Only the first address is tried.
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  Ipv4 address;
  std::memcpy(address.data(), &in->sin_addr, 4);
  ::freeaddrinfo(found);
  return address;
}

class TcpConnector final : public Connector {
 public:
  explicit TcpConnector(std::uint16_t port) : port_(port) {}

  std::unique_ptr<Connection> Connect(std::string_view host,
                                      std::chrono::milliseconds timeout) override {
    const Ipv4 address = Resolve(host);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) Fail(Failure::kConnect, "socket", errno);
    auto connection = std::make_unique<TcpConnection>(fd);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    std::memcpy(&to.sin_addr, address.data(), 4);
    // Non-blocking, so that the wait for the handshake has our bound and not
    // the system's much longer one.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return connection;
    if (errno != EINPROGRESS) Fail(Failure::kConnect, "connect", errno);

    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, PollMilliseconds(timeout));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) Fail(Failure::kConnect, "poll", errno);
    if (ready == 0) throw RequestFailed(Failure::kConnectTimeout, "connect: timed out");
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) Fail(Failure::kConnect, "connect", error);
    return connection;
  }

 private:
  std::uint16_t port_;
};

}  // namespace

std::unique_ptr<Connector> MakeTcpConnector(std::uint16_t port) {
  return std::make_unique<TcpConnector>(port);
}

}  // namespace balance
