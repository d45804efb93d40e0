#include "linux/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "balance/ascii_text.h"
#include "balance/posix_handles.h"

namespace linux_front {
namespace {

namespace fs = std::filesystem;

// The kernel keeps at most this many bytes of a process's name in comm.
constexpr std::size_t kCommMaxBytes = 15;
// The link of a process whose executable was replaced or removed after it
// started (e.g. by a package upgrade) ends so; the process still runs it.
constexpr std::string_view kDeletedSuffix = " (deleted)";
// Fields of stat after the last ')': the state (field 3) is the first; the
// start time (field 22) is this many fields further on.
constexpr int kStartTimeAfterState = 19;
// More than any /proc file read here holds for a process of ours.
constexpr std::size_t kMaxProcFileBytes = 4096;

// Plain system calls, as few as the reading takes: the start walks every
// process on the machine, a few hundred, before its first notice, and a
// stream per file costs more than the reading.
std::string ReadSmallFile(const fs::path& file) {
  std::string text;
  const balance::UniqueFd descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor) return text;
  text.resize(kMaxProcFileBytes);
  std::size_t filled = 0;
  while (filled < text.size()) {
    const std::size_t asked = text.size() - filled;
    const ssize_t got = ::read(descriptor.Get(), text.data() + filled, asked);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
    // A /proc file (as any regular file) gives what it holds to one read:
    // less than asked is its end, and no second read is needed to see it.
    if (static_cast<std::size_t>(got) < asked) break;
  }
  text.resize(filled);
  return text;
}

// A link's target, or why it could not be read (an errno value).
struct LinkRead {
  std::optional<std::string> target;
  int error = 0;
};

// In one system call (std::filesystem::read_symlink first asks lstat what
// the link is).
LinkRead ReadLink(const fs::path& link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length < 0) return {std::nullopt, errno};
  if (static_cast<std::size_t>(length) == sizeof target) return {std::nullopt, ENAMETOOLONG};
  return {std::string(target, static_cast<std::size_t>(length)), 0};
}

bool IsZombie(const fs::path& processDir) {
  // stat is "pid (comm) S ...": the state follows the last ')', since comm
  // may itself hold parentheses and blanks.
  const std::string stat = ReadSmallFile(processDir / "stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

}  // namespace

std::string_view ProgramFileName(std::string_view path) {
  const auto separator = path.rfind('/');
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string ExecutablePath() {
  std::error_code error;
  std::string path = fs::read_symlink("/proc/self/exe", error).string();
  if (error) throw std::runtime_error("Cannot read the program's path: " + error.message());
  if (path.ends_with(kDeletedSuffix)) path.resize(path.size() - kDeletedSuffix.size());
  return path;
}

namespace {

// ProcessFileName without the look at whether the process has ended.
std::string FileNameOfProcess(const fs::path& processDir) {
  // Readable for our own processes only (the kernel asks for the right to
  // trace the process): the true executable.
  const LinkRead exe = ReadLink(processDir / "exe");
  if (exe.target) {
    std::string_view name = ProgramFileName(*exe.target);
    if (name.ends_with(kDeletedSuffix)) name.remove_suffix(kDeletedSuffix.size());
    return std::string(name);
  }
  // No executable at all: a kernel thread, or a process that is ending and
  // whose memory is gone (the kernel has no exe to show for either, and
  // says ENOENT where another user's process gets EACCES). It runs no
  // program, ours neither. Most of a system's processes are kernel threads:
  // their comm is not read.
  if (exe.error == ENOENT) return {};
  // Any other user's process: comm, the executable's file name cut to 15
  // bytes, unless the process renamed itself.
  std::string comm = ReadSmallFile(processDir / "comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  if (comm.size() == kCommMaxBytes) {
    // Perhaps cut: the first word of the command line is how the program
    // was started, usually its path.
    const std::string cmdline = ReadSmallFile(processDir / "cmdline");
    const std::string_view argv0 = ProgramFileName(std::string_view(cmdline.c_str()));
    if (argv0.size() > comm.size() && argv0.starts_with(comm)) return std::string(argv0);
  }
  return comm;
}

}  // namespace

std::string ProcessFileName(const fs::path& processDir) {
  if (IsZombie(processDir)) return {};
  return FileNameOfProcess(processDir);
}

std::uint64_t ProcessStartTime(const fs::path& processDir) {
  const std::string stat = ReadSmallFile(processDir / "stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::size_t at = close + 1;
  const auto nextField = [&] {
    at = stat.find_first_not_of(' ', at);
    if (at == std::string::npos) return std::string_view();
    const std::size_t end = std::min(stat.find(' ', at), stat.size());
    const std::string_view field(stat.data() + at, end - at);
    at = end;
    return field;
  };
  for (int i = 0; i < kStartTimeAfterState; ++i)
    if (nextField().empty()) return 0;
  const std::string_view field = nextField();
  std::uint64_t startTime = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), startTime);
  return error == std::errc() && end == field.data() + field.size() ? startTime : 0;
}

std::vector<balance::RunningCopy> RunningCopiesNamed(std::string_view fileName, const fs::path& procRoot) noexcept {
  try {
    std::vector<balance::RunningCopy> copies;
    std::error_code error;
    for (fs::directory_iterator entry(procRoot, error), end; !error && entry != end; entry.increment(error)) {
      const std::string pid = entry->path().filename().string();
      std::uint32_t processId = 0;
      const auto [last, bad] = std::from_chars(pid.data(), pid.data() + pid.size(), processId);
      if (pid.empty() || bad != std::errc() || last != pid.data() + pid.size()) continue;
      // A process that ended while we walk, or ended and is not yet reaped
      // (a zombie), is not counted; the second is asked only of processes of
      // the name, as most processes' name is one file to read.
      if (!balance::EqualsIgnoringCase(FileNameOfProcess(entry->path()), fileName) || IsZombie(entry->path())) continue;
      copies.push_back({ProcessStartTime(entry->path()), processId});
    }
    return copies;
  } catch (...) {
    return {};
  }
}

std::uint32_t OwnProcessId() { return static_cast<std::uint32_t>(::getpid()); }

int CountProcessesNamed(std::string_view fileName, const fs::path& procRoot) noexcept {
  return static_cast<int>(RunningCopiesNamed(fileName, procRoot).size());
}

}  // namespace linux_front
