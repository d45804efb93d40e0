#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "balance/connection.h"
#include "balance/cookie_store.h"
#include "balance/exchange_waits.h"
#include "balance/http_limits.h"
#include "balance/http_reply.h"

namespace balance {

// The HTTP/1.1 client of the balance check. One object lives for the whole
// run and carries from one Get to the next: the open connection (or none)
// with its input buffer, the cookie store, and the charset of the most
// recent reply.
class HttpClient {
 public:
  // TCP to port 80, as the program always asks.
  HttpClient();
  // TCP to another port of the host (tests run their server on a free one).
  explicit HttpClient(std::uint16_t port);
  // Connections from elsewhere (tests: bytes from memory).
  explicit HttpClient(std::unique_ptr<Connector> connector);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Bound on the TCP connect, and on each wait for reply data; zero or less:
  // no bound of their own, only the exchange's.
  std::chrono::milliseconds ConnectTimeout{0};
  std::chrono::milliseconds ReadTimeout{0};
  // Bound on the whole exchange, connect included.
  std::chrono::milliseconds ExchangeTimeLimit{kExchangeTimeLimit};

  // GETs an "http://host/path" address and returns the reply body decoded to
  // text. Throws on every failure (RequestFailed, or std::bad_alloc).
  std::u16string Get(std::string_view address);

  // True while a connection from an earlier Get is kept open.
  bool HasConnection() const { return m_connection != nullptr; }

 private:
  // Reads what a kept connection received since the last Get and throws it
  // away; closes the connection when the server has closed it.
  void PollKeptConnection(const ExchangeWaits& exchange);
  std::u16string Exchange(const std::string& request, const std::string& host, const ExchangeWaits& exchange);

  std::unique_ptr<Connector> m_connector;
  std::unique_ptr<Connection> m_connection;
  InputBuffer m_input;
  CookieStore m_cookies;
  // The charset of the most recent reply (empty: none).
  std::string m_charset;
};

}  // namespace balance
