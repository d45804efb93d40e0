#include "script_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace balance::scripted {
namespace {

using Clock = std::chrono::steady_clock;

// How often blocked waits look whether the server is stopping.
constexpr milliseconds kStopCheck{20};
// Longest the server waits for a request, or for the client to close.
constexpr milliseconds kLongestWait{30000};
// Bytes handed to one send call (which takes an int count).
constexpr std::size_t kSendPieceBytes = std::size_t{1} << 20;

#ifdef _WIN32
using RawSocket = SOCKET;
const RawSocket kNoSocket = INVALID_SOCKET;
void CloseSocket(RawSocket s) { closesocket(s); }
constexpr int kSendFlags = 0;
void StartSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock did not start");
}
void SetNonBlocking(RawSocket s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}
bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
#else
using RawSocket = int;
const RawSocket kNoSocket = -1;
void CloseSocket(RawSocket s) { ::close(s); }
constexpr int kSendFlags = MSG_NOSIGNAL;
void StartSockets() {}
void SetNonBlocking(RawSocket s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK); }
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
#endif

RawSocket Raw(std::intptr_t s) { return static_cast<RawSocket>(s); }

timeval ToTimeval(milliseconds wait) {
  timeval tv;
  tv.tv_sec = static_cast<long>(wait.count() / 1000);
  tv.tv_usec = static_cast<long>((wait.count() % 1000) * 1000);
  return tv;
}

bool WaitReadable(RawSocket s, milliseconds wait) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv = ToTimeval(wait);
  return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv) > 0;
}

bool WaitWritable(RawSocket s, milliseconds wait) {
  fd_set set, failed;
  FD_ZERO(&set);
  FD_SET(s, &set);
  FD_ZERO(&failed);
  FD_SET(s, &failed);
  timeval tv = ToTimeval(wait);
  return select(static_cast<int>(s) + 1, nullptr, &set, &failed, &tv) > 0 && FD_ISSET(s, &set);
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket bound to 127.0.0.1 on a port that the system picks.
RawSocket BoundSocket(std::uint16_t& port) {
  StartSockets();
  RawSocket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == kNoSocket) throw std::runtime_error("socket failed");
  sockaddr_in address = Loopback(0);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    CloseSocket(s);
    throw std::runtime_error("bind failed");
  }
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return s;
}

// Bytes from the client, appended to `into`: false once it has gone (closed
// or reset); true also when nothing was there after all.
bool ReceiveFrom(RawSocket s, std::string& into) {
  char buffer[4096];
  const int got = recv(s, buffer, sizeof buffer, 0);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return got > 0 || (got < 0 && WouldBlock());
}

// Sends all of bytes on a non-blocking socket. While there is no room it
// waits for room or for the client to go, and gives up when `stop` is set or
// after `longest`: a blocking send under Wine is not always woken when the
// client resets the connection, and would hold the server for ever. What the
// client sends meanwhile joins `received`.
bool SendAll(RawSocket s, std::string_view bytes, std::string& received, const std::atomic<bool>& stop,
             milliseconds longest) {
  const auto until = Clock::now() + longest;
  while (!bytes.empty()) {
    if (stop || Clock::now() > until) return false;
    const int sent = send(s, bytes.data(), static_cast<int>(std::min(bytes.size(), kSendPieceBytes)), kSendFlags);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent == 0 || !WouldBlock()) return false;
    fd_set writable, readable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval tv = ToTimeval(kStopCheck);
    if (select(static_cast<int>(s) + 1, &readable, &writable, nullptr, &tv) > 0 && FD_ISSET(s, &readable) &&
        !ReceiveFrom(s, received)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ScriptServer::ScriptServer(Script script) : m_script(std::move(script)) {
  RawSocket listener = BoundSocket(m_port);
  if (listen(listener, 8) != 0) {
    CloseSocket(listener);
    throw std::runtime_error("listen failed");
  }
  m_listener = static_cast<std::intptr_t>(listener);
  m_thread = std::thread([this] { Run(); });
}

ScriptServer::~ScriptServer() {
  m_stop = true;
  m_thread.join();
  for (std::intptr_t s : m_kept) CloseSocket(Raw(s));
  CloseSocket(Raw(m_listener));
}

std::vector<std::string> ScriptServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

int ScriptServer::Connections() const {
  std::lock_guard lock(m_mutex);
  return m_connections;
}

bool ScriptServer::WaitForMarks(int count, milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_marks >= count; });
}

bool ScriptServer::Sleep(milliseconds pause) const {
  const auto until = Clock::now() + pause;
  while (!m_stop) {
    const auto now = Clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<Clock::duration>(kStopCheck, until - now));
  }
  return false;
}

void ScriptServer::Run() {
  while (!m_stop) {
    if (!WaitReadable(Raw(m_listener), kStopCheck)) continue;
    RawSocket s = accept(Raw(m_listener), nullptr, nullptr);
    if (s == kNoSocket) continue;
    SetNonBlocking(s);
    std::size_t index;
    {
      std::lock_guard lock(m_mutex);
      index = static_cast<std::size_t>(m_connections++);
      m_changed.notify_all();
    }
    if (index < m_script.size()) {
      Play(static_cast<std::intptr_t>(s), m_script[index]);
    } else {
      CloseSocket(s);  // not in the script: the test sees it in Connections()
    }
  }
}

void ScriptServer::Play(std::intptr_t socket, const std::vector<Step>& steps) {
  const RawSocket s = Raw(socket);
  std::string pending;  // received, not yet taken as a request
  bool open = true;
  for (const Step& step : steps) {
    if (!open && step.kind != Step::kMark && step.kind != Step::kPause) continue;
    switch (step.kind) {
      case Step::kReadRequest: {
        const auto until = Clock::now() + kLongestWait;
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
          if (m_stop || Clock::now() > until) return void(m_kept.push_back(socket));
          if (!WaitReadable(s, kStopCheck)) continue;
          if (!ReceiveFrom(s, pending)) {  // the client went away: record what came
            std::lock_guard lock(m_mutex);
            if (!pending.empty()) m_requests.push_back(pending);
            m_changed.notify_all();
            CloseSocket(s);
            return;
          }
        }
        std::lock_guard lock(m_mutex);
        m_requests.push_back(pending.substr(0, end + 4));
        pending.erase(0, end + 4);
        m_changed.notify_all();
        break;
      }
      case Step::kSend: {
        const std::size_t piece = step.piece == 0 ? step.bytes.size() : step.piece;
        for (std::size_t at = 0; at < step.bytes.size(); at += piece) {
          if (at > 0 && !Sleep(step.pause)) return void(m_kept.push_back(socket));
          if (!SendAll(s, std::string_view(step.bytes).substr(at, piece), pending, m_stop, kLongestWait)) {
            return void(m_kept.push_back(socket));
          }
        }
        break;
      }
      case Step::kPause:
        if (!Sleep(step.pause)) return void(m_kept.push_back(socket));
        break;
      case Step::kClose:
        CloseSocket(s);
        open = false;
        break;
      case Step::kReset: {
        // A zero linger time makes the close a reset.
        linger hard{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
        CloseSocket(s);
        open = false;
        break;
      }
      case Step::kMark: {
        std::lock_guard lock(m_mutex);
        ++m_marks;
        m_changed.notify_all();
        break;
      }
      case Step::kHoldOpen: {
        const auto until = Clock::now() + kLongestWait;
        while (!m_stop && Clock::now() < until) {
          if (!WaitReadable(s, kStopCheck)) continue;
          std::string ignored;
          if (!ReceiveFrom(s, ignored)) break;
        }
        break;
      }
    }
  }
  if (open) m_kept.push_back(socket);
}

RefusingPort::RefusingPort() : m_socket(static_cast<std::intptr_t>(BoundSocket(m_port))) {}
RefusingPort::~RefusingPort() { CloseSocket(Raw(m_socket)); }

SilentPort::SilentPort() {
  RawSocket listener = BoundSocket(m_port);
  m_listener = static_cast<std::intptr_t>(listener);
  if (listen(listener, 0) != 0) return;
  // Connect until one gets no answer: the queue is full from then on.
  constexpr int kMostFillers = 8;
  for (int i = 0; i < kMostFillers && !m_ok; ++i) {
    RawSocket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == kNoSocket) return;
    SetNonBlocking(s);
    m_fillers.push_back(static_cast<std::intptr_t>(s));
    sockaddr_in to = Loopback(m_port);
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (!WaitWritable(s, milliseconds(300))) m_ok = true;
  }
}

SilentPort::~SilentPort() {
  for (std::intptr_t s : m_fillers) CloseSocket(Raw(s));
  CloseSocket(Raw(m_listener));
}

}  // namespace balance::scripted
