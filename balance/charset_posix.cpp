// Charset decoding where Windows' code pages are not at hand (Linux and other
// POSIX systems): Windows' results, reproduced. Single-byte pages decode by
// Windows' own tables; UTF-8 and UTF-7 by Windows' rules; double-byte pages
// by Windows' lead bytes, single bytes, private-use areas and default
// character, with iconv for the other pairs (which it maps as Windows does).
// Pages whose Windows results could not be recorded decode with iconv.
#include <iconv.h>

#include <cerrno>
#include <optional>

#include "balance/charset.h"
#include "balance/code_page_tables.h"
#include "balance/posix_handles.h"
#include "balance/utf_decoding.h"

namespace balance {
namespace {

// Code pages that decode with iconv alone, by iconv's name for them.
struct IconvPage {
  unsigned codePage;
  const char* iconvName;
};

// A grid of four a row, not one a line.
// clang-format off
const IconvPage kIconvPages[] = {
    {54936, "GB18030"},     {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {20273, "IBM273"},
    {20277, "IBM277"},      {20278, "IBM278"},      {20280, "IBM280"},      {20284, "IBM284"},
    {20285, "IBM285"},      {20290, "IBM290"},      {20297, "IBM297"},      {20420, "IBM420"},
    {20423, "IBM423"},      {20424, "IBM424"},      {870, "IBM870"},        {20871, "IBM871"},
    {20880, "IBM880"},      {20905, "IBM905"},      {1047, "IBM1047"},      {1140, "IBM1140"},
    {1141, "IBM1141"},      {1142, "IBM1142"},      {1143, "IBM1143"},      {1144, "IBM1144"},
    {1145, "IBM1145"},      {1146, "IBM1146"},      {1147, "IBM1147"},      {1148, "IBM1148"},
    {1149, "IBM1149"},
    // The double-byte pages, for the pairs that their records leave open.
    {932, "CP932"},         {936, "GBK"},           {949, "CP949"},         {950, "CP950"},
    {20932, "EUC-JP"},
};
// clang-format on

const char* IconvName(unsigned codePage) {
  for (const IconvPage& page : kIconvPages) {
    if (page.codePage == codePage) return page.iconvName;
  }
  return nullptr;
}

// Pages that Windows decodes as another page with at most one byte changed.
constexpr unsigned kHebrewLogical = 38598;  // ISO-8859-8-I: ISO-8859-8's characters in logical order
constexpr unsigned kLatin1Euro = 858;       // IBM00858: IBM850 with the euro sign at 0xD5
constexpr unsigned kHzGb2312 = 52936;       // HZ-GB-2312: GB2312 pairs in 7 bits between "~{" and "~}"
constexpr unsigned kEucJapanese = 20932;    // EUC-JP, as Windows writes it: in pairs only

// An open iconv conversion to UTF-16LE, closed with its owner.
class Iconv {
 public:
  explicit Iconv(const char* from) : m_handle(iconv_open("UTF-16LE", from)) {}
  bool ok() const { return static_cast<bool>(m_handle); }

  // All of bytes; a byte that starts no character becomes U+FFFD, and the
  // conversion goes on after it.
  void Convert(std::string_view bytes, std::u16string& text) {
    // Converted piece by piece through a fixed buffer: a buffer sized for the
    // whole body would be zero-filled and paged in anew on every long reply.
    char out[16384];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char* outAt = out;
      std::size_t outLeft = sizeof out;
      const std::size_t result = iconv(m_handle.Get(), &in, &inLeft, &outAt, &outLeft);
      AppendUnits(out, sizeof out - outLeft, text);
      if (result != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      text.push_back(u'\uFFFD');
      ++in;
      --inLeft;
    }
  }

  // The one character that `bytes` write, if they write one.
  std::optional<char16_t> Character(std::string_view bytes) {
    char out[8];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outAt = out;
    std::size_t outLeft = sizeof out;
    iconv(m_handle.Get(), nullptr, nullptr, nullptr, nullptr);  // a fresh state
    if (iconv(m_handle.Get(), &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        outAt - out != 2) {
      return std::nullopt;
    }
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
  }

 private:
  static void AppendUnits(const char* bytes, std::size_t count, std::u16string& text) {
    for (std::size_t i = 0; i + 1 < count; i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  }

  UniqueIconv m_handle;
};

std::u16string DecodeSingleByte(const std::array<char16_t, 256>& units, std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = units[static_cast<unsigned char>(bytes[i])];
  return text;
}

// One character of a double-byte page from a lead and a trail byte.
class PairDecoder {
 public:
  PairDecoder(const DoubleBytePage& page, const char* iconvName) : m_page(page), m_iconv(iconvName) {}
  bool ok() const { return m_iconv.ok(); }

  char16_t Decode(unsigned char lead, unsigned char trail) {
    if (auto privateUse = PrivateUseCharacter(m_page.codePage, (lead << 8) | trail)) return *privateUse;
    const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
    if (m_page.codePage == kEucJapanese && lead == 0xA2 && trail == 0x37) {
      // JIS X 0212's tilde: iconv gives the full-width one, Windows the plain
      // one. Of all the pairs of the five pages, the only one that differs.
      return u'~';
    }
    if (m_page.codePage == kEucJapanese && trail >= 0x21 && trail <= 0x7E) {
      // Windows writes JIS X 0212 as a pair whose trail byte lacks the high
      // bit; EUC-JP writes it as three bytes after 0x8F.
      const char triple[] = {'\x8F', static_cast<char>(lead), static_cast<char>(trail | 0x80)};
      if (auto mapped = m_iconv.Character(std::string_view(triple, sizeof triple))) return *mapped;
    } else if (auto mapped = m_iconv.Character(std::string_view(pair, sizeof pair))) {
      return *mapped;
    }
    return m_page.defaultUnit;
  }

 private:
  const DoubleBytePage& m_page;
  Iconv m_iconv;
};

// As Windows: a lead byte takes the next byte as its trail whatever it is,
// except a NUL (which stays a character of its own) or the end; a lead byte
// without a trail, and a pair with no character, become the default.
std::u16string DecodeDoubleByte(const DoubleBytePage& page, PairDecoder& pairs, std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!page.lead[b]) {
      text.push_back(page.units[b]);
    } else if (i + 1 == bytes.size() || bytes[i + 1] == '\0') {
      text.push_back(page.defaultUnit);
    } else {
      text.push_back(pairs.Decode(b, static_cast<unsigned char>(bytes[++i])));
    }
  }
  return text;
}

// HZ (RFC 1843): ASCII, and between "~{" and "~}" pairs of GB2312 written
// in seven bits; "~~" is a tilde and "~" before a line end continues the
// line. Anything else stays as it came.
std::u16string DecodeHz(PairDecoder& gb2312, std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  bool pairs = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const unsigned char next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (b == '~' && next == (pairs ? '}' : '{')) {
      pairs = !pairs;
      ++i;
    } else if (!pairs && b == '~' && (next == '~' || next == '\n')) {
      if (next == '~') text.push_back(u'~');
      ++i;
    } else if (pairs && b >= 0x21 && b <= 0x7E && next >= 0x21 && next <= 0x7E) {
      text.push_back(gb2312.Decode(b | 0x80, next | 0x80));
      ++i;
    } else {
      text.push_back(b);
    }
  }
  return text;
}

}  // namespace

std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes) {
  if (codePage == 65001) return DecodeUtf8AsWindows(bytes);
  if (codePage == 65000) return DecodeUtf7AsWindows(bytes);
  const unsigned singleBytePage = codePage == kHebrewLogical ? 28598 : codePage == kLatin1Euro ? 850 : codePage;
  if (const SingleBytePage* page = FindSingleBytePage(singleBytePage)) {
    if (codePage != kLatin1Euro) return DecodeSingleByte(page->units, bytes);
    std::array<char16_t, 256> units = page->units;
    units[0xD5] = u'\u20AC';
    return DecodeSingleByte(units, bytes);
  }
  const unsigned pairPage = codePage == kHzGb2312 ? 936 : codePage;
  if (const DoubleBytePage* page = FindDoubleBytePage(pairPage)) {
    const char* iconvName = IconvName(pairPage);
    if (!iconvName) return std::nullopt;
    PairDecoder pairs(*page, iconvName);
    if (!pairs.ok()) return std::nullopt;
    return codePage == kHzGb2312 ? DecodeHz(pairs, bytes) : DecodeDoubleByte(*page, pairs, bytes);
  }
  const char* iconvName = IconvName(codePage);
  if (!iconvName) return std::nullopt;
  Iconv converter(iconvName);
  if (!converter.ok()) return std::nullopt;
  std::u16string text;
  text.reserve(bytes.size());
  converter.Convert(bytes, text);
  return text;
}

}  // namespace balance
