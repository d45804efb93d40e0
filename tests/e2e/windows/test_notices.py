"""The notices: the start-up check's, a check by the menu, by the timer,
and what the user reads when the server errs, is away or never answers."""

import time

from windows.desktop import BALANCE_NOTICE, ERROR_NOTICE, UNKNOWN_NOTICE, controls_dll


def test_start_up_shows_the_icon_then_the_balance_notice(programs, desktop, server, build):
    programs.start()
    desktop.wait_icon()
    # The balance with a Cyrillic name, sent in windows-1251.
    desktop.wait_balloon(BALANCE_NOTICE)
    assert server.request_count() == 1
    # Icon and notice without the common controls: their DLL waits for the
    # settings window.
    assert controls_dll(build["exe"]) == "none"


def test_balance_item_checks_again_and_an_error_reply_reads_unknown_address(program, desktop, server):
    desktop.wait_balloon(BALANCE_NOTICE)
    server.reply("x\nBalance_after=1\naccount=2\nusername=3\nerror=1\n")
    desktop.menu_pick("б")
    server.wait_requests(2, 30)
    desktop.wait_balloon(UNKNOWN_NOTICE)


def test_no_server_reads_connection_error(program, desktop, server):
    desktop.wait_balloon(BALANCE_NOTICE)
    server.stop()
    desktop.menu_pick("б")
    desktop.wait_balloon(ERROR_NOTICE)
    assert program.running()


def test_timer_tick_runs_a_check(program, desktop, server, probe):
    server.wait_requests(1, 30)
    server.forget_requests()
    # The check timer's own message, as the schedule brings it.
    probe("tick")
    server.wait_requests(1, 30)
    desktop.wait_balloon(BALANCE_NOTICE)


def test_silent_server_reads_connection_error_after_the_read_time_out(program, desktop, server):
    desktop.wait_balloon(BALANCE_NOTICE)
    server.silent()
    desktop.menu_pick("б")
    asked = time.monotonic()
    desktop.wait_balloon(ERROR_NOTICE, timeout=40)
    waited = time.monotonic() - asked
    # The 5000 ms read time-out, long before the 30 s bound on the whole
    # exchange (Wine shows a balloon about 2 s after it is asked for).
    assert 5.0 <= waited < 20.0, f"the notice came {waited:.1f} s after the check was asked for"
    assert program.running()
