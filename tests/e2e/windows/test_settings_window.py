"""The settings window: how it opens and is laid out, its box writing and
removing the autostart entry, where it opens again, and a write that
fails."""

import re

import pytest

from harness.waits import wait_for_value, wait_until
from windows.desktop import ACCEPT_BUTTON as ACCEPT, BOX, RUN_KEY, controls_dll, reg


def click_control(desktop, text):
    """A click on the control: the box on its square, a button in its
    middle."""
    form = desktop.form()
    control = form.controls[text]
    x, y = form.client_origin()
    dx = 6 if text == BOX else control.width // 2
    desktop.probe("click", x + control.left + dx, y + control.top + control.height // 2, "left")


def hide_by_alt_f4(desktop):
    wait_until("the settings window in front", desktop.form_in_front, 10)
    desktop.probe("keys", "alt+f4")
    desktop.wait_form(visible=False, timeout=10)


def open_by_double_click(desktop):
    desktop.click_icon("double-left")
    desktop.wait_form()
    wait_until("the settings window in front", desktop.form_in_front, 10)


def test_double_click_opens_the_window_laid_out_with_the_keys_on_its_box(settings_window, desktop, build):
    form = settings_window
    expected = {"client": "272x40", "alpha": "240", "layered": "1", "minbox": "0", "maxbox": "0", "sizable": "0",
                "dlgmodalframe": "1", "appwindow": "1", "foreground": "1", "at": "373,351"}
    assert {name: form.get(name) for name in expected} == expected, f"settings window facts: {form.facts}"
    assert form.caption == "Orvanta Баланс"
    assert form.focus == BOX
    box, accept = form.controls.get(BOX), form.controls.get(ACCEPT)
    assert box and (box.left, box.top, box.width, box.height, box.tabstop, box.checked) == (8, 8, 153, 25, 0, 0), \
        f"check box: {box}"
    assert accept and (accept.left, accept.top, accept.width, accept.height, accept.tabstop) == (184, 8, 75, 25, 1), \
        f"button: {accept}"
    # The common controls come with the window, not before.
    assert controls_dll(build["exe"]) == "comctl32"
    assert desktop.autostart() == "none", "opening the window wrote an entry"


def test_click_on_the_box_writes_the_program_to_the_run_key_at_once(settings_window, desktop, build, probe, program):
    exe = "Z:" + build["exe"].replace("/", "\\")
    click_control(desktop, BOX)
    # REG_SZ, the quoted path and its terminating zero in UTF-16.
    wait_for_value("the autostart entry", desktop.autostart, f'type=1 size={(len(exe) + 3) * 2} "{exe}"', 10)
    hide_by_alt_f4(desktop)
    assert program.running(), "Alt+F4 ended the program"


def test_reopened_window_reads_the_entry_and_click_and_space_switch_it(settings_window, desktop, probe):
    click_control(desktop, BOX)
    wait_until("the autostart entry", desktop.autostart, 10, ok=lambda value: value != "none")
    hide_by_alt_f4(desktop)
    open_by_double_click(desktop)
    assert desktop.form().controls[BOX].checked == 1, "the box does not show the entry"
    click_control(desktop, BOX)
    wait_for_value("the autostart entry", desktop.autostart, "none", 10)
    desktop.wait_focus(BOX)
    desktop.probe("keys", "space")
    wait_until("the entry written by Space", desktop.autostart, 10, ok=lambda value: value != "none")
    desktop.probe("keys", "space")
    wait_for_value("the entry removed by Space", desktop.autostart, "none", 10)


def test_settings_item_opens_the_hidden_window_again_where_it_was(settings_window, desktop):
    at = settings_window.get("at")
    hide_by_alt_f4(desktop)
    # "Настройки" has no accelerator: by the arrow keys.
    desktop.menu_pick("down")
    desktop.probe("keys", "down", "enter")
    desktop.wait_form()
    assert desktop.form_field("at") == at


@pytest.mark.parametrize("hide", ["minimize", "show-minimized"],
                         ids=["minimize-command", "minimized-from-outside"])
def test_window_moved_then_minimized_opens_where_the_user_left_it(settings_window, desktop, probe, hide):
    probe("move", 100, 120)
    wait_for_value("the window's place", lambda: desktop.form_field("at"), "100,120", 10)
    probe(hide)
    desktop.wait_form(visible=False, timeout=10)
    open_by_double_click(desktop)
    assert desktop.form_field("at") == "100,120"


def test_accept_button_hides_the_window(settings_window, desktop, program):
    def hidden_after_a_click():
        # Under Wine an injected click is now and then lost; hiding is
        # idempotent, so the click is given again until the window is gone.
        if desktop.form_visible():
            click_control(desktop, ACCEPT)
            return False
        return True

    wait_until("the window hidden by Принять", hidden_after_a_click, 10, poll=0.5)
    assert program.running()


def test_failed_write_shows_the_error_and_the_next_opening_reads_the_registry(settings_window, desktop, probe,
                                                                                wine, program):
    # Without a start list, checking the box cannot write the entry.
    reg(wine, "delete", RUN_KEY, "/f")
    click_control(desktop, BOX)
    wait_until("the error box", lambda: probe("dialogs"), 10,
               ok=lambda text: re.search(r"^dialog Orvanta Баланс .*text Failed to set data for .balance\.exe.", text,
                                         re.M))
    assert "| icon" in probe("dialogs"), f"the error box has no icon: {probe('dialogs')!r}"
    desktop.probe("keys", "enter")
    wait_until("the error box closed", lambda: probe("dialogs"), 10,
               ok=lambda text: not any(line.startswith("dialog") for line in text.splitlines()))
    # The box keeps its new state although nothing was stored; the next
    # opening shows what the registry says.
    assert desktop.form().controls[BOX].checked == 1, "the box lost its state after the failed write"
    reg(wine, "add", RUN_KEY, "/f")
    hide_by_alt_f4(desktop)
    assert program.running(), "the error ended the program"
    open_by_double_click(desktop)
    assert desktop.form().controls[BOX].checked == 0, "the box does not show the registry's state"
