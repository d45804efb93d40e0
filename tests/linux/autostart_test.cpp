#include "linux/autostart.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "linux/desktop_entry.h"
#include "temp_folder.h"

namespace linux_shell {
namespace {

namespace fs = std::filesystem;

// How a desktop reads an Exec value: the string escapes first, then the
// arguments with their quoting, "%%" as a literal "%". Written here from the
// desktop entry rules, apart from the code under test, to check it against.
std::vector<std::string> ReadExec(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    const char next = value[++i];
    unescaped += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 's' ? ' ' : next;
  }
  std::vector<std::string> arguments;
  std::string argument;
  bool inQuotes = false, any = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (inQuotes && c == '\\' && i + 1 < unescaped.size()) {
      argument += unescaped[++i];
    } else if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      argument += '%';
      ++i;
    } else if (c == ' ' && !inQuotes) {
      if (any) arguments.push_back(argument);
      argument.clear();
      any = false;
    } else {
      argument += c;
      any = true;
    }
  }
  if (any) arguments.push_back(argument);
  return arguments;
}

TEST(DesktopExecValue, QuotesThePathByTheDesktopEntryRules) {
  const struct {
    std::string path;
    std::string value;
  } cases[] = {
      {"/usr/bin/orvanta-balance", R"("/usr/bin/orvanta-balance")"},
      {"/home/Иван Петров/bin/orvanta-balance", R"("/home/Иван Петров/bin/orvanta-balance")"},
      {R"(/opt/it's "q"/x)", R"("/opt/it's \\"q\\"/x")"},
      {"/a$HOME/`id`/x", R"("/a\\$HOME/\\`id\\`/x")"},
      {R"(/a\b)", R"("/a\\\\b")"},
      {"/100%u/x", R"("/100%%u/x")"},
      {"/a\tb\nc", R"("/a\tb\nc")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopExecValue(c.path), c.value) << c.path;
    EXPECT_EQ(ReadExec(DesktopExecValue(c.path)), std::vector<std::string>{c.path}) << c.path;
  }
  EXPECT_THROW(DesktopExecValue("/opt/\xFF/x"), std::invalid_argument);
}

TEST(IsHiddenEntry, ReadsHiddenInTheMainGroupOnly) {
  const struct {
    const char* text;
    bool hidden;
  } cases[] = {
      {"[Desktop Entry]\nExec=x\nHidden=true\n", true},
      {"[Desktop Entry]\nHidden = true\r\n", true},
      {"[Desktop Entry]\nHidden=false\n", false},
      {"[Desktop Entry]\nHiddenX=true\n", false},
      {"[Desktop Entry]\nExec=x\n", false},
      {"[Desktop Entry]\n[Desktop Action a]\nHidden=true\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHiddenEntry(c.text), c.hidden) << c.text;
}

class AutostartEntryTest : public ::testing::Test {
 protected:
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  const TempFolder m_temp{"autostart-test"};
  const fs::path& m_root = m_temp.Path();
};

TEST_F(AutostartEntryTest, CheckingWritesTheEntryUncheckingRemovesIt) {
  // The folder does not exist yet, as on a new account.
  const fs::path folder = m_root / "config" / "autostart";
  const AutostartEntry entry("/opt/my apps/orvanta-balance", folder);
  EXPECT_EQ(entry.File(), folder / "orvanta-balance.desktop");
  EXPECT_FALSE(entry.IsOn());

  entry.Set(true);
  EXPECT_TRUE(entry.IsOn());
  const std::string text = Read(entry.File());
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=Orvanta Баланс\nComment=Проверка состояния баланса\n"
            "Exec=\"/opt/my apps/orvanta-balance\"\nIcon=orvanta-balance\nTerminal=false\n");
  EXPECT_EQ(fs::status(entry.File()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  entry.Set(false);
  EXPECT_FALSE(fs::exists(entry.File()));
  EXPECT_FALSE(entry.IsOn());
  entry.Set(false);  // nothing to remove: nothing happens
}

TEST_F(AutostartEntryTest, AnExistingEntryIsNeverOverwritten) {
  const AutostartEntry entry("/usr/bin/orvanta-balance", m_root);
  const std::string other = "[Desktop Entry]\nType=Application\nExec=/elsewhere/orvanta-balance --x\n";
  Write(entry.File(), other);
  EXPECT_TRUE(entry.IsOn());
  entry.Set(true);
  EXPECT_EQ(Read(entry.File()), other);

  // Switched off by the desktop: shown unchecked; checking says why nothing
  // changes instead of pretending.
  const std::string hidden = "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n";
  Write(entry.File(), hidden);
  EXPECT_FALSE(entry.IsOn());
  EXPECT_THROW(entry.Set(true), std::runtime_error);
  EXPECT_EQ(Read(entry.File()), hidden);

  // Unchecking removes the entry of the program's name, whatever it says.
  entry.Set(false);
  EXPECT_FALSE(fs::exists(entry.File()));
}

TEST_F(AutostartEntryTest, AFailedWriteNamesTheFileAndTheReasonAndLeavesNothing) {
  // A file where the folder should be: no folder can be made there (this
  // holds for root too, unlike a folder without write permission).
  Write(m_root / "config", "not a folder");
  const AutostartEntry blocked("/usr/bin/orvanta-balance", m_root / "config" / "autostart");
  try {
    blocked.Set(true);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find((m_root / "config" / "autostart" / "orvanta-balance.desktop").string()), std::string::npos)
        << what;
    EXPECT_NE(what.find("Not a directory"), std::string::npos) << what;
  }
  EXPECT_FALSE(blocked.IsOn());

  const AutostartEntry notUtf8("/opt/\xFF/orvanta-balance", m_root / "a");
  EXPECT_THROW(notUtf8.Set(true), std::runtime_error);
  EXPECT_FALSE(fs::exists(notUtf8.File()));

  if (::geteuid() != 0) {
    fs::create_directories(m_root / "readonly");
    fs::permissions(m_root / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    const AutostartEntry readOnly("/usr/bin/orvanta-balance", m_root / "readonly");
    EXPECT_THROW(readOnly.Set(true), std::runtime_error);
    EXPECT_FALSE(fs::exists(readOnly.File()));
  }
}

TEST(UserAutostartFolder, FollowsXdgConfigHome) {
  const char* savedHome = std::getenv("HOME");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string home = savedHome ? savedHome : "";
  const std::string config = savedConfig ? savedConfig : "";
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(UserAutostartFolder(), fs::path("/cfg/autostart"));
  // Not absolute: not to be used, by the base directory rules.
  ::setenv("XDG_CONFIG_HOME", "cfg", 1);
  EXPECT_EQ(UserAutostartFolder(), fs::path("/home/u/.config/autostart"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserAutostartFolder(), fs::path("/home/u/.config/autostart"));
  savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
}  // namespace linux_shell
