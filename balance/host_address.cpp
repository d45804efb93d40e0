#include "balance/host_address.h"

#include "balance/ascii_text.h"

namespace balance {
namespace {

// Four decimal numbers 0 to 255, one to three digits each, between dots.
std::optional<Ipv4> DottedQuad(std::string_view host) {
  Ipv4 address{};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= host.size() || host[at] != '.') return std::nullopt;
      ++at;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (at < host.size() && host[at] >= '0' && host[at] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(host[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    address[part] = static_cast<std::uint8_t>(value);
  }
  if (at != host.size()) return std::nullopt;
  return address;
}

}  // namespace

std::optional<Ipv4> FixedHostAddress(std::string_view host) {
  if (EqualsIgnoringCase(host, "localhost")) return Ipv4{127, 0, 0, 1};
  return DottedQuad(host);
}

}  // namespace balance
