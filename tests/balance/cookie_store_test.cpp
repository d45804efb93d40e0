#include "balance/cookie_store.h"

#include <gtest/gtest.h>

#include "balance/http_limits.h"
#include "http_test_support.h"

namespace balance {
namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;
using scripted::CookiePairs;

Clock::time_point At(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return std::chrono::sys_days(std::chrono::year(y) / m / d) + std::chrono::hours(hh) + std::chrono::minutes(mm) +
         std::chrono::seconds(ss);
}

TEST(CookieDate, ReadsTheFormsServersSend) {
  const struct {
    const char* text;
    std::optional<Clock::time_point> when;
  } cases[] = {
      {"Wed, 09 Jun 2021 10:18:14 GMT", At(2021, 6, 9, 10, 18, 14)},
      {"Sunday, 06-Nov-94 08:49:37 GMT", At(1994, 11, 6, 8, 49, 37)},
      {"Sun Nov  6 08:49:37 1994", At(1994, 11, 6, 8, 49, 37)},
      {"Thu, 01-Jan-70 00:00:01 GMT", At(1970, 1, 1, 0, 0, 1)},
      {"01 jan 2030 23:59:59", At(2030, 1, 1, 23, 59, 59)},
      {"Fri, 31 Dec 9999 23:59:59 GMT", Clock::time_point::max()},
      // Before the clock's range: long past, and no overflow on the way.
      {"Thu, 01-Jan-1670 00:00:01 GMT", Clock::time_point{}},
      {"Mon, 01 Jan 1601 00:00:00 GMT", Clock::time_point{}},
      {"Sun, 31 Dec 1600 23:59:59 GMT", Clock::time_point{}},
      {"Thu, 01 Jan 0100 00:00:00 GMT", Clock::time_point{}},
      {"Sat, 01 Jan 999 00:00:00 GMT", Clock::time_point{}},
      {"Wed, 30 Feb 2021 10:18:14 GMT", std::nullopt},
      {"Wed, 09 Jun 2021 24:00:00 GMT", std::nullopt},
      {"Wed, 09 Jun 2021", std::nullopt},
      {"tomorrow", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCookieDate(c.text), c.when);
  }
}

// Which cookies a host gets back, after one reply that set them.
TEST(CookieStore, SendsWhatMatchesTheHost) {
  const Clock::time_point now = At(2026, 12, 14, 8, 0, 0);
  const struct {
    const char* name;
    std::vector<std::string_view> setCookies;
    std::string_view host;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain", {"sid=1"}, "lk.example.net", {"Cookie: sid=1", "Cookie2: $Version=\"1\""}},
      {"value kept as sent",
       {"sid = \"a b\" ; path=/"},
       "lk.example.net",
       {"Cookie: sid=\"a b\"", "Cookie2: $Version=\"1\""}},
      {"dot-led domain for a sub-host",
       {"a=1; Domain=.example.net"},
       "lk.example.net",
       {"Cookie: a=1", "Cookie2: $Version=\"1\""}},
      {"domain without the dot",
       {"a=1; Domain=example.net"},
       "LK.Example.NET",
       {"Cookie: a=1", "Cookie2: $Version=\"1\""}},
      {"domain of the host itself",
       {"a=1; Domain=example.net"},
       "example.net",
       {"Cookie: a=1", "Cookie2: $Version=\"1\""}},
      {"domain of another site", {"a=1; Domain=other.net"}, "lk.example.net", {}},
      {"domain that only ends alike", {"a=1; Domain=ample.net"}, "lk.example.net", {}},
      {"path below the root", {"a=1; Path=/balance"}, "lk.example.net", {}},
      {"path not a path: the default",
       {"a=1; Path=balance"},
       "lk.example.net",
       {"Cookie: a=1", "Cookie2: $Version=\"1\""}},
      {"secure", {"a=1; secure"}, "lk.example.net", {}},
      {"empty value", {"a="}, "lk.example.net", {}},
      {"no name", {"=1", "novalue"}, "lk.example.net", {}},
      {"not ASCII", {"a=\xD0\x91"}, "lk.example.net", {}},
      {"max-age wins over expires", {"a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Max-Age=0"}, "lk.example.net", {}},
      {"future max-age", {"a=1; Max-Age=60"}, "lk.example.net", {"Cookie: a=1", "Cookie2: $Version=\"1\""}},
      {"past expiry", {"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT"}, "lk.example.net", {}},
      {"expiry in the year 1000", {"a=1; Expires=Wed, 01 Jan 1000 00:00:00 GMT"}, "lk.example.net", {}},
      {"order of first storing, replaced in place",
       {"a=1", "b=2", "A=3"},
       "lk.example.net",
       {"Cookie: A=3", "Cookie: b=2", "Cookie2: $Version=\"1\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CookieStore store;
    store.Store(c.setCookies, c.host, now);
    EXPECT_EQ(store.RequestLines(c.host, now), c.lines);
  }
}

TEST(CookieStore, ExpiryIsCheckedBeforeEachRequest) {
  const Clock::time_point now = At(2026, 12, 14, 8, 0, 0);
  CookieStore store;
  store.Store({"short=1; Max-Age=60", "long=2"}, "h", now);
  EXPECT_EQ(store.RequestLines("h", now + 59s).size(), 3u);
  EXPECT_EQ(store.RequestLines("h", now + 60s),
            (std::vector<std::string>{"Cookie: long=2", "Cookie2: $Version=\"1\""}));
  EXPECT_EQ(store.size(), 1u);
}

// The request lines that send these name=value pairs.
std::vector<std::string> LinesFor(const std::vector<std::string>& pairs) {
  std::vector<std::string> lines;
  for (const std::string& pair : pairs) lines.push_back("Cookie: " + pair);
  lines.push_back("Cookie2: $Version=\"1\"");
  return lines;
}

void Store(CookieStore& store, const std::vector<std::string>& setCookies, Clock::time_point now) {
  store.Store({setCookies.begin(), setCookies.end()}, "h", now);
}

// A server that names a new session cookie at every log-on must not lock
// the program out: at the bound the cookie set longest ago makes room.
TEST(CookieStore, AtTheBoundTheCookieSetLongestAgoMakesRoom) {
  const Clock::time_point now = At(2026, 12, 14, 8, 0, 0);
  CookieStore store;
  Store(store, CookiePairs(kMaxCookies), now);
  ASSERT_EQ(store.size(), kMaxCookies);

  // c0 is set again, so c1 is now the one set longest ago; c0 keeps its place.
  Store(store, {"c0=again", "n1=v"}, now);
  std::vector<std::string> sent = {"c0=again"};
  for (const std::string& pair : CookiePairs(kMaxCookies - 2, 2)) sent.push_back(pair);
  sent.push_back("n1=v");
  EXPECT_EQ(store.RequestLines("h", now), LinesFor(sent));

  // One reply with more new names than the bound keeps its last ones.
  Store(store, CookiePairs(2 * kMaxCookies + 1, 0, "f"), now);
  EXPECT_EQ(store.RequestLines("h", now), LinesFor(CookiePairs(kMaxCookies, kMaxCookies + 1, "f")));
  EXPECT_EQ(store.size(), kMaxCookies);
}

TEST(CookieStore, ExpiredCookiesMakeRoomBeforeLiveOnes) {
  const Clock::time_point now = At(2026, 12, 14, 8, 0, 0);
  CookieStore store;
  // The expired one is the one set last: it goes, not c1.
  std::vector<std::string> set = CookiePairs(kMaxCookies - 1, 1);
  set.push_back("short=1; Max-Age=60");
  Store(store, set, now);
  Store(store, {"late=1"}, now + 61s);
  std::vector<std::string> sent = CookiePairs(kMaxCookies - 1, 1);
  sent.push_back("late=1");
  EXPECT_EQ(store.RequestLines("h", now + 61s), LinesFor(sent));
}

}  // namespace
}  // namespace balance
