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
      : reply_(std::move(reply)), slice_(slice), closeAtEnd_(closeAtEnd), log_(std::move(log)) {}

  Ipv4 Resolve(std::string_view) override { return {127, 0, 0, 1}; }

  std::unique_ptr<Connection> Connect(const Ipv4&, const Wait&) override {
    ++log_->connections;
    return std::make_unique<Stream>(reply_, slice_, closeAtEnd_, log_);
  }

 private:
  class Stream final : public Connection {
   public:
    Stream(std::string reply, std::size_t slice, bool closeAtEnd, std::shared_ptr<MemoryLog> log)
        : reply_(std::move(reply)), slice_(slice), closeAtEnd_(closeAtEnd), log_(std::move(log)) {}

    void Send(std::string_view bytes, std::chrono::milliseconds) override { log_->sends.emplace_back(bytes); }

    Received Receive(std::string& into, std::chrono::milliseconds) override {
      if (at_ >= reply_.size()) return closeAtEnd_ ? Received::kClosed : Received::kTimedOut;
      const std::size_t n = std::min(slice_, reply_.size() - at_);
      into.append(reply_, at_, n);
      at_ += n;
      return Received::kData;
    }

   private:
    std::string reply_;
    std::size_t slice_;
    bool closeAtEnd_;
    std::shared_ptr<MemoryLog> log_;
    std::size_t at_ = 0;
  };

  std::string reply_;
  std::size_t slice_;
  bool closeAtEnd_;
  std::shared_ptr<MemoryLog> log_;
};

}  // namespace balance::scripted
