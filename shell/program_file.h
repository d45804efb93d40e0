#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "balance/running_copies.h"

namespace shell {

// The part of path after its last backslash or colon: the file name with its
// extension. A forward slash is not a separator.
std::wstring_view ProgramFileName(std::wstring_view path);

// The full path of the running executable.
std::wstring ExecutablePath();

// Whether a running process (of any user) whose executable has the file name
// fileName, letters a to z compared without case, started before self (the
// one-copy rule of balance/running_copies.h; self itself, found in the list
// by its id, does not count). False when the process list cannot be read.
bool EarlierCopyRunsNamed(std::wstring_view fileName, balance::RunningCopy self);

// Whether the process processId runs an executable of the file name
// fileName, by the same test. False when the process list cannot be read.
bool ProcessNamed(std::uint32_t processId, std::wstring_view fileName);

// The system's calls that CopyOfProcess makes; tests put their own in their
// place, to give answers a test process cannot bring about.
struct ProcessQueries {
  decltype(&::OpenProcess) open;
  decltype(&::GetExitCodeProcess) exitCode;
  decltype(&::GetProcessTimes) times;
};

// A process as the one-copy rule sees it: its id and its creation time
// (GetProcessTimes, in 100 ns units since 1601), or a start time of 0 when
// the process cannot be opened or read, as another user's process cannot.
// Nothing when the process has ended (it may have since the list was read).
std::optional<balance::RunningCopy> CopyOfProcess(std::uint32_t processId,
                                                  const ProcessQueries& system = {::OpenProcess, ::GetExitCodeProcess,
                                                                                  ::GetProcessTimes}) noexcept;

}  // namespace shell
