// The failure boxes' texts: the program's words, then the system's reason.
#include "shell/errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/window.h"

namespace shell {
namespace {

// The system's text for a code, as FormatMessageW gives it (with its line break).
std::wstring SystemText(DWORD code) {
  wchar_t text[512] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512, nullptr);
  return std::wstring(text, length);
}

TEST(FailureText, NamesTheSystemsReasonAndTheCode) {
  const std::wstring reason = SystemText(ERROR_INVALID_WINDOW_HANDLE);
  ASSERT_FALSE(reason.empty()) << "the system has no text for 1400";
  const std::wstring text = WithSystemReason(L"Cannot create the window", ERROR_INVALID_WINDOW_HANDLE);
  // The reason without the line break it ends with, in the box's one paragraph.
  std::wstring trimmed = reason;
  while (!trimmed.empty() && trimmed.back() <= L' ') trimmed.pop_back();
  EXPECT_EQ(text, L"Cannot create the window: " + trimmed + L" (1400)");
  EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
}

TEST(FailureText, ACodeWithoutASystemTextIsNamedByItsNumber) {
  // A customer code (bit 29) that no system message table holds.
  constexpr DWORD kUnknown = 0x20001234;
  ASSERT_TRUE(SystemText(kUnknown).empty());
  EXPECT_EQ(WithSystemReason(L"Cannot create the menu", kUnknown), L"Cannot create the menu: error 536875572");
}

TEST(FailureText, NoReasonIsInventedForCodeZero) {
  EXPECT_EQ(WithSystemReason(L"Cannot create the window", 0), L"Cannot create the window");
}

TEST(FailureText, AControlThatCannotBeCreatedSaysWhy) {
  // A parent window that does not exist: CreateWindowExW fails with 1400.
  try {
    CheckBox box(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0)), 101, L"box");
    FAIL() << "a control without a parent was created";
  } catch (const Error& error) {
    std::wstring trimmed = SystemText(ERROR_INVALID_WINDOW_HANDLE);
    while (!trimmed.empty() && trimmed.back() <= L' ') trimmed.pop_back();
    EXPECT_EQ(error.Text(), L"Cannot create a control: " + trimmed + L" (1400)");
  }
}

}  // namespace
}  // namespace shell
