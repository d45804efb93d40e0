// The client against a scripted server on 127.0.0.1: the exact request bytes,
// connections kept and closed, cookies carried from check to check, and the
// waits. Each case is its own test, so the slow ones run side by side.
#include "balance/http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "balance/http_limits.h"
#include "balance/request_failed.h"
#include "http_test_support.h"
#include "script_server.h"

namespace balance::scripted {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A check that involves no wait takes well under this, even under Wine on a
// busy machine.
constexpr milliseconds kQuick = 3000ms;
// A failure that should come after one 5-second wait: not before 4.5 s, and
// not after 15 s.
constexpr milliseconds kWaitLow = 4500ms;
constexpr milliseconds kWaitHigh = 15000ms;

const std::string kRequest = PlainRequest("127.0.0.1");

// The plain request with the given "Cookie" lines and the closing "Cookie2".
std::string RequestWithCookies(const std::vector<std::string>& pairs) {
  return scripted::RequestWithCookies("127.0.0.1", pairs);
}

struct Check {
  std::optional<std::u16string> text;  // nullopt: the check fails
  std::optional<Failure> failure;
  int afterMarks = 0;  // the server has passed this many marks first
  milliseconds atLeast{0};
  milliseconds atMost{kQuick};
};

Check Gives(std::u16string text, int afterMarks = 0) { return {std::move(text), std::nullopt, afterMarks}; }
Check Fails(Failure failure, int afterMarks = 0) { return {std::nullopt, failure, afterMarks}; }
Check FailsAfterWait(Failure failure) { return {std::nullopt, failure, 0, kWaitLow, kWaitHigh}; }

struct ExchangeCase {
  const char* name;  // a test name: letters, digits, underscores
  Script script;
  std::vector<Check> checks;
  std::vector<std::string> requests = {};  // what the server read, in order
  int connections = 1;
  milliseconds exchangeLimit = kExchangeTimeLimit;
};

const std::vector<ExchangeCase>& Cases() {
  static const std::vector<ExchangeCase> cases = {
      {.name = "FirstRequestIsExact",
       .script = {{ReadRequest(), Send(Ok("x\nBalance_after=1"))}},
       .checks = {Gives(u"x\nBalance_after=1")},
       .requests = {kRequest}},
      {.name = "ReplyPlayedByteByByte",
       .script = {{ReadRequest(), SendInPieces(Ok("abc", "Content-Type: text/plain\r\n"), 1, 0ms)}},
       .checks = {Gives(u"abc")},
       .requests = {kRequest}},
      {.name = "KeptConnectionServesTheNextCheck",
       .script = {{ReadRequest(), Send(Ok("1")), ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2")},
       .requests = {kRequest, kRequest},
       .connections = 1},
      {.name = "ConnectionCloseMakesANewConnection",
       .script = {{ReadRequest(), Send(Ok("1", "Connection:  Close \r\n")), HoldOpen()},
                  {ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2")},
       .requests = {kRequest, kRequest},
       .connections = 2},
      {.name = "ProxyConnectionCloseMakesANewConnection",
       .script = {{ReadRequest(), Send(Ok("1", "Proxy-Connection: close\r\n")), HoldOpen()},
                  {ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2")},
       .connections = 2},
      {.name = "ServerClosesIdleKeptConnection",
       .script = {{ReadRequest(), Send(Ok("1")), Close(), Mark()}, {ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2", 1)},
       .requests = {kRequest, kRequest},
       .connections = 2},
      {.name = "StrayBytesOfAnEarlierReplyAreDropped",
       .script = {{ReadRequest(), Send(Ok("1") + "HTTP/1.1 500 Stray\r\n\r\n"), Mark(), ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2", 1)},
       .requests = {kRequest, kRequest}},
      {.name = "CookiesCarriedAndReplacedInPlace",
       .script = {{ReadRequest(), Send(Ok("1", "Set-Cookie: sid=a1; Path=/\r\nSet-Cookie: lang=ru\r\n")), ReadRequest(),
                   Send(Ok("2", "Set-Cookie: SID=b2\r\n")), ReadRequest(), Send(Ok("3"))}},
       .checks = {Gives(u"1"), Gives(u"2"), Gives(u"3")},
       .requests = {kRequest, RequestWithCookies({"sid=a1", "lang=ru"}), RequestWithCookies({"SID=b2", "lang=ru"})}},
      {.name = "CookiesNeverSent",
       .script = {{ReadRequest(),
                   Send(Ok("1",
                           "Set-Cookie: deep=1; Path=/balance\r\n"
                           "Set-Cookie: safe=1; Secure\r\n"
                           "Set-Cookie: empty=\r\n"
                           "Set-Cookie: foreign=1; Domain=example.net\r\n"
                           "Set-Cookie: novalue\r\n"
                           "Set-Cookie: sent=1; Domain=127.0.0.1; Path=/; HttpOnly\r\n")),
                   ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2")},
       .requests = {kRequest, RequestWithCookies({"sent=1"})}},
      {.name = "CookiesExpireAndCountWhateverTheStatus",
       .script = {{ReadRequest(),
                   Send(WithStatus("HTTP/1.1 404 Not Found", "no",
                                   "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nSet-Cookie: c=3\r\n"
                                   "Set-Cookie: d=4; Max-Age=3600\r\n")),
                   ReadRequest(),
                   Send(Ok("2",
                           "Set-Cookie: a=x; Max-Age=0\r\n"
                           "Set-Cookie: b=y; Expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
                           "Set-Cookie: c=z; Expires=Fri, 31 Dec 9999 23:59:59 GMT\r\n")),
                   ReadRequest(), Send(Ok("3"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2"), Gives(u"3")},
       .requests = {kRequest, RequestWithCookies({"a=1", "b=2", "c=3", "d=4"}), RequestWithCookies({"c=z", "d=4"})}},
      {.name = "RedirectIsNotFollowed",
       .script = {{ReadRequest(), Send(WithStatus("HTTP/1.1 302 Found", "moved", "Location: http://127.0.0.1/x\r\n")),
                   ReadRequest(), Send(Ok("2"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "OkWithLocationFails",
       .script = {{ReadRequest(), Send(Ok("1", "Location: /elsewhere\r\n")), ReadRequest(), Send(Ok("2"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "CreatedWithLocationSucceeds",
       .script = {{ReadRequest(), Send(WithStatus("HTTP/1.1 201 Created", "1", "Location: /new\r\n"))}},
       .checks = {Gives(u"1")}},
      {.name = "NoContentThenNextCheck",
       .script = {{ReadRequest(), Send("HTTP/1.1 204 No Content\r\n\r\n"), ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u""), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "NotFoundWithCloseMakesANewConnection",
       .script = {{ReadRequest(), Send(WithStatus("HTTP/1.1 404 Not Found", "gone", "Connection: close\r\n")),
                   HoldOpen()},
                  {ReadRequest(), Send(Ok("2"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2")},
       .requests = {kRequest, kRequest},
       .connections = 2},
      // Replies without a body end within the drain wait, whatever follows
      // them, and keep the connection for the next check.
      {.name = "NotModifiedStrayBytesThenSilence",
       .script = {{ReadRequest(), Send("HTTP/1.1 304 Not Modified\r\n\r\n\r\n"), ReadRequest(), Send(Ok("2"))}},
       .checks = {{std::nullopt, Failure::kProtocol, 0, kNoBodyDrainWait, kQuick}, Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "InformationalReplyThenSilence",
       .script = {{ReadRequest(), Send("HTTP/1.1 102 Processing\r\n\r\n"), ReadRequest(), Send(Ok("2"))}},
       .checks = {{std::nullopt, Failure::kProtocol, 0, kNoBodyDrainWait, kQuick}, Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "NoContentLateBodyIsLeftForThePoll",
       .script = {{ReadRequest(), Send("HTTP/1.1 204 No Content\r\n\r\n"), Pause(600ms), Send("late body"), Mark(),
                   ReadRequest(), Send(Ok("2"))}},
       .checks = {{u"", std::nullopt, 0, kNoBodyDrainWait, kQuick}, Gives(u"2", 1)},
       .requests = {kRequest, kRequest}},
      {.name = "NotFoundBodyReadOff",
       .script = {{ReadRequest(), Send(WithStatus("HTTP/1.1 404 Not Found", std::string(300, 'n'))), ReadRequest(),
                   Send(Ok("2"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "ServerErrorChunkedBodyReadOff",
       .script = {{ReadRequest(),
                   Send("HTTP/1.1 500 Internal\r\nTransfer-Encoding: chunked\r\n\r\n5\r\noops!\r\n0\r\nX: t\r\n\r\n"),
                   ReadRequest(), Send(Ok("2"))}},
       .checks = {Fails(Failure::kProtocol), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "ShortBodyThenCloseSucceeds",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x')),
                   Pause(200ms), Close()},
                  {ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(std::u16string(40, u'x')), Gives(u"2")},
       .connections = 2},
      {.name = "ShortBodyThenSilenceFails",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x')),
                   HoldOpen()}},
       .checks = {FailsAfterWait(Failure::kReadTimeout)}},
      {.name = "ChunkedWithTrailersByteByByte",
       .script = {{ReadRequest(),
                   SendInPieces("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "4\r\nWiki\r\n5\r\npedia\r\n0\r\nExpires: never\r\n\r\n",
                                1, 0ms),
                   ReadRequest(), Send(Ok("2"))}},
       .checks = {Gives(u"Wikipedia"), Gives(u"2")},
       .requests = {kRequest, kRequest}},
      {.name = "ChunkedClosedInTheMiddleFails",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nWiki"), Pause(200ms),
                   Close()}},
       .checks = {Fails(Failure::kClosed)}},
      {.name = "TextWithoutCharsetIsLatin1",
       .script = {{ReadRequest(), Send(Ok("\xC0\xFF", "Content-Type: text/plain\r\n"))}},
       .checks = {Gives(u"\u00C0\u00FF")}},
      {.name = "Windows1251",
       .script = {{ReadRequest(),
                   Send(Ok("\xC1\xE0\xEB\xE0\xED\xF1", "Content-Type: text/plain; charset=windows-1251\r\n"))}},
       .checks = {Gives(u"Баланс")}},
      {.name = "Utf8ByteOrderMarkKept",
       .script = {{ReadRequest(), Send(Ok("\xEF\xBB\xBF"
                                          "\xD0\x91"
                                          "a",
                                          "Content-Type: text/html; charset=\"UTF-8\"\r\n"))}},
       .checks = {Gives(u"\uFEFFБa")}},
      {.name = "OtherTypesKeepThePreviousCharset",
       .script = {{ReadRequest(), Send(Ok("\xC1", "Content-Type: text/plain; charset=windows-1251\r\n")), ReadRequest(),
                   Send(Ok("\xC1", "Content-Type: application/octet-stream\r\n")), ReadRequest(), Send(Ok("\xC1"))}},
       .checks = {Gives(u"Б"), Gives(u"Б"), Gives(u"\u00C1")}},
      {.name = "GzipBodyLeftAsItCame",
       .script = {{ReadRequest(), Send(Ok(std::string("\x1F\x8B\x08\x00", 4),
                                          "Content-Encoding: gzip\r\nContent-Type: application/x-gzip\r\n"))}},
       .checks = {Gives(std::u16string(u"\u001F\u008B\u0008\u0000", 4))}},
      {.name = "SilentServerFailsAfterTheReadTimeout",
       .script = {{ReadRequest(), HoldOpen()}},
       .checks = {FailsAfterWait(Failure::kReadTimeout)},
       .requests = {kRequest}},
      {.name = "AByteEveryFourSecondsIsNoTimeout",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n"), Pause(4000ms),
                   SendInPieces("abc", 1, 4000ms)}},
       .checks = {{u"abc", std::nullopt, 0, 11000ms, 20000ms}}},
      {.name = "WholeExchangeIsBounded",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"),
                   SendInPieces(std::string(20, 'x'), 1, 1000ms), HoldOpen()}},
       .checks = {{std::nullopt, Failure::kExchangeTooLong, 0, 5500ms, 10000ms}},
       .exchangeLimit = 6000ms},
      {.name = "BodyBoundOverTcp",
       .script = {{ReadRequest(), Send("HTTP/1.1 200 OK\r\n\r\n" + std::string(kMaxBodyBytes + 1, 'b')), HoldOpen()},
                  {ReadRequest(), Send(Ok("2"))}},
       .checks = {Fails(Failure::kBodyTooLarge), Gives(u"2")},
       .connections = 2},
      // One cookie over the bound: the first one set makes room, the check
      // and the next one succeed, and the next carries the 50 latest back.
      {.name = "CookieBoundMakesRoom",
       .script = {{ReadRequest(), Send(Ok("1", SetCookieLines(CookiePairs(kMaxCookies + 1)))), ReadRequest(),
                   Send(Ok("2"))}},
       .checks = {Gives(u"1"), Gives(u"2")},
       .requests = {kRequest, RequestWithCookies(CookiePairs(kMaxCookies, 1))}},
  };
  return cases;
}

void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, PlaysOut) {
  const ExchangeCase& c = GetParam();
  ScriptServer server(c.script);
  HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  client.ExchangeTimeLimit = c.exchangeLimit;

  for (std::size_t i = 0; i < c.checks.size(); ++i) {
    const Check& check = c.checks[i];
    SCOPED_TRACE("check " + std::to_string(i + 1));
    ASSERT_TRUE(server.WaitForMarks(check.afterMarks, 10s));
    const auto started = Clock::now();
    const Outcome outcome = GetOutcome(client, "http://127.0.0.1/balance");
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    EXPECT_EQ(outcome.text, check.text);
    EXPECT_EQ(outcome.failure, check.failure) << outcome.what;
    EXPECT_GE(took, check.atLeast);
    EXPECT_LE(took, check.atMost);
  }
  if (!c.requests.empty()) {
    EXPECT_EQ(server.Requests(), c.requests);
  }
  EXPECT_EQ(server.Connections(), c.connections);
}

INSTANTIATE_TEST_SUITE_P(Http, Exchange, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

TEST(KeptConnection, ResetFailsOneCheckAndTheNextConnectsAfresh) {
  ScriptServer server({{ReadRequest(), Send(Ok("1")), Reset(), Mark()}, {ReadRequest(), Send(Ok("2"))}});
  HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  ASSERT_EQ(GetOutcome(client, "http://127.0.0.1/balance").text, u"1");
  ASSERT_TRUE(client.HasConnection());
  ASSERT_TRUE(server.WaitForMarks(1, 10s));

  const Outcome afterReset = GetOutcome(client, "http://127.0.0.1/balance");
  if (ResetLooksLikeClose()) {
    EXPECT_EQ(afterReset.text, u"2") << afterReset.what;
  } else {
    EXPECT_EQ(afterReset.failure, Failure::kSocket) << afterReset.what;
    EXPECT_FALSE(client.HasConnection());
    EXPECT_EQ(GetOutcome(client, "http://127.0.0.1/balance").text, u"2");
  }
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{kRequest, kRequest}));
  EXPECT_EQ(server.Connections(), 2);
}

// A body cut by a reset is not the short body of a close (which would count
// as the whole reply): the check fails, and the next one connects afresh.
TEST(Reset, InTheMiddleOfTheBodyIsASocketFailure) {
  ScriptServer server({{ReadRequest(), Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x')),
                        Pause(200ms), Reset()},
                       {ReadRequest(), Send(Ok("2"))}});
  HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  const Outcome cut = GetOutcome(client, "http://127.0.0.1/balance");
  if (ResetLooksLikeClose()) {
    EXPECT_EQ(cut.text, std::u16string(40, u'x')) << cut.what;
  } else {
    EXPECT_EQ(cut.failure, Failure::kSocket) << cut.what;
  }
  EXPECT_FALSE(client.HasConnection());
  EXPECT_EQ(GetOutcome(client, "http://127.0.0.1/balance").text, u"2");
  EXPECT_EQ(server.Connections(), 2);
}

// A connector whose name lookup takes `lookup`, and which records the wait
// that it is given for the connect (and then lets that wait run out).
class SlowLookupConnector final : public Connector {
 public:
  SlowLookupConnector(milliseconds lookup, std::optional<Wait>& given) : m_lookup(lookup), m_given(given) {}
  Ipv4 Resolve(std::string_view) override {
    std::this_thread::sleep_for(m_lookup);
    return {127, 0, 0, 1};
  }
  std::unique_ptr<Connection> Connect(const Ipv4&, const Wait& wait) override {
    m_given = wait;
    throw wait.Expired("connect");
  }

 private:
  milliseconds m_lookup;
  std::optional<Wait>& m_given;
};

// The name lookup cannot be cut short, but the connect after it only gets
// what is left of the whole exchange.
TEST(Connect, WaitIsComputedAfterTheNameLookup) {
  const struct {
    const char* name;
    milliseconds lookup, connectTimeout;
    std::optional<Failure> connectRunsOut;  // nullopt: no connect is tried
    milliseconds longestConnectWait;
  } cases[] = {
      {"exchange bound first", 300ms, 5000ms, Failure::kExchangeTooLong, 700ms},
      {"connect time-out first", 300ms, 200ms, Failure::kConnectTimeout, 200ms},
      {"lookup longer than the exchange", 1100ms, 5000ms, std::nullopt, 0ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Wait> given;
    HttpClient client(std::make_unique<SlowLookupConnector>(c.lookup, given));
    client.ConnectTimeout = c.connectTimeout;
    client.ReadTimeout = 5000ms;
    client.ExchangeTimeLimit = 1000ms;
    const Outcome outcome = GetOutcome(client, "http://lk.example.net/balance");
    if (!c.connectRunsOut) {
      EXPECT_FALSE(given);
      EXPECT_EQ(outcome.failure, Failure::kExchangeTooLong) << outcome.what;
      continue;
    }
    ASSERT_TRUE(given);
    EXPECT_EQ(given->onTimeout, *c.connectRunsOut);
    EXPECT_LE(given->length, c.longestConnectWait);
    EXPECT_EQ(outcome.failure, *c.connectRunsOut) << outcome.what;
  }
}

TEST(Connect, RefusedPortFailsAtOnce) {
  RefusingPort refusing;
  HttpClient client(refusing.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  const auto started = Clock::now();
  const Outcome outcome = GetOutcome(client, "http://127.0.0.1/balance");
  EXPECT_EQ(outcome.failure, Failure::kConnect) << outcome.what;
  EXPECT_LT(Clock::now() - started, kQuick);
}

TEST(Connect, UnansweredConnectGivesUpAfterTheTimeout) {
  SilentPort silent;
  if (!silent.ok()) GTEST_SKIP() << "this system answers every connect";
  HttpClient client(silent.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  const auto started = Clock::now();
  const Outcome outcome = GetOutcome(client, "http://127.0.0.1/balance");
  const auto took = Clock::now() - started;
  EXPECT_EQ(outcome.failure, Failure::kConnectTimeout) << outcome.what;
  EXPECT_GE(took, kWaitLow);
  EXPECT_LE(took, kWaitHigh);
}

// A name that the resolver really looks up, and that names nothing (names
// under .invalid never resolve).
TEST(Connect, NameWithoutAddressFailsInTheResolver) {
  RefusingPort refusing;
  HttpClient client(refusing.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  const Outcome outcome = GetOutcome(client, "http://orvanta-balance.invalid/balance");
  EXPECT_EQ(outcome.failure, Failure::kResolve) << outcome.what;
  EXPECT_NE(outcome.what.find("orvanta-balance.invalid"), std::string::npos) << outcome.what;
}

TEST(Connect, LocalhostInAnyCaseIsLoopback) {
  ScriptServer server({{ReadRequest(), Send(Ok("1"))}});
  HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  EXPECT_EQ(GetOutcome(client, "http://LocalHost/balance").text, u"1");
  EXPECT_EQ(server.Requests(), std::vector<std::string>{PlainRequest("LocalHost")});
}

TEST(Connect, UnusableAddressesFailBeforeAnyConnect) {
  for (const char* address : {"https://127.0.0.1/balance", "127.0.0.1/balance", "http:///balance",
                              "http://127.0.0.1:8080/balance", "http://user@127.0.0.1/balance"}) {
    SCOPED_TRACE(address);
    RefusingPort refusing;
    HttpClient client(refusing.port());
    EXPECT_EQ(GetOutcome(client, address).failure, Failure::kAddress);
  }
}

}  // namespace
}  // namespace balance::scripted
