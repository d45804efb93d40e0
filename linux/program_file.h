#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "balance/running_copies.h"

namespace linux_front {

// The part of path after its last slash: the file name of the executable.
std::string_view ProgramFileName(std::string_view path);

// The full path of the running executable (/proc/self/exe).
std::string ExecutablePath();

// The file name of the executable that the process behind processDir (a
// /proc/<pid> folder) runs, as far as this user may read it: from its exe
// link when readable (own processes), otherwise from comm, which the kernel
// cuts to 15 bytes and which every user may read; a cut comm is completed
// from the file name of the command line's first word when that begins with
// it. Empty for a process without an executable (a kernel thread, a
// zombie, one ending) or when nothing can be read.
std::string ProcessFileName(const std::filesystem::path& processDir);

// When the process behind processDir started: field 22 (starttime) of its
// stat, in clock ticks since boot, read after the last ')' since the name
// before it may hold blanks and parentheses. 0 when it cannot be read.
std::uint64_t ProcessStartTime(const std::filesystem::path& processDir);

// The running processes, of any user whose processes this user can see,
// that run an executable whose file name equals fileName, letters a to z
// compared without case: each with its start time and process id. Empty
// when the process list cannot be read.
std::vector<balance::RunningCopy> RunningCopiesNamed(std::string_view fileName,
                                                     const std::filesystem::path& procRoot = "/proc") noexcept;

// The process id of this process as /proc names it.
std::uint32_t OwnProcessId();

// How many running processes, of any user whose processes this user can
// see, run an executable whose file name equals fileName, letters a to z
// compared without case. 0 when the process list cannot be read.
// (RunningCopiesNamed's count.)
int CountProcessesNamed(std::string_view fileName, const std::filesystem::path& procRoot = "/proc") noexcept;

}  // namespace linux_front
