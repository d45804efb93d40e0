#include "linux/program_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "balance/ascii_text.h"

namespace linux_shell {
namespace {

namespace fs = std::filesystem;

// The kernel keeps at most this many bytes of a process's name in comm.
constexpr std::size_t kCommMaxBytes = 15;
// The link of a process whose executable was replaced or removed after it
// started (e.g. by a package upgrade) ends so; the process still runs it.
constexpr std::string_view kDeletedSuffix = " (deleted)";
// More than any /proc file read here holds for a process of ours.
constexpr std::size_t kMaxProcFileBytes = 4096;

std::string ReadSmallFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxProcFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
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

std::string ProcessFileName(const fs::path& processDir) {
  if (IsZombie(processDir)) return {};
  std::error_code error;
  // Readable for our own processes only (the kernel asks for the right to
  // trace the process): the true executable.
  const std::string exe = fs::read_symlink(processDir / "exe", error).string();
  if (!error) {
    std::string_view name = ProgramFileName(exe);
    if (name.ends_with(kDeletedSuffix)) name.remove_suffix(kDeletedSuffix.size());
    return std::string(name);
  }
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

int CountProcessesNamed(std::string_view fileName, const fs::path& procRoot) noexcept {
  try {
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator entry(procRoot, error), end; !error && entry != end; entry.increment(error)) {
      const std::string pid = entry->path().filename().string();
      if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c); }))
        continue;
      // A process that ended while we walk reads as empty: it is not counted.
      if (balance::EqualsIgnoringCase(ProcessFileName(entry->path()), fileName)) ++count;
    }
    return count;
  } catch (...) {
    return 0;
  }
}

}  // namespace linux_shell
