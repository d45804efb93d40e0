#include "balance/http_client.h"

#include <stdexcept>

namespace balance {

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

std::u16string HttpClient::Get(std::string_view) {
  throw std::runtime_error("not implemented yet");
}

}  // namespace balance
