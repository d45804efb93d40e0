"""The unit tests of the settings window that need a top-level window (and
so a display), run on this suite's display and Wine desktop."""

import re
import subprocess


def test_settings_window_unit_tests_pass_on_the_desktop(build, wine):
    result = subprocess.run(["wine", build["shell_tests"], "--gtest_filter=Form.*"], env=wine.env,
                            capture_output=True, text=True, timeout=120)
    out = result.stdout + result.stderr
    passed = re.search(r"\[  PASSED  \] (\d+)", out)
    assert result.returncode == 0 and passed and int(passed.group(1)) > 0, f"shell_tests Form.*:\n{out}"
    assert not re.search(r"SKIPPED|FAILED", out), f"shell_tests Form.*:\n{out}"
