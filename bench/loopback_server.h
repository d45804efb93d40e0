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

#include "tools/demo_reply.h"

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
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
      throw std::runtime_error(std::string("loopback server: ") + std::strerror(errno));
    }
    port_ = ntohs(where.sin_port);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    Stop();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }

  // Set while the server is stopped: the thread reads it without a lock.
  void SetReply(std::string reply) { reply_ = std::move(reply); }
  // The head of the last request received (to replay the same bytes).
  std::string LastRequest() const { return std::string(request_, requestLength_); }

  void Start() {
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, kStopCheckMs) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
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
      const ssize_t n = ::recv(client, request_ + got, kMaxRequestBytes - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
      if (got >= 4 && std::memcmp(request_ + got - 4, "\r\n\r\n", 4) == 0) {
        requestLength_ = got;
        return true;
      }
    }
    return false;
  }

  void SendAll(int client) {
    std::size_t sent = 0;
    while (sent < reply_.size()) {
      const ssize_t n = ::send(client, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::string reply_;
  char request_[kMaxRequestBytes];
  std::size_t requestLength_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace bench
