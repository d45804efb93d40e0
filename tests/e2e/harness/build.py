"""The build tree a run tests: E2E_BUILD, or the preset's folder. CMake
writes e2e.json there with the paths of what the tests run (the program,
the probe, the setup, the loopback address the program was built for)."""

import json
import os
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[3]
# The tree of the run, once a fixture has opened it: where failures go.
current = None


class BuildTree:
    def __init__(self, preset):
        self.path = Path(os.environ.get("E2E_BUILD") or SOURCE / "build" / preset).resolve()
        record = self.path / "e2e.json"
        if not record.exists():
            raise FileNotFoundError(f"{record} is missing: build the {preset} preset first "
                                    f"(cmake --preset {preset} && cmake --build --preset {preset})")
        self.paths = json.loads(record.read_text())
        global current
        current = self.path

    def __getitem__(self, key):
        return self.paths[key]

    def state(self, *parts):
        """A folder of this run inside the build tree."""
        folder = self.path.joinpath("e2e", *parts)
        folder.mkdir(parents=True, exist_ok=True)
        return folder
