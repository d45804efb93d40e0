"""GNOME Shell 43 as the desktop: an X11 compositor on the session's display,
its own notification server. Plain, it has no tray at all; with the
AppIndicator extension (ubuntu-appindicators@ubuntu.com, as Ubuntu enables
it) it hosts StatusNotifierItems. The test's own extension
(gnome-shell-notices@orvanta.invalid) reads its notification list, its
banner and the keyboard focus, and clicks a notice, over the session bus."""

import shutil
from pathlib import Path

from gi.repository import GLib

from harness.waits import wait_until

from linux.own_session import system_bus

HERE = Path(__file__).parent
EXTENSION = "gnome-shell-notices@orvanta.invalid"
APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
NOTICES_NAME = "org.orvanta.Test.GnomeShellNotices"
NOTICES_PATH = "/org/orvanta/Test/GnomeShellNotices"
NOTIFICATIONS = "org.freedesktop.Notifications"
WATCHER = "org.kde.StatusNotifierWatcher"


# A program's environment in a GNOME session names the desktop: Qt chooses
# its platform theme by it.
GNOME_DESKTOP = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_DESKTOP": "gnome"}


def gnome_env(env):
    return dict(env, **GNOME_DESKTOP)


class GnomeShell:
    def __init__(self, session, appindicator=False):
        self.session, self.appindicator = session, appindicator
        self.shell = self.xsettings = None

    def gsettings(self, *args):
        self.session.run("gsettings", *args, check=True)

    def start(self):
        session = self.session
        system_bus(session)
        extensions = Path(session.env["XDG_DATA_HOME"]) / "gnome-shell/extensions"
        shutil.rmtree(extensions / EXTENSION, ignore_errors=True)
        shutil.copytree(HERE / EXTENSION, extensions / EXTENSION)
        enabled = [EXTENSION] + ([APPINDICATOR] if self.appindicator else [])
        # Read when the shell starts: the extensions, no welcome tour, and no
        # screen lock or blanking during a long run.
        self.gsettings("set", "org.gnome.shell", "enabled-extensions", str(enabled))
        session.run("gsettings", "set", "org.gnome.shell", "welcome-dialog-last-shown-version", "'999'")
        self.gsettings("set", "org.gnome.desktop.session", "idle-delay", "0")
        self.gsettings("set", "org.gnome.desktop.screensaver", "lock-enabled", "false")
        self.gsettings("set", "org.gnome.desktop.notifications", "show-banners", "true")
        self.shell = session.processes.start(
            "gnome-shell", ["gnome-shell", "--x11", "--replace"],
            env=dict(gnome_env(session.env), XDG_SESSION_TYPE="x11"))

        def notification_server():
            assert self.shell.running(), f"GNOME Shell ended: {self.shell.output()[-2000:]}"
            return session.name_owned(NOTIFICATIONS)

        wait_until("GNOME Shell's notification server", notification_server, 60)
        wait_until("GNOME Shell's test extension on the bus", lambda: session.name_owned(NOTICES_NAME), 30)
        # GNOME's settings daemon for X11 programs: its font, theme and icons
        # reach GTK (and Qt through its GTK platform theme) as XSETTINGS.
        self.xsettings = session.processes.start("gsd-xsettings", ["/usr/libexec/gsd-xsettings"])
        wait_until("GNOME's XSETTINGS", lambda: session.desktop_ok("selection-owned", "_XSETTINGS_S0"), 20)
        if self.appindicator:
            wait_until("the AppIndicator extension's tray", lambda: session.desktop_ok("host-ready"), 30)
        # Out of the overview the shell starts in, without the notice it
        # shows for a session as root.
        wait_until("GNOME Shell's start notices", self.notices, 10)
        self.settle()
        return self

    def stop(self):
        for process in (self.xsettings, self.shell):
            if process:
                process.stop()
        self.shell = self.xsettings = None
        wait_until("GNOME Shell gone from the bus",
                   lambda: not self.session.name_owned(NOTIFICATIONS) and not self.session.name_owned(WATCHER), 10)

    def restart(self):
        self.stop()
        self.start()

    # -- the test extension
    def call(self, method, *args):
        """The extension's METHOD: its answer (None for a method without one)."""
        result = self.session.run(
            "gdbus", "call", "--session", "--dest", NOTICES_NAME, "--object-path", NOTICES_PATH,
            "--method", f"{NOTICES_NAME}.{method}", *(GLib.Variant("s", a).print_(False) for a in args),
            check=True)
        answer = GLib.Variant.parse(None, result.stdout.strip(), None, None).unpack()
        return answer[0] if answer else None

    def settle(self):
        """The overview left, every notice gone: as the user starts working."""
        self.call("Settle")

    def notices(self):
        """Every notice the list keeps, oldest source first: one
        "application<TAB>title<TAB>body" line each, line breaks written \\n."""
        return self.call("List")

    def kept(self, app):
        """The notices of application APP the list keeps, as (title, body)."""
        return [tuple(line.split("\t")[1:]) for line in self.notices() if line.split("\t")[0] == app]

    def banner(self):
        """The banner on screen as (application, title, body), or None."""
        line = self.call("Banner")
        return tuple(line.split("\t")) if line else None

    def click(self, title):
        """Clicks the newest kept notice of that title; False when none has it."""
        return self.call("Click", title)

    def open_list(self):
        self.call("OpenList")

    def list_open(self):
        return self.call("ListOpen")

    def focus(self):
        """The window with the keyboard: "title<TAB>pid<TAB>top" when it is the
        topmost, "title<TAB>pid<TAB>below <titles>" when not, "" for none."""
        return self.call("Focus")

    def new_window_offered(self, desktop_id):
        return self.call("NewWindowOffered", desktop_id)

    def dark(self, on):
        """GNOME's dark style, as its settings set it, and the dark theme of
        GTK 3 programs (which do not follow the style: GNOME Tweaks sets it as
        the theme of legacy applications); read by programs when they start."""
        if on:
            self.gsettings("set", "org.gnome.desktop.interface", "color-scheme", "prefer-dark")
            self.gsettings("set", "org.gnome.desktop.interface", "gtk-theme", "Adwaita-dark")
        else:
            self.gsettings("reset", "org.gnome.desktop.interface", "color-scheme")
            self.gsettings("reset", "org.gnome.desktop.interface", "gtk-theme")
