// Arbitrary "Set-Cookie" values, one a line after a first line naming the
// host: the store must stay within its bound, and every line it gives for a
// request must be one clean ASCII header line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "balance/cookie_store.h"
#include "balance/http_limits.h"

namespace {

bool IsCleanHeaderLine(std::string_view line) {
  for (char c : line) {
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return line.starts_with("Cookie: ") || line == "Cookie2: $Version=\"1\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstBreak = input.find('\n');
  const std::string_view host = input.substr(0, firstBreak);
  std::vector<std::string_view> setCookies;
  for (std::size_t at = firstBreak; at != std::string_view::npos && at < input.size();) {
    const std::size_t next = input.find('\n', at + 1);
    setCookies.push_back(input.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    at = next;
  }

  balance::CookieStore store;
  const auto now = std::chrono::system_clock::now();
  store.Store(setCookies, host, now);
  if (store.size() > balance::kMaxCookies) std::abort();

  const std::vector<std::string> lines = store.RequestLines(host, now);
  for (const std::string& line : lines) {
    if (!IsCleanHeaderLine(line)) std::abort();
  }
  if (!lines.empty() && lines.back() != "Cookie2: $Version=\"1\"") std::abort();

  for (std::string_view value : setCookies) (void)balance::ParseCookieDate(value);
  return 0;
}
