"""The settings window by keyboard and as a screen reader reads it (AT-SPI):
a dialog with the box focused, Space and Alt+З switch the entry, Enter
presses "Принять"; opened again the moment Enter hid it; the entry as the
desktop or another program left it."""

import pytest

from harness.waits import wait_for_value, wait_until

from linux.session import accessible_dialog, wait_entry

# The error box's text when the entry of our name starts another program.
OTHER_PROGRAMS_ENTRY = "Файл автозапуска «{}» запускает другую программу"


def wait_dialog(session, pid, box_states, timeout=20):
    return wait_for_value("the settings window as a screen reader reads it",
                          lambda: session.accessible_windows(pid), accessible_dialog(box_states), timeout)


def open_and_switch_on_by_space(session, tray_program, entry):
    """Opens the window from the menu; Space on the focused box writes the
    entry. Returns the window."""
    window = tray_program.open_settings("menu")
    session.wait_box(tray_program.pid, "focused")
    session.key("space")
    wait_entry(entry, True, "the autostart entry from Space")
    return window


def gio_loads(session, entry):
    """Whether GLib, as GNOME's and other desktops' session starters do, loads
    the desktop entry (it skips one whose TryExec program is missing)."""
    script = ("import sys, gi\ngi.require_version('Gio', '2.0')\nfrom gi.repository import Gio\n"
              "try:\n    Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\nexcept TypeError:\n    sys.exit(1)\n")
    return session.run("/usr/bin/python3", "-c", script, entry).returncode == 0


@pytest.mark.parametrize("how", ["menu", "activate"])
def test_the_window_opens_as_an_active_dialog_with_the_box_focused(session, tray_program, how):
    tray_program.open_settings(how)
    wait_dialog(session, tray_program.pid, "focused")


def test_space_switches_the_autostart_entry_on_and_off(session, tray_program, autostart_entry):
    open_and_switch_on_by_space(session, tray_program, autostart_entry)
    session.wait_box(tray_program.pid, "focused,checked")
    session.key("space")
    wait_entry(autostart_entry, False, "the autostart entry removed by Space")


def test_the_written_entry_is_valid_and_skipped_once_its_program_is_gone(
        session, tray_program, autostart_entry, run_exe, state):
    open_and_switch_on_by_space(session, tray_program, autostart_entry)
    validated = session.run("desktop-file-validate", autostart_entry)
    assert validated.returncode == 0, validated.stdout + validated.stderr
    assert gio_loads(session, autostart_entry), f"GLib does not load {autostart_entry}"
    removed = state / "removed.desktop"
    removed.write_text(autostart_entry.read_text().replace(str(run_exe), str(state / "removed/orvanta-balance")))
    assert not gio_loads(session, removed), "an entry whose program is gone still loads"


def test_alt_ze_in_the_russian_layout_switches_the_entry(session, tray_program, autostart_entry, keyboard_layout):
    tray_program.open_settings("menu")
    session.wait_box(tray_program.pid, "focused")
    # As the user types it: the box's mnemonic, "З", on the Russian layout.
    keyboard_layout.set("ru")
    session.key("alt+Cyrillic_ze")
    wait_entry(autostart_entry, True, "the autostart entry from Alt+З")


def test_enter_presses_accept_and_leaves_the_box_as_it_is(session, tray_program, autostart_entry):
    open_and_switch_on_by_space(session, tray_program, autostart_entry)
    session.key("Return")
    session.wait_settings_hidden(tray_program.pid)
    assert autostart_entry.exists(), "Enter on the box removed the autostart entry"


def test_hidden_by_enter_and_opened_again_at_once_it_is_active_with_the_box_focused(
        session, tray_program, autostart_entry):
    """Opened again within milliseconds of the hide, while the window system
    still counts the hidden window as the one with the input focus: a screen
    reader must still find the window active and the box focused."""
    window = open_and_switch_on_by_space(session, tray_program, autostart_entry)
    session.wait_box(tray_program.pid, "focused,checked")
    session.key_then_click(tray_program.item, "Return", window, "Настройки")
    wait_dialog(session, tray_program.pid, "focused,checked", 10)
    session.key("Return")
    session.wait_settings_hidden(tray_program.pid)


def test_our_entry_switched_off_by_the_desktop_reads_off_and_checking_switches_it_on_with_its_keys_kept(
        session, tray_program, autostart_entry, keyboard_layout):
    open_and_switch_on_by_space(session, tray_program, autostart_entry)
    session.key("Return")
    session.wait_settings_hidden(tray_program.pid)
    # As a desktop's session settings switch an entry off.
    with open(autostart_entry, "a") as entry:
        entry.write("X-GNOME-Autostart-enabled=false\nX-Mine=kept\n")
    tray_program.open_settings("menu")
    session.wait_box(tray_program.pid, "focused")
    keyboard_layout.set("ru")
    session.key("alt+Cyrillic_ze")
    lines = wait_until("the entry switched on again", lambda: autostart_entry.read_text().splitlines(), 10,
                       ok=lambda seen: "X-GNOME-Autostart-enabled=true" in seen)
    assert "X-Mine=kept" in lines, f"the switched-on entry lost a key: {lines}"
    session.wait_box(tray_program.pid, "focused,checked", 10)


def test_another_programs_entry_of_our_name_is_left_alone_and_a_russian_error_box_says_so(
        session, tray_program, autostart, autostart_entry):
    autostart.mkdir(parents=True)
    other = "[Desktop Entry]\nType=Application\nName=x\nExec=/elsewhere/orvanta-balance\nHidden=true\n"
    autostart_entry.write_text(other)
    tray_program.open_settings("menu")
    session.wait_box(tray_program.pid, "focused")
    session.key("space")
    label = f"  label\t{OTHER_PROGRAMS_ENTRY.format(autostart_entry)}"
    read = wait_until("the error box in Russian", lambda: session.accessible_windows(tray_program.pid).splitlines(),
                      10, ok=lambda lines: any(line.startswith(label) for line in lines))
    assert "    push button\tOK\tfocused" in read, "the error box's button focused"
    # Qt's own texts in Russian: its "OK" is the same word, what a screen
    # reader says of the button is not.
    code, actions = session.accessible("actions", tray_program.pid, "OK")
    assert (code, actions.splitlines()[:1]) == (0, ["Press\tВыполнить действие"])
    session.key("Return")
    wait_until("the error box closed by Enter", lambda: session.settings_windows(tray_program.pid), 10,
               ok=lambda windows: len(windows) == 1)
    assert autostart_entry.read_text() == other, "another program's entry changed"
    # The box clear, as the refused write left it.
    session.wait_box(tray_program.pid, "", 10)
