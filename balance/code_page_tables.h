#pragma once

#include <array>
#include <optional>
#include <string_view>

// Windows' results for the code pages of the charset table, as recorded in
// balance/windows_code_pages.inc: what the native build decodes by.
namespace balance {

// A page of one byte per character: the character of every byte.
struct SingleBytePage {
  unsigned codePage;
  std::array<char16_t, 256> units;
};

// A page of one or two bytes per character.
struct DoubleBytePage {
  unsigned codePage;
  // What an unknown pair, or a lead byte with no trail byte, becomes.
  char16_t defaultUnit;
  // Bytes that begin a pair.
  std::array<bool, 256> lead;
  // The character of every byte alone (for a lead byte: the default).
  std::array<char16_t, 256> units;
};

// Pairs of a double-byte page, lead byte first, that Windows maps to
// consecutive private-use characters: the user-defined areas.
struct PrivateUseRun {
  unsigned codePage;
  unsigned firstPair, lastPair;
  char16_t firstUnit;
};

// The page's table, or nullptr when it has none of that kind.
const SingleBytePage* FindSingleBytePage(unsigned codePage);
const DoubleBytePage* FindDoubleBytePage(unsigned codePage);

// The private-use character of a pair (lead << 8 | trail), if it has one.
std::optional<char16_t> PrivateUseCharacter(unsigned codePage, unsigned pair);

// The number that upper-case hexadecimal digits write; a malformed string is
// a compile-time error where it is a constant.
constexpr unsigned HexValue(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      throw "not a hexadecimal digit";
    }
  }
  return value;
}

}  // namespace balance
