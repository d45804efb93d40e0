#pragma once

// A balance server for the native benchmarks, in a thread of the benchmark
// process, on 127.0.0.1 and a port the system picks. Every connection gets
// the same reply, then the server closes it (as the demo balance server
// does, with "Connection: close"). It allocates nothing per connection, so
// that a heap profile of the process shows the client's allocations only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/demo_reply.h"

namespace bench {

// The reply as the demo balance server sends it, around a body in
// windows-1251.
using demo::ReplyWithBody;

// A typical balance reply body (the demo server's), and one grown to `size`
// bytes by filler lines after the four that the notice reads.
inline std::string TypicalBody() { return demo::SampleBody(); }
inline std::string BodyOfSize(std::size_t size) {
  std::string body = TypicalBody();
  const std::string filler = "note=" + std::string(57, 'x') + "\r\n";  // 64-byte lines
  while (body.size() + filler.size() <= size) body += filler;
  if (body.size() < size) body += std::string(size - body.size(), 'y');
  return body;
}

class LoopbackServer {
 public:
  // Bound on the request head we read, and on each wait for it.
  static constexpr std::size_t kMaxRequestBytes = 4096;
  static constexpr int kWaitMs = 2000;
  // How often the accept loop looks at the stop flag.
  static constexpr int kStopCheckMs = 50;

  LoopbackServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
      throw std::runtime_error(std::string("loopback server: ") + std::strerror(errno));
    }
    m_port = ntohs(where.sin_port);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    Stop();
    ::close(m_listener);
  }

  std::uint16_t port() const { return m_port; }

  // Set while the server is stopped: the thread reads it without a lock.
  void SetReply(std::string reply) { m_reply = std::move(reply); }
  // The head of the last request received (to replay the same bytes).
  std::string LastRequest() const { return std::string(m_request, m_requestLength); }

  void Start() {
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
  }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd p{m_listener, POLLIN, 0};
      if (::poll(&p, 1, kStopCheckMs) <= 0) continue;
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (ReadRequest(client)) SendAll(client);
      ::close(client);
    }
  }

  bool ReadRequest(int client) {
    std::size_t got = 0;
    while (got < kMaxRequestBytes) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, kWaitMs) <= 0) return false;
      const ssize_t n = ::recv(client, m_request + got, kMaxRequestBytes - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
      if (got >= 4 && std::memcmp(m_request + got - 4, "\r\n\r\n", 4) == 0) {
        m_requestLength = got;
        return true;
      }
    }
    return false;
  }

  void SendAll(int client) {
    std::size_t sent = 0;
    while (sent < m_reply.size()) {
      const ssize_t n = ::send(client, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::string m_reply;
  char m_request[kMaxRequestBytes];
  std::size_t m_requestLength = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace bench
