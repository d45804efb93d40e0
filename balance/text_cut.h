#pragma once

#include <cstddef>
#include <string_view>

namespace balance {

// The first maxUnits UTF-16 units of text. A surrogate pair that the limit
// would split is left out whole, so no broken character is shown.
constexpr std::u16string_view CutToUnits(std::u16string_view text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  std::size_t length = maxUnits;
  if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  return text.substr(0, length);
}

}  // namespace balance
