"""Processes a test starts: each in a process group of its own, its output in
a log file of the run's folder, ended by its own id (never by name)."""

import os
import signal
import subprocess
from pathlib import Path

from .waits import wait_until


class Process:
    """A started process. `log` holds its standard output and error."""

    def __init__(self, argv, log, env=None, cwd=None, stdin=subprocess.DEVNULL, pass_fds=()):
        self.argv = [str(a) for a in argv]
        self.log = Path(log)
        self.log.parent.mkdir(parents=True, exist_ok=True)
        with open(self.log, "ab") as out:
            self.popen = subprocess.Popen(
                self.argv, stdin=stdin, stdout=out, stderr=subprocess.STDOUT, env=env, cwd=cwd, start_new_session=True,
                pass_fds=pass_fds,
            )
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def exit_code(self):
        """The exit code, None while it runs (a signal gives -N)."""
        return self.popen.poll()

    def wait_exit(self, timeout, what=None):
        """Waits until the process has ended; returns its exit code."""
        wait_until(what or f"{self.name()} to end", lambda: not self.running(), timeout)
        return self.popen.returncode

    def output(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def name(self):
        return Path(self.argv[0]).name

    def signal(self, signum):
        if self.running():
            os.kill(self.pid, signum)

    def stop(self, timeout=10):
        """SIGTERM, then SIGKILL after `timeout` s; the process's own group goes
        with it (children it started in its session). Returns the exit code."""
        if self.running():
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.popen.wait(timeout)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.popen.wait(timeout)
        self._end_group()
        return self.popen.returncode

    def _end_group(self):
        # The group's id is our child's id: only what it started is in it.
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


class Processes:
    """Every process one fixture started, stopped last-started first."""

    def __init__(self, folder, env=None):
        self.folder = Path(folder)
        self.env = env
        self.started = []

    def start(self, name, argv, env=None, **kwargs):
        process = Process(argv, self.folder / f"{name}.log", env=env if env is not None else self.env, **kwargs)
        self.started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.started):
            process.stop()
        self.started.clear()

