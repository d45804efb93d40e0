"""Start-up on a desktop whose panel hosts StatusNotifierItems: the icon
with its tool tip, title and menu, then the balance notice; the menu's
"&Баланс" checks again."""

from linux.session import APP, BALANCE_TEXT, HINT, MENU


def test_start_up_shows_the_item_with_its_hint_and_menu_then_the_balance_notice(
        session, panel, programs, server, icon):
    before = len(session.notices())
    program = programs.start()
    item = session.wait_item(program.pid)
    props = session.item_props(item)
    # Hosts list the item by its Title, the program's, and keep its settings
    # by its Id, the menu entry's name, the same in every version.
    assert (props["tooltip"], props["title"], props["id"]) == (HINT, APP, "orvanta-balance")
    # The same read one property at a time, as some hosts read it.
    assert session.desktop("title", item.service, item.path) == (0, APP)
    assert {"16x16", "22x22"} & set(props["icon-sizes"].split()), props["icon-sizes"]
    assert session.menu(item) == MENU
    notice = session.wait_notices(before + 1)[-1]
    assert (notice.app, notice.icon, notice.timeout_ms, notice.text) == (APP, icon, 5000, BALANCE_TEXT)
    assert server.request_count() == 1


def _body_markup(session):
    result = session.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.Notifications",
                         "/org/freedesktop/Notifications", "org.freedesktop.Notifications.GetCapabilities")
    return '"body-markup"' in result.stdout


def test_balance_item_checks_again_and_shows_markup_as_written(session, panel, programs, server):
    program = programs.start()
    item = session.wait_item(program.pid)
    before = len(session.wait_notices(1))
    server.reply("x\nBalance_after=-3 & 4\naccount=<i>7</i>\nusername=<b>x</b>\n")
    session.click(item, "_Баланс")
    server.wait_requests(2, 20)
    notice = session.wait_notices(before + 1)[-1]
    if _body_markup(session):
        expected = "Текущий баланс: -3 & 4 руб\\nЛицевой счет: &lt;i&gt;7&lt;/i&gt;\\nИмя пользователя: &lt;b&gt;x&lt;/b&gt;"
    else:
        expected = "Текущий баланс: -3 & 4 руб\\nЛицевой счет: <i>7</i>\\nИмя пользователя: <b>x</b>"
    assert notice.text == expected
