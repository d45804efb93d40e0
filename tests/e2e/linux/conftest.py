"""Fixtures of the Linux program's end-to-end tests: the real program on a
desktop session of the test's own (Xvfb, a session bus, a private home),
against the scripted balance server on the loopback address it was built for.

Once per run: the display, the session bus with the accessibility switch on
(as for a user whose screen reader runs from log-on: Qt reads the switch
once, when the accessibility bus appears), dunst as the notification
server, the server's socket, the program under a file name of this run
alone. Per test: the server's script and request count, the program's
copies, the tray hosts a test starts, the autostart folder, the keyboard
layout."""

import os
import shutil
from pathlib import Path

import pytest

from harness.build import BuildTree
from harness.processes import Processes
from harness.waits import wait_until

from linux.own_session import module_session
from linux.session import APP, TrayHosts


@pytest.fixture(scope="session")
def build():
    return BuildTree("linux")


@pytest.fixture(scope="session")
def state(build):
    return build.state("linux")


@pytest.fixture(scope="session")
def run_exe(build):
    """The program under a file name of this run alone, beside the original
    (its icons are found from there): the one-copy rule looks at every
    process on the machine by file name, and another run of these tests, or
    the user's own copy, may be running now."""
    original = Path(build["exe"])
    link = original.with_name(f"orvanta-balance-e2e-{os.getpid()}")
    link.unlink(missing_ok=True)
    try:
        os.link(original, link)
    except OSError:
        shutil.copy2(original, link)
    yield link
    link.unlink(missing_ok=True)


@pytest.fixture(scope="session")
def icon(run_exe):
    """The icon file the program names in its notices."""
    return str((Path(run_exe).parent / "../share/icons/hicolor/48x48/apps/orvanta-balance.png").resolve())


@pytest.fixture(scope="session")
def our_notice(icon):
    """our_notice(text): a notice of the program with this text, as
    Notice.as_sent() gives it."""
    return lambda text: (APP, icon, 5000, text)


@pytest.fixture(scope="session")
def session(state):
    """The desktop session: its display, bus and private home; dunst answers
    notices, the accessibility switch is on."""
    with module_session(state, state / "programs") as own:
        yield own.session


@pytest.fixture
def programs(session, run_exe, state, server):
    """start(name) starts a copy of the program; every copy still running at
    the test's end gets SIGTERM, as at a log-off, and is ended by its id."""
    started = Processes(state / "programs", env=session.env)

    class Starter:
        exe = run_exe

        def start(self, name="program", *arguments, env=None):
            return started.start(name, [run_exe, *arguments], env=env)

    yield Starter()
    started.stop_all()


@pytest.fixture
def panel(session):
    """xfce4-panel as the tray host (its systray plugin is the
    StatusNotifierWatcher and the XEmbed tray), stopped at the test's end."""
    process = session.start_panel()
    yield process
    session.stop_tray_host(process)


@pytest.fixture
def autostart(session):
    """The autostart folder of the session's user, emptied before and after."""
    folder = Path(session.env["XDG_CONFIG_HOME"]) / "autostart"

    def clear():
        if folder.is_dir() and not folder.is_symlink():
            shutil.rmtree(folder)
        elif folder.exists() or folder.is_symlink():
            folder.unlink()

    clear()
    yield folder
    clear()


@pytest.fixture
def tray_hosts(session):
    """Starts tray hosts for the test (tray_hosts.panel(), .sni_host(),
    .trayer(), .lxqt_panel(); .stop(host) for a restart); those still
    running at its end are stopped and waited gone."""
    hosts = TrayHosts(session)
    yield hosts
    hosts.stop_all()


@pytest.fixture
def no_tray(session):
    """No tray host of any kind: what a test that starts its own, late or
    never, begins from."""
    wait_until("no tray host (no watcher, no XEmbed tray)", session.no_tray_host, 10)


@pytest.fixture
def desktop_entry(build):
    return Path(build["desktop_entry"])


@pytest.fixture
def autostart_entry(autostart, run_exe):
    """The program's own autostart entry (named after the file it runs as)."""
    return autostart / f"{run_exe.name}.desktop"


@pytest.fixture
def keyboard_layout(session):
    """set(layout) switches the display's keyboard layout; put back to "us"."""
    class Layout:
        set = staticmethod(session.set_layout)

    yield Layout()
    session.set_layout("us")


class TrayProgram:
    """A copy of the program with its tray item and its start's notice seen."""

    def __init__(self, session, process):
        self.session, self.process, self.pid = session, process, process.pid
        self.item = session.wait_item(self.pid)

    def open_settings(self, how="activate"):
        """Opens the settings window as the user does: the item's activation
        (a left click) or the menu's "Настройки"; returns the X window."""
        if how == "activate":
            self.session.activate(self.item)
        else:
            self.session.click(self.item, "Настройки")
        return self.session.wait_settings_shown(self.pid)


@pytest.fixture
def tray_program(session, panel, programs):
    """The program started on xfce4-panel, its item there and its start's
    notice in (so none is on its way when a test counts)."""
    before = len(session.notices())
    program = TrayProgram(session, programs.start())
    session.wait_notices(before + 1)
    return program
