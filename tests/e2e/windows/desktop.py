"""The Windows program as the user meets it on Wine's desktop: its tray icon,
balloons, menu and settings window, read back through the probe and the
screen, and the clicks and keys the user gives."""

import subprocess
from dataclasses import dataclass, field
from pathlib import Path

from harness.waits import wait_for_value, wait_until

BALANCE_NOTICE = "Текущий баланс: 1250.75 руб\\rЛицевой счет: 100234567\\rИмя пользователя: Петров"
UNKNOWN_NOTICE = "Неизвестный ip адрес. Пожалуйста, проверьте настройки подключения."
ERROR_NOTICE = "Ошибка подключения. Пожалуйста, проверьте настройки подключения."
HINT = "Проверка состояния баланса"
BOX = "Запускать при запуске системы"
ACCEPT_BUTTON = "Принять"


def balance_body(balance="1250.75", account="100234567", name="Петров"):
    return f"ok\r\nBalance_after={balance}\r\naccount={account}\r\nusername={name}\r\n"


RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
COLOURS_KEY = "HKCU\\Control Panel\\Colors"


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
        return self.form().get(name)

    def form(self):
        """The settings window's facts (see Form); an empty Form when the
        program has no settings window."""
        code, text = self.probe.call("form")
        return parse_form(text) if code == 0 else Form()

    def form_visible(self):
        return self.form_field("visible") == "1"

    def form_in_front(self):
        # A click on a window that is still being activated can lose its
        # button-up to the activation; clicks wait for this.
        return self.form_field("foreground") == "1"

    def wait_form(self, visible=True, timeout=20):
        wait_until("the settings window " + ("shown" if visible else "hidden"),
                   lambda: self.form_visible() == visible, timeout)

    def wait_focus(self, control=BOX, timeout=10):
        wait_for_value("the settings window's focus", lambda: self.form().focus, control, timeout)

    def autostart(self):
        """The program's Run value as the probe prints it, or "none"."""
        return self.probe("check-autostart", "balance.exe").strip()

    def foreground(self):
        """(class of the foreground window, "CLASS TEXT" of the window with
        the keyboard focus, or "none")."""
        lines = dict(line.split(" ", 1) for line in self.probe("foreground").splitlines() if " " in line)
        return lines.get("foreground"), lines.get("focus")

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
        self.wait_menu_gone()

    def menu_at_icon(self):
        """Whether the open menu stands at the icon: its bottom on the task
        bar's top edge, its right end at the screen's (where the system moves
        a menu asked for at the icon, in the lower right corner)."""
        menu, bar = self.menu_box(), self.task_bar()
        return menu is not None and (menu.right, menu.bottom) == (bar.right, bar.top)

    def wait_menu_gone(self):
        wait_until("the tray menu closed", lambda: not self.menu_open(), 10)

    # -- the pointer and the screen
    def pointer_to(self, x, y):
        """Moves the X pointer itself (Wine reads the pointer from X once its
        own record is 100 ms old, so a move that only Wine saw would not
        last)."""
        subprocess.run(["xdotool", "mousemove", "--window", self.wine.x_window(), str(x), str(y)],
                       env=self.wine.env, check=True, capture_output=True, timeout=10)

    def hover_shows_hint(self, seconds=4):
        """Moves the pointer onto the icon from outside; whether the tooltip
        shows within `seconds` while it rests there."""
        x, y = self.icon_point()
        self.probe("click", x - 60, y - 60, "move")
        self.probe("click", x, y, "move")
        try:
            wait_until("the tooltip", lambda: self.balloon_shows(HINT), seconds)
            return True
        except AssertionError:
            return False

    def grab(self, box, path):
        """Saves the desktop's part inside `box` as a PNG."""
        subprocess.run(["import", "-window", self.wine.x_window(), "-crop",
                        f"{box.width}x{box.height}+{box.left}+{box.top}", "+repage", str(path)],
                       env=self.wine.env, check=True, capture_output=True, timeout=30)
        return Path(path)

    def no_balloon(self):
        return not any(self.balloons())

    def wait_no_balloon(self, timeout=60):
        wait_until("no balloon on screen", self.balloons, timeout, ok=lambda seen: not any(seen))


def process_names(probe):
    """The executable file name of every process of the prefix, in lower case."""
    return [name.strip().lower() for name in probe("processes").splitlines()]


def reg(wine, *args):
    """`wine reg ARGS` in the module's prefix; its exit code and output."""
    result = subprocess.run(["wine", "reg", *args], env=wine.env, capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout


def reg_value(wine, key, name):
    """The data of a REG_SZ value, None when there is none."""
    code, out = reg(wine, "query", key, "/v", name)
    for line in out.splitlines() if code == 0 else ():
        words = line.split(None, 2)
        if len(words) >= 2 and words[0] == name and words[1].startswith("REG_"):
            return words[2].strip() if len(words) == 3 else ""
    return None


def differing_pixels(expected, seen):
    """ImageMagick's count of pixels that differ between two pictures (a
    size that differs counts as all of them)."""
    result = subprocess.run(["compare", "-metric", "AE", str(expected), str(seen), "null:"],
                            capture_output=True, text=True, timeout=30)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return result.stderr.strip()


def grey_levels(path):
    """(mean, brightest) grey level of a picture, each from 0 to 1."""
    out = subprocess.run(["convert", str(path), "-colorspace", "Gray", "-format", "%[fx:mean] %[fx:maxima]",
                          "info:"], capture_output=True, text=True, timeout=30, check=True).stdout
    mean, brightest = map(float, out.split())
    return mean, brightest


@dataclass
class Control:
    """A control of the settings window: its place in the window's client
    area, its size and its state."""
    left: int
    top: int
    width: int
    height: int
    tabstop: int
    checked: int
    font: str
    text: str


@dataclass
class Form:
    """The probe's facts about the settings window: its first line's
    name=value words (visible, client, at, size, alpha, foreground, ...) as a
    dict, its caption, the control with the keyboard focus (its text) and
    its controls by text."""
    facts: dict = field(default_factory=dict)
    caption: str = None
    focus: str = None
    controls: dict = field(default_factory=dict)

    def get(self, name):
        return self.facts.get(name)

    def pair(self, name, sep):
        return tuple(map(int, self.facts[name].split(sep)))

    def client_origin(self):
        """The client area's upper left corner on the screen (the window has
        a border of one width all round and its caption on top)."""
        x, y = self.pair("at", ",")
        cw, ch = self.pair("client", "x")
        ww, wh = self.pair("size", "x")
        border = (ww - cw) // 2
        return x + border, y + wh - ch - border


def parse_form(text):
    form = Form()
    for line in text.splitlines():
        if line.startswith("form "):
            form.facts = dict(word.split("=", 1) for word in line.split()[1:] if "=" in word)
        elif line.startswith("caption "):
            form.caption = line[len("caption "):]
        elif line.startswith("focus"):
            form.focus = line[len("focus "):]
        elif line.startswith("control "):
            # control X,Y WxH tabstop=T checked=C font=NAME,H type=N TEXT
            _, at, size, tabstop, checked, font, kind, *text = line.split(" ")
            x, y = map(int, at.split(","))
            w, h = map(int, size.split("x"))
            words = dict(word.split("=", 1) for word in (tabstop, checked, font))
            form.controls[" ".join(text)] = Control(x, y, w, h, int(words["tabstop"]), int(words["checked"]),
                                                    words["font"], " ".join(text))
    return form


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
