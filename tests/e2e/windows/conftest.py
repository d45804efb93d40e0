"""Fixtures of the Windows program's end-to-end tests: the real executable
under Wine on a virtual desktop with a task bar, against the scripted
balance server on the loopback address it was built for.

Once per run: the display, the Wine prefix (a copy of one made once per
build tree) with its desktop and probe, the server's socket. Per test: the
server's script and request count, and the program's copies, each ended by
its id at the test's end; what a test changes in the prefix (the Run key,
the colour scheme) is put back by its fixture."""

import shutil

import pytest

from harness import artifacts
from harness.build import BuildTree
from harness.processes import Processes
from harness.waits import wait_until
from harness.wine import WineDesktop, copy_prefix, template_prefix

from windows.desktop import BALANCE_NOTICE, BOX, COLOURS_KEY, RUN_KEY, Desktop, process_names, reg, reg_value


@pytest.fixture(scope="session")
def build():
    return BuildTree("windows")


@pytest.fixture(scope="session")
def state(build):
    return build.state("windows")


@pytest.fixture(scope="session")
def wine(build, state, display):
    template = template_prefix(build.path / "e2e" / "wine-template", display.name)
    prefix = copy_prefix(template, state / "prefix")
    desktop = WineDesktop(prefix, display, state, build["probe"], build["keepalive"])
    undo = artifacts.on_failure(artifacts.logs_dumper(state))
    yield desktop
    undo()
    desktop.stop()


@pytest.fixture(scope="session")
def desktop(wine):
    return Desktop(wine)


@pytest.fixture(scope="session")
def probe(wine):
    return wine.probe


class ProgramCopy:
    def __init__(self, process):
        self.process = process

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.running()

    def exit_code(self):
        """The exit code, None while it runs."""
        return self.process.exit_code()

    def wait_exit(self, timeout, what=None):
        return self.process.wait_exit(timeout, what)


@pytest.fixture
def programs(build, wine, state, probe):
    """start(name) starts a copy of the program under Wine. Every copy still
    running at the test's end is told the session ends (it takes its icon
    away and ends), or else ended by its id."""
    started = Processes(state / "programs", env=wine.env)

    class Starter:
        exe = build["exe"]

        def start(self, name="program", exe=None):
            return ProgramCopy(started.start(name, ["wine", exe or self.exe]))

    yield Starter()
    if any(p.running() for p in started.started):
        probe.call("end-session")
        for process in started.started:
            try:
                process.wait_exit(10)
            except AssertionError:
                pass
    started.stop_all()
    wait_until("no settings window of the program left", lambda: probe.call("form")[0] != 0, 10)


@pytest.fixture
def program(programs, desktop, server):
    """One copy running with its icon drawn."""
    copy = programs.start()
    desktop.wait_icon()
    return copy


@pytest.fixture
def quiet_program(program, desktop):
    """One copy running with its icon, its start-up balloon come and gone:
    the balloon stands where the menu opens."""
    desktop.wait_balloon(BALANCE_NOTICE)
    desktop.wait_no_balloon(60)
    return program


@pytest.fixture
def run_key(wine, probe):
    """The Run key there and without the program's entry; put back so."""
    def clear():
        reg(wine, "add", RUN_KEY, "/f")
        reg(wine, "delete", RUN_KEY, "/v", "balance.exe", "/f")

    clear()
    assert probe("check-autostart", "balance.exe").strip() == "none", "the program's entry after clearing it"
    yield
    clear()


@pytest.fixture
def settings_window(run_key, program, desktop):
    """The settings window opened by a double-click on the icon, in front,
    the keys on its box, no autostart entry."""
    desktop.click_icon("double-left")
    desktop.wait_form()
    wait_until("the settings window in front", desktop.form_in_front, 10)
    desktop.wait_focus(BOX)
    return desktop.form()


# A dark scheme, white text on black as High Contrast Black has it.
DARK_SCHEME = {"Menu": "0 0 0", "MenuText": "255 255 255", "Highlight": "26 235 255", "HighlightText": "0 0 0",
               "GrayText": "63 242 63"}


@pytest.fixture
def dark_scheme(wine):
    """The dark system colours for programs started from now on; the scheme
    before put back."""
    before = {name: reg_value(wine, COLOURS_KEY, name) for name in DARK_SCHEME}
    for name, rgb in DARK_SCHEME.items():
        reg(wine, "add", COLOURS_KEY, "/v", name, "/d", rgb, "/f")
    yield DARK_SCHEME
    for name, rgb in before.items():
        if rgb is None:
            reg(wine, "delete", COLOURS_KEY, "/v", name, "/f")
        else:
            reg(wine, "add", COLOURS_KEY, "/v", name, "/d", rgb, "/f")


@pytest.fixture
def copy_elsewhere(build, wine, state, probe):
    """A process of the program's file name with no window, as another
    user's copy is to this session; ended and gone from the process list at
    the test's end."""
    folder = state / "elsewhere"
    folder.mkdir(exist_ok=True)
    stand_in = folder / "balance.exe"
    shutil.copy(build["keepalive"], stand_in)
    started = Processes(folder, env=wine.env)
    copy = started.start("elsewhere", ["wine", stand_in, "300"])
    wait_until("the other copy in the process list", lambda: process_names(probe), 20,
               ok=lambda names: "balance.exe" in names)
    yield copy
    started.stop_all()
    wait_until("the other copy gone from the process list", lambda: process_names(probe), 20,
               ok=lambda names: "balance.exe" not in names)
