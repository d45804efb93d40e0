#pragma once

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

// The program's title: the settings window's caption and the caption of the
// error box.
inline constexpr wchar_t kProgramTitle[] = L"Orvanta Баланс";

// A failure with a text for the user. what() holds the text in UTF-8.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::wstring& text);
  std::wstring Text() const;
};

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

// The standard error box: the program's title, the error icon, OK and the
// text of the exception.
void ShowErrorBox(HWND owner, const std::exception& error) noexcept;
void ShowErrorBox(HWND owner, const wchar_t* text) noexcept;

}  // namespace shell
