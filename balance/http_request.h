#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace balance {

// The parts of an "http://host/path" address that the request uses.
struct HttpAddress {
  std::string host;    // as written
  std::string target;  // the path as written ("/" when none)
};

// Splits an address; throws RequestFailed (kAddress) for anything but plain
// "http://" with a host of printable ASCII and no port, user or IPv6 literal.
HttpAddress ParseHttpAddress(std::string_view address);

// The bytes of one GET: request line, Host, Accept, Accept-Encoding and
// User-Agent, then `extraLines` (the cookie lines, without line ends), then
// the empty line; CR LF after every line, no body.
std::string ComposeGetRequest(const HttpAddress& address, const std::vector<std::string>& extraLines);

}  // namespace balance
