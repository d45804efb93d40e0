#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace balance {

// An IPv4 address, most significant byte first.
using Ipv4 = std::array<std::uint8_t, 4>;

// The address of a host that needs no name lookup: "LOCALHOST" in any letter
// case is 127.0.0.1, and a dotted quad ("10.0.0.1") is used as written.
// Anything else goes to the system's resolver (nullopt here).
std::optional<Ipv4> FixedHostAddress(std::string_view host);

// The host's address: FixedHostAddress, else the first IPv4 address that the
// system's resolver gives (IPv6 is never used). Throws RequestFailed
// (kResolve) when there is none. On Windows, Winsock must be started first.
Ipv4 ResolveHost(std::string_view host);

}  // namespace balance
