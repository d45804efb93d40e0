#!/usr/bin/env python3
"""Reads and drives the program's tray item over the session bus, as the
tray host does: the StatusNotifierWatcher's list of items, the item's
properties, its dbusmenu (layout, clicks) and its activation.

  desktop.py name-owned NAME        exit 0 when NAME has an owner
  desktop.py host-ready             exit 0 when a StatusNotifierItem host is registered
  desktop.py item PID               prints the item's "service path" of process PID
  desktop.py props SERVICE PATH     prints title, tool tip, status, icon sizes
  desktop.py menu SERVICE           prints the menu: one "id<TAB>type<TAB>label" line an item
  desktop.py click SERVICE LABEL    sends the dbusmenu "clicked" event to the item LABEL
  desktop.py activate SERVICE PATH  activates the item (as a left click on it does)
"""
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
# Bound on every call: a program that does not answer fails the step.
TIMEOUT = 10


def bus():
    return dbus.SessionBus()


def watcher_prop(name):
    obj = bus().get_object(WATCHER, "/StatusNotifierWatcher")
    return obj.Get(WATCHER, name, dbus_interface=PROPS, timeout=TIMEOUT)


def item_of(pid):
    b = bus()
    daemon = b.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for entry in watcher_prop("RegisteredStatusNotifierItems"):
        entry = str(entry)
        service, _, path = entry.partition("/")
        path = "/" + path if path else "/StatusNotifierItem"
        try:
            owner_pid = daemon.GetConnectionUnixProcessID(service, dbus_interface="org.freedesktop.DBus")
        except dbus.DBusException:
            continue
        if int(owner_pid) == pid:
            return service, path
    return None


def menu_items(service):
    obj = bus().get_object(service, "/MenuBar")
    _, layout = obj.GetLayout(0, -1, [], dbus_interface=MENU, timeout=TIMEOUT)
    _, _, children = layout
    for child in children:
        cid, props, _ = child
        yield int(cid), str(props.get("type", "standard")), str(props.get("label", ""))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "name-owned":
        daemon = bus().get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        return 0 if daemon.NameHasOwner(args[0], dbus_interface="org.freedesktop.DBus") else 1
    if command == "host-ready":
        try:
            return 0 if watcher_prop("IsStatusNotifierHostRegistered") else 1
        except dbus.DBusException:
            return 1
    if command == "item":
        found = item_of(int(args[0]))
        if not found:
            return 1
        print(*found)
        return 0
    if command == "props":
        obj = bus().get_object(args[0], args[1])
        props = obj.GetAll(ITEM, dbus_interface=PROPS, timeout=TIMEOUT)
        tooltip = props.get("ToolTip", ("", [], "", ""))
        print("title\t" + str(props.get("Title", "")))
        print("tooltip\t" + str(tooltip[2]))
        print("status\t" + str(props.get("Status", "")))
        print("icon-name\t" + str(props.get("IconName", "")))
        print("icon-sizes\t" + " ".join(f"{int(w)}x{int(h)}" for w, h, _ in props.get("IconPixmap", [])))
        return 0
    if command == "menu":
        for cid, kind, label in menu_items(args[0]):
            print(f"{cid}\t{kind}\t{label}")
        return 0
    if command == "click":
        for cid, _, label in menu_items(args[0]):
            if label == args[1]:
                obj = bus().get_object(args[0], "/MenuBar")
                obj.Event(dbus.Int32(cid), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                          dbus_interface=MENU, timeout=TIMEOUT)
                return 0
        print(f"no menu item {args[1]!r}", file=sys.stderr)
        return 1
    if command == "activate":
        obj = bus().get_object(args[0], args[1])
        obj.Activate(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM, timeout=TIMEOUT)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main())
    except dbus.DBusException as error:
        print(f"desktop.py: {error.get_dbus_name()}: {error.get_dbus_message()}", file=sys.stderr)
        sys.exit(1)
