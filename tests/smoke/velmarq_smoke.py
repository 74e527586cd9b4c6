#!/usr/bin/python3
"""Starts the real velmarq on an X server without a window manager and uses it as a person would.

Run under xvfb-run. Each start gets the same private folders (settings, runtime, temporary files),
so one start sees what the previous one left. Windows are told apart by the process that owns
them (_NET_WM_PID) and by WM_TRANSIENT_FOR, never by their title alone: the main window, its exit
question and a second start's message all carry the program's title. With no window manager, Qt
makes a dialog transient for its parent's window, and a dialog without a parent transient for an
unmapped window of its own process; only the main window has no WM_TRANSIENT_FOR. Along the way
the main window in three looks and both messages are saved as PNG files into the folder given by
--shots.

Exits 0 when every check passed; otherwise says which check failed and exits 1.
"""

import argparse
import configparser
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, XK, display, error, protocol
from Xlib.ext import xtest

TITLE = "Corvane Kestrel Outlook PST Repair"
SELECTION_TITLE = "Select Outlook Mailbox"
TEMP_FOLDER_NAME = "CorvTemp_5_0"
INSTANCE_LOCK_NAME = "Corvane Kestrel Outlook PST Repair 5.0.lock"
WAIT_SECONDS = 60  # only against hangs: the sanitizer build starts slowly


class SmokeFailure(Exception):
    pass


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Polls probe until it returns something other than None or False."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found is not None and found is not False:
            return found
        time.sleep(0.1)
    raise SmokeFailure(f"timed out after {seconds} s waiting for {what}")


def wait_for_window(what, process, probe):
    """Waits for a window of the process; a process that has ended will show none."""
    def shown_or_ended():
        if process.poll() is not None:
            raise SmokeFailure(f"the program exited with status {process.returncode} "
                               f"while we waited for {what}")
        return probe()
    return wait_for(what, shown_or_ended)


def check(condition, what):
    if not condition:
        raise SmokeFailure(what)
    print(f"ok: {what}", flush=True)


# ---- X windows -------------------------------------------------------------------------------


class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.atoms = {
            name: self.d.intern_atom(name)
            for name in ("_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS",
                         "WM_DELETE_WINDOW")
        }

    def _property(self, window, name):
        value = window.get_full_property(self.atoms[name], X.AnyPropertyType)
        return value.value if value else None

    def pid(self, window):
        value = self._property(window, "_NET_WM_PID")
        return int(value[0]) if value is not None and len(value) else None

    def title(self, window):
        value = self._property(window, "_NET_WM_NAME")
        if value is None:
            value = window.get_wm_name() or b""
        return value.decode() if isinstance(value, bytes) else str(value)

    def transient_for(self, window):
        owner = window.get_wm_transient_for()
        return owner.id if owner else None

    def shown_windows(self, pid):
        """The mapped top-level windows of the process, as (window, transient-for id) pairs."""
        shown = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                if self.pid(window) == pid:
                    shown.append((window, self.transient_for(window)))
            except error.XError:
                continue  # went away while we looked
        return shown

    def main_window(self, pid):
        for window, owner in self.shown_windows(pid):
            if owner is None:
                return window
        return None

    def window_owned_by(self, pid, owner_id):
        for window, owner in self.shown_windows(pid):
            if owner == owner_id:
                return window
        return None

    def any_window(self, pid):
        shown = self.shown_windows(pid)
        return shown[0][0] if shown else None

    def is_shown(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def rectangle(self, window):
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, geometry.width, geometry.height

    def full_screen(self):
        geometry = self.root.get_geometry()
        return 0, 0, geometry.width, geometry.height

    def ask_to_close(self, window):
        """What a window manager sends when the user clicks the close box."""
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atoms["WM_PROTOCOLS"],
            data=(32, [self.atoms["WM_DELETE_WINDOW"], X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.d.sync()

    def press_enter_in(self, window):
        """Gives the window the keyboard and presses Enter on the keyboard the server emulates."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()
        wait_for("the keyboard focus to reach the window",
                 lambda: self.d.get_input_focus().focus.id == window.id)
        time.sleep(0.5)  # lets the program take in the focus change before the key arrives
        keycode = self.d.keysym_to_keycode(XK.string_to_keysym("Return"))
        xtest.fake_input(self.d, X.KeyPress, keycode)
        xtest.fake_input(self.d, X.KeyRelease, keycode)
        self.d.sync()

    def capture(self, rectangle):
        """The pixels on screen in the rectangle, as rows of RGB bytes."""
        x, y, width, height = rectangle
        if self.d.display.info.image_byte_order != X.LSBFirst:
            raise SmokeFailure("screen capture expects an LSB-first X server")
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if len(data) != width * height * 4:
            raise SmokeFailure("screen capture expects 32 bits a pixel")
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return width, height, bytes(rgb)


# ---- screenshots ------------------------------------------------------------------------------


def write_png(path, width, height, rgb):
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

    stride = width * 3
    rows = b"".join(b"\0" + rgb[row * stride:(row + 1) * stride] for row in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def save_screenshot(screen, shots, name, rectangle_of):
    """Saves what the screen shows once it has stopped changing (painting is done)."""
    previous = None
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        current = screen.capture(rectangle_of())
        if current == previous or time.monotonic() > deadline:
            break
        previous = current
        time.sleep(0.5)
    path = os.path.join(shots, name)
    write_png(path, *current)
    print(f"screenshot: {path}", flush=True)
    return current


# ---- the program ------------------------------------------------------------------------------


class Program:
    """The program's folders, and its starts with them."""

    def __init__(self, executable, root):
        self.executable = executable
        self.config = os.path.join(root, "config")
        self.runtime = os.path.join(root, "runtime")
        self.tmp = os.path.join(root, "tmp")
        self.home = os.path.join(root, "home")
        for folder in (self.config, self.runtime, self.tmp, self.home):
            os.makedirs(folder, mode=0o700)
        self.started = []

    def environment(self):
        env = dict(os.environ)
        env.update(XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.tmp,
                   HOME=self.home, XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   QT_QPA_PLATFORM="xcb", DBUS_SESSION_BUS_ADDRESS="disabled:")
        return env

    def start(self):
        process = subprocess.Popen([self.executable], env=self.environment())
        self.started.append(process)
        return process

    def settings_path(self):
        return os.path.join(self.config, "velmarq", "velmarq.ini")

    def temp_folder(self):
        # The runtime folder is preferred to TMPDIR for the private temporary folder.
        return os.path.join(self.runtime, f"velmarq-{os.geteuid()}", TEMP_FOLDER_NAME)

    def instance_lock(self):
        return os.path.join(self.runtime, INSTANCE_LOCK_NAME)

    def read_settings(self):
        settings = configparser.ConfigParser()
        settings.optionxform = str
        settings.read(self.settings_path())
        return settings

    def preset_look(self, theme, look):
        """Leaves the settings as a user's earlier choice of look would have left them.

        The theme index chooses the look at start; the program writes the look's own value then.
        """
        settings = self.read_settings()
        for section in ("General", "Settings"):
            if not settings.has_section(section):
                settings.add_section(section)
        settings["General"]["AppTheme"] = str(theme)
        settings["Settings"]["ApplicationLook"] = str(look)
        os.makedirs(os.path.dirname(self.settings_path()), exist_ok=True)
        with open(self.settings_path(), "w") as ini:
            settings.write(ini, space_around_delimiters=False)

    def stop_all(self):
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait()


def wait_for_exit(process, what):
    try:
        return process.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise SmokeFailure(f"timed out after {WAIT_SECONDS} s waiting for {what} to exit")


def wait_for_main_window(screen, process, shots=None):
    """The main window, once the mailbox selection it opens at the start has been closed."""
    window = wait_for_window("the main window", process, lambda: screen.main_window(process.pid))
    check(screen.title(window) == TITLE, f"the main window is titled {TITLE!r}")
    # No window manager: the program itself gives its maximised window the whole screen.
    wait_for("the main window to fill the screen",
             lambda: screen.rectangle(window) == screen.full_screen())
    selection = wait_for_window("the mailbox selection", process,
                                lambda: screen.window_owned_by(process.pid, window.id))
    check(screen.title(selection) == SELECTION_TITLE,
          f"the start opens {SELECTION_TITLE!r} over the main window")
    if shots:
        save_screenshot(screen, shots, "selection_dialog.png", screen.full_screen)
    screen.ask_to_close(selection)
    wait_for("the mailbox selection to close", lambda: not screen.is_shown(selection))
    return window


def close_through_exit_question(screen, process, window, shots, shot_name=None):
    screen.ask_to_close(window)
    question = wait_for_window("the exit question", process,
                               lambda: screen.window_owned_by(process.pid, window.id))
    check(screen.title(question) == TITLE, "the exit question shows over the main window")
    if shot_name:
        save_screenshot(screen, shots, shot_name, lambda: screen.rectangle(question))
    screen.press_enter_in(question)
    status = wait_for_exit(process, "the program")
    check(status == 0, f"Yes to the exit question exits with 0 (exited with {status})")


# ---- the checks --------------------------------------------------------------------------------


def check_first_start_second_start_and_exit(screen, program, shots):
    """Returns the screenshot of the main window in the default look."""
    first = program.start()
    window = wait_for_main_window(screen, first, shots)
    check(os.path.isdir(program.temp_folder()), "the private temporary folder exists")
    default_look = save_screenshot(screen, shots, "main_32809.png", screen.full_screen)

    second = program.start()
    box = wait_for_window("the second start's message", second,
                          lambda: screen.any_window(second.pid))
    check(screen.title(box) == TITLE, "the second start shows the program's message")
    check(screen.main_window(second.pid) is None, "the second start shows no main window")
    save_screenshot(screen, shots, "second_instance.png", lambda: screen.rectangle(box))
    screen.press_enter_in(box)
    status = wait_for_exit(second, "the second start")
    check(status == 1, f"the second start exits with 1 (exited with {status})")
    check(first.poll() is None and screen.is_shown(window), "the first start keeps running")

    close_through_exit_question(screen, first, window, shots, "exit_question.png")
    check(not os.path.exists(program.temp_folder()), "the private temporary folder is gone")
    settings = program.read_settings()
    expected = {("General", "MailView"): "0", ("General", "CalendarView"): "3",
                ("General", "AppTheme"): "0", ("General", "ShowInGroup"): "0",
                ("Settings", "ApplicationLook"): "32809"}
    for (section, key), value in expected.items():
        stored = settings.get(section, key, fallback=None)
        check(stored == value, f"the settings hold {key}={value} (found {stored})")
    return default_look


def check_start_after_a_killed_one(screen, program, shots, default_look):
    program.preset_look(5, 32814)
    killed = program.start()
    wait_for_main_window(screen, killed)
    dark_look = save_screenshot(screen, shots, "main_32814.png", screen.full_screen)
    killed.send_signal(signal.SIGKILL)
    killed.wait()  # a process not yet reaped still counts as running
    check(os.path.exists(program.instance_lock()), "the killed start left its instance lock")

    program.preset_look(7, 32816)
    after = program.start()
    window = wait_for_main_window(screen, after)
    print("ok: a start after a killed one is not refused", flush=True)
    flat_look = save_screenshot(screen, shots, "main_32816.png", screen.full_screen)
    check(len({default_look, dark_look, flat_look}) == 3,
          "the three looks chosen in the settings look different")
    close_through_exit_question(screen, after, window, shots)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the velmarq executable")
    parser.add_argument("--shots", required=True, help="the folder for the PNG screenshots")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)

    screen = Screen()
    with tempfile.TemporaryDirectory(prefix="velmarq-smoke-") as root:
        program = Program(args.program, root)
        try:
            default_look = check_first_start_second_start_and_exit(screen, program, args.shots)
            check_start_after_a_killed_one(screen, program, args.shots, default_look)
        except SmokeFailure as failure:
            print(f"FAILED: {failure}", file=sys.stderr, flush=True)
            return 1
        finally:
            program.stop_all()
    print("all smoke checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
