#pragma once

#include <string>
#include <string_view>

// Small helpers for the ASCII text of HTTP: header names, tokens, charsets.
namespace balance {

// Letters A to Z lowered; every other character, Cyrillic too, stays as it is.
template <class Char>
constexpr Char AsciiLower(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

namespace ascii_detail {
template <class Char>
constexpr bool EqualsIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}
}  // namespace ascii_detail

// Equal with the letters A to Z compared without case, every other character
// as it is: in bytes (HTTP's text, Linux file names) or in UTF-16 (Windows'
// file names).
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return ascii_detail::EqualsIgnoringCase(a, b);
}
constexpr bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return ascii_detail::EqualsIgnoringCase(a, b);
}

constexpr bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// text without the blanks (spaces and tabs) at either end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace balance
