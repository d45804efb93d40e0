#pragma once

#include <string>
#include <string_view>

namespace balance {

// Upper-cases text without changing its length in UTF-16 units, so that a copy
// keeps every position of its original. The mapping is the system's: on
// Windows its own character upper-casing; elsewhere the Unicode simple
// upper-case mapping restricted to the pairs Windows maps (a capital that maps
// back to the character, of the same UTF-16 length).
std::u16string UpperCased(std::u16string_view text);

}  // namespace balance
