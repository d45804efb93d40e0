#include "balance/charset.h"

#include "balance/ascii_text.h"

namespace balance {
namespace {

struct CharsetNames {
  Charset charset;
  // The IANA name first, then its registered aliases.
  std::initializer_list<std::string_view> names;
};

// Registered IANA character sets that a server might name, with the Windows
// code page and the iconv name that decode each. UTF-16 and UTF-32 are left
// out: Windows' code page conversion does not provide them.
const CharsetNames kCharsets[] = {
    {{65001, "UTF-8"}, {"UTF-8", "csUTF8"}},
    {{20127, "ASCII"},
     {"US-ASCII", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US", "us", "IBM367",
      "cp367", "csASCII"}},
    {{28591, "ISO-8859-1"},
     {"ISO-8859-1", "ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "latin1", "l1", "IBM819", "CP819",
      "csISOLatin1"}},
    {{28592, "ISO-8859-2"}, {"ISO-8859-2", "ISO_8859-2:1987", "iso-ir-101", "ISO_8859-2", "latin2", "l2", "csISOLatin2"}},
    {{28593, "ISO-8859-3"}, {"ISO-8859-3", "ISO_8859-3:1988", "iso-ir-109", "ISO_8859-3", "latin3", "l3", "csISOLatin3"}},
    {{28594, "ISO-8859-4"}, {"ISO-8859-4", "ISO_8859-4:1988", "iso-ir-110", "ISO_8859-4", "latin4", "l4", "csISOLatin4"}},
    {{28595, "ISO-8859-5"},
     {"ISO-8859-5", "ISO_8859-5:1988", "iso-ir-144", "ISO_8859-5", "cyrillic", "csISOLatinCyrillic"}},
    {{28596, "ISO-8859-6"},
     {"ISO-8859-6", "ISO_8859-6:1987", "iso-ir-127", "ISO_8859-6", "ECMA-114", "ASMO-708", "arabic",
      "csISOLatinArabic"}},
    {{28597, "ISO-8859-7"},
     {"ISO-8859-7", "ISO_8859-7:1987", "iso-ir-126", "ISO_8859-7", "ELOT_928", "ECMA-118", "greek", "greek8",
      "csISOLatinGreek"}},
    {{28598, "ISO-8859-8"}, {"ISO-8859-8", "ISO_8859-8:1988", "iso-ir-138", "ISO_8859-8", "hebrew", "csISOLatinHebrew"}},
    {{28599, "ISO-8859-9"}, {"ISO-8859-9", "ISO_8859-9:1989", "iso-ir-148", "ISO_8859-9", "latin5", "l5", "csISOLatin5"}},
    {{28603, "ISO-8859-13"}, {"ISO-8859-13", "csISO885913"}},
    {{28605, "ISO-8859-15"}, {"ISO-8859-15", "ISO_8859-15", "Latin-9", "csISO885915"}},
    {{1250, "CP1250"}, {"windows-1250", "cswindows1250"}},
    {{1251, "CP1251"}, {"windows-1251", "cswindows1251"}},
    {{1252, "CP1252"}, {"windows-1252", "cswindows1252"}},
    {{1253, "CP1253"}, {"windows-1253", "cswindows1253"}},
    {{1254, "CP1254"}, {"windows-1254", "cswindows1254"}},
    {{1255, "CP1255"}, {"windows-1255", "cswindows1255"}},
    {{1256, "CP1256"}, {"windows-1256", "cswindows1256"}},
    {{1257, "CP1257"}, {"windows-1257", "cswindows1257"}},
    {{1258, "CP1258"}, {"windows-1258", "cswindows1258"}},
    {{874, "CP874"}, {"windows-874", "cswindows874"}},
    {{20866, "KOI8-R"}, {"KOI8-R", "csKOI8R"}},
    {{21866, "KOI8-U"}, {"KOI8-U", "csKOI8U"}},
    {{866, "CP866"}, {"IBM866", "cp866", "866", "csIBM866"}},
    {{855, "CP855"}, {"IBM855", "cp855", "855", "csIBM855"}},
    {{437, "CP437"}, {"IBM437", "cp437", "437", "csPC8CodePage437"}},
    {{850, "CP850"}, {"IBM850", "cp850", "850", "csPC850Multilingual"}},
    {{852, "CP852"}, {"IBM852", "cp852", "852", "csPCp852"}},
    {{10000, "MACINTOSH"}, {"macintosh", "mac", "csMacintosh"}},
    {{932, "CP932"}, {"Shift_JIS", "MS_Kanji", "csShiftJIS", "Windows-31J", "csWindows31J"}},
    {{936, "GBK"}, {"GBK", "CP936", "MS936", "windows-936", "csGBK", "GB2312", "csGB2312"}},
    {{54936, "GB18030"}, {"GB18030", "csGB18030"}},
    {{950, "CP950"}, {"Big5", "csBig5"}},
    {{949, "CP949"}, {"EUC-KR", "csEUCKR"}},
};

}  // namespace

std::optional<Charset> FindCharset(std::string_view name) {
  for (const CharsetNames& entry : kCharsets) {
    for (std::string_view known : entry.names) {
      if (EqualsIgnoringCase(known, name)) return entry.charset;
    }
  }
  return std::nullopt;
}

std::u16string BytesAsCharacters(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

std::u16string DecodeText(std::string_view bytes, std::string_view charsetName) {
  if (const auto charset = FindCharset(TrimBlanks(charsetName))) {
    if (auto text = DecodeWithSystem(*charset, bytes)) return std::move(*text);
  }
  return BytesAsCharacters(bytes);
}

}  // namespace balance
