"""The settings window by mouse: opened from the tray item, its box writes
and removes the autostart entry, a failed write, its close box, one window."""

from harness.waits import holds, wait_until

from linux.session import BALANCE_TEXT, wait_entry


def test_activation_opens_the_window_of_the_menu_entrys_class_and_writes_nothing(
        session, tray_program, autostart_entry):
    window = tray_program.open_settings("activate")
    # The class by which desktops match the window to the menu entry: plain
    # ASCII (X reads it as Latin-1), whatever file name the program runs by.
    assert session.wm_class(window) == 'WM_CLASS(STRING) = "orvanta-balance", "orvanta-balance"'
    assert not autostart_entry.exists(), "opening the window wrote the autostart entry"


def test_the_box_writes_and_removes_the_autostart_entry(session, tray_program, autostart_entry, run_exe):
    tray_program.open_settings()
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, True, "the autostart entry written by the box")
    exec_lines = [line for line in autostart_entry.read_text().splitlines() if line.startswith("Exec=")]
    assert exec_lines == [f'Exec="{run_exe}"']
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, False, "the autostart entry removed by the box")
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, True, "the autostart entry written again")


def test_notices_go_on_while_the_window_is_shown(session, tray_program, our_notice):
    tray_program.open_settings()
    before = len(session.notices())
    session.click(tray_program.item, "_Баланс")
    assert session.wait_notices(before + 1)[-1].as_sent() == our_notice(BALANCE_TEXT)


def test_a_failed_write_shows_an_error_box_and_the_box_shows_what_is_in_force(
        session, tray_program, autostart, autostart_entry):
    form = tray_program.open_settings()
    # No folder can be made where a file of its name is.
    autostart.write_text("not a folder")
    session.click_settings(tray_program.pid, "box")
    shown = wait_until("the error box beside the settings window",
                       lambda: session.settings_windows(tray_program.pid), 10, ok=lambda w: len(w) == 2)
    box = next(w[0] for w in shown if w[0] != form)
    session.close_window(box)
    wait_until("the error box closed", lambda: session.settings_windows(tray_program.pid), 10,
               ok=lambda w: [x[0] for x in w] == [form])
    assert tray_program.process.running(), "the failed write ended the program"
    autostart.unlink()
    # The box clear again, as the entry is: one click writes it.
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, True, "the autostart entry written after the failure")


def test_the_reopened_window_shows_the_entry_that_is_there(session, tray_program, autostart_entry):
    tray_program.open_settings()
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, True, "the autostart entry")
    session.click_settings(tray_program.pid, "accept")
    session.wait_settings_hidden(tray_program.pid)
    tray_program.open_settings("menu")
    session.click_settings(tray_program.pid, "box")
    wait_entry(autostart_entry, False, "the autostart entry removed from the reopened window")


def test_the_close_box_hides_the_window_and_the_program_runs_on(session, tray_program):
    window = tray_program.open_settings("menu")
    session.close_window(window)
    session.wait_settings_hidden(tray_program.pid)
    assert tray_program.process.running(), "closing the window ended the program"


def test_opened_again_while_shown_it_stays_one_window(session, tray_program):
    tray_program.open_settings("menu")
    session.activate(tray_program.item)
    holds("one settings window", lambda: session.settings_windows(tray_program.pid), 1, ok=lambda w: len(w) == 1)
    session.click_settings(tray_program.pid, "accept")
    session.wait_settings_hidden(tray_program.pid)
    assert tray_program.process.running(), "closing the window ended the program"
