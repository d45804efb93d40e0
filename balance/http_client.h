#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace balance {

// The HTTP/1.1 client of the balance check. One object lives for the whole
// run and carries from one Get to the next: the open connection (or none)
// with its input buffer, the cookie store, and the charset of the most
// recent reply.
class HttpClient {
 public:
  HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Bound on the TCP connect, and on each wait for reply data.
  std::chrono::milliseconds ConnectTimeout{0};
  std::chrono::milliseconds ReadTimeout{0};

  // GETs an "http://host/path" address and returns the reply body decoded to
  // text. Throws on every failure.
  std::u16string Get(std::string_view address);
};

}  // namespace balance
