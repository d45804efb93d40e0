#include "balance/http_client.h"

#include <algorithm>

#include "balance/ascii_text.h"
#include "balance/charset.h"
#include "balance/http_request.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// The charset a reply's body is read in before any reply has named one.
constexpr std::string_view kDefaultCharset = "ISO-8859-1";
constexpr std::uint16_t kHttpPort = 80;

milliseconds Remaining(SteadyClock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - SteadyClock::now()));
}

// `bound` limited to what is left of the exchange; a non-positive bound is
// no bound of its own.
milliseconds WaitWithin(milliseconds bound, SteadyClock::time_point deadline) {
  const milliseconds remaining = Remaining(deadline);
  return bound > milliseconds(0) ? std::min(bound, remaining) : remaining;
}

// The charset of a reply, from its "Content-Type": the charset parameter;
// without one "ISO-8859-1" for text, the previous reply's for anything
// else. Empty when there is no Content-Type.
std::string ReplyCharset(const ReplyHead& head, const std::string& previous) {
  const auto contentType = head.Find("Content-Type");
  if (!contentType) return {};
  std::string_view rest = *contentType;
  const std::string_view mediaType = TrimBlanks(rest.substr(0, rest.find(';')));
  while (rest.find(';') != std::string_view::npos) {
    rest.remove_prefix(rest.find(';') + 1);
    const std::string_view parameter = rest.substr(0, rest.find(';'));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!EqualsIgnoringCase(TrimBlanks(parameter.substr(0, equals)), "charset")) continue;
    std::string_view value = TrimBlanks(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  if (mediaType.size() >= 5 && EqualsIgnoringCase(mediaType.substr(0, 5), "text/")) {
    return std::string(kDefaultCharset);
  }
  return previous;
}

// Replies that carry no body: one is read only if bytes come at once.
bool HasNoBody(int status) { return status == 204 || status == 304 || (status >= 101 && status <= 199); }

// Whether the reply is the balance (true) or a failure. Redirects are not
// followed; a Location counts as one except on 201 Created.
bool IsSuccess(const ReplyHead& head) {
  const auto location = head.Find("Location");
  if (location && !TrimBlanks(*location).empty() && head.status != 201) return false;
  return head.status >= 200 && head.status <= 299;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(kHttpPort) {}
HttpClient::HttpClient(std::uint16_t port) : HttpClient(MakeTcpConnector(port)) {}
HttpClient::HttpClient(std::unique_ptr<Connector> connector)
    : connector_(std::move(connector)), charset_(kDefaultCharset) {}
HttpClient::~HttpClient() = default;

std::u16string HttpClient::Get(std::string_view address) {
  const auto deadline = SteadyClock::now() + ExchangeTimeLimit;
  const HttpAddress parsed = ParseHttpAddress(address);
  const std::string request =
      ComposeGetRequest(parsed, cookies_.RequestLines(parsed.host, std::chrono::system_clock::now()));

  PollKeptConnection(deadline);
  if (!connection_) {
    input_.Clear();
    connection_ = connector_->Connect(parsed.host, WaitWithin(ConnectTimeout, deadline));
  }
  try {
    return Exchange(request, parsed.host, deadline);
  } catch (const RequestFailed& failure) {
    // A reply that was read whole leaves the connection in step with the
    // server; after any other failure its state is unknown.
    if (failure.kind() != Failure::kProtocol) connection_.reset();
    throw;
  } catch (...) {
    connection_.reset();
    throw;
  }
}

void HttpClient::PollKeptConnection(SteadyClock::time_point deadline) {
  if (!connection_) return;
  try {
    for (;;) {
      input_.Clear();  // stray bytes of an earlier reply never mix with the new one
      if (SteadyClock::now() >= deadline) throw RequestFailed(Failure::kExchangeTooLong, "the exchange took too long");
      const Received received = connection_->Receive(input_.bytes, milliseconds(0));
      if (received == Received::kTimedOut) break;
      if (received == Received::kClosed) {
        connection_.reset();
        break;
      }
    }
  } catch (...) {
    // A reset found here fails this check; the next one connects afresh.
    connection_.reset();
    input_.Clear();
    throw;
  }
  input_.Clear();
}

std::u16string HttpClient::Exchange(const std::string& request, const std::string& host,
                                    SteadyClock::time_point deadline) {
  // The request goes out in one piece.
  connection_->Send(request, WaitWithin(ReadTimeout, deadline));

  ReplyReader reader(*connection_, input_, ReadWaits{ReadTimeout, deadline});
  ReplyHead head = reader.ReadHead();
  // Cookies count whatever the status.
  cookies_.Store(head.FindAll("Set-Cookie"), host, std::chrono::system_clock::now());

  std::string body;
  if (!HasNoBody(head.status) || reader.DataWithin(kNoBodyDrainWait)) body = reader.ReadBody(head);
  charset_ = ReplyCharset(head, charset_);

  // The reply has been read whole: the connection can serve the next check
  // unless either side says it ends.
  if (reader.ServerClosed() || AsksToClose(head)) connection_.reset();

  if (!IsSuccess(head)) throw RequestFailed(Failure::kProtocol, "reply status " + std::to_string(head.status));
  if (head.status == 204) return {};
  return DecodeText(body, charset_);
}

}  // namespace balance
