#pragma once

// The sample balance reply, byte for byte as the demo's and the tests'
// balance server sends it (tests/e2e/harness/balance_server.py), for the
// benchmarks' loopback server.
#include <string>

namespace demo {

// The sample reply body: a typical balance whose user name is Cyrillic
// ("Петров"), in windows-1251.
inline std::string SampleBody() {
  return "ok\r\nBalance_after=1250.75\r\naccount=100234567\r\nusername=\xCF\xE5\xF2\xF0\xEE\xE2\r\n";
}

// The whole reply around a body in windows-1251: the charset named, the
// length given, and the connection closed after it.
inline std::string ReplyWithBody(const std::string& body) {
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/plain; charset=windows-1251\r\n"
         "Content-Length: " +
         std::to_string(body.size()) +
         "\r\n"
         "Connection: close\r\n"
         "\r\n" +
         body;
}

}  // namespace demo
