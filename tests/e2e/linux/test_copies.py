"""One copy runs at a time: a second start checks, shows its notice and
ends; two started at the same moment leave exactly one running."""

from harness.waits import wait_until

from linux.session import BALANCE_TEXT


def test_a_second_copy_checks_shows_its_notice_and_ends_with_0_while_the_first_runs_on(
        session, server, tray_program, programs, our_notice):
    before, requests = len(session.notices()), server.request_count()
    second = programs.start("second")
    assert second.wait_exit(20) == 0
    assert server.request_count() == requests + 1
    assert session.wait_notices(before + 1)[-1].as_sent() == our_notice(BALANCE_TEXT)
    assert tray_program.process.running(), "the first copy ended"


def test_two_copies_started_at_the_same_moment_leave_exactly_one_running(
        session, server, no_tray, tray_hosts, programs):
    """Five rounds, each answered in pairs: both checks get their answers at
    the same moment. On an XEmbed tray, the copy that runs on docks its icon."""
    tray_hosts.trayer()
    server.pairs()
    for round_ in range(1, 6):
        before = len(session.notices())
        copies = [programs.start("pair-a"), programs.start("pair-b")]
        session.wait_notices(before + 2)
        wait_until(f"one copy ending (round {round_})", lambda: [c for c in copies if not c.running()], 20)
        ended = [c for c in copies if not c.running()]
        assert [c.exit_code() for c in ended] == [0], f"round {round_}: the copies that ended"
        runs = next(c for c in copies if c not in ended)
        wait_until(f"the running copy's icon docked (round {round_})", lambda: session.docked_icons(runs.pid), 20)
        assert runs.running(), f"both copies ended (round {round_})"
        assert runs.stop() == 0
