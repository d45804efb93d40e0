"""How the program ends: by its menu's "Выход", and at the session's end."""



def test_exit_item_ends_the_program_and_takes_its_icon_away(program, desktop):
    desktop.menu_pick("в")
    assert program.wait_exit(30, "the program to end by Выход") == 0
    desktop.wait_icon(drawn=False, timeout=10)


def test_log_off_is_agreed_to_and_ends_the_program_without_its_icon(program, desktop, probe):
    answer = probe("end-session").strip()
    assert answer == "query=1", "the program's answer to the log-off query"
    assert program.wait_exit(30, "the program to end at the log-off") == 0
    desktop.wait_icon(drawn=False, timeout=10)
