#include "shell/program_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "balance/ascii_text.h"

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
  EXPECT_TRUE(balance::EqualsIgnoringCase(L"Balance.EXE", L"bALANCE.exe"));
  EXPECT_FALSE(balance::EqualsIgnoringCase(L"баланс.exe", L"БАЛАНС.exe"));  // Cyrillic is compared as it is
  EXPECT_FALSE(balance::EqualsIgnoringCase(L"balance.exe", L"balance.ex"));
  EXPECT_FALSE(balance::EqualsIgnoringCase(L"balance.exe", L"balance_exe"));
}

std::uint64_t StartTimeOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

std::uint64_t Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

TEST(CopyOfProcess, ReadsTheCreationTimeOfAProcessThatRuns) {
  const std::optional<balance::RunningCopy> self = CopyOfProcess(GetCurrentProcessId());
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->processId, GetCurrentProcessId());
  EXPECT_NE(self->startTime, 0u);
  EXPECT_EQ(self->startTime, StartTimeOf(GetCurrentProcess()));
  EXPECT_LT(self->startTime, Now());

  // No process has id 0 that OpenProcess opens: as for a process that ended
  // after the list was read, there is no copy.
  EXPECT_FALSE(CopyOfProcess(0).has_value());
}

// What the system's calls answer about one process, for CopyOfProcess.
struct FakeProcess {
  DWORD openError = 0;  // the error of OpenProcess; 0: it opens
  std::optional<DWORD> exitCode;
  bool timesRead = true;
  FILETIME exited{};  // what GetProcessTimes gives as the exit time
};
constexpr FILETIME kCreated{0x89ABCDEF, 0x01DB2345};
FakeProcess g_process;
DWORD g_accessAsked = 0;

HANDLE WINAPI FakeOpen(DWORD access, BOOL, DWORD) {
  g_accessAsked = access;
  if (g_process.openError) {
    SetLastError(g_process.openError);
    return nullptr;
  }
  // A real handle, since CopyOfProcess closes it.
  return OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
}
BOOL WINAPI FakeExitCode(HANDLE, LPDWORD code) {
  if (!g_process.exitCode) return FALSE;
  *code = *g_process.exitCode;
  return TRUE;
}
BOOL WINAPI FakeTimes(HANDLE, LPFILETIME created, LPFILETIME exited, LPFILETIME, LPFILETIME) {
  if (!g_process.timesRead) return FALSE;
  *created = kCreated;
  *exited = g_process.exited;
  return TRUE;
}

TEST(CopyOfProcess, DecidesRunningFromTheExitCodeAndCountsWhatItCannotReadAsRunning) {
  // GetProcessTimes: "If the process has not exited, the content of this
  // structure is undefined" (the exit time). GetExitCodeProcess: "If the
  // process has not terminated ... the status returned is STILL_ACTIVE".
  constexpr FILETIME kUndefined{0x12345678, 0x01DB0000};
  constexpr std::uint64_t kStart = (std::uint64_t{kCreated.dwHighDateTime} << 32) | kCreated.dwLowDateTime;
  struct Case {
    const char* what;
    FakeProcess process;
    std::optional<std::uint64_t> startTime;  // nothing: no copy
  };
  const Case cases[] = {
      {"running, with something in its exit time", {0, STILL_ACTIVE, true, kUndefined}, kStart},
      {"running, its exit time zero", {0, STILL_ACTIVE, true, {}}, kStart},
      {"running, its times unreadable", {0, STILL_ACTIVE, false, {}}, 0},
      {"its exit code unreadable", {0, std::nullopt, true, {}}, kStart},
      {"ended with 0", {0, 0, true, kUndefined}, std::nullopt},
      {"ended with an error, its times unreadable", {0, 1, false, {}}, std::nullopt},
      {"another user's or an elevated one: not to be opened", {ERROR_ACCESS_DENIED, std::nullopt, false, {}}, 0},
      {"gone since the process list was read", {ERROR_INVALID_PARAMETER, std::nullopt, false, {}}, std::nullopt},
  };
  const ProcessQueries fake{FakeOpen, FakeExitCode, FakeTimes};
  for (const Case& c : cases) {
    g_process = c.process;
    g_accessAsked = 0;
    const std::optional<balance::RunningCopy> copy = CopyOfProcess(4242, fake);
    EXPECT_EQ(copy.has_value(), c.startTime.has_value()) << c.what;
    if (copy && c.startTime) {
      EXPECT_EQ(copy->startTime, *c.startTime) << c.what;
      EXPECT_EQ(copy->processId, 4242u) << c.what;
    }
    // The one right that a process of another user or of higher integrity
    // grants most readily; it is all that both reads need.
    EXPECT_EQ(g_accessAsked, DWORD{PROCESS_QUERY_LIMITED_INFORMATION}) << c.what;
  }
}

// Copies of a helper that sleeps, started under chosen file names.
class ProcessCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_dir = std::wstring(temp) + L"orvanta_copies_" + std::to_wstring(GetCurrentProcessId());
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

  // The started process's handle, for the test to read its start time.
  HANDLE Start(const std::wstring& relativePath) {
    const std::wstring path = m_dir + L"\\" + relativePath;
    if (!CopyFileW(SleeperPath().c_str(), path.c_str(), FALSE)) {
      ADD_FAILURE() << "copying the sleeper failed: " << GetLastError();
      return nullptr;
    }
    m_files.push_back(path);
    std::wstring commandLine = L"\"" + path + L"\" 60";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      ADD_FAILURE() << "starting the sleeper failed: " << GetLastError();
      return nullptr;
    }
    m_processes.push_back(process);
    return process.hProcess;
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

TEST_F(ProcessCopies, AreFoundByFileNameAlone) {
  // A copy starting now: every copy that runs started before it.
  const auto startingNow = [] { return balance::RunningCopy{Now(), GetCurrentProcessId()}; };
  const std::wstring name = Name(L"copy_");
  EXPECT_FALSE(EarlierCopyRunsNamed(name, startingNow()));

  // The same program under another file name is no copy.
  Start(L"b\\" + Name(L"other_"));
  EXPECT_FALSE(EarlierCopyRunsNamed(name, startingNow()));

  // Any folder, the name in any case of its Latin letters.
  Start(L"a\\" + name);
  EXPECT_TRUE(EarlierCopyRunsNamed(name, startingNow()));
  std::wstring upper = name;
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_TRUE(EarlierCopyRunsNamed(upper, startingNow()));
}

TEST_F(ProcessCopies, OneThatHasEndedIsNone) {
  const std::wstring name = Name(L"copy_");
  const HANDLE ended = Start(L"a\\" + name);
  ASSERT_NE(ended, nullptr);
  ASSERT_TRUE(CopyOfProcess(GetProcessId(ended)).has_value());
  // Ended, but kept as an object by the handle held here: it still has its
  // id and its times, and is no copy.
  TerminateProcess(ended, 0);
  ASSERT_EQ(WaitForSingleObject(ended, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(CopyOfProcess(GetProcessId(ended)).has_value());
  EXPECT_FALSE(EarlierCopyRunsNamed(name, balance::RunningCopy{Now(), GetCurrentProcessId()}));
}

TEST_F(ProcessCopies, OfTwoCopiesOnlyTheLaterOneFindsAnEarlier) {
  const std::wstring name = Name(L"copy_");
  const HANDLE first = Start(L"a\\" + name);
  ASSERT_NE(first, nullptr);
  // The second starts only once the clock has moved past the first's start,
  // so that their start times differ (equal ones are ordered by id, as the
  // rule's own table shows).
  const std::uint64_t firstStarted = StartTimeOf(first);
  for (int i = 0; i < 500 && Now() <= firstStarted; ++i) Sleep(10);
  const HANDLE second = Start(L"b\\" + name);
  ASSERT_NE(second, nullptr);

  const balance::RunningCopy a = CopyOfProcess(GetProcessId(first)).value_or(balance::RunningCopy{});
  const balance::RunningCopy b = CopyOfProcess(GetProcessId(second)).value_or(balance::RunningCopy{});
  EXPECT_EQ(a.startTime, firstStarted);
  EXPECT_EQ(b.startTime, StartTimeOf(second));
  ASSERT_LT(a.startTime, b.startTime);

  // Each finds the other and itself in the process list: only the later one
  // ends, so one copy stays. (Counting two processes of the name, both would
  // end.)
  EXPECT_FALSE(EarlierCopyRunsNamed(name, a));
  EXPECT_TRUE(EarlierCopyRunsNamed(name, b));
}

}  // namespace
}  // namespace shell
