"""A signed setup, installed under Wine: built signed with a throw-away
certificate (as tools/make-release --sign builds it), it and everything it
holds carry the signature, and so do the uninstaller and the program that
an install writes. The uninstaller is no file of the setup: the setup writes
it at install time (NSIS's WriteUninstaller), so only an install shows which
one a user gets. Wine checks no signature: osslsigncode reads them."""

import os
import shutil
import subprocess
from pathlib import Path
from types import SimpleNamespace

import pytest

from harness.processes import Process
from harness.wine import copy_prefix, end_prefix_processes, wine_env

from setup.machine import Places, Waited, same_file, windows_path
from setup.setups import make_setup


@pytest.fixture(scope="module")
def signed(build, state, display, template, russian_env, version):
    """The signed setup, its throw-away certificate, and a prefix of its own
    with the setup installed silently; all removed at the module's end."""
    if not shutil.which("osslsigncode"):
        pytest.skip("osslsigncode is missing (tools/install-deps installs it)")
    source = Path(build["source"])
    folder = state / "signed"
    shutil.rmtree(folder, ignore_errors=True)
    secrets = folder / "secrets"
    subprocess.run([source / "tests/release/make-throwaway-secrets", secrets], check=True, capture_output=True,
                   timeout=120)
    # The signing tool reads the certificate's and the password's files by
    # their names; SOURCE_DATE_EPOCH fixes the signing time.
    env = dict(os.environ, BALANCE_SIGN_PKCS12=str(secrets / "code-signing.p12"),
               BALANCE_SIGN_PASSWORD_FILE=str(secrets / "code-signing.password"), SOURCE_DATE_EPOCH="1700000000")
    setup = make_setup(build, build["exe"], version, folder / "signed-setup.exe",
                       sign_tool=source / "tools/sign-windows-file", env=env)
    prefix = copy_prefix(template, folder / "prefix")
    prefix_env = wine_env(prefix, display.name, russian_env)
    install = Waited(Process(["wine", build["wait"], windows_path(setup), "/S"], folder / "install.log",
                             env=prefix_env), "the signed setup's silent install")
    try:
        yield SimpleNamespace(setup=setup, code=install.exit_code(120), places=Places(prefix),
                              certificate=secrets / "code-signing.pem", stage=folder / "signed-setup-stage",
                              source=source)
    finally:
        end_prefix_processes(prefix_env)
        shutil.rmtree(folder, ignore_errors=True)


def signatures(signed, *files):
    """check-signatures' verdict on these files: (exit code, its lines)."""
    result = subprocess.run([signed.source / "tests/release/check-signatures", signed.certificate, *files],
                            capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout + result.stderr


def test_signed_setup_and_every_file_it_holds_carry_the_signature(signed):
    code, report = signatures(signed, signed.setup)
    assert code == 0, report


def test_installed_uninstaller_and_program_are_signed(signed):
    assert signed.code == 0, f"the signed setup's silent install ended with {signed.code}"
    folder = signed.places.folder
    code, report = signatures(signed, folder / "uninstall.exe", folder / "balance.exe")
    assert code == 0, report


def test_installed_program_is_the_signed_one(signed):
    assert signed.code == 0, f"the signed setup's silent install ended with {signed.code}"
    assert same_file(signed.stage / "balance.exe", signed.places.exe)
