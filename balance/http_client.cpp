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

// Drops the client's connection when the exchange ends before the reply has
// been read whole: the connection's state is then unknown. Released once the
// reply is read, after which the connection is as much in step with the
// server as it was before.
class DropConnectionUnlessReleased {
 public:
  explicit DropConnectionUnlessReleased(std::unique_ptr<Connection>& connection) : m_connection(connection) {}
  DropConnectionUnlessReleased(const DropConnectionUnlessReleased&) = delete;
  DropConnectionUnlessReleased& operator=(const DropConnectionUnlessReleased&) = delete;
  ~DropConnectionUnlessReleased() {
    if (!m_released) m_connection.reset();
  }
  void Release() { m_released = true; }

 private:
  std::unique_ptr<Connection>& m_connection;
  bool m_released = false;
};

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

// Replies that carry no body: what follows their head is dropped.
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
    : m_connector(std::move(connector)), m_charset(kDefaultCharset) {}
HttpClient::~HttpClient() = default;

std::u16string HttpClient::Get(std::string_view address) {
  const ExchangeWaits exchange(ExchangeTimeLimit, SteadyClock::now());
  const HttpAddress parsed = ParseHttpAddress(address);
  const std::string request =
      ComposeGetRequest(parsed, m_cookies.RequestLines(parsed.host, std::chrono::system_clock::now()));

  PollKeptConnection(exchange);
  if (!m_connection) {
    m_input.Clear();
    // The lookup takes what the resolver takes; the connect gets what is
    // left of the exchange after it.
    const Ipv4 hostAddress = m_connector->Resolve(parsed.host);
    m_connection =
        m_connector->Connect(hostAddress, exchange.Next(ConnectTimeout, Failure::kConnectTimeout, "connect"));
  }
  return Exchange(request, parsed.host, exchange);
}

void HttpClient::PollKeptConnection(const ExchangeWaits& exchange) {
  if (!m_connection) return;
  // A reset found here fails this check; the next one connects afresh.
  DropConnectionUnlessReleased guard(m_connection);
  for (;;) {
    m_input.Clear();  // stray bytes of an earlier reply never mix with the new one
    exchange.CheckTimeLeft("polling the kept connection");
    const Received received = m_connection->Receive(m_input.bytes, milliseconds(0));
    if (received == Received::kTimedOut) break;
    if (received == Received::kClosed) return;  // the guard closes our side too
  }
  m_input.Clear();
  guard.Release();
}

std::u16string HttpClient::Exchange(const std::string& request, const std::string& host,
                                    const ExchangeWaits& exchange) {
  DropConnectionUnlessReleased guard(m_connection);
  // The request goes out in one piece.
  m_connection->Send(request, exchange.Next(ReadTimeout, Failure::kSocket, "sending the request").length);

  ReplyReader reader(*m_connection, m_input, ReadTimeout, exchange);
  ReplyHead head = reader.ReadHead();
  // Cookies count whatever the status.
  m_cookies.Store(head.FindAll("Set-Cookie"), host, std::chrono::system_clock::now());

  std::string body;
  if (HasNoBody(head.status)) {
    reader.DropWhatArrivesWithin(kNoBodyDrainWait);
  } else {
    body = reader.ReadBody(head);
  }
  m_charset = ReplyCharset(head, m_charset);

  // The reply has been read whole: the connection can serve the next check
  // unless either side says it ends.
  guard.Release();
  if (reader.ServerClosed() || AsksToClose(head)) m_connection.reset();

  if (!IsSuccess(head)) throw RequestFailed(Failure::kProtocol, "reply status " + std::to_string(head.status));
  if (head.status == 204) return {};
  return DecodeText(body, m_charset);
}

}  // namespace balance
