"""Wine for the Windows program's tests: a prefix made once per build tree
and copied for each module, its virtual desktop with a task bar, and the
probe (shell_probe.exe) that reads the desktop back and sends the user's
clicks and keys."""

import fcntl
import os
import select
import shutil
import subprocess
from pathlib import Path

from .processes import Process
from .waits import wait_until

DESKTOP = "shell"  # Wine gives a virtual desktop of this name a task bar
DESKTOP_SIZE = "1024x768"
TAHOMA = [Path("/usr/share/wine/fonts/tahoma.ttf"), Path("/usr/share/wine/fonts/tahomabd.ttf")]


def wine_env(prefix, display, base=None, **extra):
    env = dict(os.environ if base is None else base)
    env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", DISPLAY=display, **extra)
    return env


def end_prefix_processes(env):
    """Ends every process of the prefix (the prefix is this run's own)."""
    subprocess.run(["wineserver", "-k"], env=env, timeout=30, capture_output=True)
    subprocess.run(["wineserver", "-w"], env=env, timeout=30, capture_output=True)


def template_prefix(folder, display, env=None):
    """A prefix ready for the program (Wine's Tahoma, the virtual desktop
    named in the registry), made once in `folder` and kept: making one takes
    Wine about half a minute. A lock lets two modules ask at once."""
    folder = Path(folder)
    folder.parent.mkdir(parents=True, exist_ok=True)
    ready = folder / ".ready"
    with open(f"{folder}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if ready.exists():
            return folder
        shutil.rmtree(folder, ignore_errors=True)
        prefix_env = wine_env(folder, display, env)
        log = folder.parent / "wineboot.log"
        with open(log, "wb") as out:
            subprocess.run(["wineboot", "-i"], env=prefix_env, stdout=out, stderr=subprocess.STDOUT, timeout=180,
                           check=True)
        # Wine's own Tahoma (Debian's fonts-wine), which Debian's Wine does
        # not find in its data folder by itself: without it "Tahoma" is drawn
        # in a substitute font that no Windows user sees.
        for font in TAHOMA:
            shutil.copy(font, folder / "drive_c/windows/Fonts" / font.name)
        for key, value, data in [("HKCU\\Software\\Wine\\Explorer", "Desktop", DESKTOP),
                                 ("HKCU\\Software\\Wine\\Explorer\\Desktops", DESKTOP, DESKTOP_SIZE)]:
            subprocess.run(["wine", "reg", "add", key, "/v", value, "/d", data, "/f"], env=prefix_env, timeout=60,
                           capture_output=True, check=True)
        end_prefix_processes(prefix_env)
        ready.touch()
        return folder


def copy_prefix(template, folder):
    """A module's own prefix, a copy of the template (seconds, not Wine's
    half minute), so no module sees what another changed."""
    folder = Path(folder)
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run(["cp", "-a", str(template), str(folder)], check=True, timeout=120)
    (folder / ".ready").unlink(missing_ok=True)
    return folder


class Probe:
    """One `shell_probe.exe serve` process answering every call of a module:
    a call costs milliseconds, not a Wine start. Arguments holding a TAB or a
    line break, which the serving form cannot carry, go to a one-shot probe."""

    END = b"\x1e"

    def __init__(self, exe, env, log, time_limit=60):
        self.exe, self.env, self.time_limit = str(exe), env, time_limit
        self.log = Path(log)
        self._stderr = open(self.log, "ab")
        self.process = subprocess.Popen(["wine", self.exe, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self._stderr, env=env, start_new_session=True)
        self._buffer = b""

    def call(self, *args):
        """(exit code, output text) of one probe command."""
        words = [str(a) for a in args]
        if any("\t" in w or "\n" in w for w in words) or self.process.poll() is not None:
            return self.once(*words)
        self.process.stdin.write(("\t".join(words) + "\n").encode())
        self.process.stdin.flush()
        answer = self._read_until(self.END)
        code = self._read_until(b"\n")
        return int(code), answer.decode("utf-8", errors="replace")

    def __call__(self, *args):
        """The output of a command that must succeed."""
        code, text = self.call(*args)
        if code != 0:
            raise AssertionError(f"probe {' '.join(map(str, args))} exited with {code}: {text!r}")
        return text

    def once(self, *args):
        result = subprocess.run(["wine", self.exe, *args], env=self.env, capture_output=True,
                                timeout=self.time_limit)
        return result.returncode, result.stdout.decode("utf-8", errors="replace")

    def _read_until(self, mark):
        fd = self.process.stdout.fileno()
        while mark not in self._buffer:
            if not select.select([fd], [], [], self.time_limit)[0]:
                raise AssertionError(f"the probe gave no answer within {self.time_limit} s")
            chunk = os.read(fd, 65536)
            if not chunk:
                raise AssertionError(f"the probe ended while answering; its errors: {self.log}")
            self._buffer += chunk
        text, _, self._buffer = self._buffer.partition(mark)
        return text

    def quit(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self._stderr.close()


class WineDesktop:
    """A module's Wine: its prefix, one process keeping the prefix's services
    up, the virtual desktop with its task bar, and the probe."""

    def __init__(self, prefix, display, folder, probe_exe, keepalive_exe, base_env=None):
        self.prefix, self.display, self.folder = Path(prefix), display, Path(folder)
        self.env = wine_env(self.prefix, display.name, base_env)
        self.keepalive = Process(["wine", keepalive_exe, "3600"], self.folder / "keepalive.log", env=self.env)
        self.explorer = Process(["wine", "explorer", f"/desktop={DESKTOP},{DESKTOP_SIZE}"],
                                self.folder / "explorer.log", env=self.env)
        self.probe = Probe(probe_exe, self.env, self.folder / "probe.log")
        wait_until("the task bar (a Shell_TrayWnd window)", lambda: self.window_line("Shell_TrayWnd"), 60)

    def window_line(self, window_class):
        """The probe's line for the first top-level window of this class."""
        for line in self.probe("windows").splitlines():
            if f" {window_class} " in line:
                return line
        return None

    def x_window(self):
        """The X window that shows the virtual desktop (its coordinates are
        the desktop's, wherever it sits on the display)."""
        out = subprocess.run(["xwininfo", "-name", f"{DESKTOP} - Wine desktop", "-int"], env=self.env,
                             capture_output=True, text=True, timeout=10).stdout
        for line in out.splitlines():
            if "Window id:" in line:
                return line.split()[3]
        return None

    def stop(self):
        self.probe.quit()
        end_prefix_processes(self.env)
        self.explorer.stop()
        self.keepalive.stop()
