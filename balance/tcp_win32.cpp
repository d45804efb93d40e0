// The TCP connection over Winsock (Windows).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "balance/connection.h"
#include "balance/receive_wait.h"
#include "balance/request_failed.h"
#include "balance/unique_handle.h"

namespace balance {
namespace {

// Bytes taken from the socket per receive call.
constexpr int kReceiveChunkBytes = 16384;
// Bytes handed to one send call: send takes an int count, and a gigabyte is
// far beyond any request of ours.
constexpr std::size_t kLargestSendBytes = std::size_t{1} << 30;
// Longest single select wait: a day, well inside timeval's range; every
// wait of ours is far shorter.
constexpr std::chrono::milliseconds kLongestSelectWait = std::chrono::hours(24);

// Winsock must be started before its first use; once for the whole run.
void StartWinsock() {
  struct Winsock {
    Winsock() {
      WSADATA data;
      const int error = WSAStartup(MAKEWORD(2, 2), &data);
      if (error != 0)
        throw RequestFailed(Failure::kSocket, "Winsock could not be started: error " + std::to_string(error));
    }
    ~Winsock() { WSACleanup(); }
  };
  static Winsock winsock;
}

[[noreturn]] void Fail(Failure kind, const char* what, int error) {
  throw RequestFailed(kind, std::string(what) + ": Winsock error " + std::to_string(error));
}

timeval ToTimeval(std::chrono::milliseconds wait) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, kLongestSelectWait.count());
  timeval tv;
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return tv;
}

struct SocketTraits {
  using Handle = SOCKET;
  static constexpr SOCKET Empty() { return INVALID_SOCKET; }
  static bool IsEmpty(SOCKET s) { return s == INVALID_SOCKET; }
  static void Release(SOCKET s) { closesocket(s); }
};
using UniqueSocket = UniqueHandle<SocketTraits>;

// select() rather than WSAPoll: WSAPoll does not report a refused connect on
// older Windows, and for one socket select costs nothing more.
int WaitFor(SOCKET s, bool write, std::chrono::milliseconds wait, fd_set* failed = nullptr) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(s, &ready);
  if (failed) {
    FD_ZERO(failed);
    FD_SET(s, failed);
  }
  timeval tv = ToTimeval(wait);
  return select(0, write ? nullptr : &ready, write ? &ready : nullptr, failed, &tv);
}

class TcpConnection final : public Connection {
 public:
  explicit TcpConnection(SOCKET s) : m_socket(s) {}

  void Send(std::string_view bytes, std::chrono::milliseconds wait) override {
    while (!bytes.empty()) {
      const int piece = static_cast<int>(std::min(bytes.size(), kLargestSendBytes));
      int sent = send(m_socket.Get(), bytes.data(), piece, 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      const int error = WSAGetLastError();
      if (sent == SOCKET_ERROR && error == WSAEWOULDBLOCK) {
        int ready = WaitFor(m_socket.Get(), true, wait);
        if (ready == 0)
          throw RequestFailed(Failure::kSocket, "send: no room within " + std::to_string(wait.count()) + " ms");
        if (ready == SOCKET_ERROR) Fail(Failure::kSocket, "select", WSAGetLastError());
        continue;
      }
      Fail(Failure::kSocket, "send", error);
    }
  }

  Received Receive(std::string& into, std::chrono::milliseconds wait) override {
    const SOCKET s = m_socket.Get();
    return ReceiveWithin(
        wait,
        [&](std::chrono::milliseconds left) {
          const int ready = WaitFor(s, false, left);
          if (ready == SOCKET_ERROR) Fail(Failure::kSocket, "select", WSAGetLastError());
          return ready != 0;
        },
        [&] {
          char buffer[kReceiveChunkBytes];
          const int got = recv(s, buffer, kReceiveChunkBytes, 0);
          if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return Attempt::kData;
          }
          if (got == 0) return Attempt::kClosed;
          const int error = WSAGetLastError();
          if (error == WSAEWOULDBLOCK) return Attempt::kWouldBlock;
          Fail(Failure::kSocket, "recv", error);
        });
  }

 private:
  UniqueSocket m_socket;
};

class TcpConnector final : public Connector {
 public:
  explicit TcpConnector(std::uint16_t port) : m_port(port) {}

  Ipv4 Resolve(std::string_view host) override {
    StartWinsock();
    return ResolveHost(host);
  }

  std::unique_ptr<Connection> Connect(const Ipv4& address, const Wait& wait) override {
    StartWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) Fail(Failure::kConnect, "socket", WSAGetLastError());
    auto connection = std::make_unique<TcpConnection>(s);

    // Non-blocking, so that the wait for the handshake has our bound and not
    // the system's much longer one.
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) Fail(Failure::kConnect, "ioctlsocket", WSAGetLastError());
    // A socket handle is inherited by child processes unless told otherwise.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    std::memcpy(&to.sin_addr, address.data(), address.size());
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return connection;
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) Fail(Failure::kConnect, "connect", error);

    // A failed connect shows in the "except" set, a completed one as writable.
    fd_set failed;
    int ready = WaitFor(s, true, wait.length, &failed);
    if (ready == SOCKET_ERROR) Fail(Failure::kConnect, "select", WSAGetLastError());
    if (ready == 0) throw wait.Expired("connect");
    if (FD_ISSET(s, &failed)) {
      int soError = 0;
      int length = sizeof soError;
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
      Fail(Failure::kConnect, "connect", soError != 0 ? soError : WSAECONNREFUSED);
    }
    return connection;
  }

 private:
  std::uint16_t m_port;
};

}  // namespace

std::unique_ptr<Connector> MakeTcpConnector(std::uint16_t port) { return std::make_unique<TcpConnector>(port); }

}  // namespace balance
