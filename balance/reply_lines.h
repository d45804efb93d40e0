#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace balance {

// Splits the balance reply into lines. A line ends at CR, at LF, or at CR LF
// (one break); LF CR is two breaks. A last line without a break counts, a
// break at the very end adds no empty line, and a NUL ends the text. Lines are
// kept exactly as received, blanks included.
std::vector<std::u16string> SplitReplyLines(std::u16string_view reply);

}  // namespace balance
