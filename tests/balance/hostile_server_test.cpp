// Servers that misbehave on purpose. Each check against one must end in the
// connection-error notice (or, where the server did send a well-formed
// balance, exactly that balance) within its bound, hold no more than the
// client's bounds allow, and leave the client able to make the next check
// against a good server.
#include "balance/balance_check.h"

#include <gtest/gtest.h>

#include "balance/http_limits.h"
#include "balance/notices.h"
#include "balance/request_failed.h"
#include "http_test_support.h"
#include "script_server.h"

namespace balance::scripted {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::u16string kConnectionError(kConnectionErrorNotice);
constexpr std::string_view kBalanceBody = "x\nBalance_after=150.25\naccount=12345\nusername=Ivanov\n";
const std::u16string kBalanceNotice = u"Текущий баланс: 150.25 руб\rЛицевой счет: 12345\rИмя пользователя: Ivanov";

// More than any bound of the client lets it read: 2 MiB.
const std::string kFlood(2 * 1024 * 1024, 'a');

std::string Chunked(std::string_view body) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += 4096) {
    const std::string_view chunk = body.substr(at, 4096);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    out += size + std::string(chunk) + "\r\n";
  }
  return out + "0\r\n\r\n";
}

struct HostileCase {
  const char* name;          // a test name: letters, digits, underscores
  std::vector<Step> server;  // after the request has been read
  std::u16string notice = kConnectionError;
  std::optional<Failure> failure = std::nullopt;  // nullopt: the request itself succeeds
  milliseconds atMost = 3000ms;
  milliseconds exchangeLimit = kExchangeTimeLimit;
};

const std::vector<HostileCase>& Cases() {
  using std::string_literals::operator""s;
  static const std::vector<HostileCase> cases = {
      {.name = "StatusLineOverTheLineBound",
       .server = {Send("HTTP/1.1 200 " + std::string(20000, 'a') + "\r\n\r\n")},
       .failure = Failure::kLineTooLong},
      {.name = "HeaderLineOverTheLineBound",
       .server = {Send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n")},
       .failure = Failure::kLineTooLong},
      {.name = "HeaderBlockWithoutEnd",
       .server = {Send("HTTP/1.1 200 OK\r\n" + Repeated("X-Filler: " + std::string(1000, 'b') + "\r\n", 2000))},
       .failure = Failure::kHeaderTooLarge},
      {.name = "FloodOfContinueReplies",
       .server = {Send(Repeated("HTTP/1.1 100 Continue\r\n\r\n", 100000))},
       .failure = Failure::kTooManyContinues},
      // The store keeps the last cookies up to its bound, and the balance
      // is shown; the next request carries those cookies back.
      {.name = "SetCookieFlood",
       .server = {Send("HTTP/1.1 200 OK\r\n" + SetCookieLines(CookiePairs(1000)) +
                       "Connection: close\r\nContent-Length: " + std::to_string(kBalanceBody.size()) + "\r\n\r\n" +
                       std::string(kBalanceBody)),
                  Close()},
       .notice = kBalanceNotice},
      {.name = "NegativeContentLengthEndlessBody",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n" + kFlood)},
       .failure = Failure::kBodyTooLarge},
      {.name = "HugeContentLength",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n" + kFlood)},
       .failure = Failure::kBodyTooLarge},
      {.name = "ContentLengthOverTheBodyBound",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n"), HoldOpen()},
       .failure = Failure::kBodyTooLarge},
      {.name = "NonNumericContentLengthEndlessBody",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n" + kFlood)},
       .failure = Failure::kBodyTooLarge},
      {.name = "ChunkSizeOfSixteenHexDigits",
       .server = {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\n" + kFlood)},
       .failure = Failure::kBodyTooLarge},
      {.name = "ChunkSizeOfSeventeenHexDigits",
       .server = {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000001\r\nab\r\n0\r\n\r\n"),
                  HoldOpen()},
       .failure = Failure::kBodyTooLarge},
      {.name = "CloseInTheMiddleOfAChunk",
       .server = {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\nx\nBalance_after=1"), Close()},
       .failure = Failure::kClosed},
      {.name = "EndlessChunkedBody",
       .server = {Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(kFlood))},
       .failure = Failure::kBodyTooLarge},
      {.name = "EndlessUnframedBody",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + kFlood)},
       .failure = Failure::kBodyTooLarge},
      {.name = "NulInTheStatusLine",
       .server = {Send("HTTP/1.1 2\0"s
                       "00 OK\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(kBalanceBody.size()) + "\r\n\r\n" + std::string(kBalanceBody)),
                  Close()},
       .failure = Failure::kProtocol},
      {.name = "NulInTheBodyCutsTheReply",
       .server = {Send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 30\r\n\r\n"
                       "x\nBalance_after=1\0\naccount=2\nu\n"s),
                  Close()}},
      // NUL in a cookie: the cookie must never carry it into a later request
      // (checked on the next request below).
      {.name = "NulInHeaders",
       .server = {Send("HTTP/1.1 200 OK\r\nX-\0Odd: a\0b\r\nSet-Cookie: s=a\0b\r\nConnection: close\r\n"
                       "Content-Length: "s +
                       std::to_string(kBalanceBody.size()) + "\r\n\r\n" + std::string(kBalanceBody)),
                  Close()},
       .notice = kBalanceNotice},
      {.name = "InvalidBytesForTheCharset",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
                       "Content-Length: 40\r\n\r\nx\nBalance_after=1\xff\naccount=2\nusername=3\n"),
                  Close()},
       .notice = u"Текущий баланс: 1\uFFFD руб\rЛицевой счет: 2\rИмя пользователя: 3"},
      {.name = "ResetInTheMiddleOfTheBody",
       .server = {Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nx\nBalance_after=1\n"), Reset()}},
      // A good reply, but so slow that it ends after the whole-exchange bound
      // (lowered here from its real value so the test stays short).
      {.name = "GoodReplyAfterTheWholeExchangeBound",
       .server = {SendInPieces(Ok(kBalanceBody), 4, 100ms)},
       .failure = Failure::kExchangeTooLong,
       .atMost = 4000ms,
       .exchangeLimit = 2000ms},
  };
  return cases;
}

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileServer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileServer, EndsInItsNoticeWithinTheBoundAndTheNextCheckWorks) {
  const HostileCase& c = GetParam();
  std::vector<Step> hostile{ReadRequest()};
  hostile.insert(hostile.end(), c.server.begin(), c.server.end());
  const std::string good = Ok(kBalanceBody);
  ScriptServer server({hostile, {ReadRequest(), Send(good)}});
  HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  client.ExchangeTimeLimit = c.exchangeLimit;

  const auto started = Clock::now();
  const Outcome outcome = GetOutcome(client, "http://127.0.0.1/balance");
  const auto took = Clock::now() - started;
  const std::u16string notice = NoticeForCheck([&] {
    if (!outcome.text) throw RequestFailed(*outcome.failure, outcome.what);
    return *outcome.text;
  });
  EXPECT_EQ(notice, c.notice);
  if (c.failure) {
    EXPECT_EQ(outcome.failure, c.failure) << outcome.what;
  }
  EXPECT_LE(took, c.atMost);
  if (outcome.text) {
    EXPECT_LE(outcome.text->size(), kMaxBodyBytes);
  }

  // The next check, on the same client, against a good server.
  client.ExchangeTimeLimit = kExchangeTimeLimit;
  EXPECT_EQ(CheckBalance(client, "127.0.0.1"), kBalanceNotice);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].find('\0'), std::string::npos) << "a NUL went back to the server";
  EXPECT_EQ(requests[1].substr(requests[1].size() - 4), "\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Http, HostileServer, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace balance::scripted
