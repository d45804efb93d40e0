"""The Windows program's desktop outside the tests, for the demo and the
benchmarks: a display (the one in DISPLAY, or Xvfb), a Wine prefix copied
from the build tree's template with its virtual desktop, task bar and
probe, and the scripted balance server on the address the program was
built for. Everything it starts it stops again by process id.

  session.py [--build DIR] [--requests FILE] -- COMMAND...

runs COMMAND on that desktop (DISPLAY, WINEPREFIX and WINEDEBUG set for
it, E2E_STATE its folder) and exits with COMMAND's code; FILE gets the
number of requests the server saw. DIR: default build/windows; a build
without tests (no e2e.json) is read by its layout and CMakeCache.txt."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from harness.balance_server import BalanceServer  # noqa: E402
from harness.display import Display  # noqa: E402
from harness.wine import WineDesktop, copy_prefix, template_prefix  # noqa: E402
from windows.desktop import Desktop  # noqa: E402

SOURCE = Path(__file__).resolve().parents[3]


def build_paths(build):
    """The program, probe, keep-alive and host of a build tree."""
    build = Path(build).resolve()
    record = build / "e2e.json"
    if record.exists():
        return json.loads(record.read_text())
    cache = (build / "CMakeCache.txt").read_text()
    host = re.search(r"^BALANCE_HOST:STRING=(.*)$", cache, re.M)
    return {"exe": str(build / "shell/balance.exe"), "probe": str(build / "tools/shell_probe.exe"),
            "keepalive": str(build / "tools/wine_keepalive.exe"), "host": host.group(1) if host else ""}


class GivenDisplay:
    """The user's own display: used, never stopped."""

    def __init__(self, name):
        self.name = name

    def stop(self):
        pass


class WindowsSession:
    def __init__(self, build=SOURCE / "build/windows", folder=None):
        self.build = Path(build).resolve()
        self.paths = build_paths(self.build)
        self.folder = Path(folder or tempfile.mkdtemp(prefix="orvanta-windows."))
        self.display = self.wine = self.server = None

    def __enter__(self):
        try:
            given = os.environ.get("DISPLAY")
            self.display = GivenDisplay(given) if given else Display(self.folder)
            template = template_prefix(self.build / "e2e" / "wine-template", self.display.name)
            prefix = copy_prefix(template, self.folder / "prefix")
            self.wine = WineDesktop(prefix, self.display, self.folder, self.paths["probe"], self.paths["keepalive"])
            self.desktop = Desktop(self.wine)
            self.server = BalanceServer(self.paths["host"]).start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for part in (self.server, self.wine, self.display):
            if part:
                part.stop()
        subprocess.run(["rm", "-rf", str(self.folder)], timeout=60)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=SOURCE / "build/windows")
    parser.add_argument("--requests")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args(argv)
    with WindowsSession(args.build) as session:
        env = dict(session.wine.env, E2E_STATE=str(session.folder))
        code = subprocess.run(args.command, env=env).returncode
        if args.requests:
            Path(args.requests).write_text(f"{session.server.request_count()}\n")
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
