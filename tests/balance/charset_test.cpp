#include "balance/charset.h"

#include <gtest/gtest.h>

namespace balance {
namespace {

using namespace std::string_view_literals;

struct DecodeCase {
  const char* charset;
  std::string_view bytes;
  std::u16string_view text;
};

// "Баланс" in each Cyrillic charset; the same text in both builds.
constexpr std::string_view kUtf8 = "\xD0\x91\xD0\xB0\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x81";
constexpr std::string_view kCp1251 = "\xC1\xE0\xEB\xE0\xED\xF1";
constexpr std::string_view kKoi8r = "\xE2\xC1\xCC\xC1\xCE\xD3";
constexpr std::string_view kCp866 = "\x81\xA0\xAB\xA0\xAD\xE1";
constexpr std::string_view kIso88595 = "\xB1\xD0\xDB\xD0\xDD\xE1";

const DecodeCase kDecodeCases[] = {
    {"utf-8", kUtf8, u"Баланс"},
    {"UTF-8",
     "\xEF\xBB\xBF"
     "\xD0\x91\xD0\xB0\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x81",
     u"\uFEFFБаланс"},
    {"windows-1251", kCp1251, u"Баланс"},
    {"Windows-1251", "Balance_after=1\r\n", u"Balance_after=1\r\n"},
    {"cswindows1251", kCp1251, u"Баланс"},
    {"koi8-r", kKoi8r, u"Баланс"},
    {"CSKOI8R", kKoi8r, u"Баланс"},
    {"ibm866", kCp866, u"Баланс"},
    {"cp866", kCp866, u"Баланс"},
    {"866", kCp866, u"Баланс"},
    {"iso-8859-5", kIso88595, u"Баланс"},
    {"ISO_8859-5:1988", kIso88595, u"Баланс"},
    {"cyrillic", kIso88595, u"Баланс"},
    {"iso-8859-1", "\xC0\xE9\xFF", u"\u00C0\u00E9\u00FF"},
    // Where ISO-8859-1 and windows-1252 differ.
    {"iso-8859-1", "\x80\x9F", u"\u0080\u009F"},
    {"windows-1252", "\x80\x9F", u"\u20AC\u0178"},
    // Where Windows and iconv differ, Windows' results: bytes that name no
    // character of windows-1252 and -1251 become the control of that number,
    // US-ASCII drops the high bit, and a broken UTF-8 sequence becomes one
    // U+FFFD, not one per byte.
    {"windows-1252", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {"windows-1251", "\x98", u"\u0098"},
    {"us-ascii", "\xC1\xFF", u"A\u007F"},
    {"utf-8", "a\xE2\x82z\xF0\x9F\x98", u"a\uFFFDz\uFFFD"},
    {"latin1", "\xC0\xE9\xFF", u"\u00C0\u00E9\u00FF"},
    {"us-ascii", "error=1\n", u"error=1\n"},
    {"ANSI_X3.4-1968", "x=1", u"x=1"},
    // Not a charset of ours: each byte as the character of its number.
    {"x-unknown", kCp1251, u"\u00C1\u00E0\u00EB\u00E0\u00ED\u00F1"},
    {"", "\x00\x80\xFF"sv, u"\u0000\u0080\u00FF"sv},
    {"utf-16",
     "\xFF\xFE"
     "a\x00"sv,
     u"\u00FF\u00FEa\u0000"sv},
};

TEST(Charset, DecodesNamedCharsetsAlikeOnEverySystem) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.charset);
    EXPECT_EQ(DecodeText(c.bytes, c.charset), c.text);
  }
}

TEST(Charset, EmptyBodyIsEmptyText) {
  EXPECT_EQ(DecodeText("", "utf-8"), u"");
  EXPECT_EQ(DecodeText("", "windows-1251"), u"");
}

}  // namespace
}  // namespace balance
