#include "balance/host_address.h"

// The resolver is the same call on both systems; only its header differs.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <memory>
#include <string>

#include "balance/ascii_text.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

std::string ResolverMessage(int error) {
#ifdef _WIN32
  return gai_strerrorA(error);  // the plain name would be the UTF-16 variant here
#else
  return gai_strerror(error);
#endif
}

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

Ipv4 ResolveHost(std::string_view host) {
  if (auto fixed = FixedHostAddress(host)) return *fixed;
  addrinfo hints{};
  hints.ai_family = AF_INET;  // IPv6 is never used
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  const int error = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
  if (error != 0 || found == nullptr) {
    throw RequestFailed(Failure::kResolve, "no IPv4 address for " + name + ": " + ResolverMessage(error) +
                                               " (resolver error " + std::to_string(error) + ")");
  }
  // Only the first address is tried.
  Ipv4 address;
  std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, address.size());
  return address;
}

}  // namespace balance
