#pragma once

#include <cstdarg>
#include <string>

namespace shell {

// The text of a failure that the C++ library reports with a printf-style
// format ("%s: __pos (which is %zu) > this->size() (which is %zu)"): %s, %zu
// and %% are filled in, the only ones the library's formats use; any other
// conversion is kept as written.
std::string LibraryFailureText(const char* format, std::va_list arguments);

}  // namespace shell
