"""The real binary spoken aloud under Xvfb: the words reach a stand-in
speech-dispatcher on a private socket as the display window is worked with
the keyboard; without a service, one warning and the program goes on."""

import os
import shutil
import socket
import tempfile
import threading
import unittest

import qv_e2e

TIMEOUT = qv_e2e.DEADLINE


class SsipStandIn:
    """Speaks enough SSIP for the client library and records each message."""

    def __init__(self):
        # A socket address holds about 100 bytes; TMPDIR may be longer.
        base = os.environ.get("TMPDIR", "/tmp")
        self.dir = tempfile.mkdtemp(prefix="qv-ssip-", dir=base if len(base) < 60 else "/tmp")
        self.path = os.path.join(self.dir, "speechd.sock")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.spoken = []
        self.changed = threading.Condition()
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    @property
    def address(self):
        return "unix_socket:" + self.path

    def serve(self):
        while self.running:
            try:
                conn, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self.client, args=(conn,), daemon=True).start()

    def client(self, conn):
        buffer = b""
        message = None
        conn.settimeout(0.2)
        with conn:
            while self.running:
                try:
                    data = conn.recv(4096)
                except socket.timeout:
                    continue
                except OSError:
                    return
                if not data:
                    return
                buffer += data
                while b"\r\n" in buffer:
                    line, buffer = buffer.split(b"\r\n", 1)
                    if message is not None:
                        if line == b".":
                            with self.changed:
                                self.spoken.append(b"\n".join(message).decode())
                                self.changed.notify_all()
                            message = None
                            conn.sendall(b"225-1\r\n225 OK MESSAGE QUEUED\r\n")
                        else:
                            message.append(line[1:] if line.startswith(b"..") else line)
                    elif line.upper() == b"SPEAK":
                        message = []
                        conn.sendall(b"230 OK RECEIVING DATA\r\n")
                    elif line.upper() == b"QUIT":
                        conn.sendall(b"231 HAPPY HACKING\r\n")
                    else:
                        conn.sendall(b"200 OK\r\n")

    def wait_last(self, text, timeout=TIMEOUT):
        with self.changed:
            self.changed.wait_for(lambda: self.spoken and self.spoken[-1] == text, timeout)
            return self.spoken[-1] if self.spoken else None

    def stop(self):
        self.running = False
        self.listener.close()
        self.thread.join()
        shutil.rmtree(self.dir, ignore_errors=True)


class SpeechSession(qv_e2e.Session):
    def __init__(self, speech_env, **kwargs):
        super().__init__(**kwargs)
        self.speech_env = speech_env

    def env(self):
        env = super().env()
        env.update(self.speech_env)
        return env


@qv_e2e.linux_only("speech-dispatcher is Linux's speech service; Windows speaks through SAPI")
class SpeechTest(qv_e2e.SessionTestCase):
    def open_speaking(self, speech_env, args):
        session = SpeechSession(speech_env, args=args)
        self.addCleanup(session.close)
        session.start()
        if session.wait_window() is None:
            out, err = session.output()
            self.fail("no window appeared\nstdout:\n%s\nstderr:\n%s" % (out, err))
        return session

    def test_the_display_window_by_ear(self):
        service = SsipStandIn()
        self.addCleanup(service.stop)
        session = self.open_speaking({"SPEECHD_ADDRESS": service.address},
                                     ["-game", "doom", "-speech"])
        title = "Quillvane Doom Setup ver 3.1.0"
        self.assertEqual(service.wait_last(title + ". Main Menu. Configure Display, button"),
                         title + ". Main Menu. Configure Display, button")
        steps = [
            ("Return", "Display Configuration. Full screen, check box, checked"),
            ("space", "not checked"),
            ("Down", "Window size. 320x240, radio button, not selected"),
            ("Right", "512x400, radio button, not selected"),
            ("space", "selected"),
            ("Escape", "Configure Display, button"),
            ("Escape", "Exiting setup. Save settings? Yes, button"),
            ("Down", "No, button"),
        ]
        for key, words in steps:
            session.key(key)
            self.assertEqual(service.wait_last(words), words, "after " + key)
        session.key("Return")
        _, err = self.assert_exit(session, 0)
        self.assertNotIn("Speech:", err)

    def test_no_service_gives_one_warning_and_the_program_goes_on(self):
        missing = tempfile.mkdtemp(prefix="qv-nossip-", dir="/tmp")
        self.addCleanup(shutil.rmtree, missing, True)
        session = self.open_speaking(
            {"SPEECHD_ADDRESS": "unix_socket:" + os.path.join(missing, "none.sock"),
             "QUILLVANE_SPEECH": "1"},
            ["-game", "doom"])
        session.key("Down", "Up", "Return", "space", "Escape", "Escape", "Down", "Return")
        _, err = self.assert_exit(session, 0)
        warnings = [line for line in err.splitlines() if line.startswith("Speech:")]
        self.assertEqual(len(warnings), 1, err)
        self.assertIn("speech-dispatcher could not be reached", warnings[0])

    def test_off_unless_asked_for_or_a_screen_reader_runs(self):
        service = SsipStandIn()
        self.addCleanup(service.stop)
        session = self.open_speaking({"SPEECHD_ADDRESS": service.address,
                                      "QUILLVANE_SPEECH": "0"},
                                     ["-game", "doom", "-speech"])
        # -speech wins over QUILLVANE_SPEECH=0: the player asked on the
        # command line.
        words = "Quillvane Doom Setup ver 3.1.0. Main Menu. Configure Display, button"
        self.assertEqual(service.wait_last(words), words)
        session.key("Escape", "Down", "Return")
        self.assert_exit(session, 0)

        quiet = SsipStandIn()
        self.addCleanup(quiet.stop)
        session = self.open_speaking({"SPEECHD_ADDRESS": quiet.address}, ["-game", "doom"])
        session.key("Escape", "Down", "Return")
        _, err = self.assert_exit(session, 0)
        self.assertEqual(quiet.spoken, [], "no bus, no screen reader: silent")
        self.assertNotIn("Speech:", err)


if __name__ == "__main__":
    unittest.main()
