// Arbitrary bytes as a server's reply, cut into slices of a size the input
// chooses: reading must end in text or a RequestFailed, never overrun a
// bound, and send the request exactly once.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "../balance/memory_connection.h"
#include "balance/http_client.h"
#include "balance/http_limits.h"
#include "balance/request_failed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: slice size (low 6 bits, 0 meaning all at once) and whether
  // the server closes at the end (top bit) or falls silent.
  const std::size_t slice = (data[0] & 0x3F) == 0 ? size : (data[0] & 0x3F);
  const bool closeAtEnd = (data[0] & 0x80) != 0;
  std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);

  auto log = std::make_shared<balance::scripted::MemoryLog>();
  balance::HttpClient client(
      std::make_unique<balance::scripted::MemoryConnector>(std::move(reply), slice, closeAtEnd, log));
  client.ConnectTimeout = client.ReadTimeout = std::chrono::milliseconds(5000);
  for (int check = 0; check < 2; ++check) {
    try {
      const std::u16string text = client.Get("http://lk.example.net/balance");
      if (text.size() > balance::kMaxBodyBytes) std::abort();
    } catch (const balance::RequestFailed&) {
    }
  }
  if (log->sends.empty() || log->sends.size() > 2) std::abort();
  return 0;
}
