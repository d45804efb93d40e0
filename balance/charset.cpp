/*
 * Turns the bytes of a reply into UTF-16 text by the charset name that came with them. DecodeText
 * drives the path: it trims the name, has FindCharset turn it into a code page number through the
 * one constant table here, and hands that number with the bytes to DecodeCodePage, which each
 * system implements in its own way. When either step yields nothing, BytesAsCharacters produces
 * the text instead, so a decoding always has a result. The functions share only the table, which
 * is never written, so they may be called in any order.
 */
#include "balance/charset.h"

#include "balance/ascii_text.h"

namespace balance {
namespace {

// Registered IANA character sets for which Windows has a code page, with
// that code page and the registered names. UTF-16 and UTF-32 are left out:
// Windows' code page conversion does not provide them.
const CharsetNames kCharsets[] = {
    {{65001}, {"UTF-8", "csUTF8"}},
    {{65000}, {"UTF-7", "csUTF7"}},
    {{20127},
     {"US-ASCII", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US", "us", "IBM367",
      "cp367", "csASCII"}},
    {{28591},
     {"ISO-8859-1", "ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "latin1", "l1", "IBM819", "CP819", "csISOLatin1"}},
    {{28592}, {"ISO-8859-2", "ISO_8859-2:1987", "iso-ir-101", "ISO_8859-2", "latin2", "l2", "csISOLatin2"}},
    {{28593}, {"ISO-8859-3", "ISO_8859-3:1988", "iso-ir-109", "ISO_8859-3", "latin3", "l3", "csISOLatin3"}},
    {{28594}, {"ISO-8859-4", "ISO_8859-4:1988", "iso-ir-110", "ISO_8859-4", "latin4", "l4", "csISOLatin4"}},
    {{28595}, {"ISO-8859-5", "ISO_8859-5:1988", "iso-ir-144", "ISO_8859-5", "cyrillic", "csISOLatinCyrillic"}},
    {{28596},
     {"ISO-8859-6", "ISO_8859-6:1987", "iso-ir-127", "ISO_8859-6", "ECMA-114", "ASMO-708", "arabic",
      "csISOLatinArabic"}},
    {{28597},
     {"ISO-8859-7", "ISO_8859-7:1987", "iso-ir-126", "ISO_8859-7", "ELOT_928", "ECMA-118", "greek", "greek8",
      "csISOLatinGreek"}},
    {{28598}, {"ISO-8859-8", "ISO_8859-8:1988", "iso-ir-138", "ISO_8859-8", "hebrew", "csISOLatinHebrew"}},
    {{38598}, {"ISO-8859-8-I", "ISO_8859-8-I", "csISO88598I"}},
    {{28599}, {"ISO-8859-9", "ISO_8859-9:1989", "iso-ir-148", "ISO_8859-9", "latin5", "l5", "csISOLatin5"}},
    {{28603}, {"ISO-8859-13", "csISO885913"}},
    {{28605}, {"ISO-8859-15", "ISO_8859-15", "Latin-9", "csISO885915"}},
    {{1250}, {"windows-1250", "cswindows1250"}},
    {{1251}, {"windows-1251", "cswindows1251"}},
    {{1252}, {"windows-1252", "cswindows1252"}},
    {{1253}, {"windows-1253", "cswindows1253"}},
    {{1254}, {"windows-1254", "cswindows1254"}},
    {{1255}, {"windows-1255", "cswindows1255"}},
    {{1256}, {"windows-1256", "cswindows1256"}},
    {{1257}, {"windows-1257", "cswindows1257"}},
    {{1258}, {"windows-1258", "cswindows1258"}},
    {{874}, {"windows-874", "cswindows874"}},
    {{874}, {"TIS-620", "csTIS620", "ISO-8859-11"}},
    {{20866}, {"KOI8-R", "csKOI8R"}},
    {{21866}, {"KOI8-U", "csKOI8U"}},
    {{866}, {"IBM866", "cp866", "866", "csIBM866"}},
    {{855}, {"IBM855", "cp855", "855", "csIBM855"}},
    {{437}, {"IBM437", "cp437", "437", "csPC8CodePage437"}},
    {{775}, {"IBM775", "cp775", "csPC775Baltic"}},
    {{850}, {"IBM850", "cp850", "850", "csPC850Multilingual"}},
    {{858}, {"IBM00858", "CCSID00858", "CP00858", "PC-Multilingual-850+euro", "csIBM00858"}},
    {{852}, {"IBM852", "cp852", "852", "csPCp852"}},
    {{857}, {"IBM857", "cp857", "857", "csIBM857"}},
    {{860}, {"IBM860", "cp860", "860", "csIBM860"}},
    {{861}, {"IBM861", "cp861", "861", "cp-is", "csIBM861"}},
    {{862}, {"IBM862", "cp862", "862", "csPC862LatinHebrew"}},
    {{863}, {"IBM863", "cp863", "863", "csIBM863"}},
    {{864}, {"IBM864", "cp864", "csIBM864"}},
    {{865}, {"IBM865", "cp865", "865", "csIBM865"}},
    {{869}, {"IBM869", "cp869", "869", "cp-gr", "csIBM869"}},
    {{10000}, {"macintosh", "mac", "csMacintosh"}},
    // EBCDIC.
    {{37}, {"IBM037", "cp037", "ebcdic-cp-us", "ebcdic-cp-ca", "ebcdic-cp-wt", "ebcdic-cp-nl", "csIBM037"}},
    {{500}, {"IBM500", "CP500", "ebcdic-cp-be", "ebcdic-cp-ch", "csIBM500"}},
    {{1026}, {"IBM1026", "CP1026", "csIBM1026"}},
    {{20273}, {"IBM273", "CP273", "csIBM273"}},
    {{20277}, {"IBM277", "EBCDIC-CP-DK", "EBCDIC-CP-NO", "csIBM277"}},
    {{20278}, {"IBM278", "CP278", "ebcdic-cp-fi", "ebcdic-cp-se", "csIBM278"}},
    {{20280}, {"IBM280", "CP280", "ebcdic-cp-it", "csIBM280"}},
    {{20284}, {"IBM284", "CP284", "ebcdic-cp-es", "csIBM284"}},
    {{20285}, {"IBM285", "CP285", "ebcdic-cp-gb", "csIBM285"}},
    {{20290}, {"IBM290", "cp290", "EBCDIC-JP-kana", "csIBM290"}},
    {{20297}, {"IBM297", "cp297", "ebcdic-cp-fr", "csIBM297"}},
    {{20420}, {"IBM420", "cp420", "ebcdic-cp-ar1", "csIBM420"}},
    {{20423}, {"IBM423", "cp423", "ebcdic-cp-gr", "csIBM423"}},
    {{20424}, {"IBM424", "cp424", "ebcdic-cp-he", "csIBM424"}},
    {{870}, {"IBM870", "CP870", "ebcdic-cp-roece", "ebcdic-cp-yu", "csIBM870"}},
    {{20871}, {"IBM871", "CP871", "ebcdic-cp-is", "csIBM871"}},
    {{20880}, {"IBM880", "cp880", "EBCDIC-Cyrillic", "csIBM880"}},
    {{20905}, {"IBM905", "CP905", "ebcdic-cp-tr", "csIBM905"}},
    {{1047}, {"IBM1047", "IBM-1047", "csIBM1047"}},
    {{1140}, {"IBM01140", "CCSID01140", "CP01140", "ebcdic-us-37+euro", "csIBM01140"}},
    {{1141}, {"IBM01141", "CCSID01141", "CP01141", "ebcdic-de-273+euro", "csIBM01141"}},
    {{1142}, {"IBM01142", "CCSID01142", "CP01142", "ebcdic-dk-277+euro", "ebcdic-no-277+euro", "csIBM01142"}},
    {{1143}, {"IBM01143", "CCSID01143", "CP01143", "ebcdic-fi-278+euro", "ebcdic-se-278+euro", "csIBM01143"}},
    {{1144}, {"IBM01144", "CCSID01144", "CP01144", "ebcdic-it-280+euro", "csIBM01144"}},
    {{1145}, {"IBM01145", "CCSID01145", "CP01145", "ebcdic-es-284+euro", "csIBM01145"}},
    {{1146}, {"IBM01146", "CCSID01146", "CP01146", "ebcdic-gb-285+euro", "csIBM01146"}},
    {{1147}, {"IBM01147", "CCSID01147", "CP01147", "ebcdic-fr-297+euro", "csIBM01147"}},
    {{1148}, {"IBM01148", "CCSID01148", "CP01148", "ebcdic-international-500+euro", "csIBM01148"}},
    {{1149}, {"IBM01149", "CCSID01149", "CP01149", "ebcdic-is-871+euro", "csIBM01149"}},
    // Double-byte and stateful.
    {{932}, {"Shift_JIS", "MS_Kanji", "csShiftJIS", "Windows-31J", "csWindows31J"}},
    {{20932}, {"EUC-JP", "Extended_UNIX_Code_Packed_Format_for_Japanese", "csEUCPkdFmtJapanese"}},
    {{50220}, {"ISO-2022-JP", "csISO2022JP"}},
    {{936}, {"GBK", "CP936", "MS936", "windows-936", "csGBK", "GB2312", "csGB2312"}},
    {{54936}, {"GB18030", "csGB18030"}},
    {{52936}, {"HZ-GB-2312"}},
    {{950}, {"Big5", "csBig5"}},
    {{949}, {"EUC-KR", "csEUCKR"}},
    {{949}, {"KS_C_5601-1987", "iso-ir-149", "KS_C_5601-1989", "KSC_5601", "korean", "csKSC56011987"}},
    {{50225}, {"ISO-2022-KR", "csISO2022KR"}},
};

}  // namespace

// A view of the table itself, not a copy; the table has static storage, so the span stays valid
// for the whole run. Code pages are not unique in it: 874 and 949 each have two entries, so a
// search by number may meet a page twice.
std::span<const CharsetNames> KnownCharsets() { return kCharsets; }

// Searches the entries in table order and returns at the first match, so a name listed again
// further down would never be reached. The name must match in full and without blanks around it:
// "utf-8" finds 65001, while "utf8" or " utf-8" finds nothing. Trimming is left to the caller, as
// DecodeText does.
std::optional<Charset> FindCharset(std::string_view name) {
  for (const CharsetNames& entry : kCharsets) {
    for (std::string_view known : entry.names) {
      // Aliases and the main name count alike: "Latin1" meets the alias "latin1" and gives 28591.
      if (EqualsIgnoringCase(known, name)) return entry.charset;
    }
  }
  // An empty name ends here too, because no entry lists an empty one.
  return std::nullopt;
}

// Needs no table and has no input that it rejects, which is what makes it fit as the last resort
// of DecodeText. The text has as many units as there are bytes.
std::u16string BytesAsCharacters(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  // The cast keeps bytes from 0x80 up in range: where char is signed, 0xE9 is -23 and would widen
  // to 0xFFE9 instead of 0x00E9.
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

std::u16string DecodeText(std::string_view bytes, std::string_view charsetName) {
  // Trimmed here because FindCharset compares whole names, and a blank left at either end would
  // make a known charset look unknown.
  if (const auto charset = FindCharset(TrimBlanks(charsetName))) {
    // The test is whether a result exists, not whether it holds characters: an empty text is a
    // successful decoding and is returned as such. The move hands over the string inside the
    // optional, which would otherwise be copied.
    if (auto text = DecodeCodePage(charset->codePage, bytes)) return std::move(*text);
  }
  // Reached both for a name not in the table and for a code page that DecodeCodePage could not
  // provide; the caller cannot tell the two apart from the text.
  return BytesAsCharacters(bytes);
}

}  // namespace balance
