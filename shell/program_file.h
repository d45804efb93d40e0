#pragma once

#include <string>
#include <string_view>

namespace shell {

// The part of path after its last backslash or colon: the file name with its
// extension. A forward slash is not a separator.
std::wstring_view ProgramFileName(std::wstring_view path);

// The full path of the running executable.
std::wstring ExecutablePath();

// Equal after upper-casing the letters a to z only; every other character
// is compared as it is.
bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);

// How many running processes (of any user) have an executable whose file
// name equals fileName, letters a to z compared without case. 0 when the
// process list cannot be read.
int CountProcessesNamed(std::wstring_view fileName) noexcept;

}  // namespace shell
