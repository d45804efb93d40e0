#!/usr/bin/env python3
"""Prints the notices that dunst received and has closed, oldest first, one
line each: id, application name, icon, expire time-out in ms, summary and
body, separated by tabs, with a line break in the body written as \\n.

Reads `dunstctl history` (JSON) from standard input.
"""
import json
import sys


def rows(history):
    """The lines of `dunstctl history`'s JSON, oldest first."""
    notices = [n for group in history.get("data", []) for n in group]
    for n in sorted(notices, key=lambda n: n["id"]["data"]):
        def field(name):
            return str(n.get(name, {}).get("data", "")).replace("\\", "\\\\").replace("\n", "\\n")
        timeout_ms = int(n.get("timeout", {}).get("data", 0)) // 1000
        yield "\t".join([field("id"), field("appname"), field("icon_path"), str(timeout_ms),
                         field("summary"), field("body")])


def main():
    for row in rows(json.load(sys.stdin)):
        print(row)


if __name__ == "__main__":
    main()
