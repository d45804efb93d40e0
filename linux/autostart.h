#pragma once

#include <filesystem>
#include <string>

namespace linux_shell {

// Where the user's log-on start entries live: $XDG_CONFIG_HOME/autostart,
// or ~/.config/autostart when that is unset or not an absolute path.
std::filesystem::path UserAutostartFolder();

// The autostart entry of the program whose full path is programPath: the
// desktop entry <program file name>.desktop in folder.
class AutostartEntry {
 public:
  AutostartEntry(std::string programPath, std::filesystem::path folder);

  // True when the entry exists and is not marked Hidden=true (a hidden entry
  // is a deleted one: desktops write one to switch an entry off).
  bool IsOn() const;
  // On: writes the entry unless a file of its name exists; an existing
  // entry is never overwritten, and one that is switched off raises an
  // error saying so. Off: removes the entry if there is one; a failed
  // removal is ignored. A failed write raises std::runtime_error with the
  // file and the reason, and leaves no partial file.
  void Set(bool on) const;

  std::filesystem::path File() const;
  // The text written: a valid desktop entry that runs programPath.
  std::string Contents() const;

 private:
  std::string m_path;
  std::filesystem::path m_folder;
};

}  // namespace linux_shell
