/*
 * Reads and writes startup IDs as plain text, with no display connection, so a caller can reject
 * an ID before it talks to the X server.
 */
#include "linux/startup_id.h"

namespace linux_front {

std::optional<std::uint32_t> StartupIdTime(std::string_view id) {
  constexpr std::string_view kTimeMark = "_TIME";
  const std::size_t mark = id.rfind(kTimeMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view digits = id.substr(mark + kTimeMark.size());
  if (digits.empty()) return std::nullopt;
  std::uint64_t time = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    time = time * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
    // 4294967295 passes, 4294967296 gives none.
    if (time > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(time);
}

std::string StartupRemoveMessage(std::string_view id) {
  // A value in double quotes, its quotes and backslashes escaped with a
  // backslash.
  std::string message = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  return message;
}

}  // namespace linux_front
