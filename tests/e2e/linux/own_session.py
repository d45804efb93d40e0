"""A desktop session of its own, apart from the one the X11 modules share: a
display, a private home, a session bus with the accessibility switch on, and
a Session (session.py) on it. GNOME Shell and KDE Plasma are their own
notification servers, so their modules start one without dunst; the tray
matrix, the demo, the pictures and the benchmark start one each.

The menu entry as the package installs it, and the entry's actions as the
launcher runs them, are here too: GNOME and Plasma start the program named
in a notice's desktop-entry hint from it."""

import contextlib
import os
import shutil
import subprocess
from pathlib import Path

from harness import artifacts
from harness.display import Display
from harness.processes import Processes
from harness.session_bus import SessionBus
from harness.waits import wait_until

from linux.session import DUNSTRC, Session

SOURCE = Path(__file__).resolve().parents[3]
DESKTOP_ENTRY = SOURCE / "linux/orvanta-balance.desktop"
# Bound on one run of a desktop action: it hands its word to the running copy.
ACTION_SECONDS = 20


def private_env(state, display_name, desktop="XFCE"):
    """The session's environment: the display, a home of its own, nothing of
    the machine's user."""
    home = state / "home"
    env = {key: value for key, value in os.environ.items()
           if key not in ("DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display_name, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               XDG_RUNTIME_DIR=str(state / "runtime"), XDG_CURRENT_DESKTOP=desktop, QT_QPA_PLATFORM="xcb",
               LANG="C.UTF-8", NO_AT_BRIDGE="1")
    for folder in ("xfce4/xfconf/xfce-perchannel-xml", "dunst"):
        (home / ".config" / folder).mkdir(parents=True, exist_ok=True)
    (home / ".local/share").mkdir(parents=True, exist_ok=True)
    (state / "runtime").mkdir(mode=0o700, exist_ok=True)
    (home / ".config/dunst/dunstrc").write_text(DUNSTRC)
    return env


class OwnSession:
    """display, env, processes and session (a Session); stop() ends all.
    Without dunst the session has no notification server; without
    accessibility no screen reader's switch (a measure of memory wants
    none)."""

    def __init__(self, state, dunst=True, accessibility=True):
        self.state = Path(state)
        for old in ("home", "runtime"):
            shutil.rmtree(self.state / old, ignore_errors=True)
        self.display = Display(self.state)
        self._bus = None
        try:
            env = private_env(self.state, self.display.name)
            self._bus = SessionBus(self.state / "bus", env)
            self.processes = Processes(self.state / "session", env=self._bus.env(env))
            self.session = Session(self.processes.env, self.processes, self.state)
            if dunst:
                self.session.start_dunst()
            if accessibility:
                self.session.enable_accessibility()
        except BaseException:
            self.stop()
            raise

    @property
    def env(self):
        return self.session.env

    def stop(self):
        if self._bus:
            self.processes.stop_all()
            self._bus.stop()
        self.display.stop()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


@contextlib.contextmanager
def module_session(folder, programs_folder, **kwargs):
    """An OwnSession for one test module, in FOLDER: on a failure, its screen
    and its logs, with the programs' in PROGRAMS_FOLDER, go into the dump."""
    own = OwnSession(folder, **kwargs)
    undo = [artifacts.on_failure(artifacts.screen_dumper(own.display)),
            artifacts.on_failure(artifacts.logs_dumper(own.state, programs_folder))]
    try:
        yield own
    finally:
        for each in undo:
            each()
        own.stop()


def action_argument(name):
    """The argument the desktop entry's action NAME runs the program with."""
    lines = DESKTOP_ENTRY.read_text().splitlines()
    start = lines.index(f"[Desktop Action {name}]")
    exec_line = next(line for line in lines[start:] if line.startswith("Exec="))
    return exec_line.split()[-1]


def run_action(session, exe, name):
    """The desktop entry's action NAME, as the launcher runs it; its exit code."""
    return session.run_action(DESKTOP_ENTRY, exe, action_argument(name), timeout=ACTION_SECONDS)


def install_menu_entry(session, exe):
    """The menu entry as installed, its Exec the program of this run; returns
    its path (remove it to undo)."""
    entry = Path(session.env["XDG_DATA_HOME"]) / "applications/orvanta-balance.desktop"
    entry.parent.mkdir(parents=True, exist_ok=True)
    entry.write_text(DESKTOP_ENTRY.read_text().replace("Exec=orvanta-balance", f"Exec={exe}"))
    return entry


def copies(exe):
    """How many copies of the program of this run are running."""
    result = subprocess.run(["pgrep", "-c", "-f", f"^{exe}( |$)"], capture_output=True, text=True)
    return int(result.stdout.strip() or 0)


def lightness(session, window):
    """The mean lightness (0 to 100) of an X window."""
    shot = subprocess.run(["import", "-window", window, "png:-"], env=session.env, capture_output=True,
                          timeout=30, check=True).stdout
    mean = subprocess.run(["convert", "png:-", "-colorspace", "Gray", "-format", "%[fx:int(100*mean)]", "info:"],
                          input=shot, capture_output=True, timeout=30, check=True).stdout
    return int(mean.decode().strip())


def icon_path(exe):
    """The icon the program names in its notices, beside its executable."""
    return str((Path(exe).parent / "../share/icons/hicolor/48x48/apps/orvanta-balance.png").resolve())


def system_bus(session):
    """A stand-in for the system bus, once a session: GNOME Shell refuses to
    start without one, and Plasma's parts ask it for power and network
    state. Its address goes into the session's environment."""
    if session.env.get("DBUS_SYSTEM_BUS_ADDRESS"):
        return
    socket = session.state / "system-bus/bus"
    socket.parent.mkdir(parents=True, exist_ok=True)
    socket.unlink(missing_ok=True)
    address = f"unix:path={socket}"
    session.processes.start(
        "system-bus", ["dbus-daemon", "--session", "--nofork", "--nosyslog", f"--address={address}"])
    wait_until("the stand-in system bus's socket", socket.exists, 10)
    session.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
