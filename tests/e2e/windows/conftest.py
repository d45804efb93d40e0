"""Fixtures of the Windows program's end-to-end tests: the real executable
under Wine on a virtual desktop with a task bar, against the scripted
balance server on the loopback address it was built for.

Once per run: the display, the Wine prefix (a copy of one made once per
build tree) with its desktop and probe, the server's socket. Per test: the
server's script and request count, and the program's copies, each ended by
its id at the test's end."""

import pytest

from harness import artifacts
from harness.balance_server import SAMPLE_BODY, BalanceServer
from harness.build import BuildTree
from harness.display import Display
from harness.processes import Processes
from harness.waits import wait_until
from harness.wine import WineDesktop, copy_prefix, template_prefix

from windows.desktop import Desktop


@pytest.fixture(scope="session")
def build():
    return BuildTree("windows")


@pytest.fixture(scope="session")
def state(build):
    return build.state("windows")


@pytest.fixture(scope="session")
def display(state):
    screen = Display(state)
    undo = artifacts.on_failure(artifacts.screen_dumper(screen))
    yield screen
    undo()
    screen.stop()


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


@pytest.fixture(scope="session")
def _listening_server(build):
    with BalanceServer(build["host"]) as server:
        yield server


@pytest.fixture
def server(_listening_server):
    """The balance server, answering the sample balance, its request count
    at 0; put back so after the test."""
    server = _listening_server
    server.reply(SAMPLE_BODY)
    server.forget_requests()
    server.start()
    yield server
    server.reply(SAMPLE_BODY)
    server.start()


class ProgramCopy:
    def __init__(self, process):
        self.process = process

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.running()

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
