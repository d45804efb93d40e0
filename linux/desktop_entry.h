#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace linux_front {

// The value of an Exec key that runs the program at path with no
// arguments: the path as one quoted argument (inside the quotes ", `, $ and
// \ get a backslash), "%" doubled so it is no field code, and then the
// escapes of a string value (\\, \n, \t, \r), which a reader undoes first.
// Throws std::invalid_argument for a path that is not UTF-8, which no
// desktop entry can hold.
std::string DesktopExecValue(std::string_view path);

// The escapes of a desktop entry's string value.
std::string EscapeDesktopString(std::string_view text);

// The program that an Exec value runs: its first argument with the string
// escapes, the quoting and "%%" undone, as a desktop reads it. Empty when
// the value holds no argument.
std::string ExecProgram(std::string_view execValue);

// The value of key in the [Desktop Entry] group of a desktop entry's text,
// as written (escapes not undone); the last one when the key repeats, as
// desktops read it. Nothing when the key is absent.
std::optional<std::string> MainGroupValue(std::string_view text, std::string_view key);

// Whether a desktop's session starter skips the entry: Hidden true (a
// deleted entry), or GNOME's or MATE's autostart-enabled key present and
// not true. Booleans are read as GLib reads them, as the session starters
// do: only "true" and "1" are true, so "False", "no" or an empty value in an
// autostart-enabled key switches the entry off, and in Hidden does not.
bool IsSwitchedOffEntry(std::string_view text);

// The entry's text switched on again: in the [Desktop Entry] group, Hidden
// set to false and the autostart-enabled keys to true, each on its own
// line; TryExec=tryExecValue added to the group when it has no TryExec.
// Every other line is kept byte for byte.
std::string SwitchedOnEntry(std::string_view text, std::string_view tryExecValue);

}  // namespace linux_front
