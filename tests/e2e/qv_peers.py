"""Game servers and a master server of the query protocol on 127.0.0.1, for
the end-to-end tests and the screenshots of the server browser."""

import socket
import struct
import threading

QUERY = 13
QUERY_RESPONSE = 14
MASTER_LIST_REQUEST = 2
MASTER_LIST = 3


def message(kind):
    """A datagram holding only its 16-bit message type."""
    return struct.pack(">H", kind)


def server_info(description, players=0, limit=4, mode=2, mission=1, running=0):
    """A server's answer to a query; by default an empty Doom II server."""
    return (message(QUERY_RESPONSE) + b"3.1.0\0" + bytes([running, players, limit, mode, mission])
            + description.encode() + b"\0\x01QUILLVANE_DOOM_0\0")


class Peer:
    """A UDP socket on 127.0.0.1 answering whole request datagrams with the
    datagram given for them, from a thread of its own, until stopped.

    A held peer counts the requests but keeps its answers back until
    released, so a test can look at the program before they arrive."""

    def __init__(self, answers, held=False):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.1)
        self.answers = answers
        self.stopping = False
        self.released = threading.Event()
        if not held:
            self.released.set()
        self.asked = threading.Condition()
        self.requests = 0  # requests received that have an answer
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    @property
    def address(self):
        return "127.0.0.1:%d" % self.sock.getsockname()[1]

    def run(self):
        pending = []
        while not self.stopping:
            if self.released.is_set():
                for reply, sender in pending:
                    self.sock.sendto(reply, sender)
                pending = []
            try:
                data, sender = self.sock.recvfrom(2048)
            except socket.timeout:
                continue
            reply = self.answers.get(data)
            if reply:
                pending.append((reply, sender))
                with self.asked:
                    self.requests += 1
                    self.asked.notify_all()

    def wait_requests(self, count, timeout):
        """True once `count` answerable requests have come in."""
        with self.asked:
            return self.asked.wait_for(lambda: self.requests >= count, timeout)

    def release(self):
        self.released.set()

    def stop(self):
        self.stopping = True
        self.thread.join()
        self.sock.close()


class Servers:
    """Game servers answering with the given replies, and a master server
    listing them in that order (held back until released if `hold_master`;
    the servers' answers likewise if `hold_servers`); a context manager that
    stops them all."""

    def __init__(self, replies, hold_master=False, hold_servers=False):
        self.servers = [Peer({message(QUERY): reply}, held=hold_servers) for reply in replies]
        listing = message(MASTER_LIST) + b"".join(
            s.address.encode() + b"\0" for s in self.servers)
        self.master = Peer({message(MASTER_LIST_REQUEST): listing}, held=hold_master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for peer in self.servers + [self.master]:
            peer.stop()
