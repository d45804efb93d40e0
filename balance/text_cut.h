#pragma once

#include <cstddef>
#include <string_view>

namespace balance {

// The first maxUnits UTF-16 units of text. A surrogate pair that the limit
// would split is left out whole, so no broken character is shown.
constexpr std::u16string_view CutToUnits(std::u16string_view text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  const bool splitsPair = maxUnits > 0 && text[maxUnits - 1] >= 0xD800 && text[maxUnits - 1] <= 0xDBFF &&
                          text[maxUnits] >= 0xDC00 && text[maxUnits] <= 0xDFFF;
  return text.substr(0, splitsPair ? maxUnits - 1 : maxUnits);
}

}  // namespace balance
