// Writes how Windows decodes every charset of the program's table, in two
// files split by who reads them: the decoding tables that the native build
// decodes by, and the sequences that only both builds' tests compare against:
//
//  wine build/windows/tools/dump_code_pages.exe balance/windows_code_pages.inc tests/balance/windows_decoding_cases.inc
//
// Tables: for a single-byte code page all 256 bytes; for a double-byte one its
// lead bytes, its default character, all 256 bytes alone and the pairs that
// it maps to private-use characters. Cases: for a double-byte page a table of
// byte pairs; for UTF-8 and UTF-7 a table of edge sequences; for a code page
// that this system lacks, only that. Every result is MultiByteToWideChar's
// with flags 0, as the program calls it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "balance/charset.h"

namespace {

using Bytes = std::string;

std::string Hex(const Bytes& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  return hex;
}

std::string Hex(const std::wstring& units) {
  std::string hex;
  char digits[5];
  for (wchar_t unit : units) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
    hex += digits;
  }
  return hex;
}

[[noreturn]] void Fail(unsigned codePage, const Bytes& bytes, const char* why) {
  std::fprintf(stderr, "code page %u, bytes %s: %s (error %lu)\n", codePage, Hex(bytes).c_str(), why, GetLastError());
  std::exit(1);
}

// What Windows makes of bytes in the code page. An empty result is a result
// (an unfinished UTF-7 shift, say) only when no error is reported with it.
std::wstring Decode(unsigned codePage, const Bytes& bytes) {
  SetLastError(ERROR_SUCCESS);
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units == 0 && (bytes.empty() || GetLastError() != ERROR_SUCCESS)) Fail(codePage, bytes, "no conversion");
  std::wstring text(static_cast<std::size_t>(units), L'\0');
  if (units > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), units);
  }
  return text;
}

// A macro argument holding hexadecimal digits, cut into lines of `perLine`.
std::string HexArgument(const std::string& hex, std::size_t perLine) {
  if (hex.size() <= perLine) return "\"" + hex + "\"";
  std::string out;
  for (std::size_t at = 0; at < hex.size(); at += perLine) out += "\n    \"" + hex.substr(at, perLine) + "\"";
  return out;
}

// Each byte alone: exactly one character each.
std::wstring ByteRow(unsigned codePage) {
  std::wstring row;
  for (int b = 0; b < 256; ++b) {
    const Bytes one(1, static_cast<char>(b));
    const std::wstring unit = Decode(codePage, one);
    if (unit.size() != 1) Fail(codePage, one, "not one character");
    row += unit;
  }
  return row;
}

Bytes B(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

bool IsPrivateUse(wchar_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

// The pairs that Windows maps to private-use characters (the user-defined
// areas, which other converters leave out), as runs of consecutive pairs
// with consecutive characters.
void PrintPrivateUse(std::FILE* out, unsigned codePage, const char* name, const CPINFOEXW& info) {
  for (int i = 0; i < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    for (int lead = info.LeadByte[i]; lead <= info.LeadByte[i + 1]; ++lead) {
      int runFirst = -1, runLast = -1;
      wchar_t runUnit = 0;
      auto flush = [&] {
        if (runFirst < 0) return;
        std::fprintf(out, "WINDOWS_PRIVATE_USE(%u, \"%s\", \"%02X%02X\", \"%02X%02X\", \"%04X\")\n", codePage, name,
                     lead, runFirst, lead, runLast, static_cast<unsigned>(runUnit));
        runFirst = -1;
      };
      for (int trail = 1; trail <= 0xFF; ++trail) {
        const std::wstring unit = Decode(codePage, B({lead, trail}));
        const bool privateUse = unit.size() == 1 && IsPrivateUse(unit[0]);
        if (privateUse && runFirst >= 0 && trail == runLast + 1 &&
            unit[0] == static_cast<wchar_t>(runUnit + (trail - runFirst))) {
          runLast = trail;
          continue;
        }
        flush();
        if (privateUse) {
          runFirst = runLast = trail;
          runUnit = unit[0];
        }
      }
      flush();
    }
  }
}

void PrintSequences(std::FILE* out, unsigned codePage, const char* name, const std::vector<Bytes>& inputs) {
  for (const Bytes& bytes : inputs) {
    std::fprintf(out, "WINDOWS_SEQUENCE(%u, \"%s\", \"%s\", \"%s\")\n", codePage, name, Hex(bytes).c_str(),
                 Hex(Decode(codePage, bytes)).c_str());
  }
}

// UTF-8: every byte that cannot stand alone, every lead byte before the
// kinds of byte that may follow it, cut short at the end and in the middle,
// three- and four-byte forms with bad, overlong, surrogate and too-large
// values, and some whole text.
std::vector<Bytes> Utf8Edges() {
  std::vector<Bytes> inputs;
  for (int b = 0x80; b <= 0xFF; ++b) inputs.push_back(B({b}));
  for (int lead = 0xC0; lead <= 0xFF; ++lead) {
    for (int next : {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF})
      inputs.push_back(B({lead, next}));
  }
  for (int lead : {0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4}) {
    for (int next : {0x80, 0x9F, 0xA0, 0xBF}) inputs.push_back(B({lead, next, 'z'}));
  }
  for (int lead : {0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF}) {
    for (int second : {0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0}) {
      for (int third : {0x41, 0x7F, 0x80, 0xBF, 0xC0}) inputs.push_back(B({lead, second, third}));
    }
  }
  for (int lead : {0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7}) {
    for (int second : {0x80, 0x8F, 0x90, 0xBF, 0xC0}) {
      for (int third : {0x41, 0x80, 0xBF}) {
        inputs.push_back(B({lead, second, third}));
        for (int fourth : {0x41, 0x80, 0xBF}) inputs.push_back(B({lead, second, third, fourth}));
      }
    }
  }
  inputs.push_back("\xD0\x91\xD0\xB0\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x81");  // Баланс
  inputs.push_back(
      "\xEF\xBB\xBF"
      "Balance_after=1");
  inputs.push_back("\xF0\x9F\x98\x80 \xE2\x82\xAC \xF4\x8F\xBF\xBF \xEF\xBF\xBF");
  inputs.push_back("a\xE2\x82z\xC3\xA9\xF0\x9F\x98");
  return inputs;
}

// UTF-7: every byte after a bare "+", every byte ending a shifted run (so
// both the bytes that end it and those that carry on), bytes above 0x7F
// inside a run followed by more of the run, and some whole text.
std::vector<Bytes> Utf7Edges() {
  std::vector<Bytes> inputs;
  for (int b = 0; b <= 0xFF; ++b) {
    inputs.push_back("+" + B({b}));
    inputs.push_back("+AGE" + B({b}) + "z");
  }
  for (int b = 0x80; b <= 0xFF; ++b) inputs.push_back("+AG" + B({b}) + "+E-");
  // The inputs packed, not one a line.
  // clang-format off
  for (const char* text : {"+", "+-", "+-+-", "a+", "+A", "+AG", "+AGE", "+AGE-", "+AGEA", "+AGEAYQ", "+AGEAYQ-x",
                           "+AGEAYQB", "+AGEAYQBi-", "+2D3eAA-", "+2D3eAA", "+2D3", "+3gA-", "-+-", "+ZZ+", "+/v8-",
                           "+BBEEMAQ7BDAEPQRB-", "Hi Mom -+Jjo--!", "~\\+"}) {
    // clang-format on
    inputs.push_back(text);
  }
  return inputs;
}

// A double-byte code page: every lead byte before three kinds of trail
// byte; the first and last lead byte of each range before every kind of
// byte, alone at the end, and before another lead byte; the corners of the
// blocks that Windows maps to private-use characters; some whole text.
std::vector<Bytes> DoubleByteEdges(unsigned codePage, const CPINFOEXW& info) {
  std::vector<Bytes> inputs;
  for (int i = 0; i < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    const int first = info.LeadByte[i], last = info.LeadByte[i + 1];
    for (int lead = first; lead <= last; ++lead) {
      for (int trail : {0x40, 0xA1, 0xFE}) inputs.push_back(B({lead, trail}));
    }
    for (int lead : {first, last}) {
      for (int trail : {0x00, 0x01, 0x0A, 0x20, 0x30, 0x3F, 0x41, 0x7E, 0x7F, 0x80, 0x9F, 0xA0, 0xFF}) {
        inputs.push_back(B({lead, trail}));
        inputs.push_back(B({lead, trail, 'z'}));
      }
      inputs.push_back(B({lead}));
      inputs.push_back(B({'a', lead}));
      inputs.push_back(B({lead, lead, lead}));
    }
  }
  // Private-use blocks: first and last pair of each.
  const std::vector<std::pair<int, int>> privateUse =
      codePage == 936   ? std::vector<std::pair<int, int>>{{0xAAA1, 0xAFFE}, {0xF8A1, 0xFEFE}, {0xA140, 0xA7A0},
                                                           {0xA2AB, 0xA2B0}, {0xFE50, 0xFEA0}, {0xD7FA, 0xD7FE}}
      : codePage == 949 ? std::vector<std::pair<int, int>>{{0xC9A1, 0xC9FE}, {0xFEA1, 0xFEFE}}
      : codePage == 950
          ? std::vector<std::pair<int, int>>{{0x8140, 0x8DFE}, {0x8E40, 0xA0FE}, {0xC6A1, 0xC8FE}, {0xFA40, 0xFEFE}}
      : codePage == 932 ? std::vector<std::pair<int, int>>{{0xF040, 0xF9FC}}
                        : std::vector<std::pair<int, int>>{{0xF5A1, 0xFEFE}};
  for (const auto& [first, last] : privateUse) {
    for (int pair : {first, first + 1, last - 1, last}) inputs.push_back(B({pair >> 8, pair & 0xFF}));
  }
  // EUC-JP as Windows writes it: JIS X 0212 in pairs with a 7-bit trail byte
  // (the tilde is where other converters give the full-width one).
  if (codePage == 20932) {
    for (int pair : {0xA237, 0xA22F, 0xB021, 0xED7E, 0xA2A1}) inputs.push_back(B({pair >> 8, pair & 0xFF}));
  }
  for (const char* text : {"\x82\xA0\x82\xA2 \x93\xFA\x96\x7B", "\xC4\xE3\xBA\xC3", "\xB0\xA1\xB0\xA2",
                           "\xA4\xA4\xA4\xE5", "\xA4\xA2\xA4\xA4", "Balance_after=1"}) {
    inputs.push_back(text);
  }
  return inputs;
}

std::string WineVersion() {
  using WineGetVersion = const char*(CDECL*)();
  const auto get = reinterpret_cast<WineGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
  return get ? std::string("Wine ") + get() : std::string("Windows");
}

// How to write both files again, for their heads.
constexpr const char* kRecordAgain =
    "// Written by tools/dump_code_pages.exe under %s; do not edit. To record again\n"
    "// (docs/charsets.md):\n"
    "//   wine build/windows/tools/dump_code_pages.exe balance/windows_code_pages.inc "
    "tests/balance/windows_decoding_cases.inc\n";

constexpr const char* kTablesHead =
    "// How Windows decodes every charset of balance/charset.cpp's table: the tables\n"
    "// that the native build decodes by (code_page_tables.cpp), which both builds'\n"
    "// tests also compare against. The sequences that only the tests read are in\n"
    "// tests/balance/windows_decoding_cases.inc.\n"
    "//\n"
    "// WINDOWS_SINGLE_BYTE(page, name, units of bytes 0 to 255)\n"
    "// WINDOWS_DOUBLE_BYTE(page, name, default character, lead byte ranges, units of bytes 0 to 255 alone)\n"
    "// WINDOWS_PRIVATE_USE(page, name, first pair, last pair, unit of the first): pairs of a\n"
    "//   double-byte page that become consecutive private-use characters\n"
    "// All values in hexadecimal; a unit is four digits.\n"
    "#ifndef WINDOWS_SINGLE_BYTE\n#define WINDOWS_SINGLE_BYTE(page, name, units)\n#endif\n"
    "#ifndef WINDOWS_DOUBLE_BYTE\n#define WINDOWS_DOUBLE_BYTE(page, name, defaultUnit, leadRanges, units)\n#endif\n"
    "#ifndef WINDOWS_PRIVATE_USE\n#define WINDOWS_PRIVATE_USE(page, name, firstPair, lastPair, firstUnit)\n#endif\n\n";
constexpr const char* kTablesTail =
    "#undef WINDOWS_SINGLE_BYTE\n#undef WINDOWS_DOUBLE_BYTE\n#undef WINDOWS_PRIVATE_USE\n";

constexpr const char* kCasesHead =
    "// How Windows decodes sequences of bytes in the charsets of balance/charset.cpp's\n"
    "// table, and which of its pages the recording system lacked: what both builds'\n"
    "// tests compare against (windows_decoding_test.cpp), beside the tables of\n"
    "// balance/windows_code_pages.inc.\n"
    "//\n"
    "// WINDOWS_SEQUENCE(page, name, bytes, units)\n"
    "// WINDOWS_NO_CODE_PAGE(page, name): this system has no such code page\n"
    "// All values in hexadecimal; a unit is four digits.\n"
    "#ifndef WINDOWS_SEQUENCE\n#define WINDOWS_SEQUENCE(page, name, bytes, units)\n#endif\n"
    "#ifndef WINDOWS_NO_CODE_PAGE\n#define WINDOWS_NO_CODE_PAGE(page, name)\n#endif\n\n";
constexpr const char* kCasesTail = "#undef WINDOWS_SEQUENCE\n#undef WINDOWS_NO_CODE_PAGE\n";

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Opened in text mode, as the files have always been written: with Windows'
// line ends.
File Create(const char* path) {
  File file(std::fopen(path, "w"));
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path);
    std::exit(1);
  }
  return file;
}

void Finish(File file, const char* path) {
  const bool written = !std::ferror(file.get());
  if (std::fclose(file.release()) != 0 || !written) {
    std::fprintf(stderr, "writing %s failed\n", path);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_code_pages TABLES.inc CASES.inc\n");
    return 2;
  }
  const char* tablesPath = argv[1];
  const char* casesPath = argv[2];
  File tables = Create(tablesPath);
  File cases = Create(casesPath);
  const std::string system = WineVersion();
  for (std::FILE* out : {tables.get(), cases.get()}) std::fprintf(out, kRecordAgain, system.c_str());
  std::fputs(kTablesHead, tables.get());
  std::fputs(kCasesHead, cases.get());

  std::set<unsigned> done;
  for (const balance::CharsetNames& entry : balance::KnownCharsets()) {
    const unsigned codePage = entry.charset.codePage;
    if (!done.insert(codePage).second) continue;
    const std::string name(*entry.names.begin());
    CPINFOEXW info;
    if (!IsValidCodePage(codePage) || !GetCPInfoExW(codePage, 0, &info)) {
      std::fprintf(cases.get(), "WINDOWS_NO_CODE_PAGE(%u, \"%s\")\n", codePage, name.c_str());
      continue;
    }
    // A blank line after each page in each file that it wrote to.
    if (info.MaxCharSize == 1) {
      std::fprintf(tables.get(), "WINDOWS_SINGLE_BYTE(%u, \"%s\",%s)\n\n", codePage, name.c_str(),
                   HexArgument(Hex(ByteRow(codePage)), 64).c_str());
    } else if (info.LeadByte[0] != 0) {
      Bytes leads;
      for (int i = 0; i < MAX_LEADBYTES && info.LeadByte[i] != 0; ++i) leads += static_cast<char>(info.LeadByte[i]);
      std::fprintf(tables.get(), "WINDOWS_DOUBLE_BYTE(%u, \"%s\", \"%s\", \"%s\",%s)\n", codePage, name.c_str(),
                   Hex(std::wstring(1, info.UnicodeDefaultChar)).c_str(), Hex(leads).c_str(),
                   HexArgument(Hex(ByteRow(codePage)), 64).c_str());
      PrintPrivateUse(tables.get(), codePage, name.c_str(), info);
      std::fputs("\n", tables.get());
      PrintSequences(cases.get(), codePage, name.c_str(), DoubleByteEdges(codePage, info));
      std::fputs("\n", cases.get());
    } else if (codePage == CP_UTF8 || codePage == CP_UTF7) {
      PrintSequences(cases.get(), codePage, name.c_str(), codePage == CP_UTF8 ? Utf8Edges() : Utf7Edges());
      std::fputs("\n", cases.get());
    } else {
      std::fprintf(stderr, "code page %u: no table for a page of %u-byte characters\n", codePage, info.MaxCharSize);
      return 1;
    }
  }
  std::fputs(kTablesTail, tables.get());
  std::fputs(kCasesTail, cases.get());
  Finish(std::move(tables), tablesPath);
  Finish(std::move(cases), casesPath);
  return 0;
}
