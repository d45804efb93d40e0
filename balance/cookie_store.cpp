#include "balance/cookie_store.h"

#include <algorithm>
#include <array>

#include "balance/ascii_text.h"
#include "balance/http_limits.h"

namespace balance {
namespace {

using Clock = std::chrono::system_clock;

// A Max-Age beyond this is taken as this: far past the run of any program,
// and clear of time-point overflow.
constexpr std::chrono::seconds kLongestMaxAge = std::chrono::hours(24 * 365 * 100);

// Cookie dates after this year are taken as never expiring (the clock's
// time points cannot hold them).
constexpr int kLatestYear = 2200;
// Cookie dates before this year are taken as this epoch: long past either way.
constexpr int kEarliestYear = 1970;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDateDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
         (u >= 0x7B && u <= 0x7E);
}

// Leading digits of token (at least min, at most max of them) followed by
// no further digit; nullopt otherwise.
std::optional<int> LeadingNumber(std::string_view& token, std::size_t min, std::size_t max) {
  std::size_t n = 0;
  while (n < token.size() && IsDigit(token[n])) ++n;
  if (n < min || n > max) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (token[i] - '0');
  token.remove_prefix(n);
  return value;
}

bool ParseTime(std::string_view token, int& h, int& m, int& s) {
  auto hour = LeadingNumber(token, 1, 2);
  if (!hour || token.empty() || token.front() != ':') return false;
  token.remove_prefix(1);
  auto minute = LeadingNumber(token, 1, 2);
  if (!minute || token.empty() || token.front() != ':') return false;
  token.remove_prefix(1);
  auto second = LeadingNumber(token, 1, 2);
  if (!second) return false;
  h = *hour;
  m = *minute;
  s = *second;
  return true;
}

// What the attributes after a cookie's name=value say.
struct Attributes {
  std::optional<Clock::time_point> expires;
  std::optional<Clock::time_point> maxAge;
  std::string domain;
  bool hasDomain = false;
  std::string path;
  bool secure = false;
};

bool IsSendableText(std::string_view text) {
  // The request is ASCII: a cookie that would put anything else in it is
  // not taken.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::optional<Clock::time_point> MaxAge(std::string_view value, Clock::time_point now) {
  value = TrimBlanks(value);
  bool negative = false;
  if (!value.empty() && value.front() == '-') {
    negative = true;
    value.remove_prefix(1);
  }
  if (value.empty() || !std::all_of(value.begin(), value.end(), IsDigit)) return std::nullopt;
  if (negative || std::all_of(value.begin(), value.end(), [](char c) { return c == '0'; })) {
    return Clock::time_point::min();  // expired at once
  }
  std::chrono::seconds age(0);
  for (char c : value) {
    age = age * 10 + std::chrono::seconds(c - '0');
    if (age > kLongestMaxAge) {
      age = kLongestMaxAge;
      break;
    }
  }
  return now + age;
}

// The attributes of a Set-Cookie line: the ";"-separated items after its
// name=value. Unknown ones, and values that cannot be read, are passed over.
Attributes ReadAttributes(std::string_view items, Clock::time_point now) {
  Attributes attributes;
  for (;;) {
    const std::size_t semicolon = items.find(';');
    const std::string_view item = items.substr(0, semicolon);
    const std::size_t eq = item.find('=');
    const std::string_view name = TrimBlanks(item.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : TrimBlanks(item.substr(eq + 1));
    if (EqualsIgnoringCase(name, "expires")) {
      if (auto date = ParseCookieDate(value)) attributes.expires = date;
    } else if (EqualsIgnoringCase(name, "max-age")) {
      if (auto until = MaxAge(value, now)) attributes.maxAge = until;
    } else if (EqualsIgnoringCase(name, "domain")) {
      std::string_view domain = value;
      if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
      if (!domain.empty()) {
        attributes.domain = AsciiLowered(domain);
        attributes.hasDomain = true;
      }
    } else if (EqualsIgnoringCase(name, "path")) {
      attributes.path = std::string(value);
    } else if (EqualsIgnoringCase(name, "secure")) {
      attributes.secure = true;
    }
    if (semicolon == std::string_view::npos) return attributes;
    items.remove_prefix(semicolon + 1);
  }
}

bool DomainMatches(std::string_view domain, std::string_view host) {
  if (domain == host) return true;
  return domain.size() > 1 && domain.front() == '.' && host.size() > domain.size() && host.ends_with(domain);
}

}  // namespace

std::optional<Clock::time_point> ParseCookieDate(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> day, month, year;
  bool haveTime = false;
  int hour = 0, minute = 0, second = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsDateDelimiter(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsDateDelimiter(text[end])) ++end;
    std::string_view token = text.substr(at, end - at);
    at = end;
    if (token.empty()) continue;
    if (!haveTime && ParseTime(token, hour, minute, second)) {
      haveTime = true;
      continue;
    }
    if (!day) {
      std::string_view rest = token;
      if (auto n = LeadingNumber(rest, 1, 2)) {
        day = n;
        continue;
      }
    }
    if (!month && token.size() >= 3) {
      const std::string lowered = AsciiLowered(token.substr(0, 3));
      auto found = std::find(kMonths.begin(), kMonths.end(), lowered);
      if (found != kMonths.end()) {
        month = static_cast<int>(found - kMonths.begin()) + 1;
        continue;
      }
    }
    if (!year) {
      std::string_view rest = token;
      if (auto n = LeadingNumber(rest, 2, 4)) {
        year = n;
        continue;
      }
    }
  }
  if (!day || !month || !year || !haveTime) return std::nullopt;
  int y = *year;
  if (y >= 70 && y <= 99) y += 1900;
  if (y >= 0 && y <= 69) y += 2000;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  // The clock's time points end in 2262; a later date is "never" for us.
  if (y > kLatestYear) return Clock::time_point::max();
  // They begin in 1677; an earlier date (years 100 to 1969) has long passed,
  // as has the epoch.
  if (y < kEarliestYear) return Clock::time_point{};
  return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second);
}

void CookieStore::Store(const std::vector<std::string_view>& setCookies, std::string_view host, Clock::time_point now) {
  const std::string requestHost = AsciiLowered(host);
  for (std::string_view header : setCookies) {
    if (auto cookie = ReadSetCookie(header, requestHost, now)) Keep(std::move(*cookie), now);
  }
}

std::optional<CookieStore::Cookie> CookieStore::ReadSetCookie(std::string_view header, std::string_view requestHost,
                                                              Clock::time_point now) {
  const std::size_t semicolon = header.find(';');
  const std::string_view pair = header.substr(0, semicolon);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;  // no name=value: no cookie
  Cookie cookie;
  cookie.name = std::string(TrimBlanks(pair.substr(0, equals)));
  cookie.value = std::string(TrimBlanks(pair.substr(equals + 1)));
  if (cookie.name.empty() || !IsSendableText(cookie.name) || !IsSendableText(cookie.value)) return std::nullopt;

  const Attributes attributes =
      ReadAttributes(semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1), now);
  if (attributes.hasDomain) {
    // A cookie for another site than the one that set it is not taken.
    if (attributes.domain != requestHost && !requestHost.ends_with("." + attributes.domain)) return std::nullopt;
    cookie.domain = attributes.domain == requestHost ? attributes.domain : "." + attributes.domain;
  } else {
    cookie.domain = std::string(requestHost);
  }
  // Without a usable Path the cookie belongs to the folder of the request,
  // which for "/balance" is "/".
  cookie.path = (!attributes.path.empty() && attributes.path.front() == '/') ? attributes.path : "/";
  cookie.secure = attributes.secure;
  cookie.expires = attributes.maxAge ? attributes.maxAge : attributes.expires;
  return cookie;
}

void CookieStore::Keep(Cookie cookie, Clock::time_point now) {
  cookie.setAt = ++m_setCount;

  auto held = std::find_if(m_cookies.begin(), m_cookies.end(),
                           [&](const Cookie& c) { return EqualsIgnoringCase(c.name, cookie.name); });
  if (held != m_cookies.end()) {
    *held = std::move(cookie);
    return;
  }
  DropExpired(now);
  if (m_cookies.size() >= kMaxCookies) {
    // The bound never fails a reply: the cookie that the server set longest
    // ago makes room. One it sets again and again is one it still uses.
    m_cookies.erase(std::min_element(m_cookies.begin(), m_cookies.end(),
                                     [](const Cookie& a, const Cookie& b) { return a.setAt < b.setAt; }));
  }
  m_cookies.push_back(std::move(cookie));
}

std::vector<std::string> CookieStore::RequestLines(std::string_view host, Clock::time_point now) {
  DropExpired(now);
  const std::string requestHost = AsciiLowered(host);
  std::vector<std::string> lines;
  for (const Cookie& cookie : m_cookies) {
    if (cookie.value.empty() || cookie.secure || cookie.path != "/" || !DomainMatches(cookie.domain, requestHost)) {
      continue;
    }
    lines.push_back("Cookie: " + cookie.name + "=" + cookie.value);
  }
  // Every cookie here came from "Set-Cookie" ("Set-Cookie2" is not taken), so
  // the closing line follows whenever one was sent.
  if (!lines.empty()) lines.push_back("Cookie2: $Version=\"1\"");
  return lines;
}

void CookieStore::DropExpired(Clock::time_point now) {
  std::erase_if(m_cookies, [&](const Cookie& c) { return c.expires && *c.expires <= now; });
}

}  // namespace balance
