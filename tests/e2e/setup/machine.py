"""The setup's tests' Windows machine: a Wine prefix of the run on its
virtual desktop, as the user who installs meets it. Where the setup puts
things (as Windows names them and as seen here), its pages read back through
the probe, whole exit codes through wine_wait.exe, and putting the prefix
back as it was before a test: nothing of ours installed, running or left in
the registry."""

import filecmp
import getpass
import os
import shutil
import subprocess
import time
from contextlib import contextmanager
from pathlib import Path

from harness.processes import Processes
from harness.waits import wait_until
from harness.wine import WineDesktop

from windows.desktop import parse_box

PRODUCT = "Orvanta Баланс"
PROGRAM_FILE = "balance.exe"
UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvantaBalance"
RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
# Another program's Run value, which no uninstall of ours may touch.
OTHER_RUN_NAME = "Other"
# A folder that /D= names, with a space and Cyrillic in it.
OTHER_FOLDER_WINDOWS = "C:\\Другая папка\\Orvanta"


def windows_path(path):
    """A file of this machine as Wine's Z: drive names it."""
    return "Z:" + str(path).replace("/", "\\")


def text_value(text):
    """A REG_SZ value as the probe prints it: type, size with the final NUL
    in UTF-16 units, the text."""
    return f"type=1 size={(len(text) + 1) * 2} {text}"


def quoted(path):
    return f'"{path}"'


def same_file(a, b):
    return filecmp.cmp(a, b, shallow=False)


class Places:
    """Where the setup puts things for the prefix's user."""

    def __init__(self, prefix, user=None):
        user = user or getpass.getuser()
        self.drive_c = Path(prefix) / "drive_c"
        self.profile = self.drive_c / "users" / user
        profile = f"C:\\users\\{user}"
        self.folder_windows = f"{profile}\\AppData\\Local\\Programs\\{PRODUCT}"
        self.folder = self.profile / "AppData/Local/Programs" / PRODUCT
        self.exe_windows = f"{self.folder_windows}\\{PROGRAM_FILE}"
        self.exe = self.folder / PROGRAM_FILE
        self.uninstaller_windows = f"{self.folder_windows}\\uninstall.exe"
        self.shortcut_windows = f"{profile}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\{PRODUCT}.lnk"
        self.shortcut = self.profile / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs" / f"{PRODUCT}.lnk"
        self.temp = self.profile / "Temp"
        self.downloads = self.profile / "Downloads"
        self.downloaded_exe_windows = f"{profile}\\Downloads\\{PROGRAM_FILE}"
        self.other_folder = self.unix(OTHER_FOLDER_WINDOWS)

    def unix(self, windows):
        """A C: path as seen here."""
        assert windows[:3].upper() == "C:\\", windows
        return self.drive_c.joinpath(*windows[3:].split("\\"))

    def temp_leftovers(self):
        """What a setup or its uninstaller may leave in %TEMP%: the
        uninstaller's copy of itself (~nsu*.tmp) and the setups' plug-in
        folders (ns*.tmp)."""
        if not self.temp.is_dir():
            return []
        return sorted(p.name for p in self.temp.iterdir()
                      if p.name.lower().startswith("~nsu") or (p.name.lower().startswith("ns")
                                                                 and p.name.lower().endswith(".tmp")))

    def ours_in_profile(self):
        """Every file or folder in the profile whose name is ours."""
        return sorted(str(p.relative_to(self.profile)) for p in self.profile.rglob("*")
                      if "orvanta" in p.name.lower() or "balance" in p.name.lower())


class Waited:
    """A Windows program run through wine_wait.exe, which prints its whole
    exit code (wine gives it modulo 256). Its output goes to a file, not a
    pipe: a program that a setup starts inherits it and would hold a pipe
    open as long as it runs."""

    def __init__(self, process, what):
        self.process, self.what = process, what

    def running(self):
        return self.process.running()

    def exit_code(self, timeout=120):
        self.process.wait_exit(timeout, f"{self.what} to end")
        lines = [line for line in self.process.output().replace("\r", "").splitlines() if line.startswith("exit ")]
        assert lines, f"wine_wait printed no exit code for {self.what}: {self.process.output()!r}"
        return int(lines[-1].split()[1])


class SetupMachine:
    """A run's Wine prefix with its desktop and probe, and the setup's and the
    program's runs on it."""

    def __init__(self, prefix, display, folder, build, base_env):
        self.prefix, self.display, self.folder = Path(prefix), display, Path(folder)
        self.build, self.base_env = build, base_env
        self.places = Places(self.prefix)
        self.wine = self._start_desktop()
        # (Only this run's logs: a run's exit code is read from its log.)
        shutil.rmtree(self.folder / "runs", ignore_errors=True)
        self.runs = Processes(self.folder / "runs")
        self._count = 0

    def _start_desktop(self):
        return WineDesktop(self.prefix, self.display, self.folder, self.build["probe"], self.build["keepalive"],
                           base_env=self.base_env)

    @property
    def env(self):
        return self.wine.env

    @property
    def probe(self):
        return self.wine.probe

    # -- runs
    def start(self, what, *argv):
        """Starts a Windows program (a Windows path, or a file here) with its
        arguments through wine_wait; `--command-line LINE` runs LINE as
        CreateProcess gets it."""
        self._count += 1
        argv = [windows_path(a) if isinstance(a, Path) else a for a in argv]
        label = "".join(c if c.isalnum() else "-" for c in what)[:40]
        process = self.runs.start(f"{self._count:03d}-{label}", ["wine", self.build["wait"], *argv], env=self.env)
        return Waited(process, what)

    def run(self, what, *argv, timeout=120):
        """The whole exit code of a program run to its end."""
        return self.start(what, *argv).exit_code(timeout)

    def start_installed(self):
        """The installed program, started as its shortcut starts it."""
        return self.start("the installed program", self.places.exe_windows)

    def reg(self, effect, *args):
        """wine reg with these arguments, until effect() holds. Now and then
        wine reg exits with 1 and prints nothing, having done nothing: then it
        runs once more (put-back.log counts it), and a second failure fails."""
        for attempt in (1, 2):
            result = subprocess.run(["wine", "reg", *args], env=self.env, capture_output=True, timeout=60)
            if result.returncode == 0 and effect():
                return
            self._note(f"wine reg {' '.join(args)} (try {attempt}) exited with {result.returncode}, "
                       f"printing {result.stdout + result.stderr!r}; its change made: {effect()}")
        raise AssertionError(f"wine reg {' '.join(args)} failed twice (put-back.log)")

    # -- what the probe reads
    def lines(self, *command):
        return self.probe(*command).replace("\r", "").splitlines()

    def value(self, key, name):
        """A value of HKCU\\KEY as the probe prints it, "none" when there is none."""
        return self.lines("registry", key, name)[0]

    def entry(self, name):
        return self.value(UNINSTALL_KEY, name)

    def entry_text(self, name):
        """A text of the Uninstall entry as it stands (a command to run)."""
        value = self.entry(name)
        assert value.startswith("type=1 "), f"the Uninstall entry's {name} is {value!r}, not a text"
        return value.split(" ", 2)[2]

    def run_value(self, name=PROGRAM_FILE):
        return self.value(RUN_KEY, name)

    def set_run_value(self, name, data):
        self.reg(lambda: self.run_value(name) == text_value(data), "add", "HKCU\\" + RUN_KEY, "/v", name, "/d", data,
                 "/f")

    def ours_run_value(self):
        """The Run value that the program's box writes for the installed copy."""
        return text_value(quoted(self.places.exe_windows))

    def write_ours_run_value(self):
        """The Run value as the box writes it for the installed copy."""
        self.set_run_value(PROGRAM_FILE, quoted(self.places.exe_windows))

    def shortcut(self):
        return self.lines("shortcut", self.places.shortcut_windows)

    def form_line(self):
        """The first line of the probe's `form` ("form none" with no program
        window; its exit code says so too, only the text counts)."""
        text = self.probe.call("form")[1].replace("\r", "")
        return text.splitlines()[0] if text else ""

    def program_running(self):
        line = self.form_line()
        return bool(line) and line != "form none"

    def form_path(self):
        """The program file of the settings window's process."""
        return self.lines("form-path")[0]

    def page(self, button):
        """The setup's or uninstaller's window that has this button: its
        controls on one line ("(disabled)" after one that is), & dropped."""
        for line in self.lines("dialogs"):
            line = line.replace("&", "")
            if f" | button {button}" in line:
                return line
        return None

    def wait_page(self, button, timeout=30):
        return wait_until(f"a setup window with the button {button!r}", lambda: self.page(button), timeout)

    @contextmanager
    def setup_on_its_page(self, what, setup_file):
        """A setup started as the user starts it, its page shown; closed at
        the end if the test left it open."""
        setup = self.start(what, setup_file)
        try:
            self.wait_page("Установить")
            yield setup
        finally:
            self.close_setup(setup)

    def close_setup(self, setup):
        """A setup or uninstaller that a test left open, closed as the user
        would: its finish page by Enter, any other page by Esc. One that does
        not end is left to put_back."""
        if not setup.running():
            return
        self.probe("keys", "enter" if self.page("Готово") or self.page("Закрыть") else "esc")
        try:
            setup.exit_code(30)
        except AssertionError:
            pass

    def dialogs(self):
        return self.lines("dialogs")

    def picture(self, name):
        """A picture of the setup's window, cut from the desktop, left with
        the run's pictures."""
        line = next((line for line in self.lines("windows") if " #32770 " in line and PRODUCT in line), None)
        assert line, f"no window of the setup to take a picture of: {self.lines('windows')}"
        box = parse_box(line)
        folder = self.folder / "pictures"
        folder.mkdir(exist_ok=True)
        result = subprocess.run(["import", "-window", self.wine.x_window(), "-crop",
                                 f"{box.width}x{box.height}+{box.left}+{box.top}", "+repage", str(folder / name)],
                                env=self.env, capture_output=True, timeout=30)
        assert result.returncode == 0, f"no picture {name}: {result.stderr!r}"

    # -- states
    def installed_parts(self):
        """What is seen of an install: its folder, Uninstall entry, shortcut."""
        seen = {"folder": self.places.folder.exists(), "Uninstall entry": self.entry("DisplayName") != "none",
                "shortcut": self.places.shortcut.exists()}
        return [part for part, there in seen.items() if there]

    def wait_temp_clear(self, timeout=30):
        """%TEMP% holds nothing of a setup's: bounded, as the uninstaller's
        helper removes its copy a moment after that copy has ended."""
        wait_until("%TEMP% without ~nsu*.tmp or ns*.tmp", self.places.temp_leftovers, timeout, ok=lambda v: not v)

    def end_programs(self):
        """Ends every copy of the program: a hung window by its release, each
        running copy as at a log-off (it answers by ending)."""
        self.probe.call("hung-release")
        for _ in range(4):
            if not self.program_running():
                return
            self.probe.call("end-session")
            try:
                wait_until("no program window after the log-off", lambda: not self.program_running(), 5)
            except AssertionError:
                pass

    def _left_open(self):
        return ([self.form_line()] if self.program_running() else []) + self.dialogs()

    def uninstall_helpers(self):
        """The hidden command processors that an uninstaller leaves to remove
        its own file and folders once it has exited (each tries for up to a
        minute, while what it removes is there)."""
        return [name for name in self.lines("processes") if name.lower() in ("cmd.exe", "ping.exe")]

    def _note(self, text):
        """A line in put-back.log: what putting the prefix back had to wait
        for or undo, under the test's name."""
        with open(self.folder / "put-back.log", "a") as log:
            log.write(f"{time.strftime('%T')} {os.environ.get('PYTEST_CURRENT_TEST')}: {text}\n")

    def put_back(self):
        """The prefix as the template left it: no program or setup running,
        nothing of ours installed, in the registry, in %TEMP% or Downloads."""
        self.end_programs()
        self.runs.stop_all()
        # An uninstall's helper still at work would delete the next install's
        # uninstaller as soon as it is written.
        helpers, started = self.uninstall_helpers(), time.monotonic()
        wait_until("the uninstaller's helpers ended", self.uninstall_helpers, 70, ok=lambda left: not left)
        if helpers:
            self._note(f"waited {time.monotonic() - started:.1f} s for the uninstaller's helpers {helpers}")
        try:
            # (An uninstaller that has just finished takes its window away a
            # moment later.)
            wait_until("no program or setup window left", self._left_open, 10, ok=lambda left: not left)
        except AssertionError:
            # Left by a failed test (an uninstaller's copy in %TEMP% is not
            # our child): the prefix's own processes go, the desktop anew.
            self._note(f"the desktop started anew; left open: {self._left_open()}")
            self.wine.stop()
            self.wine = self._start_desktop()
        for folder in (self.places.folder, self.places.other_folder.parent):
            shutil.rmtree(folder, ignore_errors=True)
        self.places.shortcut.unlink(missing_ok=True)
        (self.places.downloads / PROGRAM_FILE).unlink(missing_ok=True)
        for name in self.places.temp_leftovers():
            path = self.places.temp / name
            if path.is_dir():
                shutil.rmtree(path, ignore_errors=True)
            else:
                path.unlink(missing_ok=True)
        for name in (PROGRAM_FILE, OTHER_RUN_NAME):
            if self.run_value(name) != "none":
                self.reg(lambda: self.run_value(name) == "none", "delete", "HKCU\\" + RUN_KEY, "/v", name, "/f")
        if self.entry("DisplayName") != "none":
            self.reg(lambda: self.entry("DisplayName") == "none", "delete", "HKCU\\" + UNINSTALL_KEY, "/f")

    def stop(self):
        self.runs.stop_all()
        self.wine.stop()
