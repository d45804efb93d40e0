#pragma once

#include <array>
#include <cstddef>

// A UTF-8 text known at compile time, in UTF-16 for a system whose wide
// strings are UTF-16 (Windows' wchar_t). The program's texts are written
// once, in UTF-8 (balance/program_values.h); each program takes the form its
// system shows, and no text is written a second time as a wide literal.
namespace balance {
namespace utf16_literal {

// The code point that starts at utf8[at]; at moves past it. The texts are
// the program's own, so broken UTF-8 is a mistake in the source: the throw
// makes it a compile error wherever the text is widened.
constexpr char32_t NextCodePoint(const char* utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead > 0xF4) throw "not a UTF-8 lead byte";
  char32_t point = lead & (0x3F >> more);
  for (; more > 0; --more) {
    const auto next = static_cast<unsigned char>(utf8[at++]);
    if ((next & 0xC0) != 0x80) throw "not a UTF-8 continuation byte";
    point = point << 6 | (next & 0x3F);
  }
  return point;
}

// UTF-16 units of the text before its terminating zero.
template <std::size_t N>
constexpr std::size_t Units(const char (&utf8)[N]) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < N - 1;) units += NextCodePoint(utf8, at) > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace utf16_literal

// The UTF-16 form of a constant UTF-8 array, zero-terminated and no longer
// than it needs: kUtf16Literal<wchar_t, kTrayHint>.data() is a wide string.
template <class Unit, const auto& kUtf8>
inline constexpr auto kUtf16Literal = [] {
  static_assert(sizeof(Unit) == 2, "UTF-16 needs 16-bit units");
  std::array<Unit, utf16_literal::Units(kUtf8) + 1> units{};
  std::size_t out = 0;
  for (std::size_t at = 0; at < std::size(kUtf8) - 1;) {
    const char32_t point = utf16_literal::NextCodePoint(kUtf8, at);
    if (point > 0xFFFF) {
      units[out++] = static_cast<Unit>(0xD800 + ((point - 0x10000) >> 10));
      units[out++] = static_cast<Unit>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units[out++] = static_cast<Unit>(point);
    }
  }
  return units;
}();

}  // namespace balance
