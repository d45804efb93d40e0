#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace linux_front {

// Where the user's log-on start entries live: $XDG_CONFIG_HOME/autostart,
// or ~/.config/autostart when that is unset or not an absolute path.
std::filesystem::path UserAutostartFolder();

// The autostart entry of the program whose full path is programPath: the
// desktop entry <program file name>.desktop in folder.
class AutostartEntry {
 public:
  AutostartEntry(std::string programPath, std::filesystem::path folder);

  // True when the entry exists and no desktop switched it off (Hidden=true,
  // X-GNOME-Autostart-enabled=false, X-MATE-Autostart-enabled=false).
  bool IsOn() const;
  // On: writes the entry when there is none. An entry that is on is left as
  // it is, whatever it runs. One that a desktop switched off is switched on
  // again when it is ours (its Exec runs programPath), its other keys kept;
  // one of another program is left as it is and an error says so. Every
  // write goes to a temporary file in the folder that then takes the
  // entry's name in one step, so the desktop never reads half an entry, and
  // a new entry never replaces one that appeared meanwhile. A failed write
  // raises std::runtime_error naming the file and the reason.
  // Off: removes the entry if there is one; a failed removal is ignored.
  void Set(bool on) const;

  std::filesystem::path File() const;
  // The text of a new entry: a valid desktop entry that runs programPath,
  // with TryExec so that desktops skip it once the program is gone.
  std::string Contents() const;
  // Whether an entry's text runs this program: its Exec's program is
  // programPath (a bare name found through PATH, as the desktop finds it).
  bool IsOurs(std::string_view text) const;

 private:
  std::string m_path;
  std::filesystem::path m_folder;
};

}  // namespace linux_front
