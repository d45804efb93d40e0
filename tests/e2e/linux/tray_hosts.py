"""Tray hosts beside xfce4-panel (session.py): a host of StatusNotifierItems
only (sni_host.py, as KDE Plasma or lxqt-panel host them), lxqt-panel with
its status-notifier plugin, and trayer (an XEmbed tray only). Each returns
its process; session.stop_tray_host(process) ends it and waits for its
watcher to go."""

from pathlib import Path

from harness.waits import wait_until

from linux.session import HERE, PYTHON

LXQT_PANEL = "[General]\n__userfile__=true\npanels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\n\n" \
             "[statusnotifier]\ntype=statusnotifier\n"


def start_sni_host(session):
    host = session.processes.start("sni-host", [PYTHON, HERE / "sni_host.py"])
    wait_until("the StatusNotifierItem host registered", lambda: session.desktop_ok("host-ready"), 20)
    return host


def start_lxqt_panel(session):
    config = Path(session.env["XDG_CONFIG_HOME"]) / "lxqt/panel.conf"
    config.parent.mkdir(parents=True, exist_ok=True)
    config.write_text(LXQT_PANEL)
    panel = session.processes.start("lxqt-panel", ["lxqt-panel"])
    wait_until("lxqt-panel's StatusNotifierItem host", lambda: session.desktop_ok("host-ready"), 30)
    return panel


def start_trayer(session, edge="top"):
    trayer = session.processes.start("trayer", [
        "trayer", "--edge", edge, "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "28",
        "--SetDockType", "true"])
    wait_until("the XEmbed tray", lambda: session.desktop_ok("xembed-tray"), 20)
    return trayer
