"""KDE Plasma 5.27, its own tray host and notification server, on a display
and session bus of this module's own. Skipped where Plasma's packages are
not installed (tools/install-deps leaves them out)."""

import signal

import pytest

from harness.waits import wait_for_value, wait_until

from linux import plasma
from linux.own_session import install_menu_entry, module_session
from linux.session import APP

pytestmark = pytest.mark.skipif(not plasma.installed(),
                                reason=f"KDE Plasma is not installed (packages: {plasma.PACKAGES})")


@pytest.fixture(scope="module")
def own_session(build, state):
    with module_session(build.state("linux-plasma"), state / "programs", dunst=False) as own:
        yield own


@pytest.fixture(scope="module")
def session(own_session):
    """This module's session: the shared fixtures' programs come from it."""
    return own_session.session


@pytest.fixture(scope="module")
def desktop(session, run_exe):
    # Plasma starts the program named in a notice's desktop-entry hint from
    # the menu entry: installed first.
    entry = install_menu_entry(session, run_exe)
    started = plasma.Plasma(session).start()
    yield started
    started.stop()
    entry.unlink()


def test_plasmas_tray_reads_the_items_title(desktop, session, programs):
    item = session.wait_item(programs.start("plasma").pid)
    assert session.desktop("title", item.service, item.path) == (0, APP)


@pytest.fixture
def empty_history(desktop):
    """Plasma's history without the notices of other tests' copies, whose
    buttons would answer to no program."""
    desktop.restart_plasmashell()
    return desktop


def test_a_click_on_the_kept_notice_in_the_history_opens_the_settings_window_in_front(
        empty_history, session, programs):
    desktop = empty_history
    program = programs.start("plasma")
    session.wait_item(program.pid)
    wait_until("the start's popup", desktop.popup_shown, 20)
    wait_until("the popup gone after its time", lambda: not desktop.popup_shown(), 20)
    x, y, _, _ = desktop.open_history()
    # The notice's "Настройки" (its default action), at the right of the
    # history's first notice.
    session.run("xdotool", "mousemove", str(x + 384), str(y + 176), "click", "1", check=True)
    window = wait_until("the settings window from the history", lambda: session.settings_windows(program.pid), 20)
    # In front with the keyboard: raised with the token Plasma sends with
    # the click.
    wait_for_value("the active window", lambda: active_window(session), int(window[0][0]), 10)
    assert session.accessible("do", program.pid, "Принять", "Press")[0] == 0
    wait_until("the settings window hidden", lambda: not session.settings_windows(program.pid), 10)
    program.signal(signal.SIGTERM)
    assert program.wait_exit(20) == 0


def active_window(session):
    return int(session.run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=True).stdout.split()[-1], 16)
