"""The demo of the Windows program: the program under Wine on a virtual
desktop with a task bar, against the scripted balance server (its sample
reply, a Cyrillic name sent in windows-1251); saves a picture of the
balloon and prints the notice read back from it, then ends the program by
its menu. Stops everything it started.

  demo.py [--build DIR] PICTURE"""

import argparse
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from harness.processes import Process  # noqa: E402
from windows.desktop import BALANCE_NOTICE  # noqa: E402
from windows.session import SOURCE, WindowsSession  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=SOURCE / "build/windows")
    parser.add_argument("picture")
    args = parser.parse_args(argv)
    with WindowsSession(args.build) as session:
        desktop = session.desktop
        program = Process(["wine", session.paths["exe"]], session.folder / "program.log", env=session.wine.env)
        try:
            desktop.wait_icon()
            desktop.wait_balloon(BALANCE_NOTICE)
            # The lower right corner of the desktop: the balloon over the tray.
            subprocess.run(["import", "-window", session.wine.x_window(), "-gravity", "SouthEast", "-crop",
                            "560x170+0+0", "+repage", str(args.picture)], env=session.wine.env, check=True,
                           timeout=30)
            print("Notice shown by the program (read back from its balloon):")
            seen = next(text for text in desktop.balloons() if text == BALANCE_NOTICE)
            print(seen.replace("\\r", "\n"))
            desktop.menu_pick("в")
            program.wait_exit(30, "the program to end by its menu")
        finally:
            program.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
