"""A Wayland desktop: a headless weston with XWayland on the session's bus.
A program started with both displays in its environment (and no platform
chosen by the user) runs through XWayland; without DISPLAY it runs on
Wayland itself."""

import re
from pathlib import Path

from harness.waits import wait_until

SOCKET = "wayland-e2e"


class Weston:
    def __init__(self, session):
        self.session = session
        self.process = session.processes.start(
            "weston", ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--width=1024",
                       "--height=768", "--idle-time=0", "--xwayland"])
        socket = Path(session.env["XDG_RUNTIME_DIR"]) / SOCKET
        wait_until("the Wayland compositor's socket", socket.is_socket, 20)
        found = wait_until("its XWayland display",
                           lambda: re.search(r"xserver listening on display (:\d+)", self.process.output()), 20)
        self.x_display = found.group(1)

    def env(self, xwayland):
        """A program's environment on this desktop, no platform chosen by the
        user: both displays with XWayland, the Wayland one alone without."""
        env = dict(self.session.env, WAYLAND_DISPLAY=SOCKET, DISPLAY=self.x_display)
        env.pop("QT_QPA_PLATFORM", None)
        if not xwayland:
            env.pop("DISPLAY")
        return env

    def stop(self):
        self.process.stop()


def platform_of(pid):
    """The platform plugin that process PID loaded: libqxcb.so or
    libqwayland-generic.so (None before it has loaded one)."""
    maps = Path(f"/proc/{pid}/maps").read_text()
    found = re.search(r"libq(xcb|wayland-generic)\.so", maps)
    return found.group(0) if found else None
