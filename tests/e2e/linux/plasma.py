"""KDE Plasma 5.27 as the desktop: kwin_x11, kded5 (the
StatusNotifierWatcher) and plasmashell (the tray, the notification server
and its history). plasmashell needs the desktop's shell package from
plasma-desktop. tools/install-deps leaves these out (the machines of the
test command have no Plasma): installed() says whether they are here."""

import shutil
from pathlib import Path

from harness.waits import wait_until

from linux.own_session import system_bus

PACKAGES = "plasma-workspace kwin-x11 kded5 plasma-desktop"
SHELL_PACKAGE = Path("/usr/share/plasma/shells/org.kde.plasma.desktop")
# A program's environment in a Plasma session: Qt and KDE's own libraries
# choose their theme and integration by it.
PLASMA_DESKTOP = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "KDE_FULL_SESSION": "true"}


def installed():
    return all(shutil.which(name) for name in ("kwin_x11", "kded5", "plasmashell")) and SHELL_PACKAGE.is_dir()


class Plasma:
    def __init__(self, session):
        self.session = session
        self.parts = []

    def _start(self, name, argv, what, ready, timeout, env=None):
        process = self.session.processes.start(name, argv, env=env)
        self.parts.append(process)

        def up():
            assert process.running(), f"{name} ended: {process.output()[-2000:]}"
            return ready()

        wait_until(what, up, timeout)

    def start(self):
        session = self.session
        system_bus(session)
        session.env.update(PLASMA_DESKTOP)
        owned = session.name_owned
        # No OpenGL on Xvfb: KWin composites with XRender.
        self._start("kwin", ["kwin_x11", "--replace"], "KWin", lambda: owned("org.kde.KWin"), 30,
                    env=dict(session.env, KWIN_COMPOSE="X"))
        self._start("kded", ["kded5"], "kded5's StatusNotifierWatcher",
                    lambda: owned("org.kde.StatusNotifierWatcher"), 30)
        self._start_plasmashell()
        return self

    def _start_plasmashell(self):
        owned = self.session.name_owned
        self._start("plasmashell", ["plasmashell"], "Plasma's notification server",
                    lambda: owned("org.freedesktop.Notifications"), 60)
        wait_until("Plasma's tray", lambda: self.session.desktop_ok("host-ready"), 30)

    def restart_plasmashell(self):
        """plasmashell started again: its notification history, which it
        keeps in memory, empty."""
        self.parts.pop().stop()
        wait_until("Plasma's notification server gone",
                   lambda: not self.session.name_owned("org.freedesktop.Notifications"), 10)
        self._start_plasmashell()

    @property
    def plasmashell(self):
        return self.parts[-1]

    def stop(self):
        for process in reversed(self.parts):
            process.stop()
        self.parts = []
        owned = self.session.name_owned
        wait_until("Plasma gone from the bus", lambda: not owned("org.freedesktop.Notifications")
                   and not owned("org.kde.StatusNotifierWatcher"), 10)

    # -- plasmashell's windows: its panel, a notice's popup (low on the
    # screen, short), the notifications' history (tall); as (x, y, w, h)
    def windows(self):
        return [shape[1:] for shape in self.session.windows_of(self.plasmashell.pid)]

    def popup_shown(self):
        return any(w < 600 and y > 500 and h < 200 for x, y, w, h in self.windows())

    def history(self):
        return next(((x, y, w, h) for x, y, w, h in self.windows() if w < 600 and h >= 300), None)

    def open_history(self):
        """A click on the notifications' bell in the panel, left of the tray's
        items (the panel along the bottom, as Plasma lays it out at
        1024x768). The bell shows once the history holds a notice, so the
        click is given again until the history opens. Returns its shape."""
        for _ in range(10):
            self.session.run("xdotool", "mousemove", "777", "745", "click", "1", check=True)
            try:
                return wait_until("Plasma's notification history", self.history, 2)
            except AssertionError:
                continue
        raise AssertionError("expected Plasma's notification history to open after 10 clicks on its bell")
