"""Fixtures of the setup's end-to-end tests: the x64 setup and what it
installs under Wine, on a virtual desktop with a task bar, the installed
program checking against the scripted balance server on the loopback address
it was built for.

Once per run: the display, the Wine prefix (a copy of a template made once
per build tree under a Russian UTF-8 locale: Wine writes a shortcut's path in
its ANSI code page and garbles Cyrillic under C.UTF-8) with its desktop and
probe, the server's socket, the newer and the older setup. Per test: the
prefix put back as it was (nothing of ours installed, running, in the Run
key, %TEMP% or Downloads), the server's reply and request count; a test that
needs an install, a running copy or a setup's page starts from the fixture
that makes it."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

from harness import artifacts
from harness.build import BuildTree
from harness.waits import wait_until
from harness.wine import copy_prefix, template_prefix

from setup.machine import OTHER_FOLDER_WINDOWS, SetupMachine
from setup.setups import make_setup, next_version


@pytest.fixture(scope="session")
def build():
    return BuildTree("windows")


@pytest.fixture(scope="session")
def state(build):
    return build.state("setup")


@pytest.fixture(scope="session")
def version(build):
    return build["setup_version"]


@pytest.fixture(scope="session")
def russian_env(build):
    """The environment Wine runs in: a Russian UTF-8 locale, made here (the
    machine may have none but C), and no menu entries written into the build
    machine's own desktop for the shortcut."""
    locales = build.path / "e2e" / "locale"
    locale = locales / "ru_RU.UTF-8"
    if not locale.is_dir():
        made = locales / f"made-{os.getpid()}"
        shutil.rmtree(made, ignore_errors=True)
        made.mkdir(parents=True)
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", str(made / "ru_RU.UTF-8")], capture_output=True,
                       timeout=120)
        assert (made / "ru_RU.UTF-8").is_dir(), "localedef made no ru_RU.UTF-8"
        try:
            (made / "ru_RU.UTF-8").rename(locale)
        except OSError:
            assert locale.is_dir()
        shutil.rmtree(made, ignore_errors=True)
    env = dict(os.environ)
    env.update(LOCPATH=str(locales), LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8",
               WINEDLLOVERRIDES="winemenubuilder.exe=d")
    return env


@pytest.fixture(scope="session")
def template(build, display, russian_env):
    return template_prefix(build.path / "e2e" / "wine-template-ru", display.name, russian_env)


@pytest.fixture(scope="session")
def machine(build, state, display, template, russian_env):
    prefix = copy_prefix(template, state / "prefix")
    machine = SetupMachine(prefix, display, state / "run", build, russian_env)

    def dump_dialogs(folder):
        # (Only the dialogs and the processes: reading every window's text
        # would wait on a window that answers nothing.)
        (folder / "dialogs.txt").write_text("\n".join(machine.dialogs()) + "\n")
        (folder / "processes.txt").write_text("\n".join(machine.lines("processes")) + "\n")

    undo_logs = artifacts.on_failure(artifacts.logs_dumper(state / "run"))
    undo_dialogs = artifacts.on_failure(dump_dialogs)
    yield machine
    undo_dialogs()
    undo_logs()
    machine.stop()
    shutil.rmtree(prefix, ignore_errors=True)


@pytest.fixture
def clean(machine):
    """The prefix with nothing of ours in it, put back so after the test."""
    machine.put_back()
    yield machine
    machine.put_back()


@pytest.fixture
def installed(clean, build):
    """The setup installed silently, the program not started."""
    code = clean.run("the silent install", Path(build["setup"]), "/S")
    assert code == 0, f"the silent install ended with {code}, not 0"
    return clean


@pytest.fixture
def running_copy(installed, server):
    """The installed program started as its shortcut starts it, its
    start-up check answered: its run, which gives its whole exit code."""
    copy = installed.start_installed()
    server.wait_requests(1, 30)
    wait_until("the installed program's window", installed.program_running, 30)
    return copy


@pytest.fixture
def running(running_copy, installed):
    """The machine with the installed program running."""
    return installed


@pytest.fixture
def installed_elsewhere(clean, build):
    """The setup installed silently into another folder, named quoted as
    Windows passes an argument with spaces: "/D=C:\\Другая папка\\Orvanta"."""
    code = clean.run("the install into another folder", Path(build["setup"]), "/S", f"/D={OTHER_FOLDER_WINDOWS}")
    assert code == 0, f"the install with a quoted /D= ended with {code}, not 0"
    return clean


@pytest.fixture(scope="session")
def newer(build, state, version):
    """A newer setup: the same program under the next version, its
    executable a few bytes longer (Windows loads an image without reading past
    its sections), so that its replacing the old one shows in the file."""
    folder = state / "newer"
    folder.mkdir(parents=True, exist_ok=True)
    program = folder / "balance.exe"
    shutil.copy(build["exe"], program)
    with open(program, "ab") as f:
        f.write(b"newer build")

    class Newer:
        version = next_version(build["setup_version"])
        exe = program
        setup = make_setup(build, program, next_version(build["setup_version"]), folder / "newer-setup.exe")

    return Newer


@pytest.fixture(scope="session")
def older_setup(build, state):
    return make_setup(build, build["exe"], "0.9.0.0", state / "older" / "older-setup.exe")
