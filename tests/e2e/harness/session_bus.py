"""A D-Bus session bus of a test's own."""

from pathlib import Path

from .processes import Process
from .waits import wait_until


class SessionBus:
    def __init__(self, folder, env):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        socket = self.folder / "bus"
        socket.unlink(missing_ok=True)
        self.address = f"unix:path={socket}"
        self.daemon = Process(["dbus-daemon", "--session", "--nofork", "--nosyslog", f"--address={self.address}"],
                              self.folder / "dbus-daemon.log", env=env)
        wait_until("the session bus's socket", socket.exists, 10)

    def env(self, base):
        env = dict(base)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env

    def stop(self):
        self.daemon.stop()
