#include "shell/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/errors.h"

namespace shell {
namespace {

constexpr wchar_t kProgram[] = L"C:\\Program Files\\Orvanta Баланс\\balance.exe";

// A start list of our own under HKEY_CURRENT_USER of the test prefix,
// created empty for each test and removed afterwards.
class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent = L"Software\\OrvantaBalanceTest" + std::to_wstring(GetCurrentProcessId());
    m_key = m_parent + L"\\Run";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_parent.c_str()); }

  struct Value {
    bool present = false;
    DWORD type = 0;
    DWORD size = 0;
    std::wstring data;
  };
  Value Read(const std::wstring& name) const {
    Value value;
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    value.present = RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                                 data, &size) == ERROR_SUCCESS;
    value.size = size;
    if (value.present && value.type == REG_SZ) value.data = data;
    return value;
  }
  void Put(const std::wstring& name, const std::wstring& data) const {
    RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), name.c_str(), REG_SZ, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  }
  bool KeyExists(const std::wstring& path) const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::wstring m_parent, m_key;
};

TEST_F(Autostart, CheckingWritesTheQuotedPathAndUncheckingDeletesIt) {
  const AutostartEntry entry(kProgram, m_key);
  EXPECT_FALSE(entry.IsOn());

  entry.Set(true);
  const Value written = Read(L"balance.exe");
  ASSERT_TRUE(written.present);
  EXPECT_EQ(written.type, static_cast<DWORD>(REG_SZ));
  const std::wstring quoted = std::wstring(L"\"") + kProgram + L"\"";
  EXPECT_EQ(written.data, quoted);
  EXPECT_EQ(written.size, (quoted.size() + 1) * sizeof(wchar_t));  // the NUL counted
  EXPECT_TRUE(entry.IsOn());

  entry.Set(false);
  EXPECT_FALSE(Read(L"balance.exe").present);
  EXPECT_FALSE(entry.IsOn());
  entry.Set(false);  // nothing to delete: no error
}

TEST_F(Autostart, AnExistingValueIsNeverOverwritten) {
  Put(L"balance.exe", L"\"D:\\elsewhere\\balance.exe\" /old");
  const AutostartEntry entry(kProgram, m_key);
  EXPECT_TRUE(entry.IsOn());  // any value of the name counts, whatever its data
  entry.Set(true);
  EXPECT_EQ(Read(L"balance.exe").data, L"\"D:\\elsewhere\\balance.exe\" /old");

  // A value of another type counts as on too.
  const DWORD number = 1;
  RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), L"balance.exe", REG_DWORD, &number, sizeof number);
  EXPECT_TRUE(entry.IsOn());
}

TEST_F(Autostart, ReadingWritesNothing) {
  const AutostartEntry entry(kProgram, m_key);
  EXPECT_FALSE(entry.IsOn());
  EXPECT_FALSE(Read(L"balance.exe").present);
  Put(L"balance.exe", L"x");
  EXPECT_TRUE(entry.IsOn());
  EXPECT_EQ(Read(L"balance.exe").data, L"x");
}

TEST_F(Autostart, ARenamedProgramNeitherSeesNorRemovesTheOldEntry) {
  AutostartEntry(kProgram, m_key).Set(true);
  const AutostartEntry renamed(L"C:\\Program Files\\Orvanta Баланс\\balance2.exe", m_key);
  EXPECT_FALSE(renamed.IsOn());
  renamed.Set(false);
  EXPECT_TRUE(Read(L"balance.exe").present);
  renamed.Set(true);
  EXPECT_EQ(Read(L"balance2.exe").data, L"\"C:\\Program Files\\Orvanta Баланс\\balance2.exe\"");
}

TEST_F(Autostart, AMissingKeyIsNeverCreatedAndAWriteFailsWithItsError) {
  const std::wstring missing = m_parent + L"\\Missing\\Run";
  const AutostartEntry entry(kProgram, missing);
  EXPECT_FALSE(entry.IsOn());
  entry.Set(false);  // nothing to delete, nothing raised
  try {
    entry.Set(true);
    FAIL() << "no error raised";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), L"Failed to set data for 'balance.exe'");
  }
  EXPECT_FALSE(KeyExists(m_parent + L"\\Missing"));
}

TEST(AutostartRunKey, UsesTheUsersStartList) {
  // A name no real program has, so the user's entries are never touched.
  const std::wstring name = L"orvanta_test_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const AutostartEntry entry(L"C:\\Tests\\" + name);
  entry.Set(true);
  wchar_t data[256] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(data), L"\"C:\\Tests\\" + name + L"\"");
  entry.Set(false);
  EXPECT_FALSE(entry.IsOn());
}

}  // namespace
}  // namespace shell
