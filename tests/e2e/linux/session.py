"""The desktop session the Linux program's tests run it on, and what the
user sees there read back black-box: notices from dunst's history, the tray
item and its menu over D-Bus (desktop.py, as the tray host reads them), the
settings window through the X server and AT-SPI (accessible.py)."""

import json
import subprocess
from dataclasses import dataclass
from pathlib import Path

from harness.waits import wait_until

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

    def stop_tray_host(self, process):
        process.stop()
        wait_until("the tray host's watcher gone", lambda: not self.name_owned("org.kde.StatusNotifierWatcher"), 10)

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


def accessible_dialog(box_states, app=APP):
    """What a screen reader reads of the settings window when it is active."""
    return f"dialog\t{app}\tactive\n  check box\t{CHECK_RUN}\t{box_states}\n  push button\tПринять\t"
