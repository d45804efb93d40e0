#include "linux/autostart.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "linux/desktop_entry.h"
#include "temp_folder.h"

namespace linux_front {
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
    EXPECT_EQ(ExecProgram(DesktopExecValue(c.path)), c.path) << c.path;
  }
  EXPECT_THROW(DesktopExecValue("/opt/\xFF/x"), std::invalid_argument);
}

TEST(ExecProgram, ReadsTheProgramAsADesktopDoes) {
  const struct {
    const char* value;
    const char* program;
  } cases[] = {
      {R"("/usr/bin/orvanta-balance")", "/usr/bin/orvanta-balance"},
      {"/usr/bin/orvanta-balance --x %u", "/usr/bin/orvanta-balance"},
      {R"(  "/home/Иван Петров/bin/orvanta-balance" x)", "/home/Иван Петров/bin/orvanta-balance"},
      // The string escapes come first: "\s" is a space, which then separates.
      {R"(/opt/a\sb)", "/opt/a"},
      {R"("/opt/it's \\"q\\"/x")", R"(/opt/it's "q"/x)"},
      {"/100%%u/x", "/100%u/x"},
      {"orvanta-balance", "orvanta-balance"},
      {"env X=1 /usr/bin/orvanta-balance", "env"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecProgram(c.value), c.program) << c.value;
}

TEST(IsSwitchedOffEntry, ReadsTheKeysWithWhichDesktopsSwitchAnEntryOff) {
  const struct {
    const char* text;
    bool off;
  } cases[] = {
      {"[Desktop Entry]\nExec=x\nHidden=true\n", true},
      {"[Desktop Entry]\nHidden = true\r\n", true},
      {"[Desktop Entry]\nHidden=1\n", true},
      {"[Desktop Entry]\nHidden=false\n", false},
      {"[Desktop Entry]\nHiddenX=true\n", false},
      {"[Desktop Entry]\n#Hidden=true\n", false},
      {"[Desktop Entry]\nExec=x\n", false},
      {"[Desktop Entry]\n[Desktop Action a]\nHidden=true\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled[ru]=false\n", false},
      {"[Desktop Entry]\nX-MATE-Autostart-enabled=true\nHidden=false\n", false},
      // The last of a repeated key counts, as GLib reads it.
      {"[Desktop Entry]\nHidden=true\nHidden=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-enabled=true\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSwitchedOffEntry(c.text), c.off) << c.text;
}

TEST(IsSwitchedOffEntry, ReadsEachValueAsGlibDoesForTheSessionStarters) {
  // GLib's boolean reader: only "true" and "1" (trailing white space
  // allowed) are true, "false" and "0" false, anything else unreadable.
  // gnome-session and mate-session skip an entry whose autostart-enabled key
  // is present and not read as true; Hidden hides only when read as true.
  const struct {
    const char* value;
    bool keyOn;      // the autostart-enabled key leaves the entry on
    bool hiddenOff;  // Hidden switches the entry off
  } cases[] = {
      {"true", true, true},   {"1", true, true},       {"true \t", true, true}, {"false", false, false},
      {"0", false, false},    {"False", false, false}, {"FALSE", false, false}, {"True", false, false},
      {"TRUE", false, false}, {"no", false, false},    {"yes", false, false},   {"on", false, false},
      {"", false, false},     {"2", false, false},     {"tru", false, false},
  };
  for (const auto& c : cases) {
    for (const char* key : {"X-GNOME-Autostart-enabled", "X-MATE-Autostart-enabled"}) {
      const std::string text = std::string("[Desktop Entry]\nExec=x\n") + key + "=" + c.value + "\n";
      EXPECT_EQ(IsSwitchedOffEntry(text), !c.keyOn) << key << "=" << c.value;
    }
    const std::string hidden = std::string("[Desktop Entry]\nExec=x\nHidden=") + c.value + "\r\n";
    EXPECT_EQ(IsSwitchedOffEntry(hidden), c.hiddenOff) << "Hidden=" << c.value;
  }
}

TEST(SwitchedOnEntry, SetsTheSwitchesOnAndKeepsEveryOtherLine) {
  const struct {
    const char* text;
    const char* switchedOn;
  } cases[] = {
      {"# written by hand\n[Desktop Entry]\nName[ru]=Баланс\nExec=/b/o\nHidden=true\nX-Extra=1\n"
       "[Desktop Action a]\nHidden=true\n",
       "# written by hand\n[Desktop Entry]\nName[ru]=Баланс\nExec=/b/o\nHidden=false\nX-Extra=1\nTryExec=/b/o\n"
       "[Desktop Action a]\nHidden=true\n"},
      {"[Desktop Entry]\r\nExec=/b/o\r\nX-GNOME-Autostart-enabled = false\r\nTryExec=/b/o\r\n",
       "[Desktop Entry]\r\nExec=/b/o\r\nX-GNOME-Autostart-enabled=true\r\nTryExec=/b/o\r\n"},
      {"[Desktop Entry]\nExec=/b/o\nX-MATE-Autostart-enabled=0",
       "[Desktop Entry]\nExec=/b/o\nX-MATE-Autostart-enabled=true\nTryExec=/b/o\n"},
  };
  for (const auto& c : cases) {
    const std::string switchedOn = SwitchedOnEntry(c.text, "/b/o");
    EXPECT_EQ(switchedOn, c.switchedOn) << c.text;
    EXPECT_FALSE(IsSwitchedOffEntry(switchedOn)) << c.text;
  }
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
            "Exec=\"/opt/my apps/orvanta-balance\"\nTryExec=/opt/my apps/orvanta-balance\nIcon=orvanta-balance\n"
            "Terminal=false\n");
  EXPECT_EQ(fs::status(entry.File()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  entry.Set(false);
  EXPECT_FALSE(fs::exists(entry.File()));
  EXPECT_FALSE(entry.IsOn());
  entry.Set(false);  // nothing to remove: nothing happens
}

TEST_F(AutostartEntryTest, AnEntryOfAnotherProgramIsLeftAsItIs) {
  const AutostartEntry entry("/usr/bin/orvanta-balance", m_root);
  const std::string other = "[Desktop Entry]\nType=Application\nExec=/elsewhere/orvanta-balance --x\n";
  Write(entry.File(), other);
  EXPECT_TRUE(entry.IsOn());
  entry.Set(true);
  EXPECT_EQ(Read(entry.File()), other);

  // Switched off by the desktop: shown unchecked; checking says why nothing
  // changes instead of pretending.
  const std::string hidden = "[Desktop Entry]\nType=Application\nExec=/elsewhere/orvanta-balance\nHidden=true\n";
  Write(entry.File(), hidden);
  EXPECT_FALSE(entry.IsOn());
  try {
    entry.Set(true);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("другую программу"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Read(entry.File()), hidden);

  // Unchecking removes the entry of the program's name, whatever it says.
  entry.Set(false);
  EXPECT_FALSE(fs::exists(entry.File()));
}

TEST_F(AutostartEntryTest, OurEntrySwitchedOffByADesktopIsSwitchedOnWithItsOtherKeysKept) {
  // The program as installed and as a desktop may name it: by another path
  // to the same file, or by its bare name through PATH.
  const fs::path bin = m_root / "usr" / "bin";
  fs::create_directories(bin);
  const fs::path program = bin / "orvanta-balance";
  Write(program, "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  fs::create_directory_symlink(m_root / "usr" / "bin", m_root / "bin");
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("/nonexistent:" + bin.string()).c_str(), 1);

  const AutostartEntry entry(program.string(), m_root / "autostart");
  const struct {
    std::string exec;
    std::string switchOff;
    std::string switchedOn;
  } cases[] = {
      {"\"" + program.string() + "\"", "Hidden=true", "Hidden=false"},
      {program.string() + " --quiet", "X-GNOME-Autostart-enabled=false", "X-GNOME-Autostart-enabled=true"},
      {(m_root / "bin" / "orvanta-balance").string(), "X-MATE-Autostart-enabled=false",
       "X-MATE-Autostart-enabled=true"},
      {"orvanta-balance", "Hidden=true", "Hidden=false"},
      // Written by hand or by another tool: off for the session, so shown
      // unchecked, and checking the box writes the value every reader takes.
      {program.string(), "X-GNOME-Autostart-enabled=False", "X-GNOME-Autostart-enabled=true"},
      {program.string(), "X-MATE-Autostart-enabled=no", "X-MATE-Autostart-enabled=true"},
      {program.string(), "X-GNOME-Autostart-enabled=", "X-GNOME-Autostart-enabled=true"},
  };
  for (const auto& c : cases) {
    const std::string head = "[Desktop Entry]\nType=Application\nName=Мой баланс\nExec=" + c.exec + "\n";
    const std::string tail = "Icon=mine\nX-Note=kept\n[Desktop Action x]\nExec=other\n";
    Write(entry.File(), head + c.switchOff + "\n" + tail);
    // The mode the user gave the file stays.
    fs::permissions(entry.File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(entry.IsOn()) << c.switchOff;

    entry.Set(true);
    EXPECT_TRUE(entry.IsOn()) << c.exec;
    EXPECT_EQ(Read(entry.File()), head + c.switchedOn + "\n" + "Icon=mine\nX-Note=kept\nTryExec=" + program.string() +
                                      "\n" + "[Desktop Action x]\nExec=other\n")
        << c.exec;
    EXPECT_EQ(fs::status(entry.File()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Nothing but the entry in the folder: the temporary file took its name.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.File().parent_path()), fs::directory_iterator()), 1);
  }
  ::setenv("PATH", savedPath.c_str(), 1);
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
}  // namespace linux_front
