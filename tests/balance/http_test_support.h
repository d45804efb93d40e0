#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "balance/http_client.h"
#include "balance/request_failed.h"

namespace balance::scripted {

// The request that every check sends to host while no cookie is held.
inline std::string PlainRequest(std::string_view host) {
  return "GET /balance HTTP/1.1\r\n"
         "Host: " +
         std::string(host) +
         "\r\n"
         "Accept: text/html, */*\r\n"
         "Accept-Encoding: identity\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
         "\r\n";
}

// A reply with the status line, the header lines given (each with its CR
// LF), a Content-Length and the body.
inline std::string WithStatus(std::string_view statusLine, std::string_view body, std::string_view headers = "") {
  return std::string(statusLine) + "\r\n" + std::string(headers) + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + std::string(body);
}

// A 200 reply with the body and the header lines given.
inline std::string Ok(std::string_view body, std::string_view headers = "") {
  return WithStatus("HTTP/1.1 200 OK", body, headers);
}

// `piece`, `times` over.
inline std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The name=value pairs "c0=v", "c1=v", ... of `count` cookies (names from
// prefix + first on).
inline std::vector<std::string> CookiePairs(std::size_t count, std::size_t first = 0, std::string_view prefix = "c") {
  std::vector<std::string> pairs;
  for (std::size_t i = first; i < first + count; ++i) pairs.push_back(std::string(prefix) + std::to_string(i) + "=v");
  return pairs;
}

// "Set-Cookie" header lines, each with its CR LF, that set these cookies.
inline std::string SetCookieLines(const std::vector<std::string>& pairs) {
  std::string lines;
  for (const std::string& pair : pairs) lines += "Set-Cookie: " + pair + "\r\n";
  return lines;
}

// The plain request to host with a "Cookie" line per pair and the closing
// "Cookie2" line.
inline std::string RequestWithCookies(std::string_view host, const std::vector<std::string>& pairs) {
  std::string request = PlainRequest(host);
  request.resize(request.size() - 2);
  for (const std::string& pair : pairs) request += "Cookie: " + pair + "\r\n";
  return request + "Cookie2: $Version=\"1\"\r\n\r\n";
}

// What one Get gave: the text, or the kind of failure.
struct Outcome {
  std::optional<std::u16string> text;
  std::optional<Failure> failure;
  std::string what;  // the failure's message, for the test log
};

inline Outcome GetOutcome(HttpClient& client, std::string_view address) {
  Outcome outcome;
  try {
    outcome.text = client.Get(address);
  } catch (const RequestFailed& failed) {
    outcome.failure = failed.kind();
    outcome.what = failed.what();
  }
  return outcome;
}

// Wine hands a reset to the program as an ordinary close (recv gives 0 and
// no error is kept), so under Wine a reset cannot be told from a close.
inline bool ResetLooksLikeClose() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace balance::scripted
