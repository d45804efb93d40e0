"""Bounded waits on a condition. Each reports what it waited for and the last
value it saw, so a failure says what was expected and what was there."""

import time

POLL_SECONDS = 0.1


class _Unset:
    def __repr__(self):
        return "(nothing: every look raised)"


def wait_until(what, look, timeout, ok=bool, poll=POLL_SECONDS):
    """Calls look() until ok(value) holds; returns that value. Fails with the
    last value seen after `timeout` seconds. An exception raised by look()
    counts as a miss (the thing looked at may not exist yet)."""
    __tracebackhide__ = True
    end = time.monotonic() + timeout
    seen, error = _Unset(), None
    while True:
        try:
            seen = look()
            error = None
            if ok(seen):
                return seen
        except Exception as e:  # noqa: BLE001 - a look may fail until the thing exists
            error = e
        if time.monotonic() >= end:
            detail = f"; last look raised {error!r}" if error else ""
            raise AssertionError(f"expected {what} within {timeout} s; last seen: {seen!r}{detail}")
        time.sleep(poll)


def wait_for_value(what, look, expected, timeout, poll=POLL_SECONDS):
    """wait_until look() == expected, with both in the failure message."""
    __tracebackhide__ = True
    return wait_until(f"{what} to be {expected!r}", look, timeout, ok=lambda v: v == expected, poll=poll)


def holds(what, look, seconds, ok=bool, poll=POLL_SECONDS):
    """ok(look()) stays true for `seconds` (what a key or event that must
    change nothing is given to take effect). Fails at the first value that
    breaks it."""
    __tracebackhide__ = True
    end = time.monotonic() + seconds
    while True:
        seen = look()
        if not ok(seen):
            raise AssertionError(f"expected {what} to hold for {seconds} s; it broke with: {seen!r}")
        if time.monotonic() >= end:
            return seen
        time.sleep(poll)
