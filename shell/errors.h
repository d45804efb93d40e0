#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

#include "balance/text_error.h"

namespace shell {

// A failure with a text for the user. what() holds the text in UTF-8.
class Error : public balance::TextError {
 public:
  explicit Error(const std::wstring& text);
  std::wstring Text() const;
};

// text, then the system's own words for the error code (FormatMessageW, in
// the user's language) and the code itself: "Cannot create the window:
// Invalid window handle. (1400)". Code 0 (a failure the system gave no
// reason for) adds nothing.
std::wstring WithSystemReason(const wchar_t* text, DWORD code);
// The failure of the Win32 call just made: an Error whose text names the
// cause, by GetLastError.
[[noreturn]] void ThrowLastError(const wchar_t* text);

// The standard error box: the program's title, the error icon, OK and the
// text of the exception.
void ShowErrorBox(HWND owner, const std::exception& error) noexcept;
void ShowErrorBox(HWND owner, const wchar_t* text) noexcept;

}  // namespace shell
