#include "shell/autostart.h"

#include "shell/errors.h"
#include "shell/program_file.h"

namespace shell {

bool Registry::OpenKey(const std::wstring& path) {
  CloseKey();
  HKEY key = nullptr;
  // RegOpenKeyEx, not RegCreateKeyEx: the start list is the system's; if it
  // is missing the program does not make one.
  if (::RegOpenKeyExW(m_root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  m_key.Reset(key);
  return true;
}

bool Registry::ValueExists(const std::wstring& name) const {
  if (!m_key) return false;
  // Only presence matters: no buffer, so the data are never read.
  const LSTATUS status = ::RegQueryValueExW(m_key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

void Registry::WriteString(const std::wstring& name, const std::wstring& value) {
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  if (!m_key || ::RegSetValueExW(m_key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 bytes) != ERROR_SUCCESS)
    throw Error(L"Failed to set data for '" + name + L"'");
}

bool Registry::DeleteValue(const std::wstring& name) {
  return m_key && ::RegDeleteValueW(m_key.Get(), name.c_str()) == ERROR_SUCCESS;
}

AutostartEntry::AutostartEntry(std::wstring programPath, std::wstring runKey)
    : m_path(std::move(programPath)), m_runKey(std::move(runKey)) {}

std::wstring AutostartEntry::ValueName() const { return std::wstring(ProgramFileName(m_path)); }

std::wstring AutostartEntry::ValueData() const { return L"\"" + m_path + L"\""; }

bool AutostartEntry::IsOn() const {
  Registry registry;
  registry.OpenKey(m_runKey);
  return registry.ValueExists(ValueName());
}

void AutostartEntry::Set(bool on) const {
  Registry registry;
  // A key that cannot be opened leaves nothing open: the steps below then
  // find no value, so a write fails with its error and a delete does nothing.
  registry.OpenKey(m_runKey);
  const std::wstring name = ValueName();
  if (on) {
    if (!registry.ValueExists(name)) registry.WriteString(name, ValueData());
  } else if (registry.ValueExists(name)) {
    registry.DeleteValue(name);
  }
}

}  // namespace shell
