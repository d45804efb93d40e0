"""The tray menu: how it looks, where it opens for the mouse and for the
keyboard's events of the icon, and a click that waits for a check."""

import pytest

from harness.waits import holds, wait_until
from windows.desktop import HINT, differing_pixels


@pytest.mark.parametrize("keys, picture", [((), "tray-menu.png"), (("down",), "tray-menu-selected.png")],
                         ids=["plain", "first-item-selected"])
def test_owner_drawn_menu_looks_as_before_its_items_had_texts(quiet_program, desktop, build, state, keys, picture):
    """The items are drawn by the program with their captions as text (for
    screen readers): the menu looks exactly as it did before they had
    texts."""
    desktop.open_menu()
    # The pointer away from the menu, the icon's tooltip gone.
    desktop.probe("click", 500, 300, "move")
    wait_until("the tooltip gone", lambda: desktop.balloon_shows(HINT), 20, ok=lambda shows: not shows)
    if keys:
        desktop.probe("keys", *keys)
    expected = f"{build['pictures']}/{picture}"
    seen = state / picture

    def differing():
        return differing_pixels(expected, desktop.grab(desktop.menu_box(), seen))

    wait_until(f"the menu's picture {seen} the same as {expected} (differing pixels)", differing, 5,
               ok=lambda count: count == 0)
    desktop.close_menu()


@pytest.mark.parametrize("event", ["keyselect", "contextmenu"])
def test_keyboard_event_opens_the_menu_at_the_icon_wherever_the_pointer_is(program, desktop, probe, event):
    """Version 4: Windows' shell sends NIN_KEYSELECT and WM_CONTEXTMENU with
    the icon's upper left corner as the point. Wine's shell has no keyboard
    path to the icon (no Win+B), so they are posted as that shell sends
    them."""
    corner_x, corner_y = desktop.icon_point()[0] - 10, desktop.task_bar().top
    desktop.pointer_to(300, 200)
    probe("tray-event", event, corner_x, corner_y)
    wait_until(f"the menu of {event}", desktop.menu_ready, 10)
    assert desktop.menu_at_icon(), f"the menu of {event} opened at {desktop.menu_box()}, not at the icon"
    desktop.close_menu()


def test_keyboard_event_clear_of_the_edges_opens_the_menu_at_its_point(program, desktop, probe):
    probe("tray-event", "keyselect", 400, 500)
    wait_until("the menu of keyselect at 400,500", desktop.menu_ready, 10)
    menu = desktop.menu_box()
    assert (menu.left, menu.bottom) == (400, 500), f"the menu's lower left corner at {menu}, not at 400,500"
    desktop.close_menu()


def test_select_event_of_a_single_click_opens_nothing(program, desktop, probe):
    corner_x, corner_y = desktop.icon_point()[0] - 10, desktop.task_bar().top
    probe("tray-event", "select", corner_x, corner_y)
    holds("no menu and no settings window after NIN_SELECT",
          lambda: (desktop.menu_open(), desktop.form_visible()), 2, ok=lambda seen: seen == (False, False))


def test_right_click_opens_the_menu_at_the_icon(program, desktop):
    desktop.open_menu()
    assert desktop.menu_at_icon(), f"the menu of a right-click opened at {desktop.menu_box()}"
    desktop.close_menu()


def test_right_click_during_a_check_opens_the_menu_where_it_was_clicked(program, desktop, server):
    """A check holds the program's thread (a server that never answers: the
    check waits 5 s for the reply); a right-click on the icon meanwhile,
    then the pointer moves on. The menu opens when the check ends, at the
    click."""
    server.wait_requests(1, 30)
    server.silent()
    desktop.menu_pick("б")
    # The menu closes, then the check starts: the click comes while it waits.
    desktop.wait_menu_gone()
    desktop.click_icon("right")
    desktop.pointer_to(300, 200)
    wait_until("the menu after the check", desktop.menu_ready, 30)
    assert desktop.menu_at_icon(), f"the menu opened at {desktop.menu_box()}, where the pointer went, not at the click"
    desktop.close_menu()
