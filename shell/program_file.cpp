#include "shell/program_file.h"

#include <windows.h>
#include <tlhelp32.h>

#include "shell/errors.h"
#include "shell/win_handles.h"

namespace shell {

std::wstring_view ProgramFileName(std::wstring_view path) {
  const auto separator = path.find_last_of(L"\\:");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowLastError(L"Cannot read the program's path");
    // A full buffer means the path may have been cut: try a larger one.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

int CountProcessesNamed(std::wstring_view fileName) noexcept {
  // TH32CS_SNAPPROCESS lists every process in the system, not only ours, so a
  // copy started by another user counts too.
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    entry.szExeFile[MAX_PATH - 1] = L'\0';
    if (EqualIgnoringAsciiCase(ProgramFileName(entry.szExeFile), fileName)) ++count;
  }
  return count;
}

}  // namespace shell
