"""Pictures of the Linux program for the documentation and the demo: the
balance notice on dunst, GNOME Shell and KDE Plasma, the settings window on
GNOME light and dark and on Plasma's Breeze and Breeze Dark, the panel with
the notice. Pictures, not tests: the short pauses let each desktop draw."""

import time

from harness.balance_server import SAMPLE_BODY, BalanceServer
from harness.processes import Processes
from harness.waits import wait_until

from linux.gnome import GnomeShell, gnome_env
from linux.own_session import OwnSession, run_action
from linux.plasma import Plasma


def crop(session, geometry, path):
    """The screen's part WIDTHxHEIGHT+X+Y as a PNG."""
    session.run("import", "-window", "root", "-crop", geometry, "+repage", path, check=True)


def dunst_shows(session):
    return int(session.run("dunstctl", "count", "displayed", check=True).stdout) >= 1


class Pictures:
    def __init__(self, state, exe, host, dunst=True):
        self.exe = exe
        self.own = OwnSession(state, dunst=dunst)
        self.session = self.own.session
        self.server = BalanceServer(host).start()
        self.programs = Processes(state / "programs", env=self.session.env)

    def start(self, env=None):
        """The program, once its first check has reached the server."""
        before = self.server.request_count()
        program = self.programs.start("pic", [self.exe], env=env)
        self.server.wait_requests(before + 1, 20)
        return program

    def settings(self, program, path):
        """The settings window, opened by the menu entry's action, with the
        frame the window manager draws."""
        assert run_action(self.session, self.exe, "settings") == 0
        window = wait_until("the settings window", lambda: self.session.settings_windows(program.pid), 20)[0][0]
        time.sleep(1)
        info = dict(line.strip().split(": ", 1) for line in self.session.run(
            "xwininfo", "-id", window, check=True).stdout.splitlines() if ": " in line)
        x, y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        width, height = int(info["Width"]), int(info["Height"])
        crop(self.session, f"{width + 24}x{height + 56}+{x - 12}+{y - 44}", path)

    def stop(self):
        self.programs.stop_all()
        self.server.stop()
        self.own.stop()


def demo(state, exe, host, picture):
    """The panel and the notice of a start-up: the picture, and the notice's
    text returned."""
    pictures = Pictures(state, exe, host)
    try:
        session = pictures.session
        session.start_panel()
        program = pictures.programs.start("program", [exe])
        session.wait_item(program.pid)
        wait_until("the notice on screen", lambda: dunst_shows(session), 20)
        # dunst maps its window when it counts the notice: a moment to draw.
        time.sleep(0.5)
        crop(session, "460x170+564+0", picture)
        return session.notices()[-1].text
    finally:
        pictures.stop()


def documentation(state, exe, host, folder):
    pictures = Pictures(state, exe, host)
    try:
        session = pictures.session
        program = pictures.start()
        wait_until("dunst's notice on screen", lambda: dunst_shows(session), 20)
        time.sleep(0.5)
        crop(session, "390x100+630+34", folder / "notice-dunst.png")
        program.stop()
        session.stop_dunst()

        gnome = GnomeShell(session).start()
        program = pictures.start()
        wait_until("GNOME's banner", gnome.banner, 20)
        time.sleep(1)
        crop(session, "512x88+256+30", folder / "notice-gnome.png")
        pictures.server.reply("x\nerror=1\n")
        assert run_action(session, exe, "check") == 0
        wait_until("GNOME's banner of the one-line notice", gnome.banner, 20,
                   ok=lambda banner: banner and "Неизвестный" in banner[1])
        time.sleep(1)
        crop(session, "512x88+256+30", folder / "notice-gnome-one-line.png")
        program.stop()
        gnome.stop()
        pictures.server.reply(SAMPLE_BODY)
        # The settings window on GNOME, light and dark (each read at the start).
        for style in ("light", "dark"):
            gnome.dark(style == "dark")
            gnome.start()
            program = pictures.start(env=gnome_env(session.env))
            pictures.settings(program, folder / f"settings-gnome-{style}.png")
            program.stop()
            gnome.stop()
        gnome.dark(False)

        plasma = Plasma(session).start()
        program = pictures.start()
        session.wait_item(program.pid)
        time.sleep(3)
        crop(session, "344x100+652+594", folder / "notice-plasma.png")
        program.stop()
        # Under Breeze Dark and Breeze, as Plasma's colour settings apply
        # them (Breeze, the default, is written only once another scheme was
        # chosen: until then kdeglobals holds no colours).
        for scheme, name in (("BreezeDark", "breeze-dark"), ("BreezeLight", "breeze")):
            session.run("plasma-apply-colorscheme", scheme, check=True)
            program = pictures.start()
            pictures.settings(program, folder / f"settings-plasma-{name}.png")
            program.stop()
        plasma.stop()
    finally:
        pictures.stop()
