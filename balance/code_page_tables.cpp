/*
 * Builds the code page tables at compile time from strings of hexadecimal digits and answers
 * lookups in them. The same .inc is included three times, each time with another macro that turns
 * its records into the rows of one table.
 */
#include "balance/code_page_tables.h"

#include <algorithm>

namespace balance {
namespace {

constexpr std::array<char16_t, 256> UnitsOfBytes(std::string_view hex) {
  // In a constant expression a throw stops the build, so a record of the wrong length never
  // becomes a table.
  if (hex.size() != 256 * 4) throw "not 256 units";
  std::array<char16_t, 256> units{};
  // Four digits a unit: byte 0x41 takes digits 260 to 263.
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(HexValue(hex.substr(i * 4, 4)));
  return units;
}

// Lead byte ranges as pairs of first and last byte.
constexpr std::array<bool, 256> LeadBytes(std::string_view ranges) {
  if (ranges.size() % 4 != 0) throw "not pairs of bytes";
  std::array<bool, 256> lead{};
  for (std::size_t i = 0; i < ranges.size(); i += 4) {
    // Both ends are included: "8199" marks 0x81 to 0x99. As b is wider than a byte, a range ending
    // in FF stops at 256 instead of wrapping round to 0.
    for (unsigned b = HexValue(ranges.substr(i, 2)); b <= HexValue(ranges.substr(i + 2, 2)); ++b) lead[b] = true;
  }
  return lead;
}

constexpr SingleBytePage kSingleBytePages[] = {
#define WINDOWS_SINGLE_BYTE(page, name, units) {page, UnitsOfBytes(units)},
#include "balance/windows_code_pages.inc"
};

constexpr DoubleBytePage kDoubleBytePages[] = {
#define WINDOWS_DOUBLE_BYTE(page, name, defaultUnit, leadRanges, units) \
  {page, static_cast<char16_t>(HexValue(defaultUnit)), LeadBytes(leadRanges), UnitsOfBytes(units)},
#include "balance/windows_code_pages.inc"
};

constexpr PrivateUseRun kPrivateUseRuns[] = {
#define WINDOWS_PRIVATE_USE(page, name, firstPair, lastPair, firstUnit) \
  {page, HexValue(firstPair), HexValue(lastPair), static_cast<char16_t>(HexValue(firstUnit))},
#include "balance/windows_code_pages.inc"
};

template <typename Page, std::size_t N>
const Page* FindPage(const Page (&pages)[N], unsigned codePage) {
  // A linear search; the pointer returned leads into the static table, so nobody has to free it.
  const auto found =
      std::find_if(std::begin(pages), std::end(pages), [&](const Page& p) { return p.codePage == codePage; });
  return found == std::end(pages) ? nullptr : &*found;
}

}  // namespace

const SingleBytePage* FindSingleBytePage(unsigned codePage) { return FindPage(kSingleBytePages, codePage); }
const DoubleBytePage* FindDoubleBytePage(unsigned codePage) { return FindPage(kDoubleBytePages, codePage); }

std::optional<char16_t> PrivateUseCharacter(unsigned codePage, unsigned pair) {
  for (const PrivateUseRun& run : kPrivateUseRuns) {
    if (run.codePage == codePage && pair >= run.firstPair && pair <= run.lastPair) {
      // The offset within the run carries over: if pair 0xF040 starts a run at 0xE000, pair 0xF042
      // gives 0xE002.
      return static_cast<char16_t>(run.firstUnit + (pair - run.firstPair));
    }
  }
  return std::nullopt;
}

}  // namespace balance
