"""The installed program as the user meets it after a setup: started as its
shortcut starts it, it checks and its box writes the Run value for the
installed file; an install ends a copy started from another folder; a quoted
/D= installs into the folder it names."""

import shutil
from pathlib import Path

from harness.waits import wait_for_value, wait_until
from windows.desktop import BOX, Desktop

from setup.machine import OTHER_FOLDER_WINDOWS, text_value


def test_installed_program_checks_the_balance_at_its_start(installed, server):
    installed.start_installed()
    server.wait_requests(1, 30)
    wait_until("the installed program's window", installed.program_running, 30)
    assert installed.form_path() == installed.places.exe_windows


def open_settings(machine):
    """A double-click on the tray icon, and the settings window in front
    within 3 s (Wine now and then loses an injected click; a second
    double-click on an open window changes nothing)."""
    desktop = Desktop(machine.wine)
    x, y = desktop.icon_point()
    machine.probe("click", x, y, "double-left")
    wait_until("the settings window shown in front",
               lambda: (desktop.form_field("visible"), desktop.form_field("foreground")), 3,
               ok=lambda seen: seen == ("1", "1"))


def test_box_of_the_installed_program_writes_the_run_value_for_the_installed_file(running):
    assert running.run_value() == "none", "a Run value before the box was ticked"
    wait_until("the settings window opened from the tray icon", lambda: open_settings(running) or True, 30)
    wait_until("the focus on the box", lambda: running.lines("form"), 10, ok=lambda form: f"focus {BOX}" in form)
    running.probe("keys", "space")
    wait_for_value("the Run value the box writes", running.run_value, running.ours_run_value(), 10)
    running.probe("keys", "alt+f4")
    wait_for_value("the settings window's visibility", lambda: Desktop(running.wine).form_field("visible"), "0", 10)


def test_install_ends_a_copy_started_from_another_folder_and_starts_the_installed_one(clean, build, server):
    places = clean.places
    places.downloads.mkdir(parents=True, exist_ok=True)
    shutil.copy(build["exe"], places.downloads / "balance.exe")
    downloaded = clean.start("the copy from Downloads", places.downloaded_exe_windows)
    wait_for_value("the running copy's file", clean.form_path, places.downloaded_exe_windows, 30)
    code = clean.run("the silent install", Path(build["setup"]), "/S")
    assert code == 0, f"the install ended with {code}"
    assert downloaded.exit_code(60) == 0, "the copy from Downloads did not end with 0"
    wait_for_value("the running copy's file", clean.form_path, places.exe_windows, 30)


def test_quoted_folder_argument_installs_into_that_folder(installed_elsewhere):
    places = installed_elsewhere.places
    assert (places.other_folder / "balance.exe").is_file(), f"nothing installed into {OTHER_FOLDER_WINDOWS}"
    assert not places.folder.exists(), "a quoted /D= installed into the default folder"
    assert installed_elsewhere.entry("InstallLocation") == text_value(OTHER_FOLDER_WINDOWS)
