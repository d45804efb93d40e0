#include "linux/program_file.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "balance/ascii_text.h"
#include "temp_folder.h"

namespace linux_front {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFileName, IsThePartAfterTheLastSlash) {
  EXPECT_EQ(ProgramFileName("/usr/bin/orvanta-balance"), "orvanta-balance");
  EXPECT_EQ(ProgramFileName("orvanta-balance"), "orvanta-balance");
  // Backslash and colon are ordinary characters of a Linux file name.
  EXPECT_EQ(ProgramFileName("/opt/a\\b:c.exe"), "a\\b:c.exe");
  EXPECT_EQ(ProgramFileName("/opt/dir/"), "");
  EXPECT_EQ(ProgramFileName(ExecutablePath()), "linux_front_tests");
}

// The process rule compares file names with the letters a to z folded.
TEST(ProcessFileNames, CompareWithOnlyAToZFolded) {
  EXPECT_TRUE(balance::EqualsIgnoringCase("orvanta-balance", "ORVANTA-Balance"));
  EXPECT_FALSE(balance::EqualsIgnoringCase("orvanta-balance", "orvanta-balanc"));
  EXPECT_FALSE(balance::EqualsIgnoringCase("баланс", "БАЛАНС"));
  EXPECT_TRUE(balance::EqualsIgnoringCase("баланс", "баланс"));
}

// A /proc of our making: what each process shows to a user who may read
// its exe link (our own) or only comm, stat and cmdline (another user's).
class FakeProc : public ::testing::Test {
 protected:
  // exe: the exe link's target. kAnotherUsers: a link that cannot be read
  // (the kernel says EACCES; here, where tests run as root, a plain file,
  // which readlink refuses too). kNoExecutable: no exe at all, as for a
  // kernel thread or a process ending (ENOENT).
  static constexpr const char* kAnotherUsers = nullptr;
  static constexpr const char* kNoExecutable = "";
  // startTime: field 22 of stat as the kernel writes it (empty: a stat cut
  // short before it).
  void Process(const std::string& pid, const char* exe, const std::string& comm, char state = 'S',
               const std::string& cmdline = "", const std::string& startTime = "4242") {
    const fs::path dir = m_root / pid;
    fs::create_directories(dir);
    if (exe == kAnotherUsers) std::ofstream(dir / "exe") << "";
    else if (*exe) fs::create_symlink(exe, dir / "exe");
    std::ofstream(dir / "comm") << comm << '\n';
    std::ofstream stat(dir / "stat");
    stat << pid << " (" << comm << ") " << state << " 1 1 1 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0";
    if (!startTime.empty()) stat << ' ' << startTime << " 123456 789 18446744073709551615\n";
    std::ofstream(dir / "cmdline", std::ios::binary) << cmdline << std::string(1, '\0') << "--arg" << '\0';
  }
  const TempFolder m_temp{"fake-proc"};
  const fs::path& m_root = m_temp.Path();
};

TEST_F(FakeProc, CountsCopiesByExecutableFileNameOfEveryVisibleUser) {
  Process("100", "/usr/bin/orvanta-balance", "orvanta-balance");            // ourselves
  Process("101", "/home/u/ORVANTA-BALANCE", "ORVANTA-BALANCE");             // a to z folded
  Process("102", "/usr/bin/orvanta-balance (deleted)", "orvanta-balance");  // upgraded under it
  Process("103", kAnotherUsers, "orvanta-balance", 'S', "/usr/bin/orvanta-balance");
  Process("104", kAnotherUsers, "orvanta-balance", 'S', "orvanta-balance");           // started by name
  Process("200", "/usr/bin/orvanta-balance-old", "orvanta-balance");                  // comm cut, exe tells
  Process("201", kAnotherUsers, "orvanta-balance", 'S', "/opt/orvanta-balance-old");  // comm cut, cmdline tells
  Process("202", "/usr/bin/python3", "orvanta-balance");  // a script: the executable is python3
  Process("203", kAnotherUsers, "orvanta-balance", 'Z');  // a zombie runs nothing
  Process("206", kNoExecutable, "orvanta-balance");       // a kernel thread, or a copy ending: no program
  Process("204", "/usr/bin/orvanta-balance.bak", "orvanta-balance");
  Process("205", "/usr/bin/orvanta-balancé", "orvanta-balanc\xC3");
  fs::create_directories(m_root / "self");  // not a process folder
  EXPECT_EQ(CountProcessesNamed("orvanta-balance", m_root), 5);
  EXPECT_EQ(ProcessFileName(m_root / "201"), "orvanta-balance-old");
  EXPECT_EQ(ProcessFileName(m_root / "203"), "");
  EXPECT_EQ(ProcessFileName(m_root / "206"), "");
  EXPECT_EQ(CountProcessesNamed("orvanta-balance", m_root / "missing"), 0);
}

TEST_F(FakeProc, ReadsEachCopysStartTimeAfterTheLastParenthesis) {
  Process("100", "/usr/bin/orvanta-balance", "orvanta-balance", 'S', "", "5000");
  // A process may name itself with blanks and parentheses: the fields
  // after the last ')' are still the kernel's.
  Process("150", "/usr/bin/orvanta-balance", "x) 1 2 (y", 'S', "", "4000");
  Process("160", "/usr/bin/orvanta-balance", "orvanta-balance", 'S', "", "");     // stat cut short
  Process("170", "/usr/bin/orvanta-balance", "orvanta-balance", 'S', "", "12x");  // not a number
  Process("99", "/usr/bin/other", "other", 'S', "", "1");
  std::vector<balance::RunningCopy> copies = RunningCopiesNamed("orvanta-balance", m_root);
  std::sort(copies.begin(), copies.end(), [](auto a, auto b) { return a.processId < b.processId; });
  ASSERT_EQ(copies.size(), 4u);
  const std::pair<std::uint32_t, std::uint64_t> expected[] = {{100, 5000}, {150, 4000}, {160, 0}, {170, 0}};
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i].processId, expected[i].first);
    EXPECT_EQ(copies[i].startTime, expected[i].second) << "process " << expected[i].first;
  }
  // Whom the rule lets run: the copy started first; a copy whose start time
  // cannot be read counts as the earliest.
  EXPECT_TRUE(balance::EarlierCopyRuns(copies, copies[0]));   // 150 started before 100
  EXPECT_FALSE(balance::EarlierCopyRuns(copies, copies[2]));  // 160: as early as 170, lower id
  EXPECT_TRUE(balance::EarlierCopyRuns(copies, copies[3]));
  EXPECT_EQ(ProcessStartTime(m_root / "missing"), 0u);
}

// Real processes: copies of a program that waits, started under chosen file
// names, counted through the system's /proc.
class RealProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    // Readable for every user: the check below runs as another user too.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    for (pid_t pid : m_children) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Starts a copy of sleep under fileName; returns once it runs as that.
  void Start(const std::string& fileName) {
    const fs::path exe = m_dir / fileName;
    fs::copy_file("/bin/sleep", exe);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl(exe.c_str(), exe.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    m_children.push_back(pid);
    const fs::path link = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 500; ++i) {
      std::error_code error;
      if (fs::read_symlink(link, error) == exe) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << fileName << " did not start";
  }
  const TempFolder m_temp{"process-rule"};
  const fs::path& m_dir = m_temp.Path();
  std::vector<pid_t> m_children;
};

TEST_F(RealProcesses, CountsCopiesUnderTheSameFileName) {
  // Names of this run alone: another test may run the real program now.
  const std::string name = "pr" + std::to_string(::getpid());
  Start(name);
  Start(name + "-longer-than-comm-keeps");
  EXPECT_EQ(CountProcessesNamed(name), 1);
  Start("PR" + std::to_string(::getpid()));
  EXPECT_EQ(CountProcessesNamed(name), 2);
  // The kernel's start times: the copies started after this test did.
  const std::uint64_t ownStart = ProcessStartTime("/proc/self");
  EXPECT_GT(ownStart, 0u);
  for (const balance::RunningCopy& copy : RunningCopiesNamed(name)) {
    EXPECT_GE(copy.startTime, ownStart);
    EXPECT_EQ(balance::EarlierCopyRuns(RunningCopiesNamed(name), copy),
              copy.processId != static_cast<std::uint32_t>(m_children.front()));
  }
}

// What another user sees: run as root, the count is made in a child that
// has become the user "nobody", which may not read our processes' exe links.
TEST_F(RealProcesses, CountsAnotherUsersCopiesFromWhatProcShowsThem) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
  const std::string name = "q" + std::to_string(::getpid());
  Start(name);
  // 15 bytes and more: comm holds the first 15 only.
  const std::string longName = name + std::string(15 - name.size(), 'x');
  Start(longName + "-old");
  const auto countAsNobody = [&](const std::string& fileName) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(100);
      ::_exit(CountProcessesNamed(fileName));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(countAsNobody(name), 1);
  // The cut comm alone would match; the command line tells them apart.
  EXPECT_EQ(countAsNobody(longName), 0);
  EXPECT_EQ(countAsNobody(longName + "-old"), 1);
}

}  // namespace
}  // namespace linux_front
