"""The uninstall: the Uninstall entry's quiet command, as a deployment tool
runs it (given to CreateProcess as it stands, it returns when the uninstall
is done, with its exit code), and its interactive command, as "Apps" starts
it (it hands over to its copy in %TEMP%, which removes itself after exit),
with a program that closes and with one that will not."""

import shutil
import time

import pytest

from harness.waits import wait_until

from setup.machine import OTHER_RUN_NAME, text_value


def quiet_uninstall(machine, what="the quiet uninstall"):
    """The quiet command's whole exit code and the seconds it took."""
    started = time.monotonic()
    code = machine.run(what, "--command-line", machine.entry_text("QuietUninstallString"))
    return code, time.monotonic() - started


def wait_uninstalled(machine, timeout=30):
    wait_until("the Uninstall entry and the install folder gone",
               lambda: (machine.entry("DisplayName"), machine.places.folder.exists()), timeout,
               ok=lambda seen: seen == ("none", False))


@pytest.fixture
def hung(installed, build):
    """The installed balance.exe replaced by a window of the program's class
    and title that answers no message (shell_probe hung-form, run as the
    installed file), the box's Run value written."""
    places = installed.places
    installed.write_ours_run_value()
    shutil.copy(build["probe"], places.exe)
    copy = installed.start("the copy that will not close", places.exe_windows, "hung-form", "300")
    # (Found by its window's process alone: reading the window would wait on it.)
    wait_until("the copy that will not close", installed.form_path, 30, ok=lambda path: path == places.exe_windows)
    yield copy
    installed.probe.call("hung-release")


def test_quiet_uninstall_gives_up_with_4_on_a_program_that_will_not_close(hung, installed):
    code, took = quiet_uninstall(installed)
    assert code == 4, f"the quiet uninstall with a program that will not close ended with {code} after {took:.1f} s"
    assert installed.installed_parts() == ["folder", "Uninstall entry", "shortcut"], \
        "the uninstall that gave up removed something"
    assert (installed.places.folder / "uninstall.exe").exists(), "the uninstall that gave up removed the uninstaller"
    assert installed.run_value() == installed.ours_run_value(), "the uninstall that gave up removed the Run value"


def start_interactive_uninstall(machine):
    """The UninstallString as "Apps" runs it: it hands over to its copy in
    %TEMP% and ends; that copy's page is then shown."""
    code = machine.run("the interactive uninstaller's start", "--command-line", machine.entry_text("UninstallString"))
    assert code == 0, f"the interactive uninstaller's start ended with {code}"
    page = machine.wait_page("Удалить")
    assert f"| edit {machine.places.folder_windows}" in page, f"the uninstaller's page reads: {page}"
    machine.picture("uninstall-page.png")


def finish_interactive_uninstall(machine):
    """From the uninstaller's progress to its last page, closed: everything
    of ours gone."""
    machine.wait_page("Закрыть", 60)
    machine.picture("uninstall-done.png")
    machine.probe("keys", "enter")
    wait_uninstalled(machine)
    assert not machine.places.shortcut.exists(), "the shortcut is left"
    assert machine.run_value() == "none", "the Run value is left"
    assert machine.places.ours_in_profile() == [], "files or folders of our name left in the profile"
    # Nor in %TEMP%: the uninstaller's copy of itself is removed by a hidden
    # helper a moment after that copy has ended, not at a restart that a user
    # without administrator rights may never be granted.
    machine.wait_temp_clear()


def test_interactive_uninstall_offers_retry_while_the_program_will_not_close(hung, installed):
    start_interactive_uninstall(installed)
    installed.probe("keys", "enter")
    # After the bound a box offers Retry ("Повторить" on Windows, "Повтор"
    # under Wine) and Cancel.
    box = installed.wait_page("Повтор", 60)
    for part in ["не закрылась за 45 с. Закройте её и повторите попытку.", "| button Отмена"]:
        assert part in box, f"expected {part!r} in the box; it reads: {box}"
    installed.picture("close-retry-box.png")
    # Once the program has ended, Retry goes on and removes everything.
    installed.probe("hung-release")
    assert hung.exit_code(30) == 0
    installed.probe("keys", "enter")
    finish_interactive_uninstall(installed)


def test_interactive_uninstall_removes_everything_of_ours(installed):
    installed.write_ours_run_value()
    start_interactive_uninstall(installed)
    installed.probe("keys", "enter")
    finish_interactive_uninstall(installed)


def test_quiet_uninstall_closes_the_running_program_and_is_done_at_its_return(running):
    running.write_ours_run_value()
    code, took = quiet_uninstall(running)
    assert code == 0, f"the quiet uninstall ended with {code} after {took:.1f} s"
    # The uninstaller's own file cannot go while it runs: Windows lets it be
    # renamed into %TEMP%; Wine refuses that (a sharing violation), and then
    # it and the folder are removed a moment after the uninstaller's exit.
    left = sorted(p.name for p in running.places.folder.iterdir()) if running.places.folder.exists() else []
    assert left in ([], ["uninstall.exe"]), f"the quiet uninstall returned with the folder holding {left}"
    assert running.entry("DisplayName") == "none", "the quiet uninstall returned with the Uninstall entry there"
    assert not running.program_running(), "the quiet uninstall returned with the program running"
    assert not running.places.shortcut.exists(), "the quiet uninstall returned with the shortcut there"
    assert running.run_value() == "none", "the quiet uninstall returned with the Run value there"
    wait_until("the install folder removed", lambda: not running.places.folder.exists(), 30)
    running.wait_temp_clear()


# A Run value of the program's name that starts a copy elsewhere is not this
# install's, and another program's Run value is not ours.
NOT_OURS = [("balance.exe", '"C:\\Portable\\balance.exe"'), (OTHER_RUN_NAME, '"C:\\Other\\other.exe"')]


@pytest.mark.parametrize("name, data", NOT_OURS, ids=["a-copy-elsewhere", "another-program"])
def test_uninstall_keeps_a_run_value_that_is_not_this_installs(installed, name, data):
    installed.set_run_value(name, data)
    code, _ = quiet_uninstall(installed)
    assert code == 0, f"the quiet uninstall ended with {code}"
    assert installed.run_value(name) == text_value(data)


def test_uninstall_from_another_folder_removes_that_folder(installed_elsewhere):
    code, _ = quiet_uninstall(installed_elsewhere, "the quiet uninstall from another folder")
    assert code == 0, f"the uninstall from the quoted /D= folder ended with {code}"
    wait_until("the other folder removed", lambda: not installed_elsewhere.places.other_folder.exists(), 30)
    installed_elsewhere.wait_temp_clear()
