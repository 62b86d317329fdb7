"""End-to-end harness: runs the real programs on a desktop of their own.

Each Desktop is a private X server (Xvfb, display number chosen by the server
through -displayfd) with openbox as window manager, so full screen, focus,
raising and Alt+F4 behave as on a real desktop. Keys go through xdotool to
whichever window has the focus, as a player's keyboard would. A Game copies
the generated data folder into a temporary folder and starts a program there
with SDL's disk audio driver and the program's trace file; every wait polls
the trace (or a file) against a time-out.

Everything started here is stopped, and the temporary folder removed, when the
`with` block ends, whether the test passed or not. KWENDO_E2E_KEEP=1 keeps the
folder for a look after a failure.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


# The game's menus take one event per 150 ms (their Delay): a menu key is
# held for less than that, and the next one waits a little longer.
MENU_DELAY = 0.3
MENU_HOLD = 0.1

# The shortest limit of any wait for something the program is to do: a busy
# machine may hold a frame, a key or the start of a program back for seconds,
# and only a program that is really stuck takes this long.
MIN_WAIT = 30.0

# Time allowed for a key's release to reach the program (ms).
RELEASE_MARGIN_MS = 250


class Failure(Exception):
    """A check of an end-to-end test did not hold."""


def check(cond, message):
    if not cond:
        raise Failure(message)


def poll(fn, timeout, interval=0.02):
    """Calls fn until it returns something true or timeout seconds pass."""
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() >= end:
            return value
        time.sleep(interval)


def parse_trace_line(line):
    fields = {}
    for part in line.split():
        key, sep, value = part.partition("=")
        if sep:
            fields[key] = value
    return fields


def as_int(line, key):
    return int(line[key])


def position(line):
    return tuple(float(v) for v in line["pos"].split(","))


class Trace:
    """The program's trace file, read whole at each look (it stays small)."""

    def __init__(self, path):
        self.path = path
        self.found_at = -1  # index of the line the last wait found

    def lines(self):
        try:
            with open(self.path, "r", encoding="ascii", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        # A line still being written has no line end yet: leave it for later.
        return [parse_trace_line(l) for l in text.split("\n")[:-1] if l.strip()]

    def count(self):
        return len(self.lines())

    def last(self):
        lines = self.lines()
        return lines[-1] if lines else None

    def find(self, pred, since=0):
        """The first line at index >= since for which pred holds, or None
        (its index is kept in found_at)."""
        lines = self.lines()
        for i in range(since, len(lines)):
            if pred(lines[i]):
                self.found_at = i
                return lines[i]
        return None

    def wait(self, pred, timeout, what, since=0):
        """The first line at index >= since for which pred holds (its index
        is kept in found_at). Waits MIN_WAIT seconds at least, whatever the
        caller asks: the time-out only tells a stuck program."""
        timeout = max(timeout, MIN_WAIT)
        line = poll(lambda: self.find(pred, since), timeout)
        if not line:
            raise Failure("timed out after %.1f s waiting for %s; trace ends with:\n%s"
                          % (timeout, what, self.tail()))
        return line

    def tail(self, n=8):
        try:
            with open(self.path, "r", encoding="ascii", errors="replace") as f:
                return "".join(f.readlines()[-n:]) or "(empty trace)"
        except FileNotFoundError:
            return "(no trace file)"


def field_is(**wanted):
    """Predicate: every named trace field has the given value (compared as text)."""
    def pred(line):
        return all(line.get(k) == str(v) for k, v in wanted.items())
    return pred


def add_randr_modes(display, sizes):
    """Adds display modes of the given sizes to the X server's only output,
    so a program sees more than the one mode Xvfb offers. The server must run
    with -noreset (or keep another client) for the modes to stay."""
    x11 = ctypes.CDLL("libX11.so.6")
    xrr = ctypes.CDLL("libXrandr.so.2")
    ulong = ctypes.c_ulong

    class ModeInfo(ctypes.Structure):
        _fields_ = [("id", ulong), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                    ("dotClock", ulong), ("hSyncStart", ctypes.c_uint),
                    ("hSyncEnd", ctypes.c_uint), ("hTotal", ctypes.c_uint),
                    ("hSkew", ctypes.c_uint), ("vSyncStart", ctypes.c_uint),
                    ("vSyncEnd", ctypes.c_uint), ("vTotal", ctypes.c_uint),
                    ("name", ctypes.c_char_p), ("nameLength", ctypes.c_uint),
                    ("modeFlags", ulong)]

    class Resources(ctypes.Structure):
        _fields_ = [("timestamp", ulong), ("configTimestamp", ulong),
                    ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ulong)),
                    ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ulong)),
                    ("nmode", ctypes.c_int), ("modes", ctypes.POINTER(ModeInfo))]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xrr.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
    xrr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ulong]
    xrr.XRRFreeScreenResources.argtypes = [ctypes.POINTER(Resources)]
    xrr.XRRCreateMode.restype = ulong
    xrr.XRRCreateMode.argtypes = [ctypes.c_void_p, ulong, ctypes.POINTER(ModeInfo)]
    xrr.XRRAddOutputMode.argtypes = [ctypes.c_void_p, ulong, ulong]

    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open display %s to add modes" % display)
    try:
        root = x11.XDefaultRootWindow(dpy)
        res_p = xrr.XRRGetScreenResources(dpy, root)
        check(res_p and res_p.contents.noutput > 0, "the X server has no output")
        output = res_p.contents.outputs[0]
        for w, h in sizes:
            name = b"%dx%d" % (w, h)
            info = ModeInfo(0, w, h, (w + 160) * (h + 45) * 60, w + 16, w + 112, w + 160, 0,
                            h + 10, h + 12, h + 45, name, len(name), 0)
            mode = xrr.XRRCreateMode(dpy, root, ctypes.byref(info))
            xrr.XRRAddOutputMode(dpy, output, mode)
        xrr.XRRFreeScreenResources(res_p)
        x11.XSync(dpy, 0)
    finally:
        x11.XCloseDisplay(dpy)


def die_with_parent():
    """Run in a child before exec: the child gets SIGTERM when this harness
    dies, even by SIGKILL, so no X server or game outlives a test."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM, 0, 0, 0)  # PR_SET_PDEATHSIG


def spawn(args, log, **kw):
    """Starts a child whose output goes to the file log; the parent keeps no
    handle of it."""
    with open(log, "ab") as out:
        return subprocess.Popen(args, stdout=out, stderr=out, preexec_fn=die_with_parent, **kw)


def stop_process(proc, grace=3.0):
    """Ends a child we started: politely, then by force. On a busy machine a
    killed program with many threads may take seconds to go; that is waited
    for (MIN_WAIT at most) but never fails the case that is cleaning up."""
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.terminate()
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        try:
            proc.wait(timeout=MIN_WAIT)
        except subprocess.TimeoutExpired:
            sys.stderr.write("process %d did not end within %.0f s of SIGKILL\n"
                             % (proc.pid, MIN_WAIT))
    except ProcessLookupError:
        pass


class Desktop:
    """A private X server with openbox, and keys sent to the focused window."""

    def __init__(self, root, size=(1024, 768), extra_modes=()):
        self.root = root
        self.size = size
        self.extra_modes = extra_modes
        self.xvfb = None
        self.wm = None
        self.display = None
        self.env = None
        # The menus also count the moment they open as an event.
        self._last_menu_key = time.monotonic()

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        rfd, wfd = os.pipe()
        try:
            # -noreset: the server keeps added modes when a client leaves.
            self.xvfb = spawn(["Xvfb", "-displayfd", str(wfd), "-nolisten", "tcp", "-noreset",
                               "-screen", "0", "%dx%dx24" % self.size],
                              os.path.join(self.root, "xvfb.log"), pass_fds=(wfd,))
            os.close(wfd)
            wfd = -1
            number = b""
            end = time.monotonic() + 10
            while not number.endswith(b"\n"):
                left = end - time.monotonic()
                ready, _, _ = select.select([rfd], [], [], max(left, 0))
                check(ready, "Xvfb did not report its display within 10 s")
                chunk = os.read(rfd, 32)
                check(chunk, "Xvfb ended before reporting its display")
                number += chunk
        finally:
            os.close(rfd)
            if wfd >= 0:
                os.close(wfd)
        self.display = ":" + number.decode().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }
        if self.extra_modes:
            add_randr_modes(self.display, self.extra_modes)
        self.wm = spawn(["openbox", "--sm-disable"], os.path.join(self.root, "openbox.log"),
                        env=self.env)
        ok = poll(lambda: self._wm_ready(), 10, 0.05)
        check(ok, "openbox did not take the screen within 10 s")

    def _wm_ready(self):
        if self.wm.poll() is not None:
            raise Failure("openbox ended at start (status %d)" % self.wm.returncode)
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True)
        return r.returncode == 0 and "window id" in r.stdout

    def close(self):
        stop_process(self.wm)
        stop_process(self.xvfb)

    # Input, always to the focused window.
    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                           text=True, timeout=10)
        return r.stdout.strip() if r.returncode == 0 else None

    def key(self, *names):
        for name in names:
            check(self.xdotool("key", "--delay", "30", name) is not None,
                  "xdotool could not send %s" % name)

    def key_down(self, name):
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def tap(self, name, hold=0.1):
        """Holds a key long enough for a frame of the game to see it. One
        xdotool run presses and releases, so the hold is what was asked."""
        check(self.xdotool("keydown", name, "sleep", "%.3f" % hold, "keyup", name) is not None,
              "xdotool could not press %s" % name)

    def menu_key(self, name):
        """A key for the game's menus, which take one event per half second
        (their delay): waits out that delay since the previous one first."""
        wait = self._last_menu_key + MENU_DELAY - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        self.tap(name, MENU_HOLD)
        self._last_menu_key = time.monotonic()

    def active_window(self):
        wid = self.xdotool("getactivewindow")
        if not wid:
            return None, None
        return wid, self.xdotool("getwindowname", wid)

    def wait_active(self, title, timeout=MIN_WAIT):
        timeout = max(timeout, MIN_WAIT)
        found = poll(lambda: self.active_window()[1] == title, timeout, 0.05)
        check(found, "no window titled %r became active within %.0f s (active: %r)"
              % (title, timeout, self.active_window()[1]))
        return self.active_window()[0]

    def window_rect(self, wid):
        """The window's inside (x, y, width, height) on the screen."""
        r = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                           text=True, timeout=10)
        info = dict(line.strip().split(":", 1) for line in r.stdout.splitlines()
                    if ":" in line and not line.strip().startswith("xwininfo"))
        return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                            "Width", "Height"))

    def windows_named(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title)
        return out.split() if out else []

    def open_other_window(self, title="other"):
        """A plain window of another program, for taking the focus away."""
        return spawn(["xmessage", "-title", title, "-geometry", "240x80+40+40", "another window"],
                     os.path.join(self.root, "xmessage.log"), env=self.env)


# Files the game writes into its folder (lower case).
WRITTEN_FILES = {"kwendo.ini", "error.txt", "warning.txt"}


class Game:
    """One run of a program in a fresh copy of the generated data folder."""

    def __init__(self, desktop, program, data_dir, args=(), folder=None, env=None):
        self.desktop = desktop
        self.program = program
        self.folder = folder or os.path.join(desktop.root, "game")
        if not os.path.isdir(self.folder):
            shutil.copytree(data_dir, self.folder)
            # Files a run writes may lie in the build's data folder when the
            # game was played there: every case starts without them.
            for name in os.listdir(self.folder):
                low = name.lower()
                if low in WRITTEN_FILES or (low.startswith("snap") and low.endswith((".tga", ".png"))):
                    os.remove(os.path.join(self.folder, name))
        self.trace = Trace(os.path.join(desktop.root, "trace.txt"))
        self.audio = os.path.join(desktop.root, "audio.raw")
        self.env = dict(desktop.env)
        self.env.update({
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": self.audio,
            "KWENDO_TRACE": self.trace.path,
        })
        if env:
            self.env.update(env)
        self.args = list(args)
        self.log = os.path.join(desktop.root, "output.txt")  # its standard output and error
        self.proc = None
        self.started = None

    def start(self):
        self.started = time.monotonic()
        self.proc = spawn([self.program] + self.args, self.log, cwd=self.folder, env=self.env)
        return self

    def wait_window_active(self, timeout=MIN_WAIT):
        """Waits until the trace shows the window active: only then does the
        program read keys. Returns the line that shows it."""
        def active():
            last = self.trace.last()
            if last is None or self.exited():
                return None
            return last if last.get("active", "1") == "1" else None
        line = poll(active, max(timeout, 1.0))
        if not line:
            if self.exited():
                raise Failure("%s ended (status %d)%s; trace ends with:\n%s"
                              % (os.path.basename(self.program), self.proc.returncode,
                                 self.error_text(), self.trace.tail()))
            raise Failure("the window was not active within %.0f s; trace ends with:\n%s"
                          % (timeout, self.trace.tail()))
        return line

    def program_ms(self):
        """Now on the clock of the trace's t_ms, or a little earlier: both
        count from the start of the process, and the program's clock starts
        a moment after it was spawned."""
        return (time.monotonic() - self.started) * 1000.0

    def press(self, key, pred, what, timeout=MIN_WAIT, menu=False, hold=0.1, again=None):
        """Presses a key (as a menu key when menu is set) and returns the
        first trace line written after the press for which pred holds.

        The game takes keys only while its window is active (a press
        between two frames still counts), and a window may lose the focus
        on a busy desktop. So the key is pressed only once the trace shows
        the window active, and pressed again when it changed nothing: that is known once the trace has a line written
        after the key was let go (there is one a second at least), since
        every frame that could have seen the key has then been traced. A key
        is never pressed again while its effect may still come, so a menu
        takes one event per press. `again` is kept for callers; it is not
        used."""
        timeout = max(timeout, MIN_WAIT)
        end = time.monotonic() + timeout
        d = self.desktop
        while True:
            self.wait_window_active(max(end - time.monotonic(), 1.0))
            since = self.trace.count()
            if menu:
                d.menu_key(key)
            else:
                d.tap(key, hold)
            # The release reaches the program through the X server: a
            # moment later on its clock.
            released = self.program_ms() + RELEASE_MARGIN_MS

            def effect_or_settled():
                line = self.trace.find(pred, since)
                if line is not None:
                    return ("effect", line)
                last = self.trace.last()
                if last is not None and float(last.get("t_ms", 0)) >= released:
                    # Looked again: the effect may have come with this line.
                    line = self.trace.find(pred, since)
                    return ("effect", line) if line is not None else ("none", None)
                if self.exited():
                    return ("exited", None)
                return None
            got = poll(effect_or_settled, max(end - time.monotonic(), 3.0))
            if got and got[0] == "effect":
                return got[1]
            if got and got[0] == "exited":
                raise Failure("%s ended (status %d) while waiting for %s%s; trace ends with:\n%s"
                              % (os.path.basename(self.program), self.proc.returncode, what,
                                 self.error_text(), self.trace.tail()))
            if time.monotonic() >= end:
                raise Failure("timed out after %.1f s pressing %s for %s; trace ends with:\n%s"
                              % (timeout, key, what, self.trace.tail()))

    def hold_until(self, keys, pred, what, timeout=MIN_WAIT, fail=None):
        """Holds keys down (once the window is active) until a trace line
        written since the press satisfies pred; returns that line. Fails at
        once when the program ends or a line satisfies fail."""
        self.wait_window_active()
        since = self.trace.count()
        for k in keys:
            self.desktop.key_down(k)
        try:
            return self.watch(pred, timeout, what, since=since, fail=fail)
        finally:
            for k in keys:
                self.desktop.key_up(k)

    def watch(self, pred, timeout, what, since=0, fail=None):
        """Like Trace.wait, but fails at once when the program ends or when a
        line satisfies fail (a predicate, or None)."""
        timeout = max(timeout, MIN_WAIT)

        def look():
            line = self.trace.find(lambda l: pred(l) or (fail is not None and fail(l)), since)
            if line is not None:
                return line
            if self.exited():
                return "exited"
            return None
        line = poll(look, timeout, 0.05)
        if line == "exited":
            line = self.trace.find(pred, since)  # written just before the end
            if line is not None:
                return line
            raise Failure("%s ended (status %d) while waiting for %s%s; trace ends with:\n%s"
                          % (os.path.basename(self.program), self.proc.returncode, what,
                             self.error_text(), self.trace.tail()))
        if not line:
            raise Failure("timed out after %.1f s waiting for %s%s; trace ends with:\n%s"
                          % (timeout, what, self.error_text(), self.trace.tail()))
        if not pred(line):
            raise Failure("waiting for %s: %r%s" % (what, line, self.error_text()))
        return line

    def error_text(self):
        """error.txt of the game's folder, as a part of a message ("" when
        there is none)."""
        try:
            with open(self.path("error.txt"), "rb") as f:
                return "; error.txt holds:\n" + f.read(3000).decode("latin-1")
        except FileNotFoundError:
            return ""

    def close_window(self, timeout=MIN_WAIT):
        """Ends the program as a player does, with Alt+F4 to the window (the
        window manager asks it to close), repeated every few seconds in case
        a press was lost. Returns the exit status."""
        timeout = max(timeout, MIN_WAIT)
        end = time.monotonic() + timeout
        while True:
            if not self.exited():
                try:
                    self.wait_window_active(max(end - time.monotonic(), 1.0))
                except Failure:
                    # The press before this one ended it (slowly, on a busy
                    # machine): that is the end asked for.
                    if self.exited():
                        return self.proc.wait()
                    raise
                self.desktop.key("alt+F4")
            try:
                return self.proc.wait(timeout=max(min(5.0, end - time.monotonic()), 0.1))
            except subprocess.TimeoutExpired:
                if time.monotonic() >= end:
                    raise Failure("%s did not exit within %.1f s of Alt+F4; trace ends with:\n%s"
                                  % (os.path.basename(self.program), timeout,
                                     self.trace.tail()))

    def exited(self):
        return self.proc.poll() is not None

    def wait_exit(self, timeout):
        timeout = max(timeout, MIN_WAIT)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not exit within %.1f s; trace ends with:\n%s"
                          % (os.path.basename(self.program), timeout, self.trace.tail()))

    def stop(self):
        stop_process(self.proc)

    def path(self, name):
        return os.path.join(self.folder, name)

    def cpu_ticks(self):
        """User plus system time of the process, in clock ticks."""
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def output_text(self):
        try:
            with open(self.log, "r", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""


class Session:
    """A temporary folder holding a desktop and the games run on it."""

    def __init__(self, name, size=(1024, 768), extra_modes=()):
        self.root = tempfile.mkdtemp(prefix="kwendo-e2e-%s-" % name)
        self.desktop = Desktop(self.root, size, extra_modes)
        self.games = []

    def __enter__(self):
        try:
            self.desktop.__enter__()
        except BaseException:
            self._remove()
            raise
        return self

    def game(self, program, data_dir, **kw):
        g = Game(self.desktop, program, data_dir, **kw)
        self.games.append(g)
        return g

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            # Where a program that is still running stands, before it is stopped.
            for g in self.games:
                if g.proc is not None and not g.exited():
                    sys.stderr.write("--- %s still running:\n%s\n"
                                     % (os.path.basename(g.program), process_report(g.proc.pid)))
        for g in self.games:
            g.stop()
        self.desktop.close()
        if exc_type is not None:
            for g in self.games:
                err = g.output_text()
                if err:
                    sys.stderr.write("--- output of %s:\n%s\n"
                                     % (os.path.basename(g.program), err[-4000:]))
            for log in ("xvfb.log", "openbox.log"):
                try:
                    with open(os.path.join(self.root, log), errors="replace") as f:
                        text = f.read()[-2000:]
                except FileNotFoundError:
                    continue
                if text.strip():
                    sys.stderr.write("--- %s:\n%s\n" % (log, text))
        self._remove()
        return False

    def _remove(self):
        if os.environ.get("KWENDO_E2E_KEEP"):
            sys.stderr.write("kept %s\n" % self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def process_report(pid):
    """A running process's state and the stacks of its threads (with gdb,
    when it is installed), for the report of a failure."""
    out = []
    try:
        with open("/proc/%d/status" % pid) as f:
            out += [l.rstrip() for l in f if l.startswith(("State:", "Threads:"))]
        with open("/proc/%d/wchan" % pid) as f:
            out.append("wchan: " + f.read().strip())
    except OSError:
        pass
    if shutil.which("gdb"):
        try:
            r = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex",
                                "thread apply all bt 30"], capture_output=True, text=True,
                               timeout=60)
            out += [l for l in r.stdout.splitlines() if l.startswith(("#", "Thread"))]
        except (OSError, subprocess.TimeoutExpired):
            out.append("(gdb did not answer)")
    return "\n".join(out)[-8000:]


def install_signal_cleanup():
    """A ctest time-out sends SIGTERM: turn it into an exception so the
    `with` blocks stop every child and remove the temporary folder."""
    def on_term(signum, frame):
        raise KeyboardInterrupt("terminated")
    signal.signal(signal.SIGTERM, on_term)
