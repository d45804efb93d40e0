"""The tray matrix: for each notification server and tray host, then for
whole desktops (each its own tray host and notification server), one
tab-separated row of what was measured: whether the icon shows, the item's
Title as the host reads it, whether the menu works, whether the settings
window can be reached (from the tray, or by the menu entry's actions
without one), whether the first notice is exact, the exit code on SIGTERM
with the settings window open, and how many of the program's notices the
server keeps after the start-up and three checks. A measurement, not a
test: a row records what it found, and only the session failing fails.

A notice is read as it goes over the bus, whichever server takes it
(notify_monitor.py)."""

import json
import os
import shutil
import signal
import time
from pathlib import Path

from harness.balance_server import BalanceServer
from harness.processes import Processes
from harness.waits import wait_until

from linux import plasma
from linux.gnome import GNOME_DESKTOP, GnomeShell
from linux.notices import rows
from linux.own_session import OwnSession, icon_path, install_menu_entry, run_action
from linux.session import APP, BALANCE_TEXT, HERE, MENU, PYTHON, Notice

HEADER = ["tray host", "notification server", "session", "icon shown", "item title", "menu works",
          "settings reachable", "notice exact", "SIGTERM exit code", "notices kept after start-up and three checks"]
SERVERS = {
    "dunst": None,  # with the session's dunstrc
    "mate-notification-daemon": ["/usr/lib/mate-notification-daemon/mate-notification-daemon"],
    "xfce4-notifyd": ["/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd"],
    "notification-daemon": ["/usr/lib/notification-daemon/notification-daemon"],
}
TRAYS = "xfce4-panel trayer late-sni lxqt-panel none"
DESKTOPS = "gnome gnome-appindicator plasma"
ITEM_TRAYS = ("xfce4-panel", "late-sni", "lxqt-panel", "gnome-appindicator", "plasma")
# What a row needs beyond tools/install-deps: without it, the row says so.
NEEDS = {"lxqt-panel": "lxqt-panel", "trayer": "trayer", "gnome": "gnome-shell", "gnome-appindicator":
         "/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com"}


def poll(look, seconds, ok=bool):
    """As wait_until, but a time-out is an answer: False."""
    try:
        wait_until("a matrix cell", look, seconds, ok=ok)
        return True
    except AssertionError:
        return False


def missing(name):
    """Whether the tray host or desktop NAME is not installed here."""
    if name == "plasma":
        return not plasma.installed()
    need = NEEDS.get(name)
    return bool(need) and not (shutil.which(need) or Path(need).exists())


def picked(variable, default):
    """The names in the environment variable (a space for none), or the default."""
    value = os.environ.get(variable)
    return (default if value is None else value).split()


class Matrix:
    def __init__(self, state, exe, host):
        self.state, self.exe = Path(state), exe
        (self.state / "matrix.txt").unlink(missing_ok=True)
        self.own = OwnSession(self.state, dunst=False, accessibility=False)
        self.session = self.own.session
        self.server = BalanceServer(host).start()
        self.programs = Processes(self.state / "programs", env=self.session.env)
        self.monitor = self.own.processes.start("monitor", [PYTHON, HERE / "notify_monitor.py"])
        wait_until("the Notify monitor", lambda: "monitoring" in self.monitor.output(), 10)
        self.gnome = self.dunst_last_id = None

    def stop(self):
        self.programs.stop_all()
        self.server.stop()
        self.own.stop()

    def print(self, cells):
        line = "\t".join(map(str, cells))
        print(line, flush=True)
        with open(self.state / "matrix.txt", "a") as table:
            table.write(line + "\n")

    # -- what the session shows
    def monitored(self):
        return [line for line in self.monitor.output().splitlines() if "\t" in line]

    def notice_came(self, count):
        return poll(lambda: len(self.monitored()) > count, 20)

    def dunst_count(self, which):
        return int(self.session.run("dunstctl", "count", which, check=True).stdout)

    def dunst_history(self):
        history = json.loads(self.session.run("dunstctl", "history", check=True).stdout)
        return [Notice.parse(row) for row in rows(history)]

    def kept(self, server):
        """The program's notices that the server holds now in the list or
        history a user can open: dunst's history past the run's earlier rows
        and what it shows; GNOME Shell's list; xfce4-notifyd's log. Plasma
        5.27 keeps its history inside plasmashell with no interface to read
        it from outside; mate-notification-daemon and notification-daemon
        keep no list."""
        if server == "dunst":
            return (sum(1 for n in self.dunst_history() if n.app == APP and n.number > self.dunst_last_id)
                    + self.dunst_count("displayed") + self.dunst_count("waiting"))
        if server == "gnome-shell":
            return len(self.gnome.kept(APP))
        if server == "plasmashell":
            return "not read"
        if server == "xfce4-notifyd":
            log = Path(self.session.env["XDG_CACHE_HOME"]) / "xfce4/notifyd/log"
            return log.read_text().splitlines().count(f"app_name={APP}") if log.exists() else 0
        return "no list"

    def popups_gone(self, server):
        """Until no popup of the server is on screen (each goes after its
        5 s), so that what is kept is the list's."""
        if server == "dunst":
            return poll(lambda: self.dunst_count("displayed") == 0, 15)
        if server == "gnome-shell":
            return poll(lambda: self.gnome.banner() is None, 15)
        # No way to read the others' popups: their time-out waited out.
        time.sleep(7)
        return True

    # -- the program's windows
    def forms(self, pid):
        return self.session.settings_windows(pid)

    def docked_icon(self, pid):
        """The program's icon in an XEmbed tray: its small visible window."""
        return next((w[0] for w in self.session.windows_of(pid) if w[3] <= 64), None)

    def xembed_menu_works(self, pid, count):
        """Qt's own popup menu of a docked icon, opened with a right click;
        its first item is "&Баланс"."""
        self.session.run("xdotool", "mousemove", "--window", self.docked_icon(pid), "8", "8", "click", "3")
        if not poll(lambda: self.forms(pid), 10):
            return False
        _, x, y, _, _ = self.forms(pid)[0]
        self.session.run("xdotool", "mousemove", str(x + 30), str(y + 14), "click", "1")
        return self.notice_came(count)

    def close_form(self, pid):
        """A click on the button at the window's right end, as a user leaves it."""
        _, x, y, width, height = self.forms(pid)[0]
        self.session.run("xdotool", "mousemove", str(x + width - 40), str(y + height // 2), "click", "1")
        poll(lambda: not self.forms(pid), 10)

    def three_checks_after_start(self, base):
        """Checks from the menu entry's action (it reaches the running copy on
        every desktop) until three have followed the start-up's."""
        for _ in range(4):
            if self.server.request_count() >= base + 4:
                return True
            count = len(self.monitored())
            run_action(self.session, self.exe, "check")
            if not self.notice_came(count):
                return False
        return self.server.request_count() >= base + 4

    # -- one row
    def row(self, tray, server):
        if missing(tray):
            self.print([tray, server, "X11", "not installed"] + ["-"] * 6)
            return
        session = self.session
        shown = menu_works = settings = exact = "no"
        code = kept = title = "-"
        hosts = []
        if tray == "xfce4-panel":
            hosts.append(session.start_panel())
        elif tray == "trayer":
            # At the bottom: the other servers draw their notices at the top
            # right, over the tray's menu.
            hosts.append(session.start_trayer(edge="bottom"))
        if server == "dunst":
            self.popups_gone("dunst")
            self.dunst_last_id = max((n.number for n in self.dunst_history()), default=0)
        base, count = self.server.request_count(), len(self.monitored())
        # The desktop's name in the program's environment, as its session gives it.
        env = dict(session.env, **(plasma.PLASMA_DESKTOP if tray == "plasma" else
                                   GNOME_DESKTOP if tray.startswith("gnome") else {}))
        program = self.programs.start("m", [self.exe], env=env)
        pid = program.pid
        if self.notice_came(count):
            first = Notice.parse(self.monitored()[count])
            # The icon as the program sends it: a file URI.
            exact = "yes" if (first.app, first.icon, first.timeout_ms, first.text) == (
                APP, f"file://{icon_path(self.exe)}", 5000, BALANCE_TEXT) else "no"
        # Started after the program, as at a log-on where the program comes first.
        if tray == "late-sni":
            hosts.append(session.start_sni_host())
        elif tray == "lxqt-panel":
            hosts.append(session.start_lxqt_panel())
        count = len(self.monitored())
        if tray in ITEM_TRAYS:
            if poll(lambda: session.item(pid), 20):
                shown = "yes"
                item = session.item(pid)
                # The Title as the host reads it, the name hosts list it by.
                code_title = session.desktop("title", item.service, item.path)
                title = code_title[1] if code_title[0] == 0 else "no answer"
                if (session.menu(item) == MENU and session.desktop_ok("click", item.service, "_Баланс")
                        and self.notice_came(count)):
                    menu_works = "yes"
                if session.desktop_ok("activate", item.service, item.path) and poll(lambda: self.forms(pid), 20):
                    settings = "yes"
        elif tray == "trayer":
            if poll(lambda: self.docked_icon(pid), 20):
                shown = "yes"
                if self.xembed_menu_works(pid, count):
                    menu_works = "yes"
                poll(lambda: not self.forms(pid), 10)
                icon = self.docked_icon(pid)
                session.run("xdotool", "mousemove", "--window", icon, "8", "8", "click", "--repeat", "2", "--delay",
                            "60", "1")
                if poll(lambda: self.forms(pid), 20):
                    settings = "yes"
        else:
            shown = "n/a"
            if run_action(session, self.exe, "check") == 0 and self.notice_came(count):
                menu_works = "action"
            if run_action(session, self.exe, "settings") == 0 and poll(lambda: self.forms(pid), 20):
                settings = "action"
        if self.forms(pid):
            self.close_form(pid)
        if self.three_checks_after_start(base):
            self.popups_gone(server)
            kept = self.kept(server)
        # Shown again for the end signal, as the other rows have it.
        if settings != "no":
            run_action(session, self.exe, "settings")
            poll(lambda: self.forms(pid), 20)
        program.signal(signal.SIGTERM)
        if poll(lambda: not program.running(), 20):
            code = program.exit_code()
        program.stop()
        for host in reversed(hosts):
            host.stop()
        poll(lambda: not session.name_owned("org.kde.StatusNotifierWatcher")
             and not session.desktop_ok("xembed-tray"), 10)
        self.print([tray, server, "X11", shown, title, menu_works, settings, exact, code, kept])

    def servers(self, names, trays):
        for name in names:
            argv = SERVERS[name] or ["dunst", "-config", Path(self.session.env["XDG_CONFIG_HOME"]) / "dunst/dunstrc"]
            if not shutil.which(argv[0]):
                for tray in trays:
                    self.print([tray, name, "X11", f"{name} not installed"] + ["-"] * 6)
                continue
            notifier = self.own.processes.start(name, argv)
            wait_until(name, lambda: self.session.name_owned("org.freedesktop.Notifications"), 20)
            for tray in trays:
                self.row(tray, name)
            notifier.stop()
            wait_until(f"{name} gone", lambda: not self.session.name_owned("org.freedesktop.Notifications"), 10)

    def desktops(self, names):
        """Whole desktops, the menu entry installed as the package installs it."""
        install_menu_entry(self.session, self.exe)
        for name in names:
            if missing(name):
                self.row(name, "gnome-shell" if name.startswith("gnome") else "plasmashell")
            elif name.startswith("gnome"):
                self.gnome = GnomeShell(self.session, appindicator=name == "gnome-appindicator").start()
                self.row(name, "gnome-shell")
                self.gnome.stop()
            elif name == "plasma":
                desktop = plasma.Plasma(self.session).start()
                self.row("plasma", "plasmashell")
                desktop.stop()


def matrix(state, exe, host):
    """E2E_MATRIX_SERVERS, E2E_MATRIX_TRAYS and E2E_MATRIX_DESKTOPS pick a
    part (names separated by spaces; a space for none)."""
    table = Matrix(state, exe, host)
    try:
        table.print(HEADER)
        table.servers(picked("E2E_MATRIX_SERVERS", " ".join(SERVERS)), picked("E2E_MATRIX_TRAYS", TRAYS))
        table.desktops(picked("E2E_MATRIX_DESKTOPS", DESKTOPS))
    finally:
        table.stop()
