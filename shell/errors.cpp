#include "shell/errors.h"

namespace shell {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
  return utf8;
}

Error::Error(const std::wstring& text) : std::runtime_error(Narrow(text)) {}

std::wstring Error::Text() const { return Widen(what()); }

void ShowErrorBox(HWND owner, const wchar_t* text) noexcept {
  ::MessageBoxW(owner, text, kProgramTitle, MB_OK | MB_ICONERROR);
}

void ShowErrorBox(HWND owner, const std::exception& error) noexcept {
  try {
    ShowErrorBox(owner, Widen(error.what()).c_str());
  } catch (...) {
    ShowErrorBox(owner, L"Out of memory");
  }
}

}  // namespace shell
