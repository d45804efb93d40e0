// Charset decoding through the system's code page conversion (Windows).
#include <windows.h>

#include <climits>

#include "balance/charset.h"

namespace balance {

std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes) {
  if (!IsValidCodePage(codePage)) return std::nullopt;  // not installed on this system
  if (bytes.empty()) return std::u16string();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  // Flags 0: some code pages accept no other, and a byte with no character
  // becomes a replacement character rather than an error.
  SetLastError(ERROR_SUCCESS);
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  // Some input holds no character at all (an unfinished UTF-7 shift): that
  // is an empty text when no error comes with it.
  if (units == 0 && GetLastError() == ERROR_SUCCESS) return std::u16string();
  if (units <= 0) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), units);
  return text;
}

}  // namespace balance
