#!/usr/bin/env python3
"""Measures the Linux program inside a desktop session that the caller made
(X display, session bus, tray host, the demo balance server): it is the
session's notification server itself, so it sees each notice arrive.

  linux_soak.py EXE SERVER_LOG RUNS CHECKS [FLOOR HOST]

1. Start-up to first notice, RUNS times: from just before the process is
   created to the moment its Notify call reaches us; each run is then ended
   as a log-off ends it (SIGTERM) and must exit before the next starts.
   With FLOOR (bench/linux_floor, started as "FLOOR HOST"), the floor's
   start-ups alternate with the program's, each going first in turn, and
   the private memory of each is read once its first notice has come. With
   E2E_OTHER set (another build of the program, e.g. the one before a
   change), its start-ups are taken in the same rotation.
2. The soak: one more run; after its first notice, CHECKS checks, each one
   the menu's "&Баланс" sent as the tray host sends it (a dbusmenu event),
   which runs the same check and notice code as the 15-minute timer's tick;
   the next is sent when the previous notice has arrived. The process's
   memory, descriptors, threads and mappings are read before and after
   (and after the first tenth), and the server's request count confirms
   every check.

Prints one JSON object.
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"
# Bound on each wait for a notice: a check's own bounds are 5 s per wait,
# 30 s in all.
NOTICE_WAIT_S = 40


class Notifications(dbus.service.Object):
    """A notification server that counts the notices and reads markup."""

    def __init__(self, bus):
        self.name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
        super().__init__(self.name, "/org/freedesktop/Notifications")
        self.count = 0
        self.last = None
        self.arrived = None

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("soak", "orvanta", "1", "1.2")

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, _id):
        pass

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.arrived = time.monotonic()
        self.count += 1
        # The notice whole: its first line (or sentence) is the summary.
        self.last = f"{summary}\n{body}" if body else str(summary)
        return dbus.UInt32(self.count)


def run_until(predicate, seconds, what):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    wake = GLib.timeout_add(50, lambda: True)
    try:
        while not predicate():
            if time.monotonic() > deadline:
                raise SystemExit(f"linux_soak: no {what} within {seconds} s")
            context.iteration(True)
    finally:
        GLib.source_remove(wake)


def kib(value):
    return int(value.split()[0])


def process_figures(pid):
    proc = f"/proc/{pid}"
    status = {}
    with open(f"{proc}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            status[key] = value.strip()
    only_ours = 0
    with open(f"{proc}/smaps_rollup") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                only_ours += kib(line.split(":", 1)[1])
    fds = os.listdir(f"{proc}/fd")
    sockets = sum(1 for fd in fds if os.readlink(f"{proc}/fd/{fd}").startswith("socket:"))
    with open(f"{proc}/maps") as f:
        mappings = sum(1 for _ in f)
    with open(f"{proc}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return {
        "rss_kib": kib(status["VmRSS"]),
        # As the Windows program's figure: what Windows calls private bytes
        # is anonymous memory, resident or swapped out.
        "private_kib": kib(status["RssAnon"]) + kib(status.get("VmSwap", "0 kB")),
        # Resident pages no other process maps (library pages included
        # while no other Qt program runs).
        "unshared_kib": only_ours,
        "vm_size_kib": kib(status["VmSize"]),
        "fds": len(fds),
        "sockets": sockets,
        "threads": int(status["Threads"]),
        "mappings": mappings,
        "cpu_ms": round((int(fields[11]) + int(fields[12])) * 1000 / ticks),
    }


def anonymous_by_mapping(pid):
    """Anonymous KiB (the pages RssAnon counts) by where they are mapped:
    the heap, thread stacks and arenas (unnamed), and each file's copied
    pages (a library's relocated data)."""
    found = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if head and "-" in head[0] and ":" not in head[0]:
                name = head[5] if len(head) > 5 else "(unnamed)"
                name = os.path.basename(name) if name.startswith("/") else name
            elif line.startswith("Anonymous:"):
                found[name] = found.get(name, 0) + kib(line.split(":", 1)[1])
    return found


def server_requests(log):
    """The requests in the server's log, read once the count has held still
    for half a second (at most 5 s): the server writes a request's line a
    moment after it has come."""
    def count():
        with open(log) as f:
            return sum(1 for line in f if line.startswith("request "))

    seen, steady_since, deadline = count(), time.monotonic(), time.monotonic() + 5
    while time.monotonic() - steady_since < 0.5 and time.monotonic() < deadline:
        time.sleep(0.05)
        now = count()
        if now != seen:
            seen, steady_since = now, time.monotonic()
    return seen


def menu_item(bus, pid, label):
    """The item's service and the dbusmenu id of the menu item label."""
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                        dbus_interface="org.freedesktop.DBus.Properties")
    for entry in items:
        service = str(entry).partition("/")[0]
        try:
            if int(daemon.GetConnectionUnixProcessID(service, dbus_interface="org.freedesktop.DBus")) != pid:
                continue
        except dbus.DBusException:
            continue
        menu = bus.get_object(service, "/MenuBar")
        _, (_, _, children) = menu.GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
        for cid, props, _ in children:
            if str(props.get("label", "")) == label:
                return menu, int(cid)
    return None


def main():
    exe, server_log, runs, checks = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    floor = sys.argv[5:7]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Notifications(bus)
    result = {"startup_ms": []}

    def start(command=(exe,)):
        before = server.count
        started = time.monotonic()
        program = subprocess.Popen(list(command), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        run_until(lambda: server.count > before, NOTICE_WAIT_S, "first notice")
        return program, (server.arrived - started) * 1000

    def end(program):
        program.send_signal(signal.SIGTERM)
        if program.wait(timeout=20) != 0:
            raise SystemExit(f"linux_soak: the program ended with {program.returncode}")

    # Private memory once the first notice has come: the program's first
    # check is done then, as the floor's one GET is.
    def settled_private_kib(program):
        result.setdefault("anonymous_by_mapping", {})[program.args[0]] = anonymous_by_mapping(program.pid)
        return process_figures(program.pid)["private_kib"]

    sides = [("startup_ms", "private_at_notice_kib", (exe,))]
    if floor:
        sides.append(("floor_startup_ms", "floor_private_at_notice_kib", tuple(floor)))
    if os.environ.get("E2E_OTHER"):
        sides.append(("other_startup_ms", "other_private_at_notice_kib", (os.environ["E2E_OTHER"],)))
    for key, memory_key, _ in sides:
        result[key] = []
        result[memory_key] = []
    for run in range(runs):
        # Each side first in turn.
        order = sides[run % len(sides):] + sides[:run % len(sides)]
        for key, memory_key, command in order:
            program, elapsed = start(command)
            result[key].append(round(elapsed, 1))
            result[memory_key].append(settled_private_kib(program))
            end(program)
    for key, memory_key, _ in sides:
        result[key.replace("_ms", "_median_ms")] = statistics.median(result[key])
        result[memory_key.replace("_kib", "_median_kib")] = statistics.median(result[memory_key])

    program, _ = start()
    found = None
    deadline = time.monotonic() + 20
    while not found and time.monotonic() < deadline:
        found = menu_item(bus, program.pid, "_Баланс")
        if not found:
            time.sleep(0.1)
    if not found:
        raise SystemExit("linux_soak: the program's tray item did not appear")
    menu, item = found
    result["first_notice"] = server.last
    result["before"] = process_figures(program.pid)
    requests_before = server_requests(server_log)
    started = time.monotonic()
    for i in range(checks):
        expected = server.count + 1
        menu.Event(dbus.Int32(item), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface="com.canonical.dbusmenu", timeout=10)
        run_until(lambda: server.count >= expected, NOTICE_WAIT_S, f"notice of check {i + 1}")
        if i + 1 == checks // 10:
            result["after_tenth"] = process_figures(program.pid)
    result["soak_s"] = round(time.monotonic() - started, 1)
    result["after"] = process_figures(program.pid)
    result["checks"] = checks
    result["server_requests"] = server_requests(server_log) - requests_before
    result["last_notice"] = server.last
    end(program)
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
