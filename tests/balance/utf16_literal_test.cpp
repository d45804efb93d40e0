#include "balance/utf16_literal.h"

#include "balance/program_values.h"

#include <gtest/gtest.h>

#include <string_view>

namespace balance {
namespace {

template <const auto& kUtf8>
constexpr std::u16string_view Widened() {
  const auto& units = kUtf16Literal<char16_t, kUtf8>;
  return {units.data(), units.size() - 1};
}

constexpr char kEmpty[] = "";
constexpr char kAscii[] = "Orvanta";
constexpr char kThreeBytes[] = "100 \xE2\x82\xAC";                  // "100 €"
constexpr char kFourBytes[] = "a\xF0\x9F\x98\x80z";                 // "a😀z": a surrogate pair
constexpr char kMixed[] = "\xD0\x91\xE2\x82\xAC\xF0\x9F\x98\x80.";  // "Б€😀."

// The Windows program's wide strings are these arrays: a wrong unit would
// stop its build, not only this test.
static_assert(Widened<kButton1Caption>() == u"Принять");
static_assert(kUtf16Literal<char16_t, kButton1Caption>.size() == 8, "no room beyond the text and its zero");
static_assert(kUtf16Literal<char16_t, kButton1Caption>.back() == 0);

struct WideningCase {
  const char* name;
  std::u16string_view widened;
  std::u16string_view expected;
};

TEST(Utf16Literal, WidensEachLengthOfUtf8Sequence) {
  const WideningCase cases[] = {
      {"empty", Widened<kEmpty>(), u""},
      {"ASCII", Widened<kAscii>(), u"Orvanta"},
      {"two-byte Cyrillic", Widened<kTrayHint>(), u"Проверка состояния баланса"},
      {"ASCII and Cyrillic", Widened<kProgramTitle>(), u"Orvanta Баланс"},
      {"three bytes", Widened<kThreeBytes>(), u"100 €"},
      {"four bytes to a surrogate pair", Widened<kFourBytes>(), u"a\xD83D\xDE00z"},
      {"every length in a row", Widened<kMixed>(), u"Б€\U0001F600."},
  };
  for (const WideningCase& c : cases) EXPECT_EQ(c.widened, c.expected) << c.name;
}

#ifdef _WIN32
TEST(Utf16Literal, GivesWindowsWideStrings) {
  EXPECT_EQ(std::wstring_view(kUtf16Literal<wchar_t, kCheckRunCaption>.data()), L"Запускать при запуске системы");
}
#endif

}  // namespace
}  // namespace balance
