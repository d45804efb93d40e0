#include "shell/program_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace shell {
namespace {

// The sleeper's path as Wine shows the Unix file system: drive Z:.
std::wstring SleeperPath() {
  std::wstring path = L"Z:";
  for (const char* c = SLEEPER_UNIX_PATH; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return path;
}

TEST(ProgramFileName, TakesThePartAfterTheLastBackslashOrColon) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"C:\\Program Files\\Orvanta\\balance.exe", L"balance.exe"},
      {L"C:balance.exe", L"balance.exe"},
      {L"balance.exe", L"balance.exe"},
      {L"\\\\server\\share\\Баланс.exe", L"Баланс.exe"},
      {L"C:\\dir/sub/balance.exe", L"dir/sub/balance.exe"},  // a forward slash is no separator
      {L"\\\\?\\C:\\x\\y.exe", L"y.exe"},
      {L"C:\\folder\\", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFileName(c.path), c.name) << c.path;
}

TEST(ProgramFileName, EqualityIgnoresTheCaseOfLatinLettersOnly) {
  EXPECT_TRUE(EqualIgnoringAsciiCase(L"Balance.EXE", L"bALANCE.exe"));
  EXPECT_FALSE(EqualIgnoringAsciiCase(L"баланс.exe", L"БАЛАНС.exe"));  // Cyrillic is compared as it is
  EXPECT_FALSE(EqualIgnoringAsciiCase(L"balance.exe", L"balance.ex"));
  EXPECT_FALSE(EqualIgnoringAsciiCase(L"balance.exe", L"balance_exe"));
}

// Copies of a helper that sleeps, started under chosen file names.
class ProcessCount : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_dir = std::wstring(temp) + L"orvanta_count_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_dir.c_str(), nullptr);
    CreateDirectoryW((m_dir + L"\\a").c_str(), nullptr);
    CreateDirectoryW((m_dir + L"\\b").c_str(), nullptr);
  }
  void TearDown() override {
    for (auto& process : m_processes) {
      TerminateProcess(process.hProcess, 0);
      WaitForSingleObject(process.hProcess, 10000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    for (const auto& file : m_files) DeleteFileW(file.c_str());
    RemoveDirectoryW((m_dir + L"\\a").c_str());
    RemoveDirectoryW((m_dir + L"\\b").c_str());
    RemoveDirectoryW(m_dir.c_str());
  }

  void Start(const std::wstring& relativePath) {
    const std::wstring path = m_dir + L"\\" + relativePath;
    ASSERT_TRUE(CopyFileW(SleeperPath().c_str(), path.c_str(), FALSE)) << GetLastError();
    m_files.push_back(path);
    std::wstring commandLine = L"\"" + path + L"\" 60";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    m_processes.push_back(process);
  }

  // A unique name per test run, so no stray process of another run counts.
  std::wstring Name(const wchar_t* stem) const {
    return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L".exe";
  }

 private:
  std::wstring m_dir;
  std::vector<std::wstring> m_files;
  std::vector<PROCESS_INFORMATION> m_processes;
};

TEST_F(ProcessCount, CountsProcessesByFileNameAlone) {
  const std::wstring name = Name(L"copy_");
  EXPECT_EQ(CountProcessesNamed(name), 0);

  Start(L"a\\" + name);
  EXPECT_EQ(CountProcessesNamed(name), 1);  // one copy: runs alone

  // Another folder, same file name: a second copy, whatever the case.
  Start(L"b\\" + name);
  EXPECT_EQ(CountProcessesNamed(name), 2);
  std::wstring upper = name;
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_EQ(CountProcessesNamed(upper), 2);

  // The same program under another file name is not counted.
  Start(L"a\\" + Name(L"other_"));
  EXPECT_EQ(CountProcessesNamed(name), 2);
  EXPECT_EQ(CountProcessesNamed(Name(L"other_")), 1);
}

TEST_F(ProcessCount, FindsTheRunningTestItself) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_GE(CountProcessesNamed(std::wstring(ProgramFileName(path))), 1);
}

}  // namespace
}  // namespace shell
