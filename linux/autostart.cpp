#include "linux/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "balance/posix_handles.h"
#include "balance/program_values.h"
#include "linux/desktop_entry.h"
#include "linux/program_file.h"

namespace linux_front {
namespace {

namespace fs = std::filesystem;

// Larger than any entry a person or a desktop writes. An entry is rewritten
// only when it was read whole.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;
// A new entry is readable by the desktop's other programs, as desktops write
// them.
constexpr mode_t kNewEntryMode = 0644;

// The program's title and the tray icon's tooltip: the desktop lists the
// entry as the program is seen.
constexpr const char* kEntryName = balance::kProgramTitle;
constexpr const char* kEntryComment = balance::kTrayHint;

std::string Quoted(const fs::path& file) { return "«" + file.string() + "»"; }

[[noreturn]] void ThrowWriteFailed(const fs::path& file, const std::string& reason) {
  throw std::runtime_error("Не удалось записать файл автозапуска " + Quoted(file) + ": " + reason);
}

// The entry's text, up to the bound and one byte more (so that an entry over
// the bound can be told from one at it); nothing when there is no readable file.
std::optional<std::string> ReadEntry(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxEntryBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Writes contents to a temporary file in the entry's folder, then gives it
// the entry's name: replacing an existing entry in one rename, or, for a new
// one, as a hard link that fails when a file of that name appeared
// meanwhile. On failure nothing of the temporary file is left.
void WriteInOneStep(const fs::path& file, const std::string& contents, mode_t mode, bool replace) {
  // A dot file with no ".desktop" ending: no desktop reads it as an entry.
  std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  balance::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) ThrowWriteFailed(file, std::strerror(errno));
  int failure = ::fchmod(fd.Get(), mode) == 0 ? 0 : errno;
  std::size_t written = 0;
  while (failure == 0 && written < contents.size()) {
    const ssize_t n = ::write(fd.Get(), contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failure = n < 0 ? errno : ENOSPC;
    else written += static_cast<std::size_t>(n);
  }
  // On disk before it takes the name: after a crash the entry is the old
  // one or the new one, never an empty file.
  if (failure == 0 && ::fsync(fd.Get()) != 0) failure = errno;
  if (failure == 0 && balance::CloseReporting(fd) != 0) failure = errno;
  if (failure == 0) {
    if (replace) {
      if (::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
    } else if (::link(temporary.c_str(), file.c_str()) != 0) {
      failure = errno;
    }
  }
  if (failure != 0 || !replace) ::unlink(temporary.c_str());
  if (failure != 0) ThrowWriteFailed(file, std::strerror(failure));
}

// The program an Exec names, as a full path: a bare name is looked up in
// PATH as the desktop looks it up.
fs::path ProgramOf(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

fs::path UserAutostartFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') return fs::path(configHome) / "autostart";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config" / "autostart";
}

AutostartEntry::AutostartEntry(std::string programPath, fs::path folder)
    : m_path(std::move(programPath)), m_folder(std::move(folder)) {}

fs::path AutostartEntry::File() const { return m_folder / (std::string(ProgramFileName(m_path)) + ".desktop"); }

// The entry laid out as the file reads.
// clang-format off
std::string AutostartEntry::Contents() const {
  return std::string("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=") + kEntryName + "\n"
         "Comment=" + kEntryComment + "\n"
         "Exec=" + DesktopExecValue(m_path) + "\n"
         "TryExec=" + EscapeDesktopString(m_path) + "\n"
         "Icon=orvanta-balance\n"
         "Terminal=false\n";
}
// clang-format on

bool AutostartEntry::IsOurs(std::string_view text) const {
  const auto exec = MainGroupValue(text, "Exec");
  if (!exec) return false;
  const std::string program = ExecProgram(*exec);
  if (program.empty()) return false;
  if (program == m_path) return true;
  // The same file by another path: a link, or /bin for /usr/bin.
  const fs::path found = ProgramOf(program);
  std::error_code error;
  return !found.empty() && fs::equivalent(found, m_path, error);
}

bool AutostartEntry::IsOn() const {
  const auto text = ReadEntry(File());
  return text && !IsSwitchedOffEntry(*text);
}

void AutostartEntry::Set(bool on) const {
  const fs::path file = File();
  if (!on) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return;
  }
  std::error_code error;
  if (fs::exists(file, error)) {
    const auto text = ReadEntry(file);
    if (!text) ThrowWriteFailed(file, "файл есть, но его не удалось прочитать");
    if (!IsSwitchedOffEntry(*text)) return;
    if (!IsOurs(*text))
      throw std::runtime_error("Файл автозапуска " + Quoted(file) +
                               " запускает другую программу и выключен; он оставлен как есть.");
    if (text->size() > kMaxEntryBytes)
      ThrowWriteFailed(file, "файл больше " + std::to_string(kMaxEntryBytes) + " байт, он оставлен как есть");
    struct stat status {};
    const mode_t mode = ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : kNewEntryMode;
    WriteInOneStep(file, SwitchedOnEntry(*text, EscapeDesktopString(m_path)), mode, true);
    return;
  }
  std::string contents;
  try {
    contents = Contents();
  } catch (const std::invalid_argument& notUtf8) {
    ThrowWriteFailed(file, notUtf8.what());
  }
  // The folder is missing on many a new account.
  fs::create_directories(m_folder, error);
  if (error) ThrowWriteFailed(file, error.message());
  WriteInOneStep(file, contents, kNewEntryMode, false);
}

}  // namespace linux_front
