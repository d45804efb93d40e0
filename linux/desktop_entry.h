#pragma once

#include <string>
#include <string_view>

namespace linux_shell {

// The value of an Exec key that runs the program at path with no
// arguments: the path as one quoted argument (inside the quotes ", `, $ and
// \ get a backslash), "%" doubled so it is no field code, and then the
// escapes of a string value (\\, \n, \t, \r), which a reader undoes first.
// Throws std::invalid_argument for a path that is not UTF-8, which no
// desktop entry can hold.
std::string DesktopExecValue(std::string_view path);

// The escapes of a desktop entry's string value.
std::string EscapeDesktopString(std::string_view text);

// Whether the [Desktop Entry] group of a desktop entry's text has the key
// Hidden with the value true, which means the entry is deleted.
bool IsHiddenEntry(std::string_view text);

}  // namespace linux_shell
