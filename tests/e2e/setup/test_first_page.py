"""The setup's first page, before "Установить": what it says, and that
nothing is changed while it is open, by a second setup meanwhile, or by
Cancel."""

from pathlib import Path

import pytest


@pytest.fixture
def first_page(clean, build):
    """The setup started by the user, its first page shown."""
    with clean.setup_on_its_page("the setup on its first page", Path(build["setup"])) as setup:
        yield setup


def test_first_page_names_the_version_and_the_folder_and_installs_nothing(first_page, clean, version):
    page = clean.page("Установить")
    for part in [f"Будет установлена версия {version}.", f"| edit {clean.places.folder_windows} |",
                 "| button Обзор ... |", "| button Отмена"]:
        assert part in page, f"expected {part!r} on the first page; it reads: {page}"
    clean.picture("setup-first-page.png")
    assert clean.installed_parts() == [], "the first page is shown and something is installed already"


def test_second_setup_while_the_first_is_open_is_refused_with_5(first_page, clean, build):
    code = clean.run("a second, silent setup", Path(build["setup"]), "/S")
    assert code == 5, f"a second setup while the first is open ended with {code}"
    assert clean.installed_parts() == [], "the refused second setup installed something"


def test_cancel_on_the_first_page_ends_with_1_and_leaves_nothing(first_page, clean):
    clean.probe("keys", "esc")
    code = first_page.exit_code(60)
    assert code == 1, f"the cancelled setup ended with {code}"
    assert clean.installed_parts() == [], "the cancelled setup installed something"
