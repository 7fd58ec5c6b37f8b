"""A minimal client of Firefox's Marionette protocol: JSON commands over TCP
on 127.0.0.1, each packet written as its length in bytes, a colon, and the
JSON text. Enough to open a session and install a temporary add-on."""

import json
import socket
import time

from harness import Failure


class Marionette:
    def __init__(self, port, timeout, still_running):
        """Connects to Firefox's Marionette port, retrying while Firefox
        starts; Failure when it does not answer within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._socket = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if not still_running():
                    raise Failure("Firefox ended before its Marionette port opened")
                if time.monotonic() > deadline:
                    raise Failure("Firefox's Marionette port %d did not open within %d s" % (port, timeout))
                time.sleep(0.2)
        self._socket.settimeout(timeout)
        self._buffer = b""
        self._next_id = 0
        hello = self._read()
        if not isinstance(hello, dict) or hello.get("marionetteProtocol") != 3:
            raise Failure("unexpected Marionette greeting: %r" % hello)

    def _read(self):
        while b":" not in self._buffer:
            self._receive()
        length, _, self._buffer = self._buffer.partition(b":")
        length = int(length)
        while len(self._buffer) < length:
            self._receive()
        packet, self._buffer = self._buffer[:length], self._buffer[length:]
        return json.loads(packet)

    def _receive(self):
        try:
            chunk = self._socket.recv(65536)
        except socket.timeout:
            raise Failure("Marionette did not answer in time")
        if not chunk:
            raise Failure("Firefox closed the Marionette connection")
        self._buffer += chunk

    def command(self, name, parameters):
        """The result of one command; Failure with Marionette's error."""
        self._next_id += 1
        text = json.dumps([0, self._next_id, name, parameters]).encode()
        self._socket.sendall(b"%d:%s" % (len(text), text))
        while True:
            answer = self._read()
            if answer[0] == 1 and answer[1] == self._next_id:
                break
        if answer[2]:
            raise Failure("Marionette %s failed: %s" % (name, json.dumps(answer[2])))
        return answer[3]

    def close(self):
        self._socket.close()
