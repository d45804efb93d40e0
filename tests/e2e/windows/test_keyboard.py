"""The keyboard after the settings window was opened once and hidden: the
hidden window gives no control the keys (Space and Enter, real key presses
through SendInput, change nothing), and "Настройки" gives its box the keys
again. Wine's shell does not take NIM_SETFOCUS: the keyboard goes back to
the window that had it before the menu."""

import pytest

from harness.waits import holds, wait_until
from windows.desktop import ACCEPT_BUTTON, BOX


@pytest.fixture
def hidden_settings(run_key, program, desktop):
    desktop.click_icon("double-left")
    desktop.wait_form()
    desktop.wait_focus(BOX)
    assert desktop.form().controls[BOX].checked == 0, "the box is checked"
    desktop.probe("keys", "alt+f4")
    desktop.wait_form(visible=False, timeout=10)


def focus_in_no_control(desktop):
    """Neither the foreground window's thread nor the program's own has a
    control of the settings window focused."""
    _, focus = desktop.foreground()
    return not (focus or "").startswith("Button ") and desktop.form().focus not in (BOX, ACCEPT_BUTTON)


def keyboard_back_where_it_was(desktop):
    wait_until("the keyboard back where it was (the foreground window's class)", lambda: desktop.foreground()[0],
               10, ok=lambda seen: seen != "TForm1")
    assert focus_in_no_control(desktop), f"a control of the hidden window has the focus: {desktop.foreground()}"


def space_and_enter_change_nothing(desktop, probe):
    probe("keys", "space", "enter")
    holds("no autostart entry, the box clear, the window hidden",
          lambda: (desktop.autostart(), desktop.form().controls[BOX].checked,
                   desktop.form_visible()), 2, ok=lambda seen: seen == ("none", 0, False))


def test_keys_after_the_menu_closed_by_esc_reach_no_control_of_the_hidden_window(hidden_settings, desktop, probe):
    desktop.open_menu()
    # The menu makes the hidden window the foreground window.
    assert focus_in_no_control(desktop), \
        f"a control of the hidden window has the focus while the menu is open: {desktop.foreground()}"
    desktop.close_menu()
    keyboard_back_where_it_was(desktop)
    space_and_enter_change_nothing(desktop, probe)


def test_keys_after_balance_chosen_by_its_key_reach_no_control_of_the_hidden_window(hidden_settings, desktop, probe,
                                                                                      server):
    server.wait_requests(1, 30)
    before = server.request_count()
    desktop.menu_pick("б")
    server.wait_requests(before + 1, 30)
    keyboard_back_where_it_was(desktop)
    space_and_enter_change_nothing(desktop, probe)


def test_settings_item_gives_the_box_the_keys_again(hidden_settings, desktop, probe):
    desktop.menu_pick("down")
    probe("keys", "down", "enter")
    desktop.wait_form()
    desktop.wait_focus(BOX)
    probe("keys", "space")
    wait_until("the entry written by Space", desktop.autostart, 10,
               ok=lambda value: value != "none")
    probe("keys", "space")
    wait_until("the entry removed by Space", desktop.autostart, 10,
               ok=lambda value: value == "none")
    probe("keys", "alt+f4")
    desktop.wait_form(visible=False, timeout=10)
