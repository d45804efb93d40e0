#include "shell/library_failures.h"

#include <cstddef>

namespace shell {

std::string LibraryFailureText(const char* format, std::va_list arguments) {
  std::string text;
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      text += *at;
    } else if (at[1] == '%') {
      text += '%';
      ++at;
    } else if (at[1] == 's') {
      const char* piece = va_arg(arguments, const char*);
      text += piece ? piece : "(null)";
      ++at;
    } else if (at[1] == 'z' && at[2] == 'u') {
      std::size_t value = va_arg(arguments, std::size_t);
      char digits[24];
      char* first = digits + sizeof digits;
      do *--first = static_cast<char>('0' + value % 10);
      while ((value /= 10) != 0);
      text.append(first, digits + sizeof digits);
      at += 2;
    } else {
      text += '%';
    }
  }
  return text;
}

}  // namespace shell
