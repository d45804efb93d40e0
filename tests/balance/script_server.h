#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted HTTP server for the client's tests: it listens on 127.0.0.1 on a
// port that the system picks, plays a script per accepted connection, and
// records the exact bytes of every request. Loopback only; started and
// stopped by the test that owns it; every wait in it is bounded.
namespace balance::scripted {

using std::chrono::milliseconds;

// One thing the server does on a connection.
struct Step {
  enum Kind {
    kReadRequest,  // read up to the empty line that ends a request; record it
    kSend,         // send bytes (in pieces of `piece` bytes, `pause` apart)
    kPause,        // wait `pause`
    kClose,        // close the connection
    kReset,        // close it with a reset
    kMark,         // count one mark (tests wait for marks)
    kHoldOpen,     // keep the connection until the client closes it
  };
  Kind kind;
  std::string bytes;
  milliseconds pause{0};
  std::size_t piece = 0;  // 0: all at once
};

inline Step ReadRequest() { return {Step::kReadRequest, {}, {}, 0}; }
inline Step Send(std::string bytes) { return {Step::kSend, std::move(bytes), {}, 0}; }
inline Step SendInPieces(std::string bytes, std::size_t piece, milliseconds pause) {
  return {Step::kSend, std::move(bytes), pause, piece};
}
inline Step Pause(milliseconds pause) { return {Step::kPause, {}, pause, 0}; }
inline Step Close() { return {Step::kClose, {}, {}, 0}; }
inline Step Reset() { return {Step::kReset, {}, {}, 0}; }
inline Step Mark() { return {Step::kMark, {}, {}, 0}; }
inline Step HoldOpen() { return {Step::kHoldOpen, {}, {}, 0}; }

// One list of steps per accepted connection, in the order of acceptance. A
// connection whose steps are done stays open until the server stops.
using Script = std::vector<std::vector<Step>>;

class ScriptServer {
 public:
  explicit ScriptServer(Script script);
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;
  ~ScriptServer();

  std::uint16_t port() const { return m_port; }

  // The requests read so far, byte for byte.
  std::vector<std::string> Requests() const;
  // Connections accepted so far (beyond the script too).
  int Connections() const;
  // Waits until `count` marks have passed, at most `timeout`.
  bool WaitForMarks(int count, milliseconds timeout) const;

 private:
  void Run();
  void Play(std::intptr_t socket, const std::vector<Step>& steps);
  // Sleeps `pause` unless the server stops first.
  bool Sleep(milliseconds pause) const;

  Script m_script;
  std::intptr_t m_listener;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<std::string> m_requests;
  std::vector<std::intptr_t> m_kept;
  int m_connections = 0;
  int m_marks = 0;
  std::thread m_thread;
};

// A loopback port on which nothing listens for as long as the object lives
// (a socket is bound to it, so no one else takes it): connects are refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  std::uint16_t port() const { return m_port; }

 private:
  std::intptr_t m_socket;
  std::uint16_t m_port = 0;
};

// A loopback listener whose queue of unaccepted connections is full, so that
// further connects get no answer at all (as from a host whose packets are
// dropped). ok() is false when the system would not let the queue fill.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  bool ok() const { return m_ok; }
  std::uint16_t port() const { return m_port; }

 private:
  std::intptr_t m_listener;
  std::vector<std::intptr_t> m_fillers;
  std::uint16_t m_port = 0;
  bool m_ok = false;
};

}  // namespace balance::scripted
