#!/usr/bin/env python3
"""Reads and drives the program's tray item over the session bus, as the
tray host does: the StatusNotifierWatcher's list of items, the item's
properties, its dbusmenu (layout, clicks) and its activation.

  desktop.py name-owned NAME        exit 0 when NAME has an owner
  desktop.py host-ready             exit 0 when a StatusNotifierItem host is registered
  desktop.py item PID               prints the item's "service path" of process PID
  desktop.py props SERVICE PATH     prints id, title, tool tip, status, icon sizes
  desktop.py title SERVICE PATH     prints the Title, read alone (Get)
  desktop.py menu SERVICE           prints the menu: one "id<TAB>type<TAB>label" line an item
  desktop.py click SERVICE LABEL    sends the dbusmenu "clicked" event to the item LABEL
  desktop.py activate SERVICE PATH  activates the item (as a left click on it does)
  desktop.py key-then-click SERVICE LABEL WINDOW KEY
                                    types KEY, and the moment it hides X window
                                    WINDOW sends the "clicked" event to the item
                                    LABEL (a user who opens it again at once)
  desktop.py close-window WINDOW    asks the X window to close, as a window
                                    manager's close box does (WM_DELETE_WINDOW)
  desktop.py xembed-tray            exit 0 when the XEmbed tray selection of
                                    screen 0 has an owner
  desktop.py selection-owned NAME   exit 0 when the X selection NAME has an owner
"""
import ctypes
import select
import subprocess
import sys
import time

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
        # GNOME Shell's AppIndicator extension lists an item as "service@/path".
        service = service.removesuffix("@")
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


def menu_click(service, label):
    """The dbusmenu "clicked" event of the item LABEL, ready to send (as the
    tray host sends it when the user picks the item); None if no such item."""
    for cid, _, item_label in menu_items(service):
        if item_label == label:
            obj = bus().get_object(service, "/MenuBar")
            return lambda: obj.Event(dbus.Int32(cid), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                                     dbus_interface=MENU, timeout=TIMEOUT)
    print(f"no menu item {label!r}", file=sys.stderr)
    return None


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XUnmapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("from_configure", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("xunmap", XUnmapEvent), ("pad", ctypes.c_long * 24)]


def close_window(window):
    """The WM_PROTOCOLS client message with WM_DELETE_WINDOW: what a window
    manager sends when the user clicks the close box or presses Alt+F4."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return 1
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    return 0


def key_then_click(service, label, window, key):
    """Types KEY and clicks the menu item LABEL as soon as the X server
    reports WINDOW unmapped: no poll between the two, so the click reaches
    the program within milliseconds of the hide."""
    click = menu_click(service, label)
    if click is None:
        return 1
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return 1
    try:
        # Watched before the key goes, so the unmapping cannot be missed.
        x11.XSelectInput(display, window, 1 << 17)  # StructureNotifyMask
        x11.XSync(display, 0)
        subprocess.run(["xdotool", "key", key], check=True, timeout=TIMEOUT)
        end = time.monotonic() + TIMEOUT
        event = XEvent()
        while True:
            while x11.XPending(display):
                x11.XNextEvent(display, ctypes.byref(event))
                if event.xunmap.type == 18 and event.xunmap.window == window:  # UnmapNotify
                    click()
                    return 0
            remaining = end - time.monotonic()
            if remaining <= 0:
                print(f"window {window} still shown {TIMEOUT}s after {key}", file=sys.stderr)
                return 1
            select.select([x11.XConnectionNumber(display)], [], [], remaining)
    finally:
        x11.XCloseDisplay(display)


def selection_owned(selection):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, selection.encode(), 0))
    x11.XCloseDisplay(display)
    return owner != 0


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "close-window":
        return close_window(int(args[0]))
    if command == "xembed-tray":
        return 0 if selection_owned("_NET_SYSTEM_TRAY_S0") else 1
    if command == "selection-owned":
        return 0 if selection_owned(args[0]) else 1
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
    if command == "title":
        obj = bus().get_object(args[0], args[1])
        print(str(obj.Get(ITEM, "Title", dbus_interface=PROPS, timeout=TIMEOUT)))
        return 0
    if command == "props":
        obj = bus().get_object(args[0], args[1])
        props = obj.GetAll(ITEM, dbus_interface=PROPS, timeout=TIMEOUT)
        tooltip = props.get("ToolTip", ("", [], "", ""))
        print("id\t" + str(props.get("Id", "")))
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
        click = menu_click(args[0], args[1])
        if click is None:
            return 1
        click()
        return 0
    if command == "key-then-click":
        return key_then_click(args[0], args[1], int(args[2]), args[3])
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
