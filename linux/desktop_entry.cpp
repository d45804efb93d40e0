#include "linux/desktop_entry.h"

#include <array>
#include <stdexcept>

#include "balance/utf_decoding.h"

namespace linux_front {
namespace {

constexpr char kMainGroup[] = "[Desktop Entry]";

// The keys with which desktops switch an autostart entry off, and the value
// each has when the entry is on.
struct SwitchKey {
  std::string_view key;
  std::string_view onValue;
};
constexpr std::array<SwitchKey, 3> kSwitchKeys{{
    {"Hidden", "false"},
    {"X-GNOME-Autostart-enabled", "true"},
    {"X-MATE-Autostart-enabled", "true"},
}};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// One line of an entry: its key and value when it is a key line.
struct EntryLine {
  std::string_view key;
  std::string_view value;
};

std::optional<EntryLine> KeyLine(std::string_view line) {
  line = Trimmed(line);
  if (line.empty() || line.starts_with('#') || line.starts_with('[')) return std::nullopt;
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return EntryLine{Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))};
}

// Calls visit(line, isGroupHeader, inMainGroup) for each line, the line
// with its "\n" (if it has one).
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  bool inMainGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = end == std::string_view::npos ? text : text.substr(0, end + 1);
    text.remove_prefix(line.size());
    const std::string_view trimmed = Trimmed(line.substr(0, line.find('\n')));
    const bool header = trimmed.starts_with('[');
    if (header) inMainGroup = trimmed == kMainGroup;
    visit(line, header, inMainGroup);
  }
}

// A boolean value as GLib's key file reader takes it, which the session
// starters use: exactly "true" or "1" (trailing white space allowed) is
// true; "false", "0" and anything else, whatever its case, is not.
bool IsTrueForGlib(std::string_view value) {
  value = Trimmed(value);
  return value == "true" || value == "1";
}

}  // namespace

std::string EscapeDesktopString(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopExecValue(std::string_view path) {
  if (!balance::IsUtf8(path)) throw std::invalid_argument("путь программы не в кодировке UTF-8: " + std::string(path));
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EscapeDesktopString(quoted);
}

std::string ExecProgram(std::string_view execValue) {
  std::string unescaped;
  for (std::size_t i = 0; i < execValue.size(); ++i) {
    if (execValue[i] != '\\' || i + 1 == execValue.size()) {
      unescaped += execValue[i];
      continue;
    }
    const char next = execValue[++i];
    unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  std::string program;
  bool inQuotes = false;
  bool started = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (inQuotes && c == '\\' && i + 1 < unescaped.size()) {
      program += unescaped[++i];
    } else if (c == '"') {
      inQuotes = !inQuotes;
      started = true;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      program += '%';
      ++i;
      started = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (started) break;
    } else {
      program += c;
      started = true;
    }
  }
  return program;
}

std::optional<std::string> MainGroupValue(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  ForEachLine(text, [&](std::string_view line, bool header, bool inMainGroup) {
    if (header || !inMainGroup) return;
    if (const auto entry = KeyLine(line); entry && entry->key == key) value = std::string(entry->value);
  });
  return value;
}

bool IsSwitchedOffEntry(std::string_view text) {
  // Hidden hides the entry only when it reads as true; a value GLib cannot
  // read leaves the entry shown.
  if (const auto hidden = MainGroupValue(text, "Hidden"); hidden && IsTrueForGlib(*hidden)) return true;
  // gnome-session (and mate-session for its key) skips an entry whose key is
  // present and does not read as true: "False", "no" or an empty value
  // switch the entry off as surely as "false" does.
  for (const std::string_view key : {kSwitchKeys[1].key, kSwitchKeys[2].key}) {
    if (const auto enabled = MainGroupValue(text, key); enabled && !IsTrueForGlib(*enabled)) return true;
  }
  return false;
}

std::string SwitchedOnEntry(std::string_view text, std::string_view tryExecValue) {
  const bool hasTryExec = MainGroupValue(text, "TryExec").has_value();
  std::string out;
  bool wasInMainGroup = false;
  bool tryExecWritten = hasTryExec;
  const auto writeTryExec = [&] {
    if (tryExecWritten) return;
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    out += "TryExec=";
    out += tryExecValue;
    out += '\n';
    tryExecWritten = true;
  };
  ForEachLine(text, [&](std::string_view line, bool header, bool inMainGroup) {
    // The main group ends where the next group begins.
    if (header && wasInMainGroup) writeTryExec();
    wasInMainGroup = inMainGroup;
    const auto entry = header || !inMainGroup ? std::nullopt : KeyLine(line);
    for (const SwitchKey& switchKey : kSwitchKeys) {
      if (!entry || entry->key != switchKey.key) continue;
      out += std::string(switchKey.key) + "=" + std::string(switchKey.onValue);
      out += line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
      return;
    }
    out += line;
  });
  if (wasInMainGroup) writeTryExec();
  return out;
}

}  // namespace linux_front
