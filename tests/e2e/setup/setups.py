"""Setups built in a test from the program the build made: a newer, an
older or a signed one, as the build makes its own (make-setup.cmake)."""

import subprocess


def make_setup(build, program, version, outfile, sign_tool=None, env=None):
    """A setup of this program under this version, built as the build does
    (its stage in a folder beside it). makensis refuses a setup named
    "setup.exe", for which Windows loads compatibility shims."""
    folder = outfile.parent
    folder.mkdir(parents=True, exist_ok=True)
    command = ["cmake", f"-DMAKENSIS={build['makensis']}", "-DTARGET=amd64-unicode", f"-DVERSION={version}",
               f"-DPROGRAM={program}", f"-DICON={build['icon']}", f"-DSCRIPT={build['setup_script']}",
               f"-DSTAGE={folder / (outfile.stem + '-stage')}", f"-DOUTFILE={outfile}"]
    if sign_tool:
        command.append(f"-DSIGN_TOOL={sign_tool}")
    result = subprocess.run([*command, "-P", build["make_setup"]], capture_output=True, text=True, timeout=300,
                            env=env)
    assert result.returncode == 0, f"building the setup {outfile} failed:\n{result.stdout}{result.stderr}"
    return outfile


def next_version(version):
    *head, last = version.split(".")
    return ".".join([*head, str(int(last) + 1)])
