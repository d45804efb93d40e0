"""The serving probe, through which every test reads the desktop, answers
as a probe started for each call does; a server that has died is replaced
by calls of their own, and quitting ends it."""

import subprocess

import pytest

from harness.wine import Probe

KEY = "Software\\Orvanta probe test"
NAME = "Имя с пробелом"


@pytest.fixture
def registry_value(wine):
    """A value whose name and text hold spaces and Cyrillic letters, taken
    out again after the test."""
    reg = ["wine", "reg"]
    subprocess.run(reg + ["add", f"HKCU\\{KEY}", "/v", NAME, "/d", "Значение с пробелом", "/f"], env=wine.env,
                   capture_output=True, timeout=60, check=True)
    yield
    subprocess.run(reg + ["delete", f"HKCU\\{KEY}", "/f"], env=wine.env, capture_output=True, timeout=60)


@pytest.fixture
def own_probe(build, wine, state):
    probe = Probe(build["probe"], wine.env, state / "own-probe.log")
    yield probe
    probe.quit()


@pytest.mark.parametrize("args, expected", [
    (("registry", KEY, NAME), (0, "type=1 size=40 Значение с пробелом\n")),
    (("registry", KEY, "missing"), (0, "none\n")),
    (("no-such-command",), (2, "")),
    (("registry", KEY), (2, "")),
], ids=["value-with-spaces-and-cyrillic", "value-not-there", "unknown-command", "missing-argument"])
def test_serving_probe_answers_as_a_probe_of_its_own(own_probe, registry_value, args, expected):
    assert own_probe.once(*args) == expected
    assert own_probe.call(*args) == expected
    assert own_probe.process.poll() is None, "the serving probe ended"


def test_calls_after_the_serving_probe_died_start_probes_of_their_own(own_probe, registry_value):
    own_probe.process.kill()
    own_probe.process.wait(10)
    assert own_probe.call("registry", KEY, NAME) == (0, "type=1 size=40 Значение с пробелом\n")


def test_quit_ends_the_serving_probe(own_probe):
    assert own_probe.call("registry", KEY, "missing") == (0, "none\n")
    own_probe.quit()
    assert own_probe.process.poll() is not None
