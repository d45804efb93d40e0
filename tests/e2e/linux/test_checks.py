"""Checks from the tray menu's "&Баланс": each use one whole check, the
notices of a check that fails, and uses while a check hangs."""

import pytest

from harness.balance_server import SAMPLE_BODY
from harness.waits import holds, wait_for_value

from linux.session import BALANCE_TEXT

# A notice of one line: its first sentence the title, the other the body.
UNKNOWN_ADDRESS = "Неизвестный ip адрес.\\nПожалуйста, проверьте настройки подключения."
CONNECTION_ERROR = "Ошибка подключения.\\nПожалуйста, проверьте настройки подключения."


def test_two_quick_uses_of_balance_make_two_whole_checks(session, server, tray_program, our_notice):
    before, requests = len(session.notices()), server.request_count()
    session.click(tray_program.item, "_Баланс")
    session.click(tray_program.item, "_Баланс")
    wait_for_value("the requests at the server", server.request_count, requests + 2, 20)
    notices = session.wait_notices(before + 2)
    assert [n.as_sent() for n in notices[before:]] == [our_notice(BALANCE_TEXT)] * 2
    assert server.request_count() == requests + 2


@pytest.mark.parametrize("fault, text", [
    (lambda server: server.reply("x\nBalance_after=1\naccount=2\nusername=3\nerror=1\n"), UNKNOWN_ADDRESS),
    (lambda server: server.stop(), CONNECTION_ERROR),
], ids=["server-answers-error", "nobody-listening"])
def test_a_failed_check_shows_its_notice(session, server, tray_program, our_notice, fault, text):
    before = len(session.notices())
    fault(server)
    session.click(tray_program.item, "_Баланс")
    notice = session.wait_notices(before + 1)[-1]
    assert notice.as_sent() == our_notice(text)


def test_balance_used_during_a_hung_check_queues_one_more_check_not_one_a_use(
        session, server, tray_program, our_notice):
    """The server takes each request and never answers (as one that hangs):
    each check runs to its bound. Five uses during the first make one more
    check, and after the hang the menu checks as before."""
    before, requests = len(session.notices()), server.request_count()
    server.silent()
    for _ in range(5):
        session.click(tray_program.item, "_Баланс")
    session.wait_notices(before + 2, 30)
    server.reply(SAMPLE_BODY)
    session.click(tray_program.item, "_Баланс")
    notices = session.wait_notices(before + 3)
    assert notices[-1].as_sent() == our_notice(BALANCE_TEXT)
    # The hung check, the one that waited, the one after: no more waiting.
    wait_for_value("the requests at the server", server.request_count, requests + 3, 10)
    holds("no further check", server.request_count, 1, ok=lambda n: n == requests + 3)
    assert len(session.notices()) == before + 3
