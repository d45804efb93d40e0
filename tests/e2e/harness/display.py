"""The X display a run draws on: Xvfb, its number chosen by Xvfb itself."""

import os
import select
import subprocess
import time
from pathlib import Path

from .processes import Process


class Display:
    def __init__(self, folder, size="1024x768x24", extra=()):
        self.folder = Path(folder)
        read_end, write_end = os.pipe()
        try:
            # -displayfd: Xvfb picks a free display number and writes it to us.
            self.xvfb = Process(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset", *extra],
                self.folder / "xvfb.log",
                pass_fds=(write_end,),
            )
        finally:
            os.close(write_end)
        try:
            number = _read_line(read_end, timeout=20)
        finally:
            os.close(read_end)
        if not number:
            self.xvfb.stop()
            raise RuntimeError(f"Xvfb wrote no display number within 20 s:\n{self.xvfb.output()}")
        self.name = f":{number}"

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.name
        return env

    def screenshot(self, path, window="root"):
        """Saves the screen (or one X window) as a PNG; True when it worked."""
        result = subprocess.run(
            ["import", "-window", window, str(path)], env=self.env(), capture_output=True, timeout=30
        )
        return result.returncode == 0

    def stop(self):
        self.xvfb.stop()


def _read_line(fd, timeout):
    end, data = time.monotonic() + timeout, b""
    while b"\n" not in data:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 64)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()
