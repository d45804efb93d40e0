"""A silent install (/S) of a program that was not running: its files, its
Start menu shortcut and its Uninstall entry, as "Apps" and a deployment
tool read them. One install for the module: every test here only reads it."""

from pathlib import Path

import pytest

from setup.machine import quoted, same_file, text_value


@pytest.fixture(scope="module")
def silent_install(machine, build):
    machine.put_back()
    code = machine.run("the silent install", Path(build["setup"]), "/S")
    yield code, machine
    machine.put_back()


@pytest.fixture
def installed_once(silent_install):
    code, machine = silent_install
    assert code == 0, f"the silent install ended with {code}, not 0"
    return machine


def test_silent_install_puts_the_built_program_and_its_uninstaller_alone_in_the_folder(installed_once, build):
    places = installed_once.places
    assert sorted(p.name for p in places.folder.iterdir()) == ["balance.exe", "uninstall.exe"]
    assert same_file(build["exe"], places.exe), "the installed program is not the one built"


def test_silent_install_of_a_program_that_was_not_running_starts_nothing(installed_once):
    assert installed_once.form_line() == "form none"


def test_start_menu_shortcut_starts_the_installed_program_with_its_icon(installed_once):
    exe = installed_once.places.exe_windows
    link = installed_once.shortcut()
    assert f"target {exe}" in link, f"the shortcut reads: {link}"
    assert f"icon {exe},0" in link, f"the shortcut reads: {link}"


# (The folder named as Windows names it, the version of the build.)
ENTRY = [
    ("DisplayName", lambda places, version: "Orvanta Баланс"),
    ("DisplayVersion", lambda places, version: version),
    ("Publisher", lambda places, version: "Orvanta"),
    ("DisplayIcon", lambda places, version: f"{places.exe_windows},0"),
    ("UninstallString", lambda places, version: quoted(places.uninstaller_windows)),
    # In place (_?=, last and unquoted): the command returns when it is done.
    ("QuietUninstallString",
     lambda places, version: f"{quoted(places.uninstaller_windows)} /S _?={places.folder_windows}"),
    ("InstallLocation", lambda places, version: places.folder_windows),
]


@pytest.mark.parametrize("name, expected", ENTRY, ids=[name for name, _ in ENTRY])
def test_uninstall_entry_value(installed_once, version, name, expected):
    assert installed_once.entry(name) == text_value(expected(installed_once.places, version))


def test_uninstall_entry_estimated_size_is_the_folder_size(installed_once):
    size_kib = int(installed_once.entry("EstimatedSize").split()[2])
    folder_kib = sum(p.stat().st_size for p in installed_once.places.folder.rglob("*") if p.is_file()) / 1024
    assert abs(size_kib - folder_kib) <= 8, f"EstimatedSize {size_kib} KiB for a folder of {folder_kib:.0f} KiB"
