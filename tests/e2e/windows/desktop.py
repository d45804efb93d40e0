"""The Windows program as the user meets it on Wine's desktop: its tray icon,
balloons, menu and settings window, read back through the probe and the
screen, and the clicks and keys the user gives."""

import subprocess
from dataclasses import dataclass

from harness.waits import wait_until

BALANCE_NOTICE = "Текущий баланс: 1250.75 руб\\rЛицевой счет: 100234567\\rИмя пользователя: Петров"
UNKNOWN_NOTICE = "Неизвестный ip адрес. Пожалуйста, проверьте настройки подключения."
ERROR_NOTICE = "Ошибка подключения. Пожалуйста, проверьте настройки подключения."
HINT = "Проверка состояния баланса"
BOX = "Запускать при запуске системы"


def balance_body(balance="1250.75", account="100234567", name="Петров"):
    return f"ok\r\nBalance_after={balance}\r\naccount={account}\r\nusername={name}\r\n"


def balance_notice(balance):
    """The balloon's text as the probe prints it (CR written as \\r)."""
    return f"Текущий баланс: {balance} руб\\rЛицевой счет: 100234567\\rИмя пользователя: Петров"


@dataclass
class Box:
    left: int
    top: int
    width: int
    height: int

    @property
    def right(self):
        return self.left + self.width

    @property
    def bottom(self):
        return self.top + self.height


def parse_box(line):
    """HWND X,Y WxH CLASS ... → Box."""
    _, at, size, *_ = line.split()
    x, y = map(int, at.split(","))
    w, h = map(int, size.split("x"))
    return Box(x, y, w, h)


class Desktop:
    def __init__(self, wine):
        self.wine = wine
        self.probe = wine.probe

    # -- balloons and the icon
    def balloons(self):
        return self.probe("balloons").splitlines()

    def balloon_shows(self, text):
        return text in self.balloons()

    def wait_balloon(self, text, timeout=30):
        wait_until(f"a balloon reading {text!r}", self.balloons, timeout, ok=lambda seen: text in seen)

    def task_bar(self):
        return parse_box(self.wine.window_line("Shell_TrayWnd"))

    def icon_point(self):
        """The centre of our icon: the only one in the task bar's
        notification area, at its right end."""
        bar = self.task_bar()
        return bar.right - 11, bar.top + bar.height // 2

    def icon_drawn(self):
        """Whether the icon is drawn: our mark is green, the task bar grey."""
        x, y = self.icon_point()
        green = subprocess.run(
            ["import", "-window", self.wine.x_window(), "-crop", f"12x12+{x - 6}+{y - 6}", "-format",
             "%[fx:mean.g-mean.r]", "info:"], env=self.wine.env, capture_output=True, text=True, timeout=30).stdout
        return float(green or 0) > 0.12

    def wait_icon(self, drawn=True, timeout=30):
        wait_until("the tray icon " + ("drawn" if drawn else "gone"), lambda: self.icon_drawn() == drawn, timeout)

    def click_icon(self, button):
        x, y = self.icon_point()
        self.probe("click", x, y, button)

    # -- the tray menu
    def menu_box(self):
        line = self.wine.window_line("#32768")
        return parse_box(line) if line else None

    def menu_open(self):
        return self.menu_box() is not None

    def form_field(self, name):
        first = self.probe.call("form")[1].splitlines()[0].split()
        return dict(word.split("=", 1) for word in first if "=" in word).get(name)

    def menu_ready(self):
        # Keys reach the menu through the foreground window: the program
        # makes its window the foreground window before it shows the menu,
        # and a key sent before that goes elsewhere on a busy machine.
        return self.menu_open() and self.form_field("foreground") == "1"

    def open_menu(self):
        self.click_icon("right")
        wait_until("the tray menu open, the program's window in front", self.menu_ready, 10)

    def menu_pick(self, *keys):
        """Opens the tray menu and gives it these keys (an accelerator letter,
        or arrows and Enter)."""
        self.open_menu()
        self.probe("keys", *keys)

    def close_menu(self):
        self.probe("keys", "esc")
        wait_until("the tray menu closed", lambda: not self.menu_open(), 10)


def controls_dll(exe):
    """The common controls in the running program (found by its command
    line): "comctl32" when its process maps that DLL, "none" when it does
    not, None when no such process runs. The program loads them only when
    the settings window is first shown."""
    from pathlib import Path

    unix = str(exe).lower()
    windows = "z:" + unix.replace("/", "\\")
    for folder in Path("/proc").glob("[0-9]*"):
        try:
            first = (folder / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace").lower()
            if first not in (unix, windows):
                continue
            maps = (folder / "maps").read_text(errors="replace").lower()
        except OSError:
            continue
        return "comctl32" if "/comctl32.dll\n" in maps else "none"
    return None
