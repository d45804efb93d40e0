"""The desktop session the Linux program's tests run it on, and what the
user sees there read back black-box: notices from dunst's history, the tray
item and its menu over D-Bus (desktop.py, as the tray host reads them), the
settings window through the X server and AT-SPI (accessible.py)."""

import json
import subprocess
from dataclasses import dataclass
from pathlib import Path

from harness.waits import wait_for_value, wait_until

from linux.notices import rows

HERE = Path(__file__).parent
PYTHON = "/usr/bin/python3"  # Debian's, which has the desktop's bindings

APP = "Orvanta Баланс"
HINT = "Проверка состояния баланса"
# The box's name as a screen reader reads it (no mnemonic mark).
CHECK_RUN = "Запускать при запуске системы"
# The tray menu as the host reads it: (type, label) an item.
MENU = [("standard", "_Баланс"), ("separator", ""), ("standard", "Настройки"), ("standard", "_Выход")]
BALANCE_TEXT = "Текущий баланс: 1250.75 руб\\nЛицевой счет: 100234567\\nИмя пользователя: Петров"

DUNSTRC = """[global]
    width = 360
    origin = top-right
    offset = 8x38
    font = DejaVu Sans 10
    format = "<b>%a</b>\\n%s\\n%b"
    icon_position = left
    min_icon_size = 32
    max_icon_size = 48
    frame_width = 1
    frame_color = "#5a6a78"
    padding = 10
    horizontal_padding = 10
    # Each Notify call its own notice, also one that repeats the last, so the
    # history counts the calls.
    stack_duplicates = false
    # The history keeps 20 by default; the tests count every notice.
    history_length = 1000
[urgency_normal]
    background = "#ffffff"
    foreground = "#1a1a1a"
"""

# A panel along the top with a stretch and the tray at its right end.
XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
"""


# lxqt-panel with its status-notifier plugin only: a host of
# StatusNotifierItems only, as a user's LXQt session has it.
LXQT_PANEL = """[General]
__userfile__=true
panels=panel1

[panel1]
plugins=statusnotifier
position=Top

[statusnotifier]
type=statusnotifier
"""


@dataclass(frozen=True)
class Notice:
    """A notice as the notification server got it: the text is the summary,
    then the body after a line break, written \\n."""
    number: int
    app: str
    icon: str
    timeout_ms: int
    text: str

    @staticmethod
    def parse(row):
        number, app, icon, timeout, summary, body = row.split("\t")
        return Notice(int(number), app, icon, int(timeout), summary + (f"\\n{body}" if body else ""))

    def as_sent(self):
        """(application, icon, time-out in ms, text): what a notice carries."""
        return self.app, self.icon, self.timeout_ms, self.text


@dataclass(frozen=True)
class TrayItem:
    service: str
    path: str


class Session:
    def __init__(self, env, processes, state):
        self.env, self.processes, self.state = env, processes, Path(state)
        self.dunst = None

    # -- helpers run as the session's own programs
    def run(self, *argv, timeout=30, check=False):
        return subprocess.run([str(a) for a in argv], env=self.env, capture_output=True, text=True,
                              timeout=timeout, check=check)

    def desktop(self, *args):
        """desktop.py's answer: (exit code, output)."""
        result = self.run(PYTHON, HERE / "desktop.py", *args)
        return result.returncode, result.stdout.rstrip("\n")

    def desktop_ok(self, *args):
        return self.desktop(*args)[0] == 0

    def accessible(self, *args):
        result = self.run(PYTHON, HERE / "accessible.py", *args)
        return result.returncode, result.stdout.rstrip("\n")

    def name_owned(self, name):
        return self.desktop_ok("name-owned", name)

    # -- the session's parts
    def start_dunst(self):
        self.dunst = self.processes.start(
            "dunst", ["dunst", "-config", Path(self.env["XDG_CONFIG_HOME"]) / "dunst/dunstrc"])
        wait_until("dunst owning org.freedesktop.Notifications",
                   lambda: self.name_owned("org.freedesktop.Notifications"), 20)

    def stop_dunst(self):
        self.dunst.stop()
        wait_until("the notification server gone", lambda: not self.name_owned("org.freedesktop.Notifications"), 10)

    def enable_accessibility(self):
        code, out = self.accessible("enable")
        assert code == 0, f"accessibility not switched on: {out}"

    def start_panel(self):
        config = Path(self.env["XDG_CONFIG_HOME"]) / "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
        config.parent.mkdir(parents=True, exist_ok=True)
        config.write_text(XFCE_PANEL)
        panel = self.processes.start("xfce4-panel", ["xfce4-panel", "--disable-wm-check"])
        wait_until("xfce4-panel's tray host registered", lambda: self.desktop_ok("host-ready"), 30)
        return panel

    def start_sni_host(self):
        """A host of StatusNotifierItems only, as KDE Plasma's: no XEmbed tray."""
        host = self.processes.start("sni-host", [PYTHON, HERE / "sni_host.py"])
        wait_until("the StatusNotifierItem host registered", lambda: self.desktop_ok("host-ready"), 20)
        return host

    def start_lxqt_panel(self):
        config = Path(self.env["XDG_CONFIG_HOME"]) / "lxqt/panel.conf"
        config.parent.mkdir(parents=True, exist_ok=True)
        config.write_text(LXQT_PANEL)
        panel = self.processes.start("lxqt-panel", ["lxqt-panel"])
        wait_until("lxqt-panel's StatusNotifierItem host registered", lambda: self.desktop_ok("host-ready"), 30)
        return panel

    def start_trayer(self, edge="top"):
        """An XEmbed tray only, along the edge `edge`."""
        trayer = self.processes.start("trayer", [
            "trayer", "--edge", edge, "--align", "right", "--widthtype", "pixel", "--width", "120",
            "--height", "28", "--SetDockType", "true"])
        wait_until("trayer owning the XEmbed tray", self.xembed_tray, 20)
        return trayer

    def xembed_tray(self):
        """Whether screen 0's XEmbed tray selection has an owner."""
        return self.desktop_ok("xembed-tray")

    def no_tray_host(self):
        return not self.name_owned("org.kde.StatusNotifierWatcher") and not self.xembed_tray()

    def stop_tray_host(self, process):
        process.stop()
        wait_until("the tray host's watcher gone", lambda: not self.name_owned("org.kde.StatusNotifierWatcher"), 10)

    def stop_xembed_tray(self, process):
        process.stop()
        wait_until("the XEmbed tray gone", lambda: not self.xembed_tray(), 10)

    # -- notices
    def notices(self):
        """The notices dunst has had, closed first so that its history lists
        them, oldest first."""
        self.run("dunstctl", "close-all", check=True)
        history = json.loads(self.run("dunstctl", "history", check=True).stdout)
        return [Notice.parse(row) for row in rows(history)]

    def wait_notices(self, count, timeout=20):
        """Waits until dunst has had `count` notices; returns them."""
        return wait_until(f"{count} notices at dunst", self.notices, timeout, ok=lambda seen: len(seen) >= count)

    # -- the tray item
    def item(self, pid):
        code, out = self.desktop("item", pid)
        return TrayItem(*out.split()) if code == 0 else None

    def wait_item(self, pid, timeout=20):
        return wait_until(f"the tray item of process {pid}", lambda: self.item(pid), timeout)

    def item_props(self, item):
        code, out = self.desktop("props", item.service, item.path)
        assert code == 0, f"no properties of {item}: {out}"
        return dict(line.split("\t", 1) for line in out.splitlines())

    def menu(self, item):
        code, out = self.desktop("menu", item.service)
        assert code == 0, f"no menu of {item}: {out}"
        return [tuple(line.split("\t")[1:]) for line in out.splitlines()]

    def click(self, item, label):
        code, out = self.desktop("click", item.service, label)
        assert code == 0, f"no menu item {label!r} to click: {out}"

    def activate(self, item):
        code, out = self.desktop("activate", item.service, item.path)
        assert code == 0, f"activation of {item} failed: {out}"

    # -- windows
    def windows_of(self, pid, name=None):
        """Visible X windows of process `pid`, as (id, x, y, width, height)."""
        args = ["xdotool", "search", "--onlyvisible", "--pid", pid] + (["--name", name] if name else [])
        found = []
        for window in self.run(*args).stdout.split():
            shape = dict(line.split("=", 1) for line in self.run(
                "xdotool", "getwindowgeometry", "--shell", window).stdout.split())
            found.append((window, int(shape["X"]), int(shape["Y"]), int(shape["WIDTH"]), int(shape["HEIGHT"])))
        return found

    def settings_windows(self, pid):
        """The program's shown settings windows (and its message boxes): its
        visible windows of its title wider than a tray icon (an XEmbed icon's
        window has the program's title too)."""
        return [w for w in self.windows_of(pid, f"^{APP}$") if w[3] > 64]

    def accessible_windows(self, pid):
        """The program's showing windows as a screen reader reads them: one
        "role<TAB>name<TAB>states" line a node, indented by depth."""
        return self.accessible("windows", pid)[1]

    def box_line(self, pid):
        """The settings box's line as a screen reader reads it: its states
        ("focused", "focused,checked", ...), None while no window shows it."""
        for line in self.accessible_windows(pid).splitlines():
            role, name, states = (line.strip(" ").split("\t") + ["", ""])[:3]
            if (role, name) == ("check box", CHECK_RUN):
                return states
        return None

    def wait_box(self, pid, states, timeout=20):
        return wait_for_value("the settings box's states as a screen reader reads them",
                              lambda: self.box_line(pid), states, timeout)

    def wait_settings_shown(self, pid, timeout=20):
        """Waits for the settings window of process `pid`; returns its X window."""
        return wait_until(f"the settings window of process {pid} shown",
                          lambda: self.settings_windows(pid), timeout)[0][0]

    def wait_settings_hidden(self, pid, timeout=10):
        wait_for_value(f"the settings windows of process {pid}", lambda: self.settings_windows(pid), [], timeout)

    def docked_icons(self, pid):
        """The program's icons docked in an XEmbed tray: its small visible windows."""
        return [w for w in self.windows_of(pid) if w[3] <= 64]

    def double_click_icon(self, pid):
        icon = self.docked_icons(pid)[0][0]
        self.run("xdotool", "mousemove", "--window", icon, 8, 8, "click", "--repeat", 2, "--delay", 60, 1, check=True)

    def click_settings(self, pid, control):
        """A left click at the settings window's box (its left end) or at its
        button "Принять" (its right end)."""
        window, x, y, width, height = self.settings_windows(pid)[0]
        at = {"box": x + 18, "accept": x + width - 40}[control]
        self.run("xdotool", "mousemove", at, y + height // 2, "click", 1, check=True)

    def close_window(self, window):
        """What a window manager's close box (or Alt+F4) sends the window."""
        code, out = self.desktop("close-window", window)
        assert code == 0, f"no close request sent to window {window}: {out}"

    def key(self, *keys):
        """Keys typed on the display's keyboard (xdotool's key names)."""
        self.run("xdotool", "key", *keys, check=True)

    def key_then_click(self, item, key, window, label):
        """Types `key` and clicks the menu item `label` the moment X window
        `window` is unmapped: a user who opens it again at once."""
        code, out = self.desktop("key-then-click", item.service, label, window, key)
        assert code == 0, f"no hide by {key} and click of {label!r}: {out}"

    def set_layout(self, layout):
        self.run("setxkbmap", "-layout", layout, check=True)

    def wm_class(self, window):
        return self.run("xprop", "-id", window, "WM_CLASS", check=True).stdout.strip()

    def run_action(self, desktop_entry, exe, argument, timeout=20):
        """The menu entry's action of that argument, as a launcher runs it
        (its Exec line, the program being `exe`); returns its exit code."""
        for block in Path(desktop_entry).read_text().split("\n\n"):
            if block.startswith("[Desktop Action "):
                exec_line = next(line for line in block.splitlines() if line.startswith("Exec="))
                program, *arguments = exec_line.removeprefix("Exec=").split()
                if arguments == [argument]:
                    log = self.state / "programs/actions.log"
                    log.parent.mkdir(parents=True, exist_ok=True)
                    with open(log, "ab") as out:
                        return subprocess.run([str(exe), *arguments], env=self.env, stdout=out,
                                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                              timeout=timeout).returncode
        raise AssertionError(f"no action of {desktop_entry} runs the program with {argument}")


def wait_entry(entry, there, what, timeout=10):
    """Waits until the autostart entry is written (not empty), or gone."""
    if there:
        wait_until(what, lambda: entry.exists() and entry.stat().st_size > 0, timeout)
    else:
        wait_until(what, lambda: not entry.exists(), timeout)


def accessible_dialog(box_states, app=APP):
    """What a screen reader reads of the settings window when it is active."""
    return f"dialog\t{app}\tactive\n  check box\t{CHECK_RUN}\t{box_states}\n  push button\tПринять\t"


class TrayHosts:
    """The tray hosts one test starts: xfce4-panel (StatusNotifierItems and
    XEmbed), a host of StatusNotifierItems only (sni_host.py, as KDE
    Plasma's, or lxqt-panel), an XEmbed tray only (trayer)."""

    def __init__(self, session):
        self.session = session
        self.started = []

    def panel(self):
        return self._keep(self.session.start_panel())

    def sni_host(self):
        return self._keep(self.session.start_sni_host())

    def lxqt_panel(self):
        return self._keep(self.session.start_lxqt_panel())

    def trayer(self, edge="top"):
        return self._keep(self.session.start_trayer(edge))

    def start(self, kind):
        """One of the above by its name ("panel", "sni_host", ...)."""
        return getattr(self, kind)()

    def stop(self, host):
        """Stops the host and waits until what it hosted is gone."""
        self.started.remove(host)
        if host.name() == "trayer":
            self.session.stop_xembed_tray(host)
        else:
            self.session.stop_tray_host(host)

    def stop_all(self):
        for host in reversed(self.started[:]):
            self.stop(host)

    def _keep(self, host):
        self.started.append(host)
        return host
