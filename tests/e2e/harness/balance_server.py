"""The scripted balance server of the end-to-end tests and the demos, for
both fronts: HTTP on port 80 of a loopback address, each request answered
by the script of the moment.

  reply(text)      the body (UTF-8 here), sent in windows-1251 and named so
                   in Content-Type, as the provider's server sends it
  silent()         accepts and reads each request, never answers, holds the
                   connection until the server stops
  pairs(limit)     holds each request until the next has come (at most
                   `limit` s), then answers both: two copies started together
                   get their answers at the same moment
  stop(), start()  nobody listening: the connection is refused

Every request line is kept (`requests`). In a test it runs on threads of
the test's own process; `python3 -m harness.balance_server ADDRESS
[BODY_FILE]` runs it alone for a demo, the body read afresh for every request.
"""

import ipaddress
import socket
import sys
import threading
import time

from .waits import wait_until

PORT = 80
# Bound on each wait for request bytes, so a silent client cannot hold us.
READ_WAIT_SECONDS = 5
MAX_REQUEST_BYTES = 16384

SAMPLE_BODY = "ok\r\nBalance_after=1250.75\r\naccount=100234567\r\nusername=Петров\r\n"


def http_answer(body_bytes):
    return (
        b"HTTP/1.1 200 OK\r\n"
        b"Content-Type: text/plain; charset=windows-1251\r\n"
        b"Content-Length: %d\r\nConnection: close\r\n\r\n%s" % (len(body_bytes), body_bytes)
    )


def windows_1251(text):
    """The body as the provider's server encodes it; '?' for what it lacks."""
    return text.encode("cp1251", errors="replace")


class BalanceServer:
    def __init__(self, host, port=PORT, body_file=None, on_request=None):
        if not ipaddress.ip_address(host).is_loopback:
            raise ValueError(f"{host} is not a loopback address: tests send no traffic elsewhere")
        self.host, self.port, self.body_file, self.on_request = host, port, body_file, on_request
        self._lock = threading.Condition()
        self._requests = []
        self._listener = None
        self._thread = None
        self._mode, self._held = "reply", []
        self.reply(SAMPLE_BODY)

    # -- the script
    def reply(self, text):
        self.reply_bytes(http_answer(windows_1251(text)))

    def reply_bytes(self, whole_answer):
        """Sends these bytes as they are (status line, headers and body)."""
        with self._lock:
            self._release_held()
            self._mode, self._answer = "reply", whole_answer

    def silent(self):
        with self._lock:
            self._release_held()
            self._mode = "silent"

    def pairs(self, limit=4.0):
        """Pairs of requests, each answered with the reply set last."""
        with self._lock:
            self._release_held()
            self._mode, self._pair_limit = "pairs", limit

    # -- what it saw
    @property
    def requests(self):
        with self._lock:
            return list(self._requests)

    def request_count(self):
        with self._lock:
            return len(self._requests)

    def forget_requests(self):
        with self._lock:
            self._requests.clear()

    def wait_requests(self, count, timeout):
        return wait_until(f"at least {count} requests at the server", self.request_count, timeout,
                          ok=lambda n: n >= count)

    # -- listening
    def start(self):
        if self._listener:
            return self
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((self.host, self.port))
        listener.listen(16)
        listener.settimeout(0.1)
        self._listener = listener
        self._thread = threading.Thread(target=self._accept_loop, args=(listener,), daemon=True)
        self._thread.start()
        return self

    def stop(self):
        listener, self._listener = self._listener, None
        if listener:
            self._thread.join(5)
            listener.close()
        with self._lock:
            held, self._held = self._held, []
        for client, _ in held:
            client.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- inside
    def _accept_loop(self, listener):
        while self._listener is listener:
            try:
                client, _ = listener.accept()
            except (socket.timeout, OSError):
                self._answer_pairs_waited_out()
                continue
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        client.settimeout(READ_WAIT_SECONDS)
        head = b""
        try:
            while b"\r\n\r\n" not in head and len(head) < MAX_REQUEST_BYTES:
                data = client.recv(4096)
                if not data:
                    break
                head += data
        except OSError:
            pass
        if not head:
            client.close()
            return
        with self._lock:
            self._requests.append(head.split(b"\r\n")[0].decode("latin-1"))
            if self.on_request:
                self.on_request(len(self._requests), self._requests[-1])
            if self.body_file:
                self._answer = http_answer(windows_1251(open(self.body_file, encoding="utf-8").read()))
            if self._mode == "reply":
                answer = self._answer
            else:
                self._held.append((client, time.monotonic()))
                if self._mode == "pairs" and len(self._held) >= 2:
                    self._answer_held()
                return
        _send_and_close(client, answer)

    def _answer_pairs_waited_out(self):
        with self._lock:
            if self._mode == "pairs" and self._held and time.monotonic() - self._held[0][1] > self._pair_limit:
                self._answer_held()

    def _answer_held(self):
        held, self._held = self._held, []
        for client, _ in held:
            _send_and_close(client, self._answer)

    def _release_held(self):
        """Leaving a mode: a waiting pair is answered, a silent hold closed."""
        if self._mode == "pairs":
            self._answer_held()
        else:
            held, self._held = self._held, []
            for client, _ in held:
                client.close()


def _send_and_close(client, answer):
    try:
        client.sendall(answer)
    except OSError:
        pass
    client.close()


def main(argv):
    if len(argv) not in (2, 3):
        print(f"usage: {argv[0]} ADDRESS [BODY_FILE]", file=sys.stderr)
        return 2
    def show(number, line):
        print(f"request {number}: {line}", flush=True)

    server = BalanceServer(argv[1], body_file=argv[2] if len(argv) == 3 else None, on_request=show).start()
    print(f"listening on {argv[1]}:{PORT}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        return 0
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
