"""The menu under a dark scheme (white text on black, as High Contrast
Black has it): Wine hands a program started afterwards the new system
colours (it never reports the high-contrast flag). The items, drawn by the
program, must take them: a dark background, light letters."""

from windows.desktop import Box, grey_levels

# The strip left of the items' texts.
STRIP = 24


def test_menu_items_are_drawn_in_the_dark_scheme(dark_scheme, quiet_program, desktop, state):
    desktop.open_menu()
    menu = desktop.menu_box()
    # The first item, right of the strip (the icon's tooltip may cover the
    # menu's lower end).
    item = Box(menu.left + STRIP + 4, menu.top + 4, menu.width - STRIP - 8, menu.height // 4)
    mean, brightest = grey_levels(desktop.grab(item, state / "menu-dark.png"))
    desktop.close_menu()
    assert mean < 0.3, f"the menu is not on the scheme's dark background: mean grey {mean:.2f}"
    assert brightest > 0.8, f"the menu's letters are not the scheme's light text: brightest grey {brightest:.2f}"
