"""How the program ends: the menu's "&Выход", and the end signals a
session's end sends, with the settings window open, on each kind of tray."""

import signal

import pytest

from harness.waits import wait_for_value


def registered_items(session):
    result = session.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                         "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                         "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems")
    return [line.split('"')[1] for line in result.stdout.splitlines() if line.strip().startswith('string "')]


def test_exit_ends_the_program_with_0_and_takes_its_item_off_the_tray(session, tray_program):
    session.click(tray_program.item, "_Выход")
    assert tray_program.process.wait_exit(20) == 0
    wait_for_value("the program's item at the watcher", lambda: session.item(tray_program.pid), None, 10)
    wait_for_value("the items at the watcher", lambda: registered_items(session), [], 10)


def open_settings_on(session, host, pid):
    if host == "trayer":
        wait_for_value("an icon docked", lambda: len(session.docked_icons(pid)) > 0, True, 20)
        session.double_click_icon(pid)
    else:
        session.activate(session.wait_item(pid))
    return session.wait_settings_shown(pid)


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT], ids=lambda s: s.name)
@pytest.mark.parametrize("host", ["panel", "sni_host", "trayer"])
def test_an_end_signal_with_the_settings_window_open_ends_the_program_with_0(
        session, no_tray, tray_hosts, programs, host, signum):
    tray_hosts.start(host)
    before = len(session.notices())
    program = programs.start()
    session.wait_notices(before + 1)
    open_settings_on(session, host, program.pid)
    program.signal(signum)
    assert program.wait_exit(20) == 0
    if host != "trayer":
        wait_for_value("the program's item at the watcher", lambda: session.item(program.pid), None, 10)


def test_sigterm_with_the_window_hidden_ends_the_program_with_0(session, tray_program):
    tray_program.open_settings()
    session.click_settings(tray_program.pid, "accept")
    session.wait_settings_hidden(tray_program.pid)
    tray_program.process.signal(signal.SIGTERM)
    assert tray_program.process.wait_exit(20) == 0
