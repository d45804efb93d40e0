#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance/connection.h"
#include "balance/exchange_waits.h"

namespace balance {

struct HttpHeader {
  std::string name;
  std::string value;
};

// The status line and headers of one reply, every header line kept in the
// order received.
struct ReplyHead {
  int status = -1;
  std::vector<HttpHeader> headers;

  // The first header of that name (any letter case): where a header comes
  // more than once, the first one counts.
  std::optional<std::string_view> Find(std::string_view name) const;
  // Every header of that name, for those used in all their occurrences
  // ("Set-Cookie" and the like).
  std::vector<std::string_view> FindAll(std::string_view name) const;
};

// True for a "Connection" or "Proxy-Connection" header of "close" (blanks
// around it and letter case ignored): the server will close after the reply.
bool AsksToClose(const ReplyHead& head);

// Reply bytes that have arrived but have not been read yet. It belongs with
// the connection and lives as long as it does.
struct InputBuffer {
  std::string bytes;
  std::size_t read = 0;

  std::size_t Unread() const { return bytes.size() - read; }
  void Clear() {
    bytes.clear();
    read = 0;
  }
};

// Reads one reply off a connection, pulling bytes from it only when the
// buffer runs dry. It owns neither: tests feed it from memory in any slicing.
// Failures (time-outs, early closes, bounds) throw RequestFailed.
class ReplyReader {
 public:
  // Each wait for data lasts at most `readTimeout` (started afresh when data
  // arrives; non-positive: no bound of its own) and ends with the exchange.
  ReplyReader(Connection& connection, InputBuffer& input, std::chrono::milliseconds readTimeout, ExchangeWaits exchange)
      : m_connection(connection), m_input(input), m_readTimeout(readTimeout), m_exchange(exchange) {}

  // The status line and headers, "100 Continue" replies skipped.
  ReplyHead ReadHead();

  // The body, framed by the head: chunked, Content-Length, or up to the
  // server's close. A chunked body's trailer lines are added to the head.
  std::string ReadBody(ReplyHead& head);

  // For a reply that has no body: drops the bytes already buffered and those
  // that arrive within `window`, and waits no longer (nor past the end of the
  // exchange). Bytes that come later are left for the next poll.
  void DropWhatArrivesWithin(std::chrono::milliseconds window);

  // True once the server has ended the stream.
  bool ServerClosed() const { return m_closed; }

 private:
  ReplyHead ReadOneHead();
  // One line without its line end; nullopt when the server closed before its
  // LF. `blockBytes`, when given, counts the bytes towards the header bound.
  std::optional<std::string> ReadLine(std::size_t* blockBytes);
  // Moves up to `count` buffered bytes to the end of `into`.
  void Take(std::string& into, std::size_t count);
  // Waits for more bytes; false when the server has closed.
  bool Fill();
  // One wait of at most `wait` for more bytes: kData or kTimedOut, or
  // kClosed, which is also remembered.
  Received ReceiveWithin(std::chrono::milliseconds wait);

  Connection& m_connection;
  InputBuffer& m_input;
  std::chrono::milliseconds m_readTimeout;
  ExchangeWaits m_exchange;
  bool m_closed = false;
};

}  // namespace balance
