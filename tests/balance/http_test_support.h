#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balance/http_client.h"
#include "balance/request_failed.h"

namespace balance::scripted {

// The request that every check sends to host while no cookie is held.
inline std::string PlainRequest(std::string_view host) {
  return "GET /balance HTTP/1.1\r\n"
         "Host: " + std::string(host) + "\r\n"
         "Accept: text/html, */*\r\n"
         "Accept-Encoding: identity\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
         "\r\n";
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

}  // namespace balance::scripted
