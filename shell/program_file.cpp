#include "shell/program_file.h"

#include <windows.h>
#include <tlhelp32.h>

#include "balance/ascii_text.h"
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

namespace {

// Walks the process list for entries whose executable has the file name
// fileName, until found(id, context) says one is what is looked for. False
// when none is, or when the list cannot be read. (A function and its
// context rather than a template: one walk in the executable for both uses.)
bool AnyProcessNamed(std::wstring_view fileName, bool (*found)(DWORD id, const void* context), const void* context) {
  // TH32CS_SNAPPROCESS lists every process in the system, not only ours, so a
  // copy started by another user is found too.
  const UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    entry.szExeFile[MAX_PATH - 1] = L'\0';
    if (balance::EqualsIgnoringCase(ProgramFileName(entry.szExeFile), fileName) && found(entry.th32ProcessID, context))
      return true;
  }
  return false;
}

}  // namespace

bool EarlierCopyRunsNamed(std::wstring_view fileName, balance::RunningCopy self) {
  // One copy at a time: the first earlier one decides, and no list is kept.
  return AnyProcessNamed(
      fileName,
      [](DWORD id, const void* self) {
        const auto copy = CopyOfProcess(id);
        return copy && balance::EarlierCopyRuns({&*copy, 1}, *static_cast<const balance::RunningCopy*>(self));
      },
      &self);
}

bool ProcessNamed(std::uint32_t processId, std::wstring_view fileName) {
  return AnyProcessNamed(
      fileName, [](DWORD id, const void* wanted) { return id == *static_cast<const std::uint32_t*>(wanted); },
      &processId);
}

std::optional<balance::RunningCopy> CopyOfProcess(std::uint32_t processId, const ProcessQueries& system) noexcept {
  balance::RunningCopy copy{0, processId};
  // The limited right is all that GetExitCodeProcess and GetProcessTimes
  // need, and the most that a process of another user or of higher
  // integrity is likely to grant.
  const UniqueKernelHandle process(system.open(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) {
    // No such process: it ended after the process list was read. A copy
    // that saw the other copy of a simultaneous start end would otherwise
    // count it as earlier and end too.
    if (::GetLastError() == ERROR_INVALID_PARAMETER) return std::nullopt;
    // Not ours to open: it counts as started before.
    return copy;
  }
  // A process that has ended has its exit code, though it stays listed while
  // the system tears it down or a handle to it is open. Its exit time
  // cannot tell: it is undefined while the process runs. (A process that
  // ended with the code STILL_ACTIVE counts as running; this program never
  // ends with it.) A code that cannot be read counts as running.
  DWORD exitCode = STILL_ACTIVE;
  if (system.exitCode(process.Get(), &exitCode) && exitCode != STILL_ACTIVE) return std::nullopt;
  // Filled in by GetProcessTimes, and read only when it succeeds.
  FILETIME created, exited, kernel, user;
  if (system.times(process.Get(), &created, &exited, &kernel, &user))
    copy.startTime = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
  return copy;
}

}  // namespace shell
