#!/usr/bin/python3
# atspi_test.py: the real tapwright read and worked over AT-SPI, as a screen reader does, on a
# private Xvfb, D-Bus session and AT-SPI bus of its own.
#
#   atspi_test.py --tool PATH --recorder PATH --url URL --credit TEXT [unittest arguments]
#
# Needs (Debian): xvfb dbus at-spi2-core python3-pyatspi libgail-common libatk-adaptor
# x11-utils, and orca for the class Orca; exits with 77 (skipped) when one is missing, and Orca's
# tests skip without orca. The session lives as long as this process; each test starts its own
# tool.
import argparse
import contextlib
import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SKIPPED = 77
# Generous: only a failure waits these out, and the suite runs in parallel on a busy machine.
DEADLINE = 20.0
ARGS = None


def die_with_this_process():
    """In a child before exec: SIGTERM when the test process ends, even when it is killed."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_for(condition, deadline=DEADLINE, pump=None, what="condition"):
    """Polls condition() (running pump() between polls) until it holds; False at the deadline."""
    end = time.monotonic() + deadline
    while True:
        if condition():
            return True
        if time.monotonic() >= end:
            return bool(condition())
        if pump:
            pump()
        time.sleep(0.005)


class Session:
    """Xvfb, a D-Bus session and the AT-SPI bus launcher, all private to this process."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="tw-atspi-")
        self.children = []
        try:
            self._start_all()
        except BaseException:
            self.close()
            raise

    def _start_all(self):
        read, write = os.pipe()
        self.xvfb = self._start(["Xvfb", "-displayfd", str(write), "-noreset", "-nolisten", "tcp",
                                 "-screen", "0", "1024x768x24"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb reported no display")
        os.environ["DISPLAY"] = ":" + number
        # The tool's and this process's clients find the buses through these.
        os.environ["HOME"] = os.path.join(self.work, "home")
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(self.work, "run")
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.work, "home", ".config")
        for folder in (os.environ["HOME"], os.environ["XDG_RUNTIME_DIR"]):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        for name in ("GTK_MODULES", "NO_AT_BRIDGE", "GNOME_ACCESSIBILITY", "AT_SPI_BUS_ADDRESS"):
            os.environ.pop(name, None)
        bus = self._start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           "--print-address=1"], stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon reported no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # Puts the AT-SPI bus's address on the root window, as on a desktop; it answers on the
        # session bus before it has done that.
        log = os.path.join(self.work, "launcher.log")
        with open(log, "w") as launcher_log:
            launcher = self._start([LAUNCHER, "--launch-immediately"], stderr=launcher_log)
        if not wait_for(lambda: self.status() is not None and self.bus_on_display()):
            with open(log) as launcher_log:
                raise RuntimeError("the AT-SPI bus launcher did not come up (%s): %s" % (
                    "running" if launcher.poll() is None else "ended", launcher_log.read()))

    def _start(self, argv, **kwargs):
        # Nothing of ctest's output pipes, which would keep ctest waiting for a child left over.
        options = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        options.update(kwargs)
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL,
                                 preexec_fn=die_with_this_process, **options)
        self.children.append(child)
        return child

    def bus_on_display(self):
        found = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], capture_output=True, text=True)
        return "unix:" in found.stdout

    def status(self):
        """org.a11y.Status as (IsEnabled, ScreenReaderEnabled); None while nobody answers."""
        # Asked of the launcher only once it owns its name: a call before would have D-Bus
        # start another launcher, which would take the name from ours.
        owner = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
             "org.a11y.Bus"], capture_output=True, text=True)
        if "true" not in owner.stdout:
            return None
        reply = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
             "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.GetAll",
             "org.a11y.Status"], capture_output=True, text=True)
        if reply.returncode != 0:
            return None
        return ("'IsEnabled': <true>" in reply.stdout,
                "'ScreenReaderEnabled': <true>" in reply.stdout)

    def set_status(self, enabled, screen_reader):
        for name, value in (("IsEnabled", enabled), ("ScreenReaderEnabled", screen_reader)):
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                            "--object-path", "/org/a11y/bus", "--method",
                            "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", name,
                            "<%s>" % ("true" if value else "false")],
                           check=True, capture_output=True)

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        shutil.rmtree(self.work, ignore_errors=True)


class XKeys:
    """The test's own X connection: keys pressed through XTest, and the keyboard focus."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.c_int)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.display:
            raise RuntimeError("cannot open the test's display")

    def key(self, keysym, down):
        keycode = self.x11.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, keycode, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)

    def set_focus(self, window):
        self.x11.XSetInputFocus(self.display, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        self.x11.XSync(self.display, 0)

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def close(self):
        self.x11.XCloseDisplay(self.display)


XK_F2 = 0xFFBF
XK_TAB = 0xFF09
XK_SPACE = 0x20
XK_RETURN = 0xFF0D
SESSION = None
pyatspi = None
GLib = None


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


class Tool:
    """The real tapwright in the session; env changes on top of the test's environment."""

    def __init__(self, env=None, unset=()):
        environment = dict(os.environ)
        for name in unset:
            environment.pop(name, None)
        environment.update(env or {})
        self.log = tempfile.TemporaryFile(dir=SESSION.work)
        self.process = subprocess.Popen([ARGS.tool], env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log,
                                        preexec_fn=die_with_this_process)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def maps(self):
        try:
            with open("/proc/%d/maps" % self.process.pid) as maps:
                return maps.read()
        except OSError:
            return ""

    def mapped(self):
        """Whether the window is on the screen: the modules load before it is made."""
        found = subprocess.run(["xwininfo", "-name", "Tapwright"], capture_output=True,
                               text=True)
        return "Map State: IsViewable" in found.stdout

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(DEADLINE)
        if status != 0:
            print("tapwright's output:\n" + self.output(), file=sys.stderr)
        self.log.close()
        return status


class ToolCase(unittest.TestCase):
    """A tool per test, with the desktop's accessibility switched on as a screen reader does."""

    def setUp(self):
        SESSION.set_status(True, True)
        self.tool = Tool(env=self.tool_env())
        self.app = None
        self.assertTrue(wait_for(self.find_app, pump=pump),
                        "tapwright did not appear on the AT-SPI bus; bridge loaded: %s, "
                        "output: %s" % ("/libatk-bridge.so" in self.tool.maps(), self.tool.output()))

    def tool_env(self):
        return {}

    def tearDown(self):
        self.assertEqual(self.tool.close(), 0, "tapwright's exit status")

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "tapwright" and app.get_process_id() == \
                    self.tool.process.pid and app.childCount > 0:
                self.app = app
                return True
        return False

    def find(self, role, name):
        found = pyatspi.findDescendant(
            self.app, lambda o: o is not None and o.getRole() == role and o.name == name)
        self.assertIsNotNone(found, "no %s named %r" % (role, name))
        return found


def related_objects(obj, relation):
    """The targets of obj's relations of this type."""
    targets = []
    for rel in obj.getRelationSet():
        if rel.getRelationType() == relation:
            targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return targets


def related(obj, relation):
    return [target.name for target in related_objects(obj, relation)]


class Controls(ToolCase):
    def test_fields_carry_their_captions_hints_and_units(self):
        hint = "Press F11 to get X, Y"
        cases = [
            # role, name, caption (labelled by), description, described by
            (pyatspi.ROLE_TEXT, "X", "X:", hint, [hint]),
            (pyatspi.ROLE_TEXT, "Y", "Y:", hint, [hint]),
            (pyatspi.ROLE_SPIN_BUTTON, "delay before click", "delay before click: ", "milli sec",
             ["milli sec"]),
            (pyatspi.ROLE_SPIN_BUTTON, "repeat count", "repeat count: ", "", []),
        ]
        for role, name, caption, description, described_by in cases:
            with self.subTest(name):
                control = self.find(role, name)
                self.assertEqual(related(control, pyatspi.RELATION_LABELLED_BY), [caption])
                self.assertEqual(control.description, description)
                self.assertEqual(related(control, pyatspi.RELATION_DESCRIBED_BY), described_by)
                label = self.find(pyatspi.ROLE_LABEL, caption)
                self.assertEqual(related(label, pyatspi.RELATION_LABEL_FOR), [name])
        self.assertEqual(related(self.find(pyatspi.ROLE_LABEL, hint),
                                 pyatspi.RELATION_DESCRIPTION_FOR), ["X", "Y"])

    def test_countdown_is_labelled_by_its_caption(self):
        countdowns = related_objects(self.find(pyatspi.ROLE_LABEL, "countdown:"),
                                     pyatspi.RELATION_LABEL_FOR)
        self.assertEqual(len(countdowns), 1)
        self.assertEqual(countdowns[0].getRole(), pyatspi.ROLE_LABEL)
        self.assertEqual(related(countdowns[0], pyatspi.RELATION_LABELLED_BY), ["countdown:"])

    def test_after_a_refused_field_is_reported_the_field_has_the_focus_its_text_selected(self):
        keys = XKeys()
        keys.set_focus(tool_window())
        cases = [
            # X, Y, the field refused
            ("12a", "34", "X"),
            ("12", "3 4", "Y"),
            ("abc", "def", "X"),
        ]
        try:
            for x, y, refused in cases:
                with self.subTest(x=x, y=y):
                    for name, text in (("X", x), ("Y", y)):
                        self.find(pyatspi.ROLE_TEXT, name).queryEditableText().setTextContents(text)
                    start = self.find(pyatspi.ROLE_PUSH_BUTTON, "Start (F2)")
                    start.queryComponent().grabFocus()
                    self.assertTrue(wait_for(lambda: focused(start), pump=pump))
                    start.queryAction().doAction(0)
                    answer_ok(self.app)
                    field = self.find(pyatspi.ROLE_TEXT, refused)
                    text = field.queryText()
                    whole = (0, text.characterCount)
                    self.assertTrue(
                        wait_for(lambda: focused(field) and text.getNSelections() == 1 and
                                 text.getSelection(0) == whole, pump=pump),
                        "focused: %s, selected: %s" % (focused(field), [
                            text.getSelection(i) for i in range(text.getNSelections())]))
        finally:
            keys.close()


def tool_window():
    """The X window of the tool's main window."""
    found = subprocess.run(["xwininfo", "-name", "Tapwright"], capture_output=True, text=True)
    return int(found.stdout.split("Window id: ")[1].split()[0], 16)


def focused(obj):
    return obj.getState().contains(pyatspi.STATE_FOCUSED)


def ok_button(app):
    """The error dialog's OK button, or None while no dialog is open."""
    return pyatspi.findDescendant(app, lambda o: o is not None and
                                  o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "OK")


def answer_ok(app):
    """Waits for the error dialog and presses its OK button."""
    assert wait_for(lambda: ok_button(app) is not None, pump=pump), "no error dialog"
    ok_button(app).queryAction().doAction(0)


class Link(ToolCase):
    def tool_env(self):
        # A recording opener is the whole PATH. Its record is written aside and renamed, so a
        # record the test can see is always whole.
        self.folder = tempfile.mkdtemp(prefix="tw-link-", dir=SESSION.work)
        opener = os.path.join(self.folder, "xdg-open")
        with open(opener, "w") as script:
            script.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s/part.'$$ &&\n"
                         "exec /bin/mv '%s/part.'$$ '%s/args.'$$\n" % ((self.folder,) * 3))
        os.chmod(opener, 0o700)
        return {"PATH": self.folder}

    def started(self):
        return sorted(name for name in os.listdir(self.folder) if name.startswith("args."))

    def test_credit_line_is_a_link_whose_action_opens_the_page(self):
        link = self.find(pyatspi.ROLE_LINK, ARGS.credit)
        self.assertFalse(link.getState().contains(pyatspi.STATE_FOCUSABLE))
        action = link.queryAction()
        self.assertEqual([action.getName(i) for i in range(action.nActions)], ["click"])
        for clicks in (1, 2):
            self.assertTrue(action.doAction(0))
            self.assertTrue(wait_for(lambda: len(self.started()) == clicks, pump=pump),
                            "openers started: %s" % self.started())
        for name in self.started():
            with open(os.path.join(self.folder, name)) as args:
                self.assertEqual(args.read(), ARGS.url + "\n")

    def test_plain_labels_have_no_action(self):
        label = self.find(pyatspi.ROLE_LABEL, "countdown:")
        self.assertEqual(label.queryAction().nActions, 0)


class RunScene:
    """What a run needs in a ToolCase with self.keys."""

    def fill_long_run(self, delay):
        """A run of three seconds, clicks delay ms apart."""
        self.fill()
        self.run_clicks = 3000 // delay
        self.find(pyatspi.ROLE_SPIN_BUTTON, "delay before click").queryValue().currentValue = \
            delay
        self.find(pyatspi.ROLE_SPIN_BUTTON, "repeat count").queryValue().currentValue = \
            self.run_clicks

    def read_countdown_until(self, ended):
        """Reads the countdown as often as a user could ask for it until ended(); checks each
        answer and what they make together, and returns the counts read, in order."""
        text = related_objects(self.find(pyatspi.ROLE_LABEL, "countdown:"),
                               pyatspi.RELATION_LABEL_FOR)[0].queryText()
        counts = []

        def read():
            count = text.getText(0, -1)
            length, first = text.characterCount, text.getCharacterAtOffset(0)
            # The length and the characters agree with the text, whatever the label shows; a
            # count never comes back, so the same text twice means nothing changed between.
            if text.getText(0, -1) == count:
                self.assertEqual((length, first), (len(count), ord(count[0]) if count else 0),
                                 "text %r" % count)
            if count and counts[-1:] != [count]:
                counts.append(count)
            return ended()

        self.assertTrue(wait_for(read, deadline=60.0, pump=pump), "the run never ended")
        print("countdown read: %s" % counts, file=sys.stderr)
        # Each click shows the count before it: N down to 1, never up again. A run of three
        # seconds is read at least twice, a second apart, even on a busy machine.
        numbers = [int(count) for count in counts]
        self.assertEqual(numbers, sorted(numbers, reverse=True), "read %s" % counts)
        self.assertTrue(all(1 <= n <= self.run_clicks for n in numbers), "read %s" % counts)
        self.assertGreaterEqual(len(numbers), 2, "read %s" % counts)
        return counts

    def fill(self):
        """A short run: five clicks 20 ms apart."""
        for name, text in (("X", "900"), ("Y", "700")):
            self.assertTrue(self.find(pyatspi.ROLE_TEXT, name).queryEditableText()
                            .setTextContents(text))
        self.find(pyatspi.ROLE_SPIN_BUTTON, "delay before click").queryValue().currentValue = 20
        self.find(pyatspi.ROLE_SPIN_BUTTON, "repeat count").queryValue().currentValue = 5

    def start_recorder(self):
        """Another application's window where the clicks land; it has the keyboard focus."""
        recorder = subprocess.Popen(
            [ARGS.recorder, "--geometry", "200x200+800+600", "--title", "Other", "--focus"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_this_process)
        ready = recorder.stdout.readline().decode().split()
        self.assertEqual(ready[:1], ["ready"], "the other window did not come up")
        self.assertEqual(self.keys.focus(), int(ready[1]))
        return recorder


class Notices(RunScene, ToolCase):
    """What a screen reader hears of a run: one notification at its start and one at its end."""

    EVENTS = ("object:state-changed:showing", "object:text-changed")

    def setUp(self):
        super().setUp()
        self.heard = []
        # In the order the tool sent them: notifications shown, and changes of the countdown.
        self.events = []
        self.countdown = related_objects(self.find(pyatspi.ROLE_LABEL, "countdown:"),
                                         pyatspi.RELATION_LABEL_FOR)[0]
        pyatspi.Registry.registerEventListener(self.listener, *self.EVENTS)
        self.keys = XKeys()
        self.fill()
        self.recorder = self.start_recorder()

    def listener(self, event):
        if event.type.startswith("object:text-changed"):
            if event.source == self.countdown:
                self.events.append("countdown changed")
        elif event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            self.heard.append(event.source.name)
            self.events.append(event.source.name)

    def tearDown(self):
        pyatspi.Registry.deregisterEventListener(self.listener, *self.EVENTS)
        self.keys.close()
        self.recorder.terminate()
        self.recorder.wait()
        self.recorder.stdout.close()
        super().tearDown()

    def heard_becomes(self, expected):
        ok = wait_for(lambda: len(self.heard) >= len(expected), pump=pump)
        # Whatever else was to come has come by the time the button reads Start again.
        self.assertTrue(wait_for(lambda: self.button().name == "Start (F2)", pump=pump))
        pump()
        self.assertTrue(ok and self.heard == expected, "heard %s" % self.heard)

    def button(self):
        return pyatspi.findDescendant(self.app, lambda o: o is not None and
                                      o.getRole() == pyatspi.ROLE_PUSH_BUTTON)

    def tap_f2(self):
        # Held until the poll has seen it, so a busy machine does not miss the tap.
        seen = len(self.heard)
        self.keys.key(XK_F2, True)
        wait_for(lambda: len(self.heard) > seen, pump=pump)
        self.keys.key(XK_F2, False)

    def test_f2_with_the_focus_elsewhere_then_the_run_ends_by_itself(self):
        self.tap_f2()
        self.heard_becomes(["Clicking started", "Clicking finished"])
        # Nothing per click: a screen reader flooded with those drops the end's notification.
        during = self.events[:self.events.index("Clicking finished")]
        self.assertEqual(during, ["Clicking started"])
        self.assertTrue(wait_for(lambda: "countdown changed" in self.events, pump=pump),
                        "the countdown's end did not reach AT-SPI")

    def test_the_countdown_reads_as_it_counts_and_says_nothing_of_it(self):
        self.fill_long_run(50)
        self.tap_f2()
        counts = self.read_countdown_until(lambda: "Clicking finished" in self.heard)
        self.heard_becomes(["Clicking started", "Clicking finished"])
        self.assertEqual(self.countdown.queryText().getText(0, -1), "")
        # What was read reached AT-SPI as changes of the countdown, and nothing else came.
        self.assertEqual([e for e in self.events if e != "countdown changed"],
                         ["Clicking started", "Clicking finished"])
        self.assertIn("countdown changed", self.events)

    def test_button_starts_and_f2_stops(self):
        self.find(pyatspi.ROLE_SPIN_BUTTON, "repeat count").queryValue().currentValue = 1000000
        self.button().queryAction().doAction(0)
        self.assertTrue(wait_for(lambda: self.heard == ["Clicking started"], pump=pump),
                        "heard %s" % self.heard)
        self.tap_f2()
        self.heard_becomes(["Clicking started", "Clicking stopped"])


class OrcaLog:
    """Orca's debug log, read as Orca writes it: Orca writes it line by line only to a
    terminal, so it gets one, and a thread drains it so that Orca never waits on it."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.thread = threading.Thread(target=self._drain, daemon=True)
        self.thread.start()

    def _drain(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            self.lines += [line.decode(errors="replace").rstrip("\r") for line in complete]

    def utterances(self):
        said = [line.split("SPEECH OUTPUT: ", 1)[1] for line in list(self.lines)
                if "SPEECH OUTPUT: " in line]
        # Orca 48 quotes each utterance and adds its voice settings: 'text' {...}.
        return [re.sub(r"^'(.*)' \{.*\}$", r"\1", text) for text in said]

    def listens_for(self, *events):
        """Whether Orca has registered for each event: a line follows its registration's."""
        lines = list(self.lines)
        done = {line.split("registering listener for: ", 1)[1].strip()
                for line in lines[:-1] if "EVENT MANAGER: registering listener for: " in line}
        return all(event in done for event in events)

    def close(self):
        os.close(self.slave)
        os.close(self.master)


class Orca(RunScene, ToolCase):
    """What Orca itself says, 43 and 48: the fields with their captions as Tab reaches them, and a
    run's start and end while another window has the focus."""

    # The events that the tests hear the tool by: focus, a window activated, a notification shown.
    HEARD = ("object:state-changed:focused", "window:activate", "object:state-changed:showing")

    def setUp(self):
        if not shutil.which("orca"):
            self.skipTest("orca is not installed")
        self.log = OrcaLog()
        environment = dict(os.environ)
        # No speech server: Orca logs every utterance all the same.
        environment["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(SESSION.work, "none")
        # Orca looks for the user's other Orcas anywhere on the machine (pgrep -x orca): --replace
        # kills them, and without it Orca will not start beside one. This one belongs to the
        # session alone: its pgrep finds none, and it keeps the interpreter's process name (it is
        # started through it, and Orca names itself through setproctitle when that imports), so
        # the user's own screen reader and the Orcas of other test runs on the machine neither
        # stop it nor are stopped by it.
        alone = os.path.join(SESSION.work, "orca-alone")
        os.makedirs(alone, exist_ok=True)
        with open(os.path.join(alone, "pgrep"), "w") as pgrep:
            pgrep.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(alone, "pgrep"), 0o755)
        with open(os.path.join(alone, "setproctitle.py"), "w") as title:
            title.write("def setproctitle(title):\n    pass\n")
        environment["PATH"] = alone + os.pathsep + environment.get("PATH", "")
        environment["PYTHONPATH"] = os.pathsep.join(
            filter(None, [alone, environment.get("PYTHONPATH")]))
        self.spoken = 0
        self.orca = self.start_orca(environment)
        if not self.says("Screen reader on"):
            # Now and then an Orca never gets as far as saying so (once in seven full runs of
            # the suite, on an idle machine); a second one is given the same time.
            before = list(self.log.lines)[-15:]
            self.stop_orca()
            self.orca = self.start_orca(environment)
            self.assertTrue(self.says("Screen reader on"),
                            "Orca did not start, twice; the first one's log ended: %s" % before)
        # Orca 48 says so before it listens; what the tool shows first must not pass unheard.
        self.assertTrue(wait_for(lambda: self.log.listens_for(*self.HEARD), deadline=60.0,
                                 pump=pump), "Orca does not listen")
        super().setUp()
        self.keys = XKeys()

    def start_orca(self, environment):
        return subprocess.Popen([sys.executable, shutil.which("orca"), "--replace",
                                 "--debug-file=" + self.log.path],
                                env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=die_with_this_process)

    def stop_orca(self):
        self.orca.terminate()
        try:
            self.orca.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.orca.kill()
            self.orca.wait()

    def tearDown(self):
        super().tearDown()
        self.keys.close()
        self.stop_orca()
        self.log.close()

    def says(self, *parts):
        """Waits for an utterance, after the last one found, that holds every part."""
        def heard():
            for i, said in enumerate(self.log.utterances()[self.spoken:]):
                if all(part in said for part in parts):
                    self.spoken += i + 1
                    return True
            return False
        return wait_for(heard, deadline=60.0, pump=pump)

    def announces(self, text):
        """Waits for a notification of text, after the last utterance found: Orca 43 says
        "notification" and the text as one utterance, Orca 48 as two in a row."""
        def heard():
            said = self.log.utterances()
            for i in range(self.spoken, len(said)):
                before = said[i - 1].strip() if i > self.spoken else ""
                if text in said[i] and ("notification" in said[i] or before == "notification"):
                    self.spoken = i + 1
                    return True
            return False
        return wait_for(heard, deadline=60.0, pump=pump)

    def tap(self, keysym):
        self.keys.key(keysym, True)
        self.keys.key(keysym, False)

    @contextlib.contextmanager
    def no_autorepeat(self):
        """A key held until Orca has spoken sends no autorepeat, whose hundreds of key events
        Orca would read out one by one, long after the test."""
        self.keys.x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        self.keys.x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
        self.keys.x11.XAutoRepeatOff(self.keys.display)
        try:
            yield
        finally:
            self.keys.x11.XAutoRepeatOn(self.keys.display)

    def test_tab_reads_each_field_with_its_caption(self):
        self.keys.set_focus(tool_window())
        # From Start, the last in the Tab order, Tab goes round to X: each field is reached as a
        # keyboard user reaches it, and the first focus Orca hears is one it has seen change
        # (Orca 48 does not read a focus the window had before it was activated).
        self.find(pyatspi.ROLE_PUSH_BUTTON, "Start (F2)").queryComponent().grabFocus()
        self.assertTrue(self.says("Start (F2)"), "heard %s" % self.log.utterances())
        steps = [(XK_TAB, ("X:", "text")), (None, ("Press F11 to get X, Y",)),
                 (XK_TAB, ("Y:", "text")),
                 (XK_TAB, ("delay before click:", "50", "spin button")), (None, ("milli sec",)),
                 (XK_TAB, ("repeat count:", "100", "spin button")),
                 # Orca 43 says "push button", Orca 48 "button".
                 (XK_TAB, ("Start (F2)", "button"))]
        for key, parts in steps:
            if key:
                self.tap(key)
            self.assertTrue(self.says(*parts), "no %s in %s" % (parts, self.log.utterances()))

    def test_after_ok_on_a_refused_x_says_the_field_and_its_text_selected(self):
        for name, text in (("X", "12a"), ("Y", "34")):
            self.find(pyatspi.ROLE_TEXT, name).queryEditableText().setTextContents(text)
        self.keys.set_focus(tool_window())
        self.find(pyatspi.ROLE_PUSH_BUTTON, "Start (F2)").queryComponent().grabFocus()
        self.assertTrue(self.says("Start (F2)"), "heard %s" % self.log.utterances())
        self.tap(XK_SPACE)
        # With no window manager the dialog never becomes the active window that Orca reads,
        # but it has the keyboard: Enter answers OK.
        self.assertTrue(wait_for(lambda: ok_button(self.app) is not None, pump=pump),
                        "no error dialog")
        self.tap(XK_RETURN)
        for parts in (("X:", "text"), ("12a selected",)):
            self.assertTrue(self.says(*parts), "no %s in %s" % (parts, self.log.utterances()))

    @contextlib.contextmanager
    def run_started_by_f2(self):
        """A run that F2 starts over a recorder; goes on once Orca has said that it started."""
        recorder = self.start_recorder()
        try:
            with self.no_autorepeat():
                self.keys.key(XK_F2, True)
                started = self.announces("Clicking started")
                self.keys.key(XK_F2, False)
            self.assertTrue(started, "heard %s" % self.log.utterances())
            yield
        finally:
            recorder.terminate()
            recorder.wait()
            recorder.stdout.close()

    def test_speaks_the_start_and_end_of_a_run_that_f2_starts_elsewhere(self):
        self.fill()
        with self.run_started_by_f2():
            self.assertTrue(self.announces("Clicking finished"),
                            "heard %s" % self.log.utterances())

    def test_says_nothing_between_the_start_and_end_of_a_run_whose_countdown_is_read(self):
        # Orca follows each click it sees and drops announcements once it falls behind, which
        # on a busy machine it does at 50 ms: clicks far enough apart that the end is said.
        self.fill_long_run(200)
        with self.run_started_by_f2():
            after_start = self.spoken
            self.read_countdown_until(lambda: any("Clicking finished" in said for said in
                                                  self.log.utterances()[after_start:]))
            self.assertTrue(self.announces("Clicking finished"))
            # Orca 48 says "notification" as an utterance of its own.
            between = [said.strip() for said in self.log.utterances()[after_start:self.spoken - 1]]
            self.assertIn(between, ([], ["notification"]))


class Modules(unittest.TestCase):
    """When the tool loads gail and atk-bridge without being told by GTK_MODULES."""

    def test_follows_the_desktop(self):
        cases = [
            # what, IsEnabled, ScreenReaderEnabled, environment, loaded
            ("accessibility on", True, False, {}, True),
            ("a screen reader on", False, True, {}, True),
            ("both off", False, False, {}, False),
            ("GNOME_ACCESSIBILITY=1", False, False, {"GNOME_ACCESSIBILITY": "1"}, True),
            ("GNOME_ACCESSIBILITY=0", True, True, {"GNOME_ACCESSIBILITY": "0"}, False),
            ("NO_AT_BRIDGE", True, True, {"NO_AT_BRIDGE": "1"}, False),
        ]
        for what, enabled, screen_reader, env, loaded in cases:
            with self.subTest(what):
                SESSION.set_status(enabled, screen_reader)
                tool = Tool(env=env)
                try:
                    self.assertTrue(wait_for(tool.mapped), "no window")
                    maps = tool.maps()
                    self.assertEqual("/libgail.so" in maps, loaded)
                    self.assertEqual("/libatk-bridge.so" in maps, loaded)
                finally:
                    self.assertEqual(tool.close(), 0)

    def test_without_a_session_bus_starts_without_them(self):
        SESSION.set_status(True, True)
        tool = Tool(unset=["DBUS_SESSION_BUS_ADDRESS"])
        try:
            self.assertTrue(wait_for(tool.mapped), "no window")
            self.assertNotIn("/libatk-bridge.so", tool.maps())
        finally:
            self.assertEqual(tool.close(), 0)


def main():
    global ARGS, SESSION, pyatspi, GLib
    parser = argparse.ArgumentParser()
    for option in ("--tool", "--recorder", "--url", "--credit"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    missing = [p for p in ("Xvfb", "dbus-daemon", "gdbus", "xwininfo", "xprop") if not shutil.which(p)]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER)
    for module in ("libgail.so", "libatk-bridge.so"):
        if not glob.glob("/usr/lib/*/gtk-2.0/modules/" + module):
            missing.append(module)
    if missing:
        print("skipped: missing %s" % ", ".join(missing))
        return SKIPPED
    SESSION = Session()
    try:
        # After the session: pyatspi finds the AT-SPI bus through DISPLAY and the session bus.
        try:
            import pyatspi as atspi
            from gi.repository import GLib as glib
        except ImportError as error:
            print("skipped: %s (python3-pyatspi)" % error)
            return SKIPPED
        pyatspi, GLib = atspi, glib
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        SESSION.close()


if __name__ == "__main__":
    sys.exit(main())
