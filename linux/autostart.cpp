#include "linux/autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "linux/desktop_entry.h"
#include "linux/program_file.h"

namespace linux_shell {
namespace {

namespace fs = std::filesystem;

// Larger than any entry a person or a desktop writes; enough to find Hidden.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

constexpr char kEntryName[] = "Orvanta Баланс";
constexpr char kEntryComment[] = "Проверка состояния баланса";

[[noreturn]] void ThrowWriteFailed(const fs::path& file, const std::string& reason) {
  throw std::runtime_error("Failed to write the autostart entry '" + file.string() + "': " + reason);
}

// Closes a file descriptor when the scope ends.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Get() const { return m_fd; }
  // Closes now, reporting what close() says (a late write error can show
  // only here).
  int Close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd;
};

}  // namespace

fs::path UserAutostartFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') return fs::path(configHome) / "autostart";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config" / "autostart";
}

AutostartEntry::AutostartEntry(std::string programPath, fs::path folder)
    : m_path(std::move(programPath)), m_folder(std::move(folder)) {}

fs::path AutostartEntry::File() const {
  return m_folder / (std::string(ProgramFileName(m_path)) + ".desktop");
}

std::string AutostartEntry::Contents() const {
  return std::string("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=") + kEntryName + "\n"
         "Comment=" + kEntryComment + "\n"
         "Exec=" + DesktopExecValue(m_path) + "\n"
         "Icon=orvanta-balance\n"
         "Terminal=false\n";
}

bool AutostartEntry::IsOn() const {
  std::ifstream in(File(), std::ios::binary);
  if (!in) return false;
  std::string text(kMaxEntryBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return !IsHiddenEntry(text);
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
    if (!IsOn())
      throw std::runtime_error("The autostart entry '" + file.string() +
                               "' exists and is switched off (Hidden=true); it is left as it is.");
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
  // O_EXCL: an entry that appeared meanwhile is not overwritten either.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.Get() < 0) ThrowWriteFailed(file, std::strerror(errno));
  std::size_t written = 0;
  int failure = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd.Get(), contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (failure == 0 && fd.Close() != 0) failure = errno;
  if (failure != 0) {
    // Half an entry would start nothing and read as on: take it away.
    ::unlink(file.c_str());
    ThrowWriteFailed(file, std::strerror(failure));
  }
}

}  // namespace linux_shell
