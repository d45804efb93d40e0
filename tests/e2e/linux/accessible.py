#!/usr/bin/env python3
"""Reads the program's windows as a screen reader does, over AT-SPI.

  accessible.py enable             switches the desktop's accessibility on, as
                                   a screen reader does when it starts
  accessible.py windows PID        one line a showing window of process PID:
                                   "role<TAB>name<TAB>states", then its
                                   controls indented the same way
  accessible.py actions PID NAME   the actions of the first control named NAME in
                                   a showing window, one "name<TAB>description"
                                   a line (the description as a screen reader
                                   says it, in the program's language)
  accessible.py do PID NAME ACTION runs the action (e.g. Toggle) of the first
                                   control named NAME, as a screen reader does

States listed: active (the window a screen reader follows), focused, checked.
"""
import sys

import dbus

# The bus of the accessibility tools answers on the session bus.
A11Y_BUS = "org.a11y.Bus"
# Bound on a call to the accessibility bus.
TIMEOUT = 10


def enable():
    bus = dbus.SessionBus().get_object(A11Y_BUS, "/org/a11y/bus")
    bus.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True, variant_level=1),
            dbus_interface="org.freedesktop.DBus.Properties", timeout=TIMEOUT)
    return 0


def describe(node, depth, out):
    import pyatspi
    states = node.getState()
    marks = [name for name, state in (("active", pyatspi.STATE_ACTIVE), ("focused", pyatspi.STATE_FOCUSED),
                                      ("checked", pyatspi.STATE_CHECKED))
             if states.contains(state)]
    out.append(f"{'  ' * depth}{node.getRoleName()}\t{node.name}\t{','.join(marks)}")
    for child in node:
        if child is not None:
            describe(child, depth + 1, out)


def windows(pid):
    import pyatspi
    out = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                describe(window, 0, out)
    print("\n".join(out))
    return 0 if out else 1


def find(node, name):
    if node.name == name and node.getRoleName() != "application":
        return node
    for child in node:
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def control_of(pid, name):
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                control = find(window, name)
                if control is not None:
                    return control
    return None


def do(pid, name, wanted):
    control = control_of(pid, name)
    if control is None:
        return 1
    action = control.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == wanted:
            return 0 if action.doAction(i) else 1
    return 1


def actions(pid, name):
    control = control_of(pid, name)
    if control is None:
        return 1
    action = control.queryAction()
    for i in range(action.nActions):
        print(f"{action.getName(i)}\t{action.getDescription(i)}")
    return 0


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "enable":
        return enable()
    if command == "do":
        return do(int(args[0]), args[1], args[2])
    if command == "actions":
        return actions(int(args[0]), args[1])
    if command == "windows":
        return windows(int(args[0]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
