// Both builds against Windows' own results, recorded under Windows (Wine) by
// tools/dump_code_pages: the decoding tables in balance/windows_code_pages.inc
// (which the native build decodes by), the sequences and the pages that the
// recording system lacked in windows_decoding_cases.inc. The Windows build
// decodes with the system, the native build reproduces it, and both must
// give the recorded text for every byte of every single-byte page and every
// recorded sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "balance/charset.h"
#include "balance/code_page_tables.h"
#ifndef _WIN32
#include "balance/utf_decoding.h"
#endif

namespace balance {
namespace {

struct SingleByteRow {
  unsigned page;
  const char* name;
  std::string_view units;
};
struct DoubleByteRow {
  unsigned page;
  const char* name;
  std::string_view defaultUnit, leadRanges, units;
};
struct PrivateUseRow {
  unsigned page;
  const char* name;
  std::string_view firstPair, lastPair, firstUnit;
};
struct SequenceRow {
  unsigned page;
  const char* name;
  std::string_view bytes, units;
};
struct MissingRow {
  unsigned page;
  const char* name;
};

constexpr SingleByteRow kSingleByte[] = {
#define WINDOWS_SINGLE_BYTE(page, name, units) {page, name, units},
#include "balance/windows_code_pages.inc"
};
constexpr DoubleByteRow kDoubleByte[] = {
#define WINDOWS_DOUBLE_BYTE(page, name, defaultUnit, leadRanges, units) {page, name, defaultUnit, leadRanges, units},
#include "balance/windows_code_pages.inc"
};
constexpr PrivateUseRow kPrivateUse[] = {
#define WINDOWS_PRIVATE_USE(page, name, firstPair, lastPair, firstUnit) {page, name, firstPair, lastPair, firstUnit},
#include "balance/windows_code_pages.inc"
};
constexpr SequenceRow kSequences[] = {
#define WINDOWS_SEQUENCE(page, name, bytes, units) {page, name, bytes, units},
#include "tests/balance/windows_decoding_cases.inc"
};
constexpr MissingRow kMissing[] = {
#define WINDOWS_NO_CODE_PAGE(page, name) {page, name},
#include "tests/balance/windows_decoding_cases.inc"
};

std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(HexValue(hex.substr(i, 2)));
  return bytes;
}

std::u16string Units(std::string_view hex) {
  std::u16string units;
  for (std::size_t i = 0; i < hex.size(); i += 4) units += static_cast<char16_t>(HexValue(hex.substr(i, 4)));
  return units;
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// "U+0041 U+FFFD" for a failure message.
std::string Show(const std::u16string& text) {
  std::string shown;
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
    shown += unit;
  }
  return shown;
}

TEST(WindowsDecoding, EveryByteOfEverySingleBytePage) {
  for (const SingleByteRow& row : kSingleByte) {
    SCOPED_TRACE(row.name);
    const std::u16string expected = Units(row.units);
    const std::u16string text = DecodeText(AllBytes(), row.name);
    ASSERT_EQ(text.size(), 256u);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(text[b], expected[b]) << "byte " << b;
    }
  }
}

TEST(WindowsDecoding, DoubleBytePagesBytesAloneAndPrivateUseAreas) {
  for (const DoubleByteRow& row : kDoubleByte) {
    SCOPED_TRACE(row.name);
    const std::u16string expected = Units(row.units);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(Show(DecodeText(std::string(1, static_cast<char>(b)), row.name)), Show(expected.substr(b, 1)))
          << "byte " << b;
    }
  }
  std::size_t pairs = 0;
  for (const PrivateUseRow& run : kPrivateUse) {
    SCOPED_TRACE(run.name);
    const unsigned first = HexValue(run.firstPair), last = HexValue(run.lastPair);
    for (unsigned pair = first; pair <= last; ++pair, ++pairs) {
      const std::string bytes = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      const auto unit = static_cast<char16_t>(HexValue(run.firstUnit) + (pair - first));
      EXPECT_EQ(DecodeText(bytes, run.name), std::u16string(1, unit)) << "pair " << std::hex << pair;
    }
  }
  EXPECT_GT(pairs, 10000u);
}

TEST(WindowsDecoding, RecordedSequences) {
  for (const SequenceRow& row : kSequences) {
    EXPECT_EQ(Show(DecodeText(Bytes(row.bytes), row.name)), Show(Units(row.units)))
        << row.name << ", bytes " << row.bytes;
  }
}

#ifndef _WIN32
// The native test for well-formed UTF-8 (what a desktop entry must hold)
// agrees with Windows: a recorded sequence is well-formed exactly when
// Windows decodes it without a U+FFFD of its own making.
TEST(WindowsDecoding, Utf8IsWellFormedWhereWindowsFindsNothingBroken) {
  std::size_t wellFormed = 0, broken = 0;
  for (const SequenceRow& row : kSequences) {
    const std::string bytes = Bytes(row.bytes);
    if (row.page != 65001 || bytes.find("\xEF\xBF\xBD") != std::string::npos) continue;
    const bool windowsFindsNothingBroken = Units(row.units).find(u'\uFFFD') == std::u16string::npos;
    EXPECT_EQ(IsUtf8(bytes), windowsFindsNothingBroken) << "bytes " << row.bytes;
    ++(windowsFindsNothingBroken ? wellFormed : broken);
  }
  EXPECT_GT(wellFormed, 10u);
  EXPECT_GT(broken, 100u);
}
#endif

// A charset added to the table must have its Windows results recorded (or
// a note that the recording system lacks the page).
TEST(WindowsDecoding, EveryPageOfTheTableIsRecorded) {
  std::set<unsigned> recorded;
  for (const auto& row : kSingleByte) recorded.insert(row.page);
  for (const auto& row : kDoubleByte) recorded.insert(row.page);
  for (const auto& row : kSequences) recorded.insert(row.page);
  for (const auto& row : kMissing) recorded.insert(row.page);
  for (const CharsetNames& entry : KnownCharsets()) {
    EXPECT_TRUE(recorded.count(entry.charset.codePage)) << *entry.names.begin();
  }
}

// Pages that the recording system lacked: text whose characters their
// definitions fix. The native build must decode them all; the Windows build
// where the system has the page.
TEST(WindowsDecoding, PagesWithoutARecord) {
  const struct {
    const char* charset;
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {"IBM00858", "\xD5\x80\x9B", u"\u20AC\u00C7\u00F8"},
      {"ISO-8859-8-I", "\xE0\xFA\x41", u"\u05D0\u05EA\u0041"},
      {"ISO-2022-JP", "a\x1B$B0!\x1B(Bb", u"a\u4E9Cb"},
      {"ISO-2022-KR",
       "\x1B$)C\x0E\x30\x21\x0F"
       "a",
       u"\uAC00a"},
      {"HZ-GB-2312", "a~~b~{<:Ky~}c", u"a~b\u5DF1\u6240c"},
      {"GB18030", "\x81\x30\x81\x30\x90\x30\x81\x30\xC4\xE3", u"\u0080\U00010000\u4F60"},
      {"IBM273", "\xC1\x4A\x5A", u"A\u00C4\u00DC"},
      {"IBM01140", "\xC1\x9F", u"A\u20AC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const auto charset = FindCharset(c.charset);
    ASSERT_TRUE(charset);
    const auto text = DecodeCodePage(charset->codePage, c.bytes);
#ifdef _WIN32
    if (!text) continue;  // this system lacks the page: bytes as characters, as for any such page
#endif
    ASSERT_TRUE(text);
    EXPECT_EQ(Show(*text), Show(std::u16string(c.text)));
  }
}

}  // namespace
}  // namespace balance
