#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/win_handles.h"

namespace shell {

// The user's log-on start list.
inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A registry accessor for one occasion: at most one key open at a time,
// closed on CloseKey or when the accessor goes.
class Registry {
 public:
  explicit Registry(HKEY root = HKEY_CURRENT_USER) : m_root(root) {}

  // Opens root\path with full access. Never creates the key: a missing key
  // gives false and leaves no key open.
  bool OpenKey(const std::wstring& path);
  void CloseKey() { m_key.Reset(); }

  // False also when no key is open.
  bool ValueExists(const std::wstring& name) const;
  // Writes a REG_SZ value; the stored size includes the terminating NUL.
  // Throws Error "Failed to set data for '<name>'" on failure, also when no
  // key is open.
  void WriteString(const std::wstring& name, const std::wstring& value);
  // False when nothing was deleted.
  bool DeleteValue(const std::wstring& name);

 private:
  HKEY m_root;
  UniqueKey m_key;
};

// The autostart entry of the program whose full path is programPath, under
// HKEY_CURRENT_USER\runKey; the value is named after the program file name.
class AutostartEntry {
 public:
  AutostartEntry(std::wstring programPath, std::wstring runKey = kRunKey);

  // True when a value of the program file name exists, whatever its data.
  bool IsOn() const;
  // On: writes the quoted path unless a value of that name exists already.
  // Off: deletes the value if there is one; a failed delete is ignored.
  void Set(bool on) const;

  std::wstring ValueName() const;
  std::wstring ValueData() const;

 private:
  std::wstring m_path;
  std::wstring m_runKey;
};

}  // namespace shell
