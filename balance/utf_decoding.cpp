#include "balance/utf_decoding.h"

#include <array>
#include <cstdint>

namespace balance {
namespace {

constexpr char32_t kBroken = 0xFFFFFFFF;

void Append(std::u16string& text, char32_t c) {
  if (c == kBroken) {
    text.push_back(u'\uFFFD');
  } else if (c >= 0x10000) {
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    text.push_back(static_cast<char16_t>(c));
  }
}

// How many bytes follow a lead byte of 0x80 to 0xFF (0: not a lead byte).
constexpr std::array<std::uint8_t, 128> kFollowing = [] {
  std::array<std::uint8_t, 128> following{};
  for (unsigned b = 0xC2; b <= 0xDF; ++b) following[b - 0x80] = 1;
  for (unsigned b = 0xE0; b <= 0xEF; ++b) following[b - 0x80] = 2;
  for (unsigned b = 0xF0; b <= 0xF4; ++b) following[b - 0x80] = 3;
  return following;
}();

// One character from a lead byte of 0x80 or more; `at` is just past it and
// moves past what the character takes.
char32_t Utf8Character(unsigned char lead, const unsigned char*& at, const unsigned char* end) {
  static constexpr unsigned char kLeadBits[4] = {0x7F, 0x1F, 0x0F, 0x07};
  const unsigned following = kFollowing[lead - 0x80];
  if (following == 0) return kBroken;
  if (following > static_cast<std::size_t>(end - at)) {
    at = end;  // cut off by the end: the rest goes with it
    return kBroken;
  }
  char32_t value = lead & kLeadBits[following];
  // Each next byte is taken while it continues the sequence and the value
  // so far can still become a valid character; the first that cannot is
  // left to start afresh.
  for (unsigned i = 0; i < following; ++i) {
    const unsigned bits = at[0] ^ 0x80u;
    if (bits >= 0x40) return kBroken;
    value = (value << 6) | bits;
    const unsigned left = following - 1 - i;                    // bytes still to come
    if (left == 1 && value >= (0x110000 >> 6)) return kBroken;  // too large, checked before the byte is taken
    ++at;
    if (left == 2 && value < (0x10000 >> 12)) return kBroken;                           // overlong four-byte form
    if (left == 1 && value < (0x800 >> 6)) return kBroken;                              // overlong three-byte form
    if (left == 1 && value >= (0xD800 >> 6) && value <= (0xDFFF >> 6)) return kBroken;  // surrogate
    if (left == 0 && value < 0x80) return kBroken;
  }
  return value;
}

constexpr std::array<std::int8_t, 128> kBase64 = [] {
  std::array<std::int8_t, 128> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 26; ++i) {
    values['A' + i] = static_cast<std::int8_t>(i);
    values['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(52 + i);
  values['+'] = 62;
  values['/'] = 63;
  return values;
}();

}  // namespace

std::u16string DecodeUtf8AsWindows(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const unsigned char lead = *at++;
    Append(text, lead < 0x80 ? lead : Utf8Character(lead, at, end));
  }
  return text;
}

bool IsUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const unsigned char lead = *at++;
    if (lead >= 0x80 && Utf8Character(lead, at, end) == kBroken) return false;
  }
  return true;
}

std::u16string DecodeUtf7AsWindows(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  // The bits of a shifted run not yet used. They outlive a run that a byte
  // above 0x7F ends, as in Windows.
  std::uint32_t bits = 0;
  int bitCount = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '+') {
      text.push_back(static_cast<unsigned char>(bytes[at++]));
      continue;
    }
    if (++at == bytes.size()) break;
    if (bytes[at] == '-') {  // "+-" is a plus sign
      text.push_back(u'+');
      ++at;
      continue;
    }
    for (; at < bytes.size(); ++at) {
      const auto c = static_cast<unsigned char>(bytes[at]);
      if (c == '-') {  // ends the run and is dropped
        ++at;
        bitCount = 0;
        break;
      }
      if (c >= 0x80) break;  // ends the run; the byte is a character of its own
      const int value = kBase64[c];
      if (value < 0) {  // ends the run; the byte is a character of its own
        bitCount = 0;
        break;
      }
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
      bitCount += 6;
      if (bitCount >= 16) {
        bitCount -= 16;
        text.push_back(static_cast<char16_t>(bits >> bitCount));
      }
    }
  }
  return text;
}

}  // namespace balance
