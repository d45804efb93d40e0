#include "balance/balance_check.h"

#include "balance/notices.h"

namespace balance {
namespace {

// "http://" + host + "/balance": the one address the program asks.
std::string BalanceAddress(std::string_view host) { return "http://" + std::string(host) + "/balance"; }

}  // namespace

std::string_view ConfiguredBalanceHost() { return BALANCE_SERVER_HOST; }

std::u16string CheckBalance(HttpClient& client, std::string_view host) noexcept {
  return NoticeForCheck([&] { return client.Get(BalanceAddress(host)); });
}

}  // namespace balance
