"""The end-to-end tests' shared hooks: on a failure, the screen and the
logs go into the build tree, in a folder named after the test."""

import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from harness import artifacts, build  # noqa: E402
from harness.balance_server import SAMPLE_BODY, BalanceServer  # noqa: E402
from harness.display import Display  # noqa: E402


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.failed and report.when in ("setup", "call"):
        root = build.current or Path(os.environ.get("E2E_BUILD") or build.SOURCE / "build")
        folder, problems = artifacts.dump_all(root, item.nodeid)
        report.sections.append(("failure dump", f"{folder}\n" + "\n".join(problems)))


# Shared by every suite; each suite's conftest gives `build` (its tree) and
# `state` (its folder of the run).
@pytest.fixture(scope="session")
def display(state):
    screen = Display(state)
    undo = artifacts.on_failure(artifacts.screen_dumper(screen))
    yield screen
    undo()
    screen.stop()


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
