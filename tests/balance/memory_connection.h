#pragma once

#include <memory>
#include <string>
#include <vector>

#include "balance/connection.h"

// Connections whose replies come from memory, in slices of a chosen size, so
// that tests can cut a reply anywhere.
namespace balance::scripted {

struct MemoryLog {
  std::vector<std::string> sends;  // every Send call's bytes, in order
  int connections = 0;
};

// Every connection it opens plays `reply` in slices of `slice` bytes; then
// the server closes (or, with closeAtEnd false, falls silent: each later
// wait times out at once).
class MemoryConnector final : public Connector {
 public:
  MemoryConnector(std::string reply, std::size_t slice, bool closeAtEnd, std::shared_ptr<MemoryLog> log)
      : m_reply(std::move(reply)), m_slice(slice), m_closeAtEnd(closeAtEnd), m_log(std::move(log)) {}

  Ipv4 Resolve(std::string_view) override { return {127, 0, 0, 1}; }

  std::unique_ptr<Connection> Connect(const Ipv4&, const Wait&) override {
    ++m_log->connections;
    return std::make_unique<Stream>(m_reply, m_slice, m_closeAtEnd, m_log);
  }

 private:
  class Stream final : public Connection {
   public:
    Stream(std::string reply, std::size_t slice, bool closeAtEnd, std::shared_ptr<MemoryLog> log)
        : m_reply(std::move(reply)), m_slice(slice), m_closeAtEnd(closeAtEnd), m_log(std::move(log)) {}

    void Send(std::string_view bytes, std::chrono::milliseconds) override { m_log->sends.emplace_back(bytes); }

    Received Receive(std::string& into, std::chrono::milliseconds) override {
      if (m_at >= m_reply.size()) return m_closeAtEnd ? Received::kClosed : Received::kTimedOut;
      const std::size_t n = std::min(m_slice, m_reply.size() - m_at);
      into.append(m_reply, m_at, n);
      m_at += n;
      return Received::kData;
    }

   private:
    std::string m_reply;
    std::size_t m_slice;
    bool m_closeAtEnd;
    std::shared_ptr<MemoryLog> m_log;
    std::size_t m_at = 0;
  };

  std::string m_reply;
  std::size_t m_slice;
  bool m_closeAtEnd;
  std::shared_ptr<MemoryLog> m_log;
};

}  // namespace balance::scripted
