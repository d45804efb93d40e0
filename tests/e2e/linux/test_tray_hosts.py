"""The icon on each kind of tray host, and on none: xfce4-panel restarted,
a panel that comes after the program, a host of StatusNotifierItems only,
an XEmbed tray only, and no tray at all (the menu entry's actions)."""

import pytest

from harness.waits import wait_until

from linux.session import APP, BALANCE_TEXT, HINT, MENU


def start_without_tray(session, programs, name):
    """Starts a copy with no tray host there; waits for its start's check."""
    before = len(session.notices())
    program = programs.start(name)
    session.wait_notices(before + 1)
    assert program.running(), "the program without a tray host ended"
    return program


def test_the_tray_host_restarted_the_item_comes_back_with_its_hint_title_and_menu(
        session, tray_hosts, programs):
    panel = tray_hosts.panel()
    program = programs.start()
    session.wait_item(program.pid)
    tray_hosts.stop(panel)
    tray_hosts.panel()
    item = session.wait_item(program.pid)
    props = session.item_props(item)
    assert (props["tooltip"], props["title"]) == (HINT, APP)
    assert session.menu(item) == MENU


def test_started_with_no_tray_host_it_runs_on_and_its_item_comes_with_the_panel(
        session, server, no_tray, tray_hosts, programs):
    program = start_without_tray(session, programs, "late")
    assert server.request_count() == 1
    assert session.windows_of(program.pid) == [], "a window shown before there is a tray"
    tray_hosts.panel()
    # Made once the panel is there: a StatusNotifierItem, since the panel
    # hosts them, with its menu.
    item = session.wait_item(program.pid)
    assert session.menu(item) == MENU
    session.activate(item)
    session.wait_settings_shown(program.pid)
    session.click_settings(program.pid, "accept")
    session.wait_settings_hidden(program.pid)


def test_a_host_of_items_only_started_after_the_program_gets_its_item(session, no_tray, tray_hosts, programs):
    """As KDE Plasma's host or lxqt-panel's plugin: no XEmbed tray."""
    program = start_without_tray(session, programs, "sni")
    tray_hosts.sni_host()
    item = session.wait_item(program.pid)
    assert session.desktop("title", item.service, item.path) == (0, APP)
    assert session.menu(item) == MENU
    session.activate(item)
    session.wait_settings_shown(program.pid)


@pytest.mark.parametrize("tray_first", [False, True], ids=["tray-after-the-program", "tray-before"])
def test_on_an_xembed_tray_the_icon_docks_and_a_double_click_opens_the_settings(
        session, no_tray, tray_hosts, programs, tray_first):
    if tray_first:
        tray_hosts.trayer()
        program = start_without_tray(session, programs, "xembed")
    else:
        program = start_without_tray(session, programs, "xembed")
        assert session.windows_of(program.pid) == [], "a window shown before there is a tray"
        tray_hosts.trayer()
    wait_until("the icon docked in trayer", lambda: session.docked_icons(program.pid), 20)
    session.double_click_icon(program.pid)
    session.wait_settings_shown(program.pid)


def test_the_menu_entry_is_valid(session, desktop_entry):
    validated = session.run("desktop-file-validate", desktop_entry)
    assert validated.returncode == 0, validated.stdout + validated.stderr


def test_with_no_tray_the_menu_entrys_actions_reach_the_running_copy(
        session, server, no_tray, programs, desktop_entry, our_notice):
    program = start_without_tray(session, programs, "none")
    before = len(session.notices())
    assert session.run_action(desktop_entry, programs.exe, "--settings") == 0
    session.wait_settings_shown(program.pid)
    assert server.request_count() == 1, "the settings action checked"
    session.click_settings(program.pid, "accept")
    session.wait_settings_hidden(program.pid)
    assert session.run_action(desktop_entry, programs.exe, "--check") == 0
    assert session.wait_notices(before + 1)[-1].as_sent() == our_notice(BALANCE_TEXT)
    assert server.request_count() == 2, "one check a use of the check action"
    assert session.run_action(desktop_entry, programs.exe, "--quit") == 0
    assert program.wait_exit(20) == 0


def test_with_no_tray_a_second_start_checks_ends_and_the_first_shows_its_settings(
        session, no_tray, programs):
    """The first copy has no icon to show; it opens its window instead."""
    first = start_without_tray(session, programs, "none")
    before = len(session.notices())
    second = programs.start("plain")
    assert second.wait_exit(20) == 0
    session.wait_notices(before + 1)
    session.wait_settings_shown(first.pid)


def test_the_quit_action_with_no_copy_running_ends_with_0_and_checks_nothing(
        session, server, no_tray, programs, desktop_entry):
    assert session.run_action(desktop_entry, programs.exe, "--quit") == 0
    assert server.request_count() == 0
