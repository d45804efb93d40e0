"""A Wayland desktop (headless weston) whose tray host hosts
StatusNotifierItems only, as KDE Plasma's or GNOME's with its tray
extension, and dunst as its notification server: the program runs as an
X11 client through XWayland when it can, on Wayland itself when not."""

import signal

import pytest

from harness.waits import wait_until

from linux.own_session import icon_path
from linux.session import APP, BALANCE_TEXT, CHECK_RUN, MENU
from linux.weston import Weston, platform_of


@pytest.fixture(scope="module")
def weston(session):
    compositor = Weston(session)
    yield compositor
    compositor.stop()


@pytest.fixture
def sni_host(session):
    host = session.start_sni_host()
    yield host
    session.stop_tray_host(host)


@pytest.mark.parametrize("xwayland, platform", [(True, "libqxcb.so"), (False, "libqwayland-generic.so")],
                         ids=["with-xwayland", "wayland-alone"])
def test_the_program_shows_its_item_menu_and_notice_on_its_platform(
        session, weston, sni_host, programs, xwayland, platform):
    before = len(session.notices())
    program = programs.start("wayland", env=weston.env(xwayland))
    item = session.wait_item(program.pid)
    notice = session.wait_notices(before + 1)[-1]
    assert (notice.app, notice.icon, notice.timeout_ms, notice.text) == (
        APP, icon_path(programs.exe), 5000, BALANCE_TEXT)
    assert platform_of(program.pid) == platform
    assert session.menu(item) == MENU


def test_through_xwayland_the_window_opens_with_the_box_focused_and_the_box_switches_the_entry(
        session, weston, sni_host, programs, autostart):
    program = programs.start("wayland", env=weston.env(xwayland=True))
    item = session.wait_item(program.pid)
    session.click(item, "Настройки")
    # Shown, active, the box focused: what a keyboard user needs.
    focused_box = f"  check box\t{CHECK_RUN}\tfocused"
    wait_until("the window with the box focused, over AT-SPI", lambda: session.accessible_windows(program.pid), 20,
               ok=lambda tree: focused_box in tree.splitlines())
    # The headless compositor has no keyboard that XWayland would take keys
    # from: the box is toggled as a screen reader toggles it (which, like
    # every way of toggling it, changes the entry).
    entry = autostart / f"{programs.exe.name}.desktop"
    assert session.accessible("do", program.pid, CHECK_RUN, "Toggle")[0] == 0, "no Toggle action on the box"
    wait_until(f"the autostart entry {entry}", lambda: entry.exists() and entry.stat().st_size > 0, 10)
    assert session.accessible("do", program.pid, CHECK_RUN, "Toggle")[0] == 0, "no Toggle action on the box"
    wait_until(f"the autostart entry {entry} removed", lambda: not entry.exists(), 10)


def test_through_xwayland_exit_in_the_menu_ends_the_program_with_0(session, weston, sni_host, programs):
    program = programs.start("wayland", env=weston.env(xwayland=True))
    session.click(session.wait_item(program.pid), "_Выход")
    assert program.wait_exit(20) == 0


def test_on_wayland_alone_activation_shows_the_window_and_sigterm_ends_with_0(session, weston, sni_host, programs):
    program = programs.start("wayland", env=weston.env(xwayland=False))
    session.activate(session.wait_item(program.pid))
    wait_until("the settings window shown, over AT-SPI", lambda: session.accessible_windows(program.pid), 20,
               ok=lambda tree: tree.startswith(f"dialog\t{APP}\t"))
    program.signal(signal.SIGTERM)
    assert program.wait_exit(20) == 0
