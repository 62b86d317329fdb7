#!/usr/bin/python3
"""End-to-end tests of the game programs, one case per run:

    run_e2e.py CASE --bin BINDIR --game DATADIR

CASE is one of the names in CASES, or "figures", which prints the frame and
CPU figures of a mission instead of checking anything. BINDIR holds kwendo,
kwendo_allmodes and kwendo-demo; DATADIR is the generated data folder, copied
afresh for every run. The exit status is 0 when every check held.
"""

import argparse
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure, check, field_is, as_int, position  # noqa: E402

TITLE = "Kwendo"
START_TIMEOUT = 60  # the first start of a fresh X server and llvmpipe, on a busy machine


def started(game):
    """Starts a game and waits for its first frame and for its window to
    have the focus. Returns the trace's start line."""
    game.start()
    harness.poll(lambda: game.exited() or any(l["why"] == "start" for l in game.trace.lines()),
                 START_TIMEOUT, 0.05)
    if game.exited() and not game.trace.count():
        raise Failure("%s ended with status %d before its first frame (its output is above)"
                      % (os.path.basename(game.program), game.proc.returncode))
    line = game.trace.wait(field_is(why="start"), 1, "the start line")
    game.desktop.wait_active(TITLE)
    game.wait_window_active()
    return line


# From the attract mode to a mission: any key shows the main menu; its first
# line (new game) leads to the characters, the first character to the missions
# with the first mission chosen, which opens its briefing.
TO_BRIEFING = [
    ("Escape", dict(menu=0, shown=1), "the main menu shown"),
    ("Return", dict(menu=10, shown=1), "the characters menu"),
    ("Return", dict(menu=8, shown=1), "the missions menu"),
    ("Return", dict(briefing=1), "the briefing"),
]


def into_mission(game):
    """Walks the menus into the first mission and starts it with space.
    Returns the briefing line and the first running line."""
    line = None
    for key, want, what in TO_BRIEFING:
        line = game.press(key, field_is(**want), what, menu=True)
    # Space is held until the level runs: a briefing frame can be slow to draw.
    run = game.press("space", field_is(running=1, briefing=0, paused=0), "the running level",
                     hold=0.2)
    return line, run


def is_black(picture):
    """Whether fewer than 1 % of the pixels of a picture (or picture file)
    are lit."""
    from PIL import Image
    if isinstance(picture, str):
        with Image.open(picture) as im:
            return is_black(im.convert("RGB"))
    rgb = picture.convert("RGB")
    lit = sum(1 for px in rgb.getdata() if max(px) > 24)
    return lit < rgb.width * rgb.height // 100


def check_snapshot_matches_window(game, name):
    from PIL import Image, ImageChops, ImageStat
    d = game.desktop
    wid = d.active_window()[0]
    d.tap("F9")
    wait_file(game.path(name), harness.MIN_WAIT, name)
    x, y, w, h = d.window_rect(wid)
    with Image.open(game.path(name)) as im:
        snap = im.convert("RGB")
    check(snap.width == w and snap.height <= h,
          "%s is %dx%d, the window's inside %dx%d" % (name, snap.width, snap.height, w, h))
    shown = screen(d).crop((x, y + h - snap.height, x + w, y + h))
    check(not is_black(shown), "the window shows black on the screen")
    diff = ImageStat.Stat(ImageChops.difference(snap, shown)).mean
    check(max(diff) < 4, "%s differs from the window on the screen (mean difference %s per "
          "channel)" % (name, [round(v, 1) for v in diff]))
    return diff


def wait_file(path, timeout, what):
    """Waits until a file exists and its size stays the same for one poll."""
    sizes = []

    def settled():
        try:
            sizes.append(os.path.getsize(path))
        except FileNotFoundError:
            return False
        return len(sizes) >= 2 and sizes[-1] == sizes[-2] and sizes[-1] > 0
    check(harness.poll(settled, timeout, 0.1), "%s was not written within %.0f s" % (what, timeout))


def audio_is_music(path):
    """Whether the last quarter megabyte of the disk driver's output sounds
    most of the time, as music does (a sound effect is a short burst).
    Silence is one repeated byte (0 for signed 16-bit samples, 128 for
    unsigned 8-bit); a sounding 4 KB piece has many byte values."""
    span, piece = 1 << 18, 1 << 12
    try:
        with open(path, "rb") as f:
            size = os.path.getsize(path)
            if size < span:
                return False
            f.seek(size - span)
            data = f.read(span)
    except OSError:
        return False
    pieces = [data[i:i + piece] for i in range(0, len(data), piece)]
    sounding = sum(1 for p in pieces if len(set(p)) > 32)
    return sounding * 2 >= len(pieces)


# Case 1: start-up reaches the attract mode; a snapshot shows something; music plays.
def case_startup(args):
    with harness.Session("startup") as s:
        game = s.game(args.kwendo, args.game)
        start = started(game)
        check(as_int(start, "t_ms") >= 0, "start line without a time")
        menus = game.trace.wait(lambda l: as_int(l, "menu") == 0, 3, "the main menu")
        check(menus["in_game"] == "0" and menus["running"] == "0",
              "attract mode should not be in a game: %r" % menus)
        print("start to first frame: %s ms" % start["t_ms"])

        # The intro movie may open on a dark frame: the main menu is shown
        # first, so the picture always holds the menu.
        game.press("Escape", field_is(menu=0, shown=1), "the main menu shown", menu=True)
        time.sleep(0.2)
        s.desktop.tap("F9")
        snap = game.path("Snap0000.png")
        wait_file(snap, harness.MIN_WAIT, "Snap0000.png")
        check(not is_black(snap), "Snap0000.png is black")

        check(harness.poll(lambda: audio_is_music(game.audio), harness.MIN_WAIT, 0.2),
              "the audio output holds no music (only silence or nothing)")


# Case 2: from the menus into a mission, walking, pause and the menu over the game.
def case_play(args):
    with harness.Session("play") as s:
        game = s.game(args.kwendo, args.game)
        started(game)
        t = game.trace
        d = s.desktop
        brief, run = into_mission(game)
        check(brief["level"] == "1", "the first mission should be level 1: %r" % brief)
        check(run["in_game"] == "1" and run["shown"] == "0", "level running under a menu: %r" % run)
        # The player may settle onto the ground at first: only its place on
        # the map (x and z) tells a walk.
        steps0 = as_int(run, "steps")
        since = t.count()
        x0, _, z0 = position(t.last())
        d.key_down("Up")
        try:
            moved = t.wait(lambda l: (position(l)[0], position(l)[2]) != (x0, z0) and
                           l["running"] == "1", 4, "the player to move while Up is held",
                           since=since)
        finally:
            d.key_up("Up")
        check(as_int(moved, "steps") > steps0, "the player moved without steps: %r" % moved)

        paused = game.press("p", field_is(paused=1), "the pause")
        # A line at least once a second: one written 1.5 s later shows
        # whether the steps stood still.
        later = t.wait(lambda l: as_int(l, "t_ms") >= as_int(paused, "t_ms") + 1500, 3,
                       "a line 1.5 s into the pause", since=t.found_at + 1)
        check(later["paused"] == "1" and later["steps"] == paused["steps"],
              "steps went on during the pause: %s then %s" % (paused["steps"], later["steps"]))

        # Paused, the picture stands still: F9's snapshot must show what the
        # window shows (the view is the window's inside below the menu bar).
        check_snapshot_matches_window(game, "Snap0000.png")

        resumed = game.press("p", field_is(paused=0, running=1), "the game to resume")
        t.wait(lambda l: as_int(l, "steps") > as_int(resumed, "steps"), 2.5,
               "steps after resuming", since=t.found_at + 1)

        menu = game.press("Escape", field_is(shown=1, in_game=1), "the menu over the game",
                          menu=True)
        check(menu["menu"] == "0", "Escape in a game should show the main menu: %r" % menu)


UNPACKED = {}  # game folder -> the folder its archive was unpacked into


def read_data_file(folder, name, pack_tool):
    """A data file as the game reads it: the archive's member first, else the
    file on disk (names in any letter case, with \\ or /)."""
    want = name.replace("\\", "/").lower()
    # The archive is unpacked once per run into a folder of this run's own:
    # a folder kept from an earlier build would hold that build's data.
    out = UNPACKED.get(folder)
    if out is None:
        out = tempfile.mkdtemp(prefix="kwendo-e2e-unpacked-")
        atexit.register(shutil.rmtree, out, True)
        UNPACKED[folder] = out
        if os.path.exists(os.path.join(folder, "RESOURCE.DAT")):
            subprocess.run([pack_tool, "extract", os.path.join(folder, "RESOURCE.DAT"), out],
                           check=True, capture_output=True)
    for base in (out, folder):
        for root, _, files in os.walk(base):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), base).replace(os.sep, "/")
                if rel.lower() == want:
                    with open(os.path.join(root, f), "rb") as fh:
                        return fh.read().decode("latin-1")
    return None


DEMO_ENTRY = 4  # type of a demo file's entry in the demo list


def demo_list(folder, pack_tool):
    """The shipped demo list (its section Demos), one (file, type, time in
    ms) per entry in order; a missing key gives "" or 0."""
    texts = read_data_file(folder, "DATA\\TEXTS.TXT", pack_tool)
    check(texts is not None, "no DATA\\TEXTS.TXT")
    m = re.search(r"^DMOFile=(.*?)\s*$", texts, re.M)
    check(m, "DATA\\TEXTS.TXT names no demo list (DMOFile)")
    text = read_data_file(folder, m.group(1), pack_tool)
    check(text is not None, "the demo list %s is missing" % m.group(1))
    keys = dict(re.findall(r"^(\w+)=(.*?)\s*$", text, re.M))
    return [(keys.get("Demo_%02d" % n, ""), int(keys.get("Type_%02d" % n, "0")),
             int(keys.get("Time_%02d" % n, "0")))
            for n in range(1, int(keys.get("NbDemos", "0")) + 1)]


def demo_files(folder, pack_tool):
    """The demo files of the shipped demo list (entries of type 4)."""
    return [name for name, kind, _ in demo_list(folder, pack_tool) if kind == DEMO_ENTRY and name]


# Xvfb has no vertical blank, so a program left alone there draws as many
# frames as the processor allows. The soak, demo and campaign cases hold them
# to 30 a second, as a display's refresh would hold them: the game's clock and
# its steps do not depend on it (on the test clock a frame steps several
# ticks' worth), and the cases leave the machine's other work its share, as a
# player's desktop does.
PACED_DISPLAY = {"MaxFPS": 30}


# Case 3: a demo played by the attract mode ends in the state the headless player computes.
def case_demo(args):
    with harness.Session("demo") as s:
        game = s.game(args.kwendo, args.game)
        write_preferences(game, display=PACED_DISPLAY)
        demos = demo_files(game.folder, args.pack_tool)
        check(demos, "the demo list names no demo file")
        expected = {}
        for demo in demos:
            r = subprocess.run([args.demo_tool, "play", demo], cwd=game.folder,
                               capture_output=True, text=True, timeout=60)
            check(r.returncode == 0, "kwendo-demo play %s failed: %s" % (demo, r.stderr))
            m = re.search(r"level (\d+) steps (\d+) hash ([0-9a-f]{16})", r.stdout)
            check(m, "kwendo-demo printed no result for %s: %r" % (demo, r.stdout))
            expected[demo] = m.groups()
        started(game)
        over = game.trace.wait(field_is(why="demo_over"), args.demo_timeout,
                               "the end of a demo in the attract mode")
        got = (over["level"], over["steps"], over["hash"])
        check(got in expected.values(),
              "the attract mode's demo ended with level %s steps %s hash %s; kwendo-demo play "
              "gives %s" % (got + ("; ".join("%s: level %s steps %s hash %s" % ((k,) + v)
                                             for k, v in expected.items()),)))


# Case: the timedemo plays a demo in the program, one drawn frame per step,
# prints its figures, ends with the hash kwendo-demo play computes, and leaves
# no settings behind.
def case_timedemo(args):
    demo = "DATA\\DEMO1.DAT"
    with harness.Session("timedemo") as s:
        game = s.game(args.kwendo, args.game, args=["--timedemo", demo, "--size", "320x240"])
        r = subprocess.run([args.demo_tool, "play", demo], cwd=game.folder,
                           capture_output=True, text=True, timeout=60)
        check(r.returncode == 0, "kwendo-demo play %s failed: %s" % (demo, r.stderr))
        m = re.search(r"level \d+ steps (\d+) hash ([0-9a-f]{16})", r.stdout)
        check(m, "kwendo-demo printed no result: %r" % r.stdout)
        steps, expected = m.groups()
        game.start()
        code = game.wait_exit(args.timedemo_timeout)
        out = game.output_text()
        line = re.search(r"^frames (\d+) seconds ([0-9.]+) fps ([0-9.]+) hash ([0-9a-f]{16})$",
                         out, re.M)
        check(line, "the timedemo printed no result line:\n%s" % out)
        print(line.group(0))
        # The figures line comes just before the result line.
        figures = re.search(r"^cpu-ms/frame [0-9.]+ frame-ms p50 [0-9.]+ p95 [0-9.]+ p99 [0-9.]+ "
                            r"worst [0-9.]+ draws/frame ([0-9.]+) vertices/frame ([0-9]+) "
                            r"bytes/frame ([0-9]+)\n" + re.escape(line.group(0)) + "$", out, re.M)
        check(figures, "the timedemo printed no figures before its result line:\n%s" % out)
        check(float(figures.group(1)) > 0 and int(figures.group(2)) > 0,
              "the timedemo counted no drawing:\n%s" % figures.group(0))
        check(code == 0, "the timedemo exited with %s:\n%s" % (code, out))
        check(line.group(4) == expected,
              "the timedemo ended with hash %s, kwendo-demo play with %s" % (line.group(4), expected))
        check(line.group(1) == steps, "%s frames for a demo of %s steps" % (line.group(1), steps))
        check(not os.path.exists(game.path("KWENDO.INI")),
              "the timedemo left a settings file in the data folder")


def ini_sections(path):
    sections = {}
    current = None
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                k, v = line.split("=", 1)
                current[k] = v
    return sections


SETTINGS_KEYS = {
    "Preferences": ["Sky", "Fog", "Mission Level", "Last_Avaliable_Mission", "Gender",
                    "Demo_Save_Activated"],
    "Display": ["Resolution", "WindowPosition", "Fullscreen", "FullPosition"],
    "Sound": ["DigitalMusic", "SoundEffects", "MusicVolume", "SoundVolume", "Interpolation"],
}


def multi_languages(folder, pack_tool):
    """Whether the languages file lets the player choose (then the choice is
    kept under Application/Language)."""
    texts = read_data_file(folder, "DATA\\TEXTS.TXT", pack_tool) or ""
    m = re.search(r"^LNGFile=(.*?)\s*$", texts, re.M)
    text = read_data_file(folder, m.group(1), pack_tool) if m else None
    m = re.search(r"^MultiLanguages=(\d+)", text or "", re.M)
    return bool(m and m.group(1) != "0")


# Case 4: closing the window ends the program cleanly and keeps the settings.
def case_close(args):
    for where in ("attract", "mission"):
        with harness.Session("close-" + where) as s:
            game = s.game(args.kwendo, args.game)
            started(game)
            t = game.trace
            if where == "mission":
                into_mission(game)
            status = game.close_window()
            check(status == 0, "%s: exit status %d after the window closed" % (where, status))
            if os.path.exists(game.path("error.txt")):
                with open(game.path("error.txt"), "rb") as f:
                    raise Failure("%s: error.txt written:\n%s"
                                  % (where, f.read(2000).decode("latin-1")))
            last = t.last()
            check(last and last["why"] == "exit", "%s: the trace does not end with the exit line"
                  % where)
            check(last.get("mem_blocks") == "0" and last.get("files_open") == "0",
                  "%s: left at exit: mem_blocks=%s files_open=%s"
                  % (where, last.get("mem_blocks"), last.get("files_open")))
            ini = game.path("KWENDO.INI")
            check(os.path.exists(ini), "%s: no KWENDO.INI written" % where)
            sections = ini_sections(ini)
            wanted = dict(SETTINGS_KEYS)
            if multi_languages(game.folder, args.pack_tool):
                wanted["Application"] = ["Language"]
            for section, keys in wanted.items():
                missing = [k for k in keys if k not in sections.get(section, {})]
                check(not missing, "%s: KWENDO.INI [%s] lacks %s" % (where, section, missing))


# Case 5: a second copy only brings the first one to the front.
def case_second(args):
    with harness.Session("second") as s:
        first = s.game(args.kwendo, args.game)
        started(first)
        wid = s.desktop.active_window()[0]
        other = s.desktop.open_other_window()
        try:
            s.desktop.wait_active("other", 5)
            second = s.game(args.kwendo, args.game, folder=first.folder,
                            env={"KWENDO_TRACE": os.path.join(s.root, "trace2.txt")})
            second.start()
            status = second.wait_exit(3)
            check(status == 0, "the second copy ended with status %d" % status)
            check(harness.poll(lambda: s.desktop.active_window()[0] == wid, harness.MIN_WAIT, 0.05),
                  "the first copy's window was not raised (active: %r)"
                  % (s.desktop.active_window(),))
            check(len(s.desktop.windows_named(TITLE)) == 1, "the second copy opened a window")
            check(not first.exited(), "the first copy ended")
        finally:
            harness.stop_process(other)


# The menu bar is drawn by the program inside its window (light grey, dark
# text, grayed items in a middle grey, the highlighted row white on blue).
MENU_BG = (236, 236, 236)


def screen(desktop):
    from PIL import ImageGrab
    return ImageGrab.grab(xdisplay=desktop.display)


def open_resolution_menu(desktop):
    """Opens Display > Change resolution with the keyboard and returns the
    picture of the submenu: what changed on the screen when it opened. F10
    opens the bar on the Game menu with its first item (the Language
    submenu) chosen; Right opens that submenu, Right again goes on to the
    Display menu, Up wraps to its last item (Change resolution) and Right
    opens it."""
    from PIL import ImageChops
    x, y, w, h = desktop.window_rect(desktop.active_window()[0])
    # The first frames may not be on the screen yet on a busy machine.
    check(harness.poll(lambda: not is_black(screen(desktop).crop((x, y, x + w, y + h))),
                       harness.MIN_WAIT, 0.2),
          "the window shows black on the screen: its menu bar cannot be read")
    for key in ("F10", "Right", "Right", "Up"):
        desktop.tap(key)
        time.sleep(0.1)
    time.sleep(0.3)
    before = screen(desktop)
    desktop.tap("Right")
    box = harness.poll(lambda: ImageChops.difference(before, screen(desktop)).getbbox(),
                       harness.MIN_WAIT, 0.1)
    check(box, "the Change resolution submenu did not open")
    time.sleep(0.2)
    after = screen(desktop)
    box = ImageChops.difference(before, after).getbbox()
    return after.crop(box)


def menu_rows(picture):
    """The submenu's text rows from top to bottom, each True when drawn as
    offered (dark text, or white on the highlight) and False when grayed.
    Separators and the frame are thin lines and are left out."""
    im = picture.convert("RGB")
    w, h = im.size
    px = im.load()
    rows, run = [], []
    for y in range(2, h - 2):
        ink = [px[x, y] for x in range(2, w - 2) if px[x, y] != MENU_BG]
        if ink:
            run.append(ink)
        elif run:
            rows.append(run)
            run = []
    if run:
        rows.append(run)
    out = []
    for band in rows:
        if len(band) <= 2:
            continue  # separator
        pixels = [p for line in band for p in line]
        dark = any(max(p) < 90 for p in pixels)
        white_on_blue = any(min(p) > 240 for p in pixels) and any(
            p[2] > 150 and p[0] < 120 for p in pixels)
        out.append(dark or white_on_blue)
    return out


# Case 6: the Change resolution menu of each program.
def case_modes(args):
    """The desktop is 1280 x 1024 with 1024 x 768, 800 x 600 and 640 x 480
    modes beside it. The submenu lists 320 x 240, 640 x 480, 800 x 600 and
    1024 x 768 (then the desktop's size as the default): kwendo keeps only
    modes 640 or 800 wide or as wide as the desktop, so it grays 1024 x 768,
    which kwendo_allmodes offers; 320 x 240 is grayed in a window by both."""
    modes = [(1024, 768), (800, 600), (640, 480)]
    expect = {"kwendo": [False, True, True, False], "kwendo_allmodes": [False, True, True, True]}
    for name, program in (("kwendo", args.kwendo), ("kwendo_allmodes", args.allmodes)):
        with harness.Session("modes-" + name, size=(1280, 1024), extra_modes=modes) as s:
            game = s.game(program, args.game)
            # The menus are drawn inside the window: one of 800 x 600 leaves
            # room for the submenu beside the Display menu.
            with open(game.path("KWENDO.INI"), "wb") as f:
                f.write(b"[Display]\r\nFullscreen=0\r\nWindowPosition=40,40,800,600\r\n")
            started(game)
            rows = menu_rows(open_resolution_menu(s.desktop))
            check(len(rows) >= 4, "%s: the submenu shows %d rows" % (name, len(rows)))
            check(rows[:4] == expect[name],
                  "%s offers %s of 320x240, 640x480, 800x600, 1024x768 (expected %s)"
                  % (name, rows[:4], expect[name]))


# Case 7: a first start on a 1920 x 1080 desktop, full screen and the exit.
def case_desktop(args):
    """A fresh data folder (no settings) opens a window of at least
    960 x 720 inside; F4 shows the view 4:3 over the whole height of the
    screen, black at the sides; Alt+F4 ends the program with status 0."""
    sw, sh = 1920, 1080
    with harness.Session("desktop", size=(sw, sh)) as s:
        game = s.game(args.kwendo, args.game)
        started(game)
        d = s.desktop
        wid = d.active_window()[0]
        x, y, w, h = d.window_rect(wid)
        check(w >= 960 and h >= 720, "the first window's inside is %dx%d, under 960x720" % (w, h))
        check(x >= 0 and y >= 0 and x + w <= sw and y + h <= sh,
              "the first window %r is not on the screen" % ((x, y, w, h),))

        d.tap("F4")
        check(harness.poll(lambda: d.window_rect(d.active_window()[0]) == (0, 0, sw, sh),
                           harness.MIN_WAIT, 0.1),
              "F4 did not cover the screen (window %r)" % (d.window_rect(d.active_window()[0]),))
        # The view is the largest 4:3 rectangle: 1440 x 1080 in the middle.
        vw = sh * 4 // 3
        side = (sw - vw) // 2

        def framed():
            pic = screen(d)
            return (is_black(pic.crop((0, 0, side - 2, sh)))
                    and is_black(pic.crop((sw - side + 2, 0, sw, sh)))
                    and not is_black(pic.crop((side + 2, 0, sw - side - 2, sh))))
        check(harness.poll(framed, harness.MIN_WAIT, 0.2),
              "full screen does not show a 4:3 view between black sides")
        if os.environ.get("KWENDO_E2E_KEEP"):
            screen(d).save(os.path.join(s.root, "fullscreen.png"))

        status = game.close_window()
        check(status == 0, "exit status %d after Alt+F4" % status)


def write_preferences(game, display=None, **prefs):
    """A settings file holding only these preferences (and these keys of the
    [Display] section), before the start."""
    with open(game.path("KWENDO.INI"), "wb") as f:
        for section, keys in (("Preferences", prefs), ("Display", display or {})):
            if keys:
                f.write(("[%s]\r\n" % section).encode("latin-1"))
            for key, value in keys.items():
                f.write(("%s=%s\r\n" % (key, value)).encode("latin-1"))


def check_clean_exit(game, what):
    """Alt+F4 ends the program with status 0, its trace's exit line finds
    nothing left open, and no error.txt was written."""
    check(not os.path.exists(game.path("error.txt")), "%s: error.txt written%s"
          % (what, game.error_text()))
    status = game.close_window()
    check(status == 0, "%s: exit status %d after Alt+F4" % (what, status))
    last = game.trace.last()
    check(last and last["why"] == "exit", "%s: the trace does not end with the exit line" % what)
    check(last.get("mem_blocks") == "0" and last.get("files_open") == "0",
          "%s: left at exit: mem_blocks=%s files_open=%s"
          % (what, last.get("mem_blocks"), last.get("files_open")))
    check(not os.path.exists(game.path("error.txt")), "%s: error.txt written at exit%s"
          % (what, game.error_text()))


def test_clock_env(clock):
    return {"KWENDO_TEST_CLOCK": str(clock)} if clock > 1 else None


def soak(args, sky, clock, rounds):
    """From a fresh data folder holding only the Sky and Fog preferences (and
    the frame pace, PACED_DISPLAY), the
    attract mode plays its whole demo list `rounds` times over, every entry
    in order, each demo entry running its level, without a key pressed and
    without the program ending; then Alt+F4 ends it cleanly. clock > 1 runs
    it on the sped-up test clock."""
    with harness.Session("soak-sky%d-clock%d" % (sky, clock)) as s:
        game = s.game(args.kwendo, args.game, env=test_clock_env(clock))
        entries = demo_list(game.folder, args.pack_tool)
        n = len(entries)
        check(n > 0, "the demo list is empty")
        write_preferences(game, display=PACED_DISPLAY, Sky=sky, Fog=sky)
        started(game)
        t = game.trace
        begun = time.monotonic()
        starts = [0] * n      # times each entry started
        entry, pos = 0, 0     # the entry playing, the index of its first line
        # The list goes round `rounds` times and starts once more: the last
        # entry of the last round has ended too.
        while not (min(starts) >= rounds and starts[0] > rounds):
            name, kind, ms = entries[entry - 1] if entry else ("", 0, 0)
            # An entry ends within its time; a demo ends with its steps
            # (which a busy machine may slow down, up to its time).
            limit = 180 if kind == DEMO_ENTRY else ms / 1000.0 + 60
            line = game.watch(lambda l: l.get("entry", "0") not in ("0", str(entry)),
                              limit, "the demo list's entry after %d (%s)" % (entry, name),
                              since=pos)
            if kind == DEMO_ENTRY:
                check(any(l.get("entry") == str(entry) and l["demo"] == "1" and
                          l["in_game"] == "1" for l in t.lines()[pos:t.found_at]),
                      "demo list entry %d (%s) did not run its level in round %d"
                      % (entry, name, starts[entry - 1]))
            pos = t.found_at
            new = int(line["entry"])
            check(new == entry % n + 1, "demo list entry %d followed entry %d: entry %d (%s) "
                  "was skipped" % (new, entry, entry % n + 1, entries[entry % n][0]))
            entry = new
            starts[entry - 1] += 1
        print("demo list played %d times over (%d entries) in %.0f s"
              % (rounds, n, time.monotonic() - begun))
        check(not game.exited(), "the program ended")
        check_clean_exit(game, "soak with Sky %d" % sky)


# At real speed the list goes round once (about five minutes); on the test
# clock twice, with the sky and fog off and on.
def case_soak_sky0(args):
    soak(args, 0, 1, 1)


def case_soak_sky0_clock(args):
    soak(args, 0, args.clock, 2)


def case_soak_sky1(args):
    soak(args, 1, args.clock, 2)


def mission_numbers(folder, pack_tool):
    """The campaign's missions: the levels the levels file defines from 1 on
    without a gap, the order in which the game plays them."""
    text = read_data_file(folder, "data\\levels.ENG", pack_tool)
    check(text is not None, "no data\\levels.ENG")
    defined = {int(v) for v in re.findall(r"^\s*LEVEL[ \t=]+(\d+)", text, re.M | re.I)}
    out = []
    while len(out) + 1 in defined:
        out.append(len(out) + 1)
    return out


def win_script_steps(scripts, level):
    """The length in game steps of a mission's win script
    (missionN_win.keys: lines "STEPS KEYS", '#' comments)."""
    path = os.path.join(scripts, "mission%d_win.keys" % level)
    check(os.path.exists(path), "mission %d has no win script %s" % (level, path))
    steps = 0
    with open(path) as f:
        for raw in f:
            words = raw.split()
            if len(words) == 2 and not words[0].startswith("#"):
                check(words[0].isdigit(), "%s: %r is not a step count" % (path, raw))
                steps += int(words[0])
    return steps


def demo_hashes(args, folder, level, gender):
    """The state hash after each step of `kwendo-demo run` playing a
    mission's win script, by step: what the key feed must reproduce."""
    script = os.path.join(os.path.abspath(args.scripts), "mission%d_win.keys" % level)
    r = subprocess.run([args.demo_tool, "run", str(level), script, "--gender", str(gender),
                        "--trace", "1"], cwd=folder, capture_output=True, text=True)
    check(r.returncode == 0, "kwendo-demo run %d %s: status %d\n%s"
          % (level, script, r.returncode, r.stderr))
    check(" won 1 " in r.stdout, "kwendo-demo does not win mission %d with %s" % (level, script))
    return {int(m.group(1)): m.group(2)
            for m in re.finditer(r"^step (\d+) hash ([0-9a-f]{16})$", r.stdout, re.M)}


# The test clock of the campaign: with the key feed the missions' steps need
# no key timing, so the clock runs fast (a frame steps up to 15 ticks' worth).
# Not faster: the attract mode's demos run on it too, and their frames, of up
# to 15 times 20 steps, must stay short enough for the menu keys pressed over
# them.
CAMPAIGN_CLOCK = 20
# Game steps a wall second that even a busy two-core machine keeps up in a
# mission on that clock, for the waits' limits: about a sixth of the 1800 to
# 2000 measured beside five other builds.
CAMPAIGN_FLOOR_RATE = 300.0
# The campaign's window: its frames pace the steps, and a small one draws
# fastest in a software renderer. At the pace of PACED_DISPLAY the test
# clock's 2000 steps a second come in frames of about 70, well within a
# frame's most.
CAMPAIGN_WINDOW = dict(PACED_DISPLAY, Fullscreen=0, WindowPosition="0,0,320,240")
# The names typed into the Enter High-Score menu, by character.
RECORD_NAMES = ("Abena", "Yaw")


def campaign(args, gender, sky, missions):
    """Plays every mission in order, from the main menu to the closing
    messages and back to the main menu, with one character. The menus, the
    briefings, the names and the closing messages take key presses; each
    mission is played by the key feed (KWENDO_TEST_KEYS) from its win script,
    step for step as kwendo-demo plays it."""
    what = "character %d, Sky %d" % (gender + 1, sky)
    with harness.Session("campaign-%d" % gender) as s:
        env = test_clock_env(args.campaign_clock) or {}
        env["KWENDO_TEST_KEYS"] = os.path.abspath(args.scripts)
        game = s.game(args.kwendo, args.game, env=env)
        write_preferences(game, Sky=sky, Fog=sky, display=CAMPAIGN_WINDOW)
        # Before the start: kwendo-demo writes into its folder.
        hashes = {level: demo_hashes(args, game.folder, level, gender) for level in missions}
        started(game)
        begun = time.monotonic()
        t = game.trace
        game.press("Escape", field_is(menu=0, shown=1), "the main menu shown", menu=True)
        chars = game.press("Return", field_is(menu=10, shown=1), "the characters menu", menu=True)
        if gender:
            below = int(chars["line"]) + 1
            game.press("Down", lambda l: l["menu"] == "10" and l["line"] == str(below),
                       "the second character chosen", menu=True)
        game.press("Return", field_is(menu=8, shown=1), "the missions menu", menu=True)
        game.press("Return", field_is(briefing=1), "the first briefing", menu=True)
        rates = []
        for level in missions:
            steps = win_script_steps(args.scripts, level)
            game.watch(field_is(briefing=1, level=level), 60,
                       "%s: the briefing of mission %d" % (what, level))
            briefing = t.found_at
            run = game.press("space", field_is(running=1, briefing=0, level=level),
                             "%s: mission %d running" % (what, level))
            check(run.get("feed") == "1", "%s: mission %d is not played by the key feed: %r"
                  % (what, level, run))
            won = game.watch(field_is(won=1, level=level), 30 + steps / CAMPAIGN_FLOOR_RATE,
                             "%s: mission %d won (a win script of %d steps)"
                             % (what, level, steps), since=t.found_at, fail=field_is(dead=1))
            # The trace's step count starts again with each fed mission.
            secs = (as_int(won, "t_ms") - as_int(run, "t_ms")) / 1000.0
            if secs > 0:
                rates.append((as_int(won, "steps") - as_int(run, "steps")) / secs)
            check(won.get("feed") == "0", "%s: the key feed still plays after the win of "
                  "mission %d: %r" % (what, level, won))
            # Every state the trace shows from the briefing to the win is the
            # one kwendo-demo reaches after as many steps.
            won_at = t.found_at
            for i, line in enumerate(t.lines()[briefing:won_at + 1], briefing):
                if line["level"] == str(level) and (line.get("feed") == "1" or i == won_at):
                    want = hashes[level].get(as_int(line, "steps"))
                    check(line["hash"] == want, "%s: mission %d after %s steps: hash %s, "
                          "kwendo-demo %s" % (what, level, line["steps"], line["hash"], want))
            # A fresh data folder keeps no records: every first win is one,
            # and the Enter High-Score menu asks for the player's name.
            entry = game.watch(lambda l: field_is(menu=6, shown=1)(l) or l["level"] != str(level)
                               or l["final"] == "1", 60,
                               "%s: the record of mission %d asked for" % (what, level),
                               since=game.trace.count())
            if entry["menu"] == "6" and entry["shown"] == "1":
                s.desktop.xdotool("type", "--delay", "80", RECORD_NAMES[gender])
                game.press("Return", lambda l: not field_is(menu=6, shown=1)(l),
                           "%s: the record of mission %d kept" % (what, level), menu=True)
        last = missions[-1]
        game.watch(field_is(final=1, level=last), 60,
                   "%s: the closing messages after mission %d" % (what, last))
        # Space (jump) ends the closing messages: after the win the player's
        # own keys count again. The demo list comes back behind the main
        # menu, with the demo it was playing, if any.
        game.press("space", lambda l: field_is(menu=0, shown=1)(l) and
                   (l["in_game"] == "0" or l["demo"] == "1"),
                   "%s: the main menu after the closing messages" % what)
        print("%s: %d missions in %.0f s, %s game steps a second in the missions"
              % (what, len(missions), time.monotonic() - begun,
                 "%.0f to %.0f" % (min(rates), max(rates)) if rates else "no figure of"))
        check_clean_exit(game, what)
        prefs = ini_sections(game.path("KWENDO.INI")).get("Preferences", {})
        check(prefs.get("Gender") == str(gender) and prefs.get("Sky") == str(sky),
              "%s: KWENDO.INI keeps %r" % (what, prefs))
        check(int(prefs.get("Last_Avaliable_Mission", "0")) >= last,
              "%s: the last mission reached is not kept: %r" % (what, prefs))
        records = ini_sections(game.path("RECORDS.INI"))
        for level in missions:
            record = records.get("Mission %02d" % level, {})
            check(RECORD_NAMES[gender] in record.get("Name", "") and
                  0 < int(record.get("Steps", "0")) <= win_script_steps(args.scripts, level),
                  "%s: the record of mission %d: %r" % (what, level, record))


def campaign_missions(args):
    missions = mission_numbers(args.game, args.pack_tool)
    check(missions, "the levels file defines no mission 1")
    return missions


# One character each, one with the sky and the fog off, the other with both
# on; "campaign" plays both after each other.
def case_campaign_1(args):
    campaign(args, 0, 0, campaign_missions(args))


def case_campaign_2(args):
    campaign(args, 1, 1, campaign_missions(args))


def case_campaign(args):
    case_campaign_1(args)
    case_campaign_2(args)


# Not a test: the figures of a mission at 640 x 480 and of an inactive window.
def figures(args):
    with harness.Session("figures") as s:
        game = s.game(args.kwendo, args.game)
        with open(game.path("KWENDO.INI"), "wb") as f:
            f.write(b"[Display]\r\nFullscreen=0\r\nWindowPosition=0,0,640,480\r\n")
        start = started(game)
        print("start to first frame: %s ms" % start["t_ms"])
        t = game.trace
        into_mission(game)
        wid = s.desktop.active_window()[0]
        print("window: %s" % " ".join(s.desktop.xdotool("getwindowgeometry", wid).split()[3:]))
        first = t.last()
        c0 = game.cpu_ticks()
        time.sleep(5)
        c1 = game.cpu_ticks()
        last = t.lines()[-1]
        secs = (as_int(last, "t_ms") - as_int(first, "t_ms")) / 1000.0
        print("mission at 640x480: %.1f steps/s over %.1f s"
              % ((as_int(last, "steps") - as_int(first, "steps")) / secs, secs))
        print("active mission: %.1f %% of a core"
              % (100.0 * (c1 - c0) / os.sysconf("SC_CLK_TCK") / secs))
        if "frames" in last:
            fps = (as_int(last, "frames") - as_int(first, "frames")) / secs
            print("frames: %.1f /s, %.1f ms per frame" % (fps, 1000.0 / fps if fps else 0))
        else:
            print("frames: not in the trace")
        other = s.desktop.open_other_window()
        try:
            s.desktop.wait_active("other", 5)
            time.sleep(0.5)
            c0, w0 = game.cpu_ticks(), time.monotonic()
            time.sleep(5)
            c1, w1 = game.cpu_ticks(), time.monotonic()
            hz = os.sysconf("SC_CLK_TCK")
            print("inactive window: %.2f %% of a core over %.1f s"
                  % (100.0 * (c1 - c0) / hz / (w1 - w0), w1 - w0))
        finally:
            harness.stop_process(other)


# Game > Controls... binds Jump to J; J starts the briefing and jumps in the
# mission, the space bar no longer does, and the binding is still there after
# a restart.
def case_controls(args):
    with harness.Session("controls") as s:
        d = s.desktop
        game = s.game(args.kwendo, args.game)
        started(game)
        # F10 opens the Game menu on its first item; Up wraps to Exit, Up
        # again passes the separator to Controls...
        for key in ("F10", "Up", "Up", "Return"):
            d.tap(key)
            time.sleep(0.15)
        time.sleep(0.5)
        since = game.trace.count()
        for key in ["Down"] * 6 + ["Return", "j"]:  # the Jump row, then its new key
            d.tap(key)
            time.sleep(0.15)
        game.trace.wait(lambda l: l.get("controls") == "Jump:J", 5,
                        "the notice of Jump bound to J", since=since)
        controls = ini_sections(game.path("KWENDO.INI")).get("Controls", {})
        check(controls.get("Jump") == "J", "KWENDO.INI [Controls] Jump=%r" % controls.get("Jump"))
        since = game.trace.count()
        d.tap("Escape")  # closes the window; the key does not reach the game too
        time.sleep(1.0)
        check(not any(l.get("shown") == "1" for l in game.trace.lines()[since:]),
              "the Escape that closed the Controls window also showed the main menu")
        d.key("alt+F4")
        check(game.wait_exit(8) == 0, "the first run did not end cleanly")

        again = s.game(args.kwendo, args.game, folder=game.folder)
        again.trace = harness.Trace(os.path.join(s.root, "trace2.txt"))
        again.env["KWENDO_TRACE"] = again.trace.path
        started(again)
        t = again.trace
        for key, want, what in TO_BRIEFING:
            again.press(key, field_is(**want), what, 5, menu=True)
        # The briefing waits for the jump key.
        again.press("j", field_is(running=1, briefing=0, paused=0), "the running level", 5,
                    hold=0.2)
        t.wait(field_is(running=1, air=0), 3, "the player on the ground")
        since = t.count()
        d.tap("space", 0.2)
        time.sleep(1.2)
        check(not any(l.get("air") == "1" for l in t.lines()[since:]),
              "the space bar still jumps after Jump was bound to J")
        again.press("j", field_is(air=1), "the player in the air after J", 4, hold=0.2)


# Case: every press counts, once, at 5 frames a second (a frame every 200 ms,
# far longer than a tap). A Return held at the attract mode, 350 ms beyond the
# frame that shows the main menu, opens the main menu and nothing more; single
# taps of 10 ms each walk on, one screen a tap, and pause and resume the
# mission; after a death (mission 1 fed a script that dies), Return on "Try
# again" and then a space bar held on it leave the briefing on the screen.
SLOW_DISPLAY = dict(MaxFPS=5, Fullscreen=0, WindowPosition="0,0,320,240")
TAP = 0.01


def case_presses(args):
    with harness.Session("presses") as s:
        keys = os.path.join(s.root, "keys")
        os.makedirs(keys)
        shutil.copyfile(os.path.join(args.scripts, "mission1_death.keys"),
                        os.path.join(keys, "mission1_win.keys"))
        env = dict(test_clock_env(10), KWENDO_TEST_KEYS=keys)
        game = s.game(args.kwendo, args.game, env=env)
        write_preferences(game, display=SLOW_DISPLAY)
        started(game)
        t = game.trace
        d = s.desktop

        def settle():
            """Waits until the trace has a line written 1.2 s (six frames)
            from now: every frame that could act on a key let go by now has
            been traced then."""
            at = game.program_ms() + 1200
            t.wait(lambda l: float(l["t_ms"]) >= at, 3, "a line 1.2 s later", since=t.count())

        def one_tap(key, pred, what):
            """One tap of TAP seconds, never repeated: it must do what it is for."""
            game.wait_window_active()
            since = t.count()
            d.tap(key, TAP)
            line = t.wait(pred, 10, what + " after one tap of %s" % key, since=since)
            found = t.found_at
            settle()
            return line, t.lines()[found:], found

        game.trace.wait(field_is(menu=0, shown=0), 10, "the attract mode")
        game.wait_window_active()
        since = t.count()
        # Held on for 350 ms after the frame that opened the main menu: the
        # frames of that time see it held.
        d.key_down("Return")
        try:
            t.wait(field_is(menu=0, shown=1), 10, "the main menu after Return", since=since)
            time.sleep(0.35)
        finally:
            d.key_up("Return")
        settle()
        after = t.lines()[since:]
        check(all(l["menu"] == "0" for l in after),
              "Return held did more than open the main menu: %r"
              % sorted({(l["menu"], l["shown"]) for l in after}))

        walk = [("Return", dict(menu=10, shown=1), "the characters menu"),
                ("Return", dict(menu=8, shown=1), "the missions menu"),
                ("Return", dict(briefing=1, level=1), "the briefing")]
        for key, want, what in walk:
            line, lines, _ = one_tap(key, field_is(**want), what)
            check(all(l["menu"] == line["menu"] and l["briefing"] == line["briefing"]
                      for l in lines),
                  "one tap of %s did more than open %s" % (key, what))
        one_tap("space", field_is(running=1), "the running mission")
        # In play too: a tap of P pauses, the next one resumes.
        one_tap("p", field_is(running=1, paused=1), "the pause")
        _, _, begun = one_tap("p", field_is(running=1, paused=0), "the game resumed")

        for key, hold in (("Return", TAP), ("space", 0.3)):
            t.wait(field_is(menu=7, shown=1), 30, "the Restart menu after the death",
                   since=begun)
            game.wait_window_active()
            since = t.count()
            d.tap(key, hold)
            t.wait(field_is(briefing=1, level=1), 10,
                   "the briefing after %s on Try again" % key, since=since)
            settle()
            last = t.last()
            check(last["briefing"] == "1" and last["running"] == "0",
                  "%s on Try again did not leave the briefing on the screen: %r" % (key, last))
            _, _, begun = one_tap("space", field_is(running=1), "the mission begun")
        check_clean_exit(game, "presses")


CASES = {
    "presses": case_presses,
    "controls": case_controls,
    "startup": case_startup,
    "play": case_play,
    "demo": case_demo,
    "close": case_close,
    "second": case_second,
    "modes": case_modes,
    "desktop": case_desktop,
    "timedemo": case_timedemo,
    "soak_sky0": case_soak_sky0,
    "soak_sky0_clock": case_soak_sky0_clock,
    "soak_sky1": case_soak_sky1,
    "campaign": case_campaign,
    "campaign_1": case_campaign_1,
    "campaign_2": case_campaign_2,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES) + ["figures"])
    p.add_argument("--bin", required=True)
    p.add_argument("--game", required=True)
    p.add_argument("--demo-timeout", type=float, default=180)
    p.add_argument("--timedemo-timeout", type=float, default=400)
    p.add_argument("--clock", type=int, default=4,
                   help="KWENDO_TEST_CLOCK of the cases that run sped up (1: real time)")
    p.add_argument("--campaign-clock", type=int, default=CAMPAIGN_CLOCK,
                   help="KWENDO_TEST_CLOCK of the campaign cases")
    p.add_argument("--scripts", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     os.pardir, os.pardir, "tools", "content",
                                                     "missions", "scripts"),
                   help="the folder of the missions' key scripts")
    args = p.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.kwendo = os.path.join(args.bin, "kwendo")
    args.allmodes = os.path.join(args.bin, "kwendo_allmodes")
    args.demo_tool = os.path.join(args.bin, "kwendo-demo")
    args.pack_tool = os.path.join(args.bin, "kwendo-pack")
    args.game = os.path.abspath(args.game)
    harness.install_signal_cleanup()
    try:
        (figures if args.case == "figures" else CASES[args.case])(args)
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    print("passed" if args.case != "figures" else "done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
