# Desktop sessions of GNOME Shell and KDE Plasma on the test's Xvfb display,
# on the test's session bus; sourced by linux-e2e, inside its session (uses
# its state folder, wait_for, stop and dbus).
#
#   start_gnome_shell [appindicator]
#                   GNOME Shell 43 as an X11 compositor, its own notification
#                   server; with "appindicator" the AppIndicator extension
#                   (ubuntu-appindicators@ubuntu.com) gives it a tray, as
#                   Ubuntu enables it, without it there is no tray at all, as
#                   in plain GNOME. The test's own extension
#                   (gnome-shell-notices@orvanta.invalid) reads its notification
#                   list and banner: shell_notices.
#   stop_gnome_shell
#   start_plasma    KDE Plasma 5.27: kwin_x11, kded5 (the StatusNotifierWatcher)
#                   and plasmashell (tray, notification server and history); plasmashell
#                   needs the desktop's shell package from plasma-desktop
#   stop_plasma
#
# Each expects no other notification server or tray host on the bus, and
# leaves none behind when stopped. Process ids go to the state folder
# (system-bus, gnome-shell, xsettings, kwin, kded, plasmashell), so the
# test's cleanup stops them too. A program started for the desktop gets its
# environment from gnome_env or plasma_env (the desktop's name, which Qt
# chooses its platform theme by).

# A stand-in for the system bus: GNOME Shell refuses to start without one,
# and Plasma's parts ask it for power and network state.
start_system_bus() {
  alive "$state/system-bus.pid" && return 0
  local address
  address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 --nopidfile 3>"$state/system-bus.pid" |
    head -1)
  [ -n "$address" ] || fail "no stand-in for the system bus"
  export DBUS_SYSTEM_BUS_ADDRESS=$address
}

gnome_extensions_dir="$XDG_DATA_HOME/gnome-shell/extensions"

start_gnome_shell() {
  local extensions="'gnome-shell-notices@orvanta.invalid'"
  [ "${1:-}" = appindicator ] && extensions+=", 'ubuntu-appindicators@ubuntu.com'"
  start_system_bus
  mkdir -p "$gnome_extensions_dir"
  rm -rf "$gnome_extensions_dir/gnome-shell-notices@orvanta.invalid"
  cp -r "$helpers/gnome-shell-notices@orvanta.invalid" "$gnome_extensions_dir/"
  # Read when the shell starts: the extensions, no welcome tour, and no
  # screen lock or blanking during a long run.
  gsettings set org.gnome.shell enabled-extensions "[$extensions]"
  gsettings set org.gnome.shell welcome-dialog-last-shown-version "'999'" 2>/dev/null || true
  gsettings set org.gnome.desktop.session idle-delay 0
  gsettings set org.gnome.desktop.screensaver lock-enabled false
  gsettings set org.gnome.desktop.notifications show-banners true
  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 setsid gnome-shell --x11 --replace >"$state/gnome-shell.log" 2>&1 \
    </dev/null &
  echo $! >"$state/gnome-shell.pid"
  wait_for 60 "GNOME Shell's notification server" eval \
    'alive "$state/gnome-shell.pid" || fail "GNOME Shell ended: $(tail -5 "$state/gnome-shell.log")"; dbus name-owned org.freedesktop.Notifications'
  wait_for 30 "GNOME Shell's test extension" dbus name-owned org.orvanta.Test.GnomeShellNotices
  # GNOME's settings daemon for X11 programs: its font, theme and icons
  # reach GTK (and Qt through its GTK platform theme) as XSETTINGS.
  setsid /usr/libexec/gsd-xsettings >"$state/xsettings.log" 2>&1 </dev/null &
  echo $! >"$state/xsettings.pid"
  wait_for 20 "GNOME's XSETTINGS" dbus selection-owned _XSETTINGS_S0
  [ "${1:-}" = appindicator ] && wait_for 30 "the AppIndicator extension's tray" dbus host-ready
  # Out of the overview the shell starts in, without the notice it shows
  # for a session as root.
  wait_for 10 "GNOME Shell's start notices" eval 'shell_notices List | grep -q .'
  shell_notices Settle >/dev/null
  return 0
}

stop_gnome_shell() {
  stop "$state/xsettings.pid"
  stop "$state/gnome-shell.pid"
  wait_for 10 "GNOME Shell gone from the bus" eval \
    '! dbus name-owned org.freedesktop.Notifications && ! dbus name-owned org.kde.StatusNotifierWatcher'
}

# shell_notices METHOD [ARG]: the test extension's List (one line a notice:
# application, title, body), Banner or Click.
shell_notices() {
  local method=$1
  shift
  gdbus call --session --dest org.orvanta.Test.GnomeShellNotices --object-path /org/orvanta/Test/GnomeShellNotices \
    --method "org.orvanta.Test.GnomeShellNotices.$method" "$@" |
    /usr/bin/python3 -c 'import sys
from gi.repository import GLib
for value in GLib.Variant.parse(None, sys.stdin.read().strip(), None, None).unpack():
    print("\n".join(value) if isinstance(value, list) else value)'
}

gnome_env() { XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome "$@"; }
plasma_env() { XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true "$@"; }

start_plasma() {
  start_system_bus
  # No OpenGL on Xvfb: kwin composites with XRender.
  KWIN_COMPOSE=X XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true setsid kwin_x11 --replace \
    >"$state/kwin.log" 2>&1 </dev/null &
  echo $! >"$state/kwin.pid"
  wait_for 30 "KWin" dbus name-owned org.kde.KWin
  XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true setsid kded5 >"$state/kded.log" 2>&1 </dev/null &
  echo $! >"$state/kded.pid"
  wait_for 30 "kded5's StatusNotifierWatcher" dbus name-owned org.kde.StatusNotifierWatcher
  XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true setsid plasmashell >"$state/plasmashell.log" 2>&1 \
    </dev/null &
  echo $! >"$state/plasmashell.pid"
  wait_for 60 "Plasma's notification server" eval \
    'alive "$state/plasmashell.pid" || fail "plasmashell ended: $(tail -5 "$state/plasmashell.log")"; dbus name-owned org.freedesktop.Notifications'
  wait_for 30 "Plasma's tray" dbus host-ready
}

stop_plasma() {
  stop "$state/plasmashell.pid"
  stop "$state/kded.pid"
  stop "$state/kwin.pid"
  wait_for 10 "Plasma gone from the bus" eval \
    '! dbus name-owned org.freedesktop.Notifications && ! dbus name-owned org.kde.StatusNotifierWatcher'
}
