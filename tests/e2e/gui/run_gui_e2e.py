#!/usr/bin/env python3
"""End-to-end tests of the GUI program kobu.exe under Wine on the current
display (DISPLAY and WINEPREFIX as tools/wine-env sets them).

Every test starts kobu.exe in test mode: KOBU_SETTINGS_DIR names a fresh
folder that holds its settings file (KOBU.INI) and its log (KOBU.LOG), so no
test touches a user's settings. Windows are found by their titles with
xdotool; keys and clicks go through xdotool as a user's would. Every wait
polls with a bound; whatever a test started is ended by pid, pass or fail.

    run_gui_e2e.py --kobu build/win32/kobu.exe [--japanese] [--shots DIR] [TEST...]

--japanese runs kobu.exe with a Japanese system locale (LC_ALL=ja_JP.UTF-8),
so that it shows its Japanese captions.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=15.0):
    """The predicate's first true value; Failure after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)
    return result.stdout.strip()


def visible_windows(title_pattern):
    """X window ids of the visible windows whose title matches (a regex)."""
    out = xdotool("search", "--onlyvisible", "--name", title_pattern)
    return [w for w in out.split() if w]


def window_title(window):
    return xdotool("getwindowname", window)


def window_geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click_at(x, y, button="1"):
    # "--sync" waits for the pointer to move; when it already stands on the
    # spot (the same test in the other language run) it would wait forever.
    xdotool("mousemove", str(x + 1), str(y + 1))
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", button)


def click_window(window, dx=None, dy=None):
    x, y, width, height = window_geometry(window)
    click_at(x + (width // 2 if dx is None else dx), y + (height // 2 if dy is None else dy))


def send_keys(window, *keys):
    """Keys to a window that has the X focus (global hot keys of Wine need one)."""
    xdotool("windowfocus", "--sync", window)
    for key in keys:
        xdotool("key", "--clearmodifiers", key)


# Wine's programs that start on demand and serve the whole prefix.
WINE_BACKGROUND = {"services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe", "explorer.exe",
                   "conhost.exe", "wineboot.exe"}


class Kobu:
    """One kobu.exe process in test mode."""

    def __init__(self, exe, settings_dir):
        self.exe = exe
        self.settings_dir = settings_dir
        self.processes = []

    def start(self, *args, cwd=None, extra_env=None):
        env = dict(os.environ)
        env.update(extra_env or {})
        env["KOBU_SETTINGS_DIR"] = wine_path(self.settings_dir)
        if LOCALE:
            env["LC_ALL"] = LOCALE
        process = subprocess.Popen(["wine", self.exe, *args], env=env, cwd=cwd or self.settings_dir,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def wait_exit(self, process, timeout=30.0):
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("kobu.exe did not end within %d s" % timeout)

    def close_all(self):
        """Ends, by pid, every process of this test: the kobu.exe it started,
        a re-executed one (no child of ours) and the programs its scripts
        started (notepad), all of which carry the test's settings folder."""
        for process in self.processes:
            if process.poll() is None:
                try:
                    process.kill()
                except OSError:
                    pass
                process.wait(timeout=10)
        for pid in self.started():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        # Gone before the next test starts: its instance rule must not see them.
        try:
            wait_for("this test's programs to end", lambda: not self.started(), 10)
        except Failure as error:
            print("warning: %s" % error)

    def settings(self):
        path = os.path.join(self.settings_dir, "KOBU.INI")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def running(self):
        """Pids of this test's kobu.exe processes, also those that one of them
        started itself (a re-execution)."""
        name = os.path.basename(self.exe).lower()
        return [pid for pid, program in self.carrying_settings_dir() if program == name]

    def started(self):
        """Pids of every program of this test: kobu.exe and what its scripts
        started. Wine's own background programs are not among them: they
        inherit the environment of whichever program started them first and
        serve every later one (ending the desktop process takes Wine's tray
        and the desktop away from the tests after it)."""
        return [pid for pid, program in self.carrying_settings_dir() if program not in WINE_BACKGROUND]

    def carrying_settings_dir(self):
        """(pid, lower-case program name) of the processes whose environment
        holds this test's KOBU_SETTINGS_DIR."""
        wanted = ("KOBU_SETTINGS_DIR=" + wine_path(self.settings_dir)).encode()
        found = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if wanted not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    program = f.read().split(b"\0")[0].decode("utf-8", "replace")
                found.append((int(entry), re.split(r"[\\/]", program)[-1].lower()))
            except (OSError, ValueError):
                continue
        return found

    def log(self):
        path = os.path.join(self.settings_dir, "KOBU.LOG")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def write_script(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)
    return path


def dismiss_box(title_pattern, timeout=15.0):
    """Presses Enter in the message box whose title matches; answers its title."""
    box = wait_for("message box " + title_pattern, lambda: visible_windows(title_pattern), timeout)[0]
    title = window_title(box)
    send_keys(box, "Return")
    wait_for("message box to close", lambda: not visible_windows(title_pattern), timeout)
    return title


def close_instance(kobu, process):
    """Ends an interactive instance the way a user does (WM_CLOSE)."""
    subprocess.run(["wine", "taskkill", "/im", os.path.basename(kobu.exe)], capture_output=True, timeout=20)
    return kobu.wait_exit(process)


SHOTS = None
# Captions the tests look for, by interface language.
TEXTS = {
    "en": {"log": "Log", "pause": "Pause..."},
    "ja": {"log": "ログ", "pause": "一時停止..."},
}
TEXT = TEXTS["en"]
# UTF-8 arguments (Japanese paths) reach Wine intact only with a UTF-8 locale.
LOCALE = "C.UTF-8"


def screenshot(name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], timeout=20)


# ---- tests: each gets a Kobu and its work folder

def test_run_once_exit_code_and_print(kobu, work):
    script = write_script(work, "exit7.kbs", 'PRINT "hello from " + PARAM_STR[0]\nEXITEXIT 7\n')
    process = kobu.start(wine_path(script), "arg one")
    assert kobu.wait_exit(process) == 7, "exit code"
    assert "hello from arg one" in kobu.log(), "log: " + kobu.log()


def test_repeat_count_runs_three_times(kobu, work):
    script = write_script(work, "rep.kbs", 'PUBLIC N = 0\nN = N + 1\nPRINT "round " + N\n')
    process = kobu.start(wine_path(script), "-R3")
    assert kobu.wait_exit(process) == 0
    # Globals start every repetition with their values after loading.
    assert kobu.log().count("round 1") == 3, kobu.log()


def test_missing_script_says_so(kobu, work):
    process = kobu.start(wine_path(os.path.join(work, "ないファイル.kbs")))
    title = dismiss_box("^KOBU")
    assert kobu.wait_exit(process) == 1
    assert title.startswith("KOBU"), title


def test_own_windows_by_their_special_titles(kobu, work):
    # A script handed to the interactive instance (it runs under the stop
    # window) asks for kobu's own windows; a search by title never finds them.
    script = write_script(work, "own.kbs", "\n".join([
        'S = GETID(GET_STOPFORM_WIN)',
        'PRINT "stop " + STATUS(S, ST_CLASS) + " " + STATUS(S, ST_VISIBLE) + " " + STATUS(S, ST_TITLE)',
        'PRINT "main " + STATUS(GETID(GET_THISKOBU_WIN), ST_CLASS)',
        'PRINT "log " + STATUS(GETID(GET_LOGPRINT_WIN), ST_VISIBLE)',
        'FUKIDASI("hello")',
        'PRINT "balloon " + STATUS(GETID(GET_FUKIDASI_WIN), ST_CLASS)',
        'PRINT "search " + GETID("own.kbs", "TFTeisi.UnicodeClass", 0.1)',
        ""]))
    process, main = start_interactive(kobu)
    handing = kobu.start("/k", wine_path(script))
    assert kobu.wait_exit(handing) == 0, "the handing instance ends"
    wait_for("the run's end in the log", lambda: "search " in kobu.log())
    for line in ("stop TFTeisi.UnicodeClass 1 own.kbs", "main TFOya.UnicodeClass", "log 1", "balloon TFfukidsi",
                 "search -1"):
        assert line in kobu.log(), "%r not in the log: %s" % (line, kobu.log())
    assert close_instance(kobu, process) == 0


def test_startup_trace_lists_the_phases_in_order(kobu, work):
    """KOBU_STARTUP_TRACE (the start-up benchmark's switch) names a file that
    gets the performance-counter time of every phase of one start."""
    script = write_script(work, "traced.kbs", "EXITEXIT 4\n")
    trace = os.path.join(work, "phases.txt")
    process = kobu.start(wine_path(script), extra_env={"KOBU_STARTUP_TRACE": wine_path(trace)})
    assert kobu.wait_exit(process) == 4
    with open(trace, encoding="ascii") as f:
        marks = [line.split(" ", 1) for line in f.read().splitlines()]
    phases = [phase for _, phase in marks]
    for expected in ("process created", "wWinMain", "main window", "engine", "run begins", "run ended", "closed"):
        assert expected in phases, "%r missing in %s" % (expected, phases)
    assert phases[0] == "process created" and phases[-1] == "closed", phases
    stamps = [float(stamp) for stamp, _ in marks]
    assert stamps == sorted(stamps), marks
    # The whole start took a plausible time, not a clock mix-up.
    assert 0 < stamps[-1] - stamps[0] < 60000, marks


def test_path_with_blanks_and_japanese(kobu, work):
    folder = os.path.join(work, "my dir 日本")
    os.makedirs(folder)
    script = write_script(folder, "スクリプト 1.kbs", 'PRINT "ok " + LENGTH(PARAM_STR[1])\nEXITEXIT 3\n')
    process = kobu.start(wine_path(script), "x", "two words")
    assert kobu.wait_exit(process) == 3
    assert "ok 9" in kobu.log(), kobu.log()


def test_script_error_shows_its_message_and_ends(kobu, work):
    script = write_script(work, "err.kbs", 'PRINT "before"\nX = 1 / \nPRINT "after"\n')
    process = kobu.start(wine_path(script))
    screenshot("error-box")
    dismiss_box("^KOBU - err.kbs$")
    assert kobu.wait_exit(process) == 1
    assert "after" not in kobu.log()


def start_interactive(kobu, title="KOBU Pro"):
    process = kobu.start()
    main = wait_for("main window", lambda: visible_windows("^" + re.escape(title) + "$"))[0]
    return process, main


def test_interactive_writes_defaults_and_saves_place(kobu, work):
    process, main = start_interactive(kobu)
    screenshot("main-window")
    settings = kobu.settings()
    for line in ("PlayHotKey=1,2", "StopHotKey=2,2", "TrayHotKey=14,5", "LogLines=200", "MaxNumber=40"):
        assert line in settings, line + " missing in\n" + settings
    assert close_instance(kobu, process) == 0
    settings = kobu.settings()
    assert "TaskTrayStart=0" in settings and re.search(r"Position=-?\d+,-?\d+", settings), settings


def long_script(work):
    return write_script(work, "long.kbs",
                        'PRINT "started"\nFOR I = 1 TO 600\n  SLEEP(0.05)\nNEXT\nPRINT "finished"\n')


def titled(title, narrow):
    """Visible windows with this exact title; the stop window (122 wide) is the
    narrow one, the main window (214 wide) has the same title after a selection."""
    found = []
    for window in visible_windows("^" + re.escape(title) + "$"):
        width = window_geometry(window)[2]
        if (width < 170) == narrow:
            found.append(window)
    return found


def hand_over_and_wait_for_stop_window(kobu, script):
    """Hands the script to the running instance; its first PRINT must show the log window."""
    handing = kobu.start("/k", wine_path(script))
    assert kobu.wait_exit(handing) == 0, "the handing instance ends"
    stop = wait_for("stop window", lambda: titled(os.path.basename(script), True))[0]
    wait_for("the log window with the first PRINT", lambda: visible_windows("^" + TEXT["log"] + "$"))
    return stop


def test_hand_over_runs_under_stop_window_and_stop_button_ends_it(kobu, work):
    process, main = start_interactive(kobu)
    stop = hand_over_and_wait_for_stop_window(kobu, long_script(work))
    screenshot("stop-window")
    begun = time.monotonic()
    click_window(stop)
    wait_for("main window back", lambda: titled("long.kbs", False) and not titled("long.kbs", True), 10)
    assert time.monotonic() - begun < 5, "stop took too long"
    assert close_instance(kobu, process) == 0
    assert "started" in kobu.log() and "finished" not in kobu.log(), kobu.log()


def test_stop_and_pause_hot_keys(kobu, work):
    process, main = start_interactive(kobu)
    stop = hand_over_and_wait_for_stop_window(kobu, long_script(work))
    send_keys(stop, "alt+F1")
    wait_for("paused caption", lambda: titled(TEXT["pause"] + "long.kbs", True), 10)
    screenshot("stop-window-paused")
    send_keys(stop, "alt+F1")
    wait_for("running caption", lambda: titled("long.kbs", True), 10)
    begun = time.monotonic()
    send_keys(stop, "alt+F2")
    wait_for("main window back", lambda: titled("long.kbs", False) and not titled("long.kbs", True), 10)
    assert time.monotonic() - begun < 5
    assert close_instance(kobu, process) == 0
    assert "finished" not in kobu.log()


def control_length(kobu, handle):
    """The length of a control's text, read by a kobuc.exe of the same build."""
    lib = wine_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib", "text.kbs"))
    reader = write_script(os.path.dirname(kobu.settings_dir), "length.kbs",
                          'CALL %s\nPRINT "length " + CONTROLLENGTH(%s)\n' % (lib, handle))
    kobuc = os.path.join(os.path.dirname(kobu.exe), "kobuc.exe")
    out = subprocess.run(["wine", kobuc, wine_path(reader)], capture_output=True, text=True, timeout=30).stdout
    found = re.search(r"length (-?\d+)", out)
    if not found:
        raise Failure("no length from the reader: " + out)
    return int(found.group(1))


def test_stop_hot_key_ends_a_long_typing(kobu, work):
    # Typing 20,000 characters into notepad takes minutes under Wine; the stop
    # hot key must end it at once, not after the queue of typed characters.
    script = write_script(work, "typing.kbs", "\n".join([
        'ID = EXEC("notepad")',
        'PRINT "edit " + GETCTLHND(ID, "Edit")',
        'SENDSTR(ID, FORMAT("typed text ", 20000), 1)',
        'PRINT "returned"',
        ""]))
    process, main = start_interactive(kobu)
    stop = hand_over_and_wait_for_stop_window(kobu, script)
    edit = wait_for("the edit's handle", lambda: re.search(r"edit (\d+)", kobu.log()))[1]
    wait_for("typing to begin", lambda: control_length(kobu, edit) > 0, 30)
    begun = time.monotonic()
    send_keys(stop, "alt+F2")
    wait_for("main window back", lambda: titled("typing.kbs", False) and not titled("typing.kbs", True), 10)
    assert time.monotonic() - begun < 5, "stop took too long"
    typed = control_length(kobu, edit)
    # Watch the edit for a second: nothing of the text may still be on its way.
    time.sleep(1)
    assert control_length(kobu, edit) == typed, "characters still arrive after the stop"
    assert 0 < typed < 20000, typed
    assert "returned" not in kobu.log(), kobu.log()
    assert close_instance(kobu, process) == 0


def test_second_interactive_start_is_refused(kobu, work):
    process, main = start_interactive(kobu)
    second = kobu.start()
    title = dismiss_box("^KOBU$")
    assert kobu.wait_exit(second) == 1
    assert close_instance(kobu, process) == 0


def test_damaged_settings_and_bad_hot_key(kobu, work):
    with open(os.path.join(kobu.settings_dir, "KOBU.INI"), "wb") as f:
        f.write(b"garbage\x01\x02[[[\r\n[SET]\r\nPlayHotKey=A,2\r\nStopHotKey=70\r\n\xff\xfe\x80")
    process = kobu.start()
    dismiss_box("^KOBU$")
    main = wait_for("main window", lambda: visible_windows("^KOBU Pro$"))[0]
    assert close_instance(kobu, process) == 0
    assert "PlayHotKey=A,2" in kobu.settings(), "a bad value is kept for the user to fix"


def test_relaunch_state_is_restored(kobu, work):
    """What a re-execution leaves behind: the settings section and the log lines."""
    script = write_script(work, "again.kbs", 'PRINT "again ran"\n')
    with open(os.path.join(kobu.settings_dir, "KOBU.INI"), "w", newline="\r\n") as f:
        f.write("[EXTR_SECTION]\nCOM_REFILE=1,40,50,320,180,Restored log,%s\n" % wine_path(script))
    saved_log = os.path.join(kobu.settings_dir, "SV_COM_H.TMP")
    with open(saved_log, "w", newline="\r\n") as f:
        f.write("line from before\n")
    process, main = start_interactive(kobu, "again.kbs")
    wait_for("restored log window", lambda: visible_windows("^Restored log$"))
    wait_for("the script run again", lambda: "again ran" in kobu.log(), 15)
    assert not os.path.exists(saved_log), "the saved lines are consumed"
    assert close_instance(kobu, process) == 0
    assert "EXTR_SECTION" not in kobu.settings(), kobu.settings()


def tray_icon_point():
    """Where kobu's icon sits in Wine's tray window (the only icon there):
    the first slot of the tray window's client area, below its caption."""
    tray = wait_for("the tray window", lambda: visible_windows("^Wine System Tray"))[0]
    x, y, width, height = window_geometry(tray)
    return x + 13, y + height - 13


def popup_menu_at(x, y):
    """The popup menu that opened at (x, y): a window without a title there."""
    def find():
        for window in visible_windows("^$"):
            left, top, width, height = window_geometry(window)
            if abs(left - x) <= 4 and abs(top - y) <= 4 and width < 600:
                return (left, top, width, height)
        return None
    return wait_for("the popup menu", find, 10)


def into_tray(kobu, main):
    send_keys(main, "ctrl+alt+w")
    wait_for("main window hidden", lambda: not visible_windows("^KOBU Pro$"), 10)
    return tray_icon_point()


def test_tray_icon_menu_brings_the_window_back(kobu, work):
    """Under Wine the icon sits in "Wine System Tray Window"; a right click on
    it opens the tools menu, whose first item leaves the tray."""
    process, main = start_interactive(kobu)
    x, y = into_tray(kobu, main)
    screenshot("tray")
    click_at(x, y, button="3")
    left, top, width, height = popup_menu_at(x, y)
    screenshot("tray-menu")
    click_at(left + width // 3, top + 11)
    wait_for("main window back", lambda: visible_windows("^KOBU Pro$"), 10)
    wait_for("tray icon gone", lambda: not visible_windows("^Wine System Tray"), 10)
    assert close_instance(kobu, process) == 0
    assert "TaskTrayStart=0" in kobu.settings(), kobu.settings()


def test_tray_icon_menu_exit_remembers_the_tray(kobu, work):
    process, main = start_interactive(kobu)
    x, y = into_tray(kobu, main)
    click_at(x, y, button="3")
    left, top, width, height = popup_menu_at(x, y)
    click_at(left + width // 3, top + height - 12)  # the last item: Exit
    assert kobu.wait_exit(process) == 0
    assert "TaskTrayStart=1" in kobu.settings(), kobu.settings()
    # The next start goes straight into the tray.
    second = kobu.start()
    wait_for("tray icon at start", lambda: visible_windows("^Wine System Tray"), 15)
    assert not visible_windows("^KOBU Pro$")
    # Closed, not killed: the icon leaves Wine's tray with it.
    assert close_instance(kobu, second) == 0


def reexecuting_script(work):
    """A script that asks for re-execution in its first process and says so
    in the second (a marker file tells them apart)."""
    marker = wine_path(os.path.join(work, "second-process.txt"))
    return write_script(work, "again.kbs", "\n".join([
        'IFB FOPEN("%s", F_EXISTS) THEN' % marker,
        '  PRINT "second process"',
        "ELSE",
        '  F = FOPEN("%s", F_WRITE)' % marker,
        '  FPUT(F, "x")',
        "  FCLOSE(F)",
        '  PRINT "first process"',
        "  POFF(P_KOBU_REEXEC, TRUE)",
        "  SLEEP(20)",
        '  PRINT "not reached"',
        "ENDIF", ""]))


def assert_relaunch_state_consumed(kobu):
    assert "not reached" not in kobu.log(), kobu.log()
    assert "EXTR_SECTION" not in kobu.settings(), kobu.settings()
    assert not os.path.exists(os.path.join(kobu.settings_dir, "SV_COM_H.TMP"))


def test_reexecution_comes_back_with_its_state(kobu, work):
    """POFF(P_KOBU_REEXEC, TRUE) in an interactive instance ends the process
    and starts it again, which restores its log window and runs the script again."""
    script = reexecuting_script(work)
    process, main = start_interactive(kobu)
    hand_over = kobu.start("/k", wine_path(script))
    assert kobu.wait_exit(hand_over) == 0
    assert kobu.wait_exit(process, 30) == 0, "the first process ends"
    wait_for("the script run again", lambda: "second process" in kobu.log(), 30)
    wait_for("main window of the new process", lambda: titled("again.kbs", False), 15)
    wait_for("restored log window", lambda: visible_windows("^" + TEXT["log"] + "$"), 10)
    assert_relaunch_state_consumed(kobu)
    subprocess.run(["wine", "taskkill", "/im", os.path.basename(kobu.exe)], capture_output=True, timeout=20)
    wait_for("the new process to end", lambda: not kobu.running(), 15)


def test_reexecution_of_a_command_line_run(kobu, work):
    """From the command line the new process carries the relaunch marker,
    selects the same script, runs it and ends by itself."""
    process = kobu.start(wine_path(reexecuting_script(work)))
    assert kobu.wait_exit(process, 30) == 0
    wait_for("the script run again", lambda: "second process" in kobu.log(), 30)
    wait_for("the new process to end by itself", lambda: not kobu.running(), 15)
    assert_relaunch_state_consumed(kobu)


TESTS = [v for k, v in sorted(globals().items()) if k.startswith("test_")]


def main():
    global SHOTS, TEXT, LOCALE
    parser = argparse.ArgumentParser()
    parser.add_argument("--kobu", required=True)
    parser.add_argument("--shots", help="folder for screenshots")
    parser.add_argument("--japanese", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    SHOTS = args.shots
    if args.japanese:
        TEXT = TEXTS["ja"]
        LOCALE = "ja_JP.UTF-8"
    exe = os.path.abspath(args.kobu)
    passed = failed = 0
    for test in TESTS:
        if args.names and not any(n in test.__name__ for n in args.names):
            continue
        work = tempfile.mkdtemp(prefix="kobu-gui-")
        settings = os.path.join(work, "settings")
        os.makedirs(settings)
        kobu = Kobu(exe, settings)
        begun = time.monotonic()
        try:
            test(kobu, work)
            passed += 1
            print("PASS %s (%.1f s)" % (test.__name__, time.monotonic() - begun))
        except Exception as error:  # a failing test must not stop the others
            failed += 1
            print("FAIL %s: %s" % (test.__name__, error))
            traceback.print_exc()
            screenshot("fail-" + test.__name__)
        finally:
            kobu.close_all()
            shutil.rmtree(work, ignore_errors=True)
        sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
