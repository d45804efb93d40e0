"""Plain GNOME Shell (no tray at all), its own notification server, on a
display and session bus of this module's own: the balance first in every
notice, one notice kept in the list, a click on it opens the running copy's
settings in front, and the window wears GNOME's light or dark theme. With
no tray, the user reaches the program by the menu entry's actions."""

import pytest

from harness.waits import wait_for_value, wait_until

from linux.gnome import GNOME_DESKTOP, GnomeShell
from linux.own_session import copies, install_menu_entry, lightness, module_session, run_action
from linux.session import APP

REST = "Лицевой счет: 100234567\\nИмя пользователя: Петров"
UNKNOWN_ADDRESS = ("Неизвестный ip адрес.", "Пожалуйста, проверьте настройки подключения.")


def balance_notice(amount):
    return (f"Текущий баланс: {amount} руб", REST)


def balance_reply(amount):
    return f"ok\r\nBalance_after={amount}\r\naccount=100234567\r\nusername=Петров\r\n"


@pytest.fixture(scope="module")
def own_session(build, state):
    with module_session(build.state("linux-gnome"), state / "programs", dunst=False) as own:
        own.env.update(GNOME_DESKTOP)
        yield own


@pytest.fixture(scope="module")
def session(own_session):
    """This module's session: the programs, tray hosts and autostart
    folder of the shared fixtures come from it."""
    return own_session.session


@pytest.fixture(scope="module")
def _gnome_shell(session, run_exe):
    # GNOME starts the program named in a notice's desktop-entry hint from
    # the menu entry, and its app grid reads the entry: installed first.
    entry = install_menu_entry(session, run_exe)
    shell = GnomeShell(session).start()
    yield shell
    shell.stop()
    entry.unlink()


@pytest.fixture
def gnome(_gnome_shell):
    """GNOME Shell with no notice kept, in its light style; put back so."""
    shell = _gnome_shell
    shell.settle()
    yield shell
    if not shell.shell:
        shell.start()
    shell.dark(False)
    shell.settle()


def expect_shown(gnome, notice, timeout=20):
    """NOTICE (title, body) shows as a banner, then the list keeps it alone."""
    wait_for_value("GNOME Shell's banner", gnome.banner, (APP, *notice), timeout)
    wait_for_value("the program's notices in GNOME Shell's list", lambda: gnome.kept(APP), [notice], 10)


def banner_gone(gnome, session):
    """Until the banner has gone. GNOME keeps a banner up while the user is
    away; a move of the mouse says they are here."""
    session.run("xdotool", "mousemove", "600", "500", "sleep", "0.2", "mousemove", "610", "520", check=True)
    wait_until("the banner gone", lambda: gnome.banner() is None, 20)


def check_shows(gnome, session, server, exe, amount):
    """A check from the menu entry's action with the balance AMOUNT."""
    server.reply(balance_reply(amount))
    assert run_action(session, exe, "check") == 0
    expect_shown(gnome, balance_notice(amount))


def test_every_check_shows_a_banner_balance_first_and_the_list_keeps_the_last_alone(
        gnome, session, programs, server):
    programs.start("gnome")
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    check_shows(gnome, session, server, programs.exe, 1)
    # After the previous banner went, the list's notice is closed all the
    # same.
    banner_gone(gnome, session)
    check_shows(gnome, session, server, programs.exe, 2)
    check_shows(gnome, session, server, programs.exe, 3)
    assert server.request_count() == 4


def test_a_one_line_notice_has_its_first_sentence_as_its_title_uncut(gnome, session, programs, server):
    programs.start("gnome")
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    server.reply("x\nerror=1\n")
    assert run_action(session, programs.exe, "check") == 0
    expect_shown(gnome, UNKNOWN_ADDRESS)


def test_a_click_on_the_kept_notice_opens_the_running_copys_settings_in_front_without_a_check(
        gnome, session, programs, server):
    program = programs.start("gnome")
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    # The window the user works in, with the keyboard.
    work = session.processes.start("work", ["xmessage", "-geometry", "400x200+100+100", "-title", "work", "работа"])
    try:
        wait_until("the user's window with the keyboard", gnome.focus, 10, ok=lambda f: f.startswith("work\t"))
        gnome.open_list()
        wait_for_value("the date menu's list open", gnome.list_open, True, 10)
        assert gnome.click(balance_notice("1250.75")[0]), "no notice to click in GNOME Shell's list"
        wait_until("the settings window from a click on the notice", lambda: session.settings_windows(program.pid),
                   20)
        # GNOME 43 closes its list for no notice with an action, and while
        # the list is open no window takes the keyboard: the user closes it
        # (Esc), and the settings window is then in front with the keyboard,
        # not under the window they worked in.
        session.run("xdotool", "key", "Escape", check=True)
        wait_for_value("the list closed", gnome.list_open, False, 10)
        wait_for_value("the window with the keyboard", gnome.focus, f"{APP}\t{program.pid}\ttop", 10)
    finally:
        work.stop()
    # One window: the app grid's menu offers no new one.
    assert gnome.new_window_offered("orvanta-balance.desktop") is False
    assert copies(programs.exe) == 1
    # "Принять" as a screen reader presses it (GNOME Shell frames the
    # window, and X clicks would need the frame's offset).
    assert session.accessible("do", program.pid, "Принять", "Press")[0] == 0
    wait_until("the settings window hidden", lambda: not session.settings_windows(program.pid), 10)
    # A second copy started by the desktop would have checked by now.
    check_shows(gnome, session, server, programs.exe, 4)
    assert server.request_count() == 2, "a click on the notice checked"
    assert copies(programs.exe) == 1


def test_every_check_shows_after_the_user_dismissed_a_notice_and_after_gnome_shell_restarted(
        gnome, session, programs, server):
    # From a GNOME Shell that has seen no other copy of the program: after
    # the click test's copy, GNOME 43 here at times lists the check's notice
    # after the dismissal without a banner (its tray idle, no banner queued).
    gnome.restart()
    program = programs.start("gnome")
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    # The user dismisses the notice from the list, once its banner went.
    banner_gone(gnome, session)
    assert gnome.click(balance_notice("1250.75")[0])
    wait_until("the settings window from the click", lambda: session.settings_windows(program.pid), 20)
    assert session.accessible("do", program.pid, "Принять", "Press")[0] == 0
    wait_for_value("the list after the click", lambda: gnome.kept(APP), [], 10)
    check_shows(gnome, session, server, programs.exe, 5)
    gnome.restart()
    check_shows(gnome, session, server, programs.exe, 6)


def test_the_quit_action_ends_the_program_with_0(gnome, session, programs):
    program = programs.start("gnome")
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    assert run_action(session, programs.exe, "quit") == 0
    assert program.wait_exit(20) == 0


@pytest.mark.parametrize("dark, lightness_ok", [(False, lambda v: v >= 70), (True, lambda v: v <= 30)],
                         ids=["light", "dark"])
def test_the_window_wears_gnomes_theme_read_at_the_start(gnome, session, programs, dark, lightness_ok):
    gnome.dark(dark)
    program = programs.start("gnome")
    # The user opens the window once the program is up: its start's notice.
    expect_shown(gnome, balance_notice("1250.75"), timeout=30)
    assert run_action(session, programs.exe, "settings") == 0
    window = wait_until("the settings window", lambda: session.settings_windows(program.pid), 20)[0][0]
    # GNOME's look comes through Qt's GTK platform theme, which the package
    # recommends.
    assert "/libqgtk3.so" in open(f"/proc/{program.pid}/maps").read(), "the program draws without GNOME's theme"
    wait_until("the window's mean lightness (0 to 100)", lambda: lightness(session, window), 10, ok=lightness_ok)
