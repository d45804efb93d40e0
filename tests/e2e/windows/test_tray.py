"""The tray icon: its tooltip, its return when a new task bar is announced
(as after a shell restart), and a single click that opens nothing."""

from harness.waits import holds, wait_until


def test_tooltip_shows_while_the_pointer_rests_on_the_icon(quiet_program, desktop):
    # The pointer comes in from outside, then rests; tried again if the tray
    # missed the arrival.
    wait_until("the tooltip while the pointer rests on the icon", desktop.hover_shows_hint, 40)


def test_icon_comes_back_with_tooltip_and_menu_after_a_new_task_bar(quiet_program, desktop, probe):
    # The icon gone as after a shell restart, then a new task bar announced.
    probe("tray-delete")
    desktop.wait_icon(drawn=False, timeout=20)
    probe("taskbar-created")
    desktop.wait_icon(timeout=20)
    wait_until("the tooltip after TaskbarCreated", desktop.hover_shows_hint, 40)
    desktop.open_menu()
    desktop.close_menu()


def test_single_left_click_opens_neither_window_nor_menu(program, desktop):
    desktop.click_icon("left")
    holds("no settings window and no menu after a single click",
          lambda: (desktop.form_visible(), desktop.menu_open()), 2, ok=lambda seen: seen == (False, False))
