"""What a failed test leaves in the build tree: the screen and the logs, in
a folder named after the test. Fixtures register what they can dump; the
report hook in conftest.py calls them when a test fails."""

import re
import shutil
from pathlib import Path

_dumpers = []


def on_failure(dump):
    """dump(folder) is called when a test fails while the fixture lives.
    Returns the function that takes it off again."""
    _dumpers.append(dump)
    return lambda: _dumpers.remove(dump) if dump in _dumpers else None


def screen_dumper(display, name="screen.png"):
    return lambda folder: display.screenshot(folder / name)


def logs_dumper(*folders):
    def dump(folder):
        for source in map(Path, folders):
            for log in source.rglob("*.log"):
                target = folder / "logs" / log.relative_to(source)
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(log, target)
    return dump


def folder_for(root, nodeid):
    name = re.sub(r"[^\w.\[\]-]+", "-", nodeid.replace("::", ".")).strip("-")
    folder = Path(root) / "e2e-failures" / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def dump_all(root, nodeid):
    folder = folder_for(root, nodeid)
    problems = []
    for dump in list(_dumpers):
        try:
            dump(folder)
        except Exception as e:  # noqa: BLE001 - a dump must not hide the failure
            problems.append(f"{dump}: {e!r}")
    return folder, problems
