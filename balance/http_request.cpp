/*
 * Turns an address into the bytes of one GET in two steps. ParseHttpAddress rejects or splits the
 * address, and ComposeGetRequest writes the resulting parts out as they stand. The composer
 * therefore relies on the parser to keep blanks, CR and LF out of host and target, since any of
 * them would change the request's lines.
 */
#include "balance/http_request.h"

#include "balance/ascii_text.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kAccept = "text/html, */*";
// Only "identity" is offered: bodies are never unpacked.
constexpr std::string_view kAcceptEncoding = "identity";
constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
// unsigned, they fail the second.
bool IsPrintableAscii(char c) { return c > ' ' && c < 0x7F; }

[[noreturn]] void BadAddress(std::string_view address, const char* why) {
  throw RequestFailed(Failure::kAddress, "bad address \"" + std::string(address) + "\": " + why);
}

}  // namespace

HttpAddress ParseHttpAddress(std::string_view address) {
  if (address.size() < kScheme.size() || !EqualsIgnoringCase(address.substr(0, kScheme.size()), kScheme)) {
    BadAddress(address, "not http://");
  }
  std::string_view rest = address.substr(kScheme.size());
  const std::size_t pathAt = rest.find('/');
  std::string_view host = rest.substr(0, pathAt);
  std::string_view target = pathAt == std::string_view::npos ? "/" : rest.substr(pathAt);
  if (host.empty()) BadAddress(address, "no host");
  for (char c : host) {
    // The port is always the connector's; user names and IPv6 are not used.
    if (!IsPrintableAscii(c) || c == ':' || c == '@' || c == '[' || c == '?' || c == '#') {
      BadAddress(address, "host not usable");
    }
  }
  for (char c : target) {
    if (!IsPrintableAscii(c)) BadAddress(address, "path not printable ASCII");
  }
  return {std::string(host), std::string(target)};
}

std::string ComposeGetRequest(const HttpAddress& address, const std::vector<std::string>& extraLines) {
  std::string request;
  request.reserve(256);
  auto line = [&](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    request.append(a).append(b).append(c).append("\r\n");
  };
  line("GET ", address.target, " HTTP/1.1");
  line("Host: ", address.host);
  line("Accept: ", kAccept);
  line("Accept-Encoding: ", kAcceptEncoding);
  line("User-Agent: ", kUserAgent);
  for (const std::string& extra : extraLines) line(extra);
  // A bare CR LF ends the header block; without it the server would keep waiting for more headers.
  line("");
  return request;
}

}  // namespace balance
