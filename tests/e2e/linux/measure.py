"""The figures of bench/linux_soak.py, in a session of its own: Xvfb, a
session bus, xfce4-panel as the tray host, the demo balance server. The
soak is the session's notification server itself; no screen reader's
switch is on, as on most users' desktops."""

import subprocess
import sys

from harness.waits import wait_until

from linux.own_session import SOURCE, OwnSession
from linux.session import PYTHON

SOAK = SOURCE / "bench/linux_soak.py"


def measure(state, exe, host, runs, checks, floor=None):
    """Runs the soak; its JSON goes to our standard output. Its exit code."""
    own = OwnSession(state, dunst=False, accessibility=False)
    try:
        own.session.start_panel()
        # The server alone, its log the soak reads the requests from.
        server = own.processes.start("server", [PYTHON, "-m", "harness.balance_server", host],
                                     cwd=SOURCE / "tests/e2e")
        wait_until("the balance server listening", lambda: "listening" in server.output(), 10)
        argv = [PYTHON, SOAK, exe, server.log, runs, checks] + ([floor, host] if floor else [])
        return subprocess.run([str(a) for a in argv], env=own.env, stdout=sys.stdout).returncode
    finally:
        own.stop()
