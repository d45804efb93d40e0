#pragma once

#include <string>
#include <string_view>

#include "balance/http_client.h"

namespace balance {

// The balance server's host as the build set it (CMake's BALANCE_HOST).
std::string_view ConfiguredBalanceHost();

// One balance check: GET the balance address with client, then the notice for
// the reply. Every failure becomes the connection-error notice; nothing is
// thrown.
std::u16string CheckBalance(HttpClient& client, std::string_view host) noexcept;

}  // namespace balance
