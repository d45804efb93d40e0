#pragma once

#include <string>
#include <string_view>

namespace balance {

// Replaces every occurrence of key in text, in any letter case, by
// replacement. Both are upper-cased unit by unit (UpperCased) and searched left
// to right without overlap; the inserted text is never searched again, and the
// text between matches is kept as received.
std::u16string ReplaceAllIgnoringCase(std::u16string_view text, std::u16string_view key,
                                      std::u16string_view replacement);

}  // namespace balance
