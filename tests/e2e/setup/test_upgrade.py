"""A setup over an install: an upgrade's page and its Cancel, an upgrade
while the program runs, a downgrade refused, and the same version again as a
repair through its pages."""

from pathlib import Path

import pytest

from harness.waits import wait_until

from setup.machine import same_file, text_value


@pytest.fixture
def upgrade_page(running, newer):
    """The newer setup started over the running program, its page shown."""
    with running.setup_on_its_page("the upgrade on its page", newer.setup) as setup:
        yield setup


def test_upgrade_page_names_both_versions_and_keeps_the_installed_folder(upgrade_page, running, newer, version):
    page = running.page("Установить")
    # The folder, read from the Uninstall entry, shown with a "\" added.
    for part in [f"Обновление: версия {version} будет заменена версией {newer.version}.",
                 f"| edit {running.places.folder_windows}\\ (disabled) | button Обзор ... (disabled) |"]:
        assert part in page, f"expected {part!r} on the upgrade's page; it reads: {page}"
    running.picture("setup-upgrade-page.png")


def test_cancelled_upgrade_changes_nothing_and_leaves_the_program_running(upgrade_page, running, version):
    running.probe("keys", "esc")
    code = upgrade_page.exit_code(60)
    assert code == 1, f"the cancelled upgrade ended with {code}"
    assert running.entry("DisplayVersion") == text_value(version)
    assert running.program_running(), "the cancelled upgrade ended the program"


@pytest.fixture
def upgraded(running, newer, server):
    """The newer setup run silently while the program runs, its box ticked."""
    running.write_ours_run_value()
    server.forget_requests()
    code = running.run("the silent upgrade", newer.setup, "/S")
    assert code == 0, f"the upgrade ended with {code}"
    return running


def test_upgrade_ends_the_running_copy_with_0_and_starts_the_new_one(upgraded, running_copy, server):
    assert running_copy.exit_code(20) == 0, "the old copy did not end with 0"
    wait_until("the program running again", upgraded.program_running, 30)
    server.wait_requests(1, 30)


def test_upgrade_replaces_the_program_and_its_version_and_keeps_the_run_value(upgraded, newer):
    assert same_file(newer.exe, upgraded.places.exe), "the new executable is not in place"
    assert upgraded.entry("DisplayVersion") == text_value(newer.version)
    assert upgraded.run_value() == upgraded.ours_run_value()


def test_downgrade_is_refused_with_3_and_changes_nothing(running, older_setup, build, version):
    code = running.run("the silent downgrade", older_setup, "/S")
    assert code == 3, f"the downgrade ended with {code}, not refused with 3"
    assert same_file(build["exe"], running.places.exe), "the downgrade replaced the program"
    assert running.entry("DisplayVersion") == text_value(version)
    assert running.program_running(), "the refused downgrade ended the program"


@pytest.fixture
def repair_page(running, build):
    """The same version's setup started over the running program, its
    shortcut lost; its page shown."""
    running.places.shortcut.unlink()
    with running.setup_on_its_page("the repair", Path(build["setup"])) as setup:
        yield setup


def test_repair_page_names_the_version_installed_again(repair_page, running, version):
    page = running.page("Установить")
    expected = f"Восстановление: версия {version} будет установлена заново."
    assert expected in page, f"expected {expected!r} on the repair's page; it reads: {page}"


def test_repair_finish_page_says_repaired_and_offers_no_start_of_the_running_program(repair_page, running, version):
    running.probe("keys", "enter")
    page = running.wait_page("Готово", 60)
    assert f"Программа Orvanta Баланс {version} восстановлена." in page, f"the finish page reads: {page}"
    # The program, running, is started again by the setup itself.
    assert "button Запустить" not in page, f"the finish page offers to start a program that runs: {page}"
    running.picture("setup-finish.png")


def test_repair_restores_a_lost_shortcut_and_the_program_runs_again(repair_page, running):
    running.probe("keys", "enter")
    running.wait_page("Готово", 60)
    running.probe("keys", "enter")
    code = repair_page.exit_code(60)
    assert code == 0, f"the repair ended with {code}"
    assert running.places.shortcut.exists(), "the repair did not restore the shortcut"
    wait_until("the program running after the repair", running.program_running, 30)
