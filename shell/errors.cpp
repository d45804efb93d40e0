#include "shell/errors.h"
#include "shell/program_texts.h"

namespace shell {
namespace {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

std::wstring WithSystemReason(const wchar_t* text, DWORD code) {
  std::wstring result(text);
  if (code == 0) return result;
  wchar_t reason[512];
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                                  512, nullptr);
  // The system's texts end with a line break.
  while (length > 0 && reason[length - 1] <= L' ') --length;
  // The code in decimal, as the system's tools give it.
  wchar_t digits[16];
  wchar_t* first = digits + 16;
  do *--first = static_cast<wchar_t>(L'0' + code % 10);
  while ((code /= 10) != 0);
  const std::wstring_view number(first, static_cast<std::size_t>(digits + 16 - first));
  result += L": ";
  // A code the system has no text for is named by its number alone.
  if (length == 0) return result.append(L"error ").append(number);
  result.append(reason, length).append(L" (").append(number).append(L")");
  return result;
}

void ThrowLastError(const wchar_t* text) { throw Error(WithSystemReason(text, ::GetLastError())); }

Error::Error(const std::wstring& text) : balance::TextError(Narrow(text)) {}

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
