#!/usr/bin/env python3
"""Prints every Notify call on the session bus, whatever server takes it, one
line each as notices.py writes them: a running number, application name,
icon, expire time-out in ms, summary and body, separated by tabs, with a line
break in the body written as \\n. Runs until ended (SIGTERM); each line is
flushed at once.
"""
import signal
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    count = 0

    def seen(_, message):
        nonlocal count
        if message.get_member() != "Notify" or message.get_interface() != "org.freedesktop.Notifications":
            return
        app, _, icon, summary, body, _, _, timeout = message.get_args_list()
        count += 1

        def text(value):
            return str(value).replace("\\", "\\\\").replace("\n", "\\n")

        print("\t".join([str(count), text(app), text(icon), str(int(timeout)), text(summary), text(body)]), flush=True)

    bus.add_message_filter(seen)
    monitoring = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    monitoring.BecomeMonitor(["type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                             dbus.UInt32(0), dbus_interface="org.freedesktop.DBus.Monitoring")
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("monitoring", file=sys.stderr, flush=True)
    loop.run()


if __name__ == "__main__":
    main()
