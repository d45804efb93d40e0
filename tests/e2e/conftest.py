"""The end-to-end tests' shared hooks: on a failure, the screen and the
logs go into the build tree, in a folder named after the test."""

import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from harness import artifacts  # noqa: E402
from harness import build  # noqa: E402


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.failed and report.when in ("setup", "call"):
        root = build.current or Path(os.environ.get("E2E_BUILD") or build.SOURCE / "build")
        folder, problems = artifacts.dump_all(root, item.nodeid)
        report.sections.append(("failure dump", f"{folder}\n" + "\n".join(problems)))
