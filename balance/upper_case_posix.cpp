#include "balance/upper_case.h"

#include <clocale>
#include <cwctype>
#include <stdexcept>

namespace balance {
namespace {

locale_t UnicodeLocale() {
  // C.UTF-8 is built into glibc; its case tables are Unicode's.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (locale == locale_t{}) throw std::runtime_error("no C.UTF-8 locale");
  return locale;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Windows maps a character only when its capital maps back to it (so the
// dotless i, the long s, the micro sign and title-case digraphs stay), and
// only to a capital of the same UTF-16 length.
char32_t UpperCharacter(char32_t c, locale_t locale) {
  const wint_t upper = towupper_l(c, locale);
  if (towlower_l(upper, locale) != c || (upper > 0xFFFF) != (c > 0xFFFF)) return c;
  return upper;
}

}  // namespace

std::u16string UpperCased(std::u16string_view text) {
  const locale_t locale = UnicodeLocale();
  std::u16string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    char16_t& unit = result[i];
    if (unit < 0x80) {
      if (unit >= u'a' && unit <= u'z') unit -= 0x20;
    } else if (IsHighSurrogate(unit) && i + 1 < result.size() && IsLowSurrogate(result[i + 1])) {
      const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (result[i + 1] - 0xDC00);
      const char32_t upper = UpperCharacter(c, locale) - 0x10000;
      unit = static_cast<char16_t>(0xD800 + (upper >> 10));
      result[++i] = static_cast<char16_t>(0xDC00 + (upper & 0x3FF));
    } else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      unit = static_cast<char16_t>(UpperCharacter(unit, locale));
    }
  }
  return result;
}

}  // namespace balance
