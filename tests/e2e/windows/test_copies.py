"""More than one start of the program: a second start while it runs, a start
while a copy runs that this session cannot reach, two starts at once."""

import time

from harness.waits import holds, wait_until
from windows.desktop import BALANCE_NOTICE, balance_body, balance_notice


def test_second_start_hands_its_notice_to_the_running_copy(program, programs, desktop, server, probe):
    """The second copy makes a check of its own (its server answers another
    balance than the first copy's) and hands its notice to the first copy,
    which shows it as its own; the second ends at once with 0. (A balloon of
    a second icon would wait behind the one on screen, and go with that
    icon.)"""
    server.wait_requests(1, 30)
    probe("tick")
    server.wait_requests(2, 30)
    desktop.wait_balloon(BALANCE_NOTICE)
    before = server.request_count()
    server.reply(balance_body("980.40"))
    second = programs.start("second")
    server.wait_requests(before + 1, 30)
    checked = time.monotonic()
    code = second.wait_exit(10, "the second copy to end")
    ended = time.monotonic() - checked
    assert code == 0
    assert ended <= 5.0, f"the second copy ended {ended:.1f} s after its check, over 5 s"
    notice = balance_notice("980.40")
    desktop.wait_balloon(notice, timeout=20)
    # Four by the shell's whole-second clock: at least 3 s.
    holds("the second copy's notice on screen", lambda: desktop.balloon_shows(notice), 4)
    assert server.request_count() - before == 1, "checks of the second copy seen by the server"
    assert program.running(), "the first copy ended"


def test_start_beside_an_unreachable_copy_shows_its_own_notice_and_ends_when_it_is_gone(copy_elsewhere, programs,
                                                                                       desktop, server, probe):
    """A copy runs that this session cannot hand a notice to (another
    user's; here a process of the program's file name with no window). The
    start shows its notice itself, keeps its icon while the notice is on
    screen, and ends with 0 at once when the shell reports the notice gone.
    Wine's shell reports nothing: the report is posted as Windows' shell
    sends it."""
    desktop.wait_no_balloon(60)
    holds("the screen clear of balloons", desktop.no_balloon, 3)
    lone = programs.start("lone")
    server.wait_requests(1, 30)
    desktop.wait_balloon(BALANCE_NOTICE, timeout=20)
    holds("the notice on screen", lambda: desktop.balloon_shows(BALANCE_NOTICE), 4)
    assert lone.running(), "the copy ended before its notice was reported gone"
    probe("tray-event", "balloontimeout", 0, 0)
    reported = time.monotonic()
    code = lone.wait_exit(20, "the copy to end")
    after = time.monotonic() - reported
    assert code == 0
    assert after <= 3.0, f"the copy ended {after:.1f} s after its notice was reported gone"


def test_two_starts_at_once_leave_one_copy_in_its_message_loop(programs, desktop, server):
    """The Run key and a shortcut in the Startup folder, or a double
    double-click, start two copies at the same moment. Each checks and shows
    its notice; the later one ends with 0 within 15 s of the checks (its
    notice may wait behind the other's); the other stays with its icon: its
    menu opens and its exit ends it. The server answers the two checks
    together, so that both decide at the same moment, as when their starts
    coincide. Five rounds: the race goes either way."""
    server.pairs()
    for round in range(1, 6):
        before = server.request_count()
        twins = [programs.start(f"twin-{round}-a"), programs.start(f"twin-{round}-b")]
        server.wait_requests(before + 2, 30)
        checked = time.monotonic()
        ended = wait_until(f"round {round}: one of the two copies ended",
                           lambda: [copy for copy in twins if not copy.running()], 20)
        waited = time.monotonic() - checked
        assert len(ended) == 1, f"round {round}: both copies ended"
        stays = next(copy for copy in twins if copy.running())
        assert ended[0].exit_code() == 0, f"round {round}"
        assert waited <= 15.0, f"round {round}: a copy ended {waited:.1f} s after the checks, over 15 s"
        desktop.wait_icon(timeout=10)
        desktop.menu_pick("в")
        assert stays.wait_exit(30, f"round {round}: the staying copy ended by its menu") == 0
        assert server.request_count() - before == 2, f"round {round}: checks seen by the server"
        desktop.wait_icon(drawn=False, timeout=10)
