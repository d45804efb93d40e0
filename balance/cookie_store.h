#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace balance {

// A cookie date ("Wed, 09 Jun 2021 10:18:14 GMT" and the older forms), read
// the lenient way browsers read them; nullopt when it is no date.
std::optional<std::chrono::system_clock::time_point> ParseCookieDate(std::string_view text);

// The cookies that replies set, held in memory for the whole run and sent
// back with later requests.
class CookieStore {
 public:
  using Clock = std::chrono::system_clock;

  // Takes the "Set-Cookie" header values of one reply to a request for
  // host. A cookie replaces a held one of the same name (any letter case) in
  // its place. A new name when the store is at its bound takes the place of
  // the cookie set longest ago (expired ones go first).
  void Store(const std::vector<std::string_view>& setCookies, std::string_view host, Clock::time_point now);

  // Drops the cookies whose expiry has passed, then gives the header lines
  // for a request to host: one "Cookie: name=value" per cookie that is sent,
  // in the order the names were first stored, then "Cookie2: $Version="1"";
  // nothing when no cookie is sent. A cookie is sent when its value is not
  // empty, its domain is the host or a dot-led tail of it, its path is "/"
  // and it is not marked Secure (the connection is plain HTTP).
  std::vector<std::string> RequestLines(std::string_view host, Clock::time_point now);

  std::size_t size() const { return m_cookies.size(); }

 private:
  struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case; a leading dot for "this and below"
    std::string path;
    bool secure = false;
    std::optional<Clock::time_point> expires;  // none: kept for the run
    std::uint64_t setAt = 0;                   // when it was last set, counted in cookies set
  };

  // The cookie a "Set-Cookie" value sets, if it sets one that a request to
  // requestHost (lower case) may take.
  static std::optional<Cookie> ReadSetCookie(std::string_view header, std::string_view requestHost,
                                             Clock::time_point now);
  // Holds cookie: in the place of a held one of its name, or as a new one.
  void Keep(Cookie cookie, Clock::time_point now);
  void DropExpired(Clock::time_point now);
  std::vector<Cookie> m_cookies;
  std::uint64_t m_setCount = 0;
};

}  // namespace balance
