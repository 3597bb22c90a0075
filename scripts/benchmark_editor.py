#!/usr/bin/env python3
"""Measures what the stand-alone app's editor costs: the app's process CPU (every thread) over a fixed
time, as a percentage of one core, in four states on the current X display:
  main      the main screen, no audio device, nothing on it changing
  help      the help overlay open, no audio device
  unmapped  the window unmapped (what a host does with a closed plug-in window, what a minimised one gets)
  audio     the main screen with noise flowing in from a dummy JACK server
Each state runs in a fresh app with a home folder of its own. With ZT_EMPTY_WINDOW naming a program that
shows an empty window of the framework (zt_empty_window), that window is measured too, shown and
unmapped, in the same run: the floor any window of the framework costs. Prints a Markdown table.
Usage: benchmark_editor.py <stand-alone executable> [seconds per state, default 15] [repeats, default 1]"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CLIENT = "Zor Tavelo"
EMPTY_WINDOW = "Empty Window"
SERVER = "zt_editor_benchmark"
EDITOR_WIDTH, EDITOR_HEIGHT = 800, 580
HELP_BUTTON = (700, 315)
RATE = 48000
SETTLE_SECONDS = 3.0
DEADLINE_SECONDS = 30.0


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, **kwargs)


def xdotool(*args):
    return run("xdotool", *args, check=True).stdout


def wait_for(probe, what):
    deadline = time.time() + DEADLINE_SECONDS
    while time.time() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"timed out waiting until {what}")


def cpu_seconds(pid):
    """The run time of every live thread of the process, in seconds."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # the thread has ended
    return total / 1e9


class App:
    def __init__(self, executable, home, env, title=CLIENT):
        self.process = subprocess.Popen([executable], env=dict(env, HOME=str(home)),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def find():
            if self.process.poll() is not None:
                sys.exit("the app ended early")
            found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                        f"^{title}$").stdout.split()
            return found[0] if found else None

        self.window = wait_for(find, "the app shows its window")

    def click_editor(self, x, y):
        """Clicks at a point of the editor, which fills the bottom of the window inside an even border."""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        border = (int(geometry["WIDTH"]) - EDITOR_WIDTH) // 2
        top = int(geometry["HEIGHT"]) - border - EDITOR_HEIGHT
        xdotool("mousemove", "--window", self.window, str(border + x), str(top + y))
        xdotool("click", "--window", self.window, "1")
        # The pointer leaves the window, so that no hover effect keeps anything moving.
        xdotool("mousemove", "0", "0")

    def measure(self, seconds):
        time.sleep(SETTLE_SECONDS)
        start_cpu, start = cpu_seconds(self.process.pid), time.monotonic()
        time.sleep(seconds)
        return 100.0 * (cpu_seconds(self.process.pid) - start_cpu) / (time.monotonic() - start)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def start_jack(work):
    log = open(work / "jackd.log", "w")
    server = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", str(RATE), "-p", "512"],
                              stdout=log, stderr=subprocess.STDOUT)
    if run("jack_wait", "--wait", "--timeout", "20").returncode != 0:
        server.kill()
        sys.exit("the JACK server did not start")
    return server


def play_noise(work, seconds):
    """Plays stereo pink noise into the app's inputs for the given time, in the background."""
    noise = work / "noise.wav"
    run("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(noise), "synth", str(seconds), "pinknoise",
        "vol", "0.3", check=True)
    ports = f"{CLIENT}:in_1"
    wait_for(lambda: ports in run("jack_lsp").stdout, "the app's JACK inputs appear")
    return subprocess.Popen(["jack-play", str(noise)], env=dict(os.environ, JACK_PLAY_CONNECT_TO=f"{CLIENT}:in_%d"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure_state(executable, state, seconds, work, title=CLIENT):
    home = Path(tempfile.mkdtemp(prefix=f"home-{state}-", dir=work))
    env = dict(os.environ)
    server = start_jack(work) if state == "audio" else None
    player = None
    try:
        app = App(executable, home, env, title)
        try:
            if state == "help":
                app.click_editor(*HELP_BUTTON)
            elif state == "unmapped":
                xdotool("windowunmap", app.window)
            elif state == "audio":
                player = play_noise(work, seconds + SETTLE_SECONDS + 10)
            return app.measure(seconds)
        finally:
            app.close()
    finally:
        for process in (player, server):
            if process is not None and process.poll() is None:
                process.terminate()
                process.wait()


def values(results):
    return ", ".join(f"{value:.2f}" for value in results) if results else "-"


def main():
    executable = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 15.0
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    # No JACK server but the benchmark's own; without a sound card, the first three states run with no device.
    os.environ.update(JACK_DEFAULT_SERVER=SERVER, JACK_NO_AUDIO_RESERVATION="1")
    states = ("main", "help", "unmapped", "audio")
    empty_window = os.environ.get("ZT_EMPTY_WINDOW")
    empty_states = ("main", "unmapped") if empty_window else ()
    work = Path(tempfile.mkdtemp(prefix="zt-editor-benchmark-"))
    try:
        results = {state: [measure_state(executable, state, seconds, work) for _ in range(repeats)]
                   for state in states}
        floor = {state: [measure_state(empty_window, state, seconds, work, EMPTY_WINDOW) for _ in range(repeats)]
                 for state in empty_states}
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"| state | the app, % of a core over {seconds:g} s | an empty window of the framework |")
    print("|---|---|---|")
    for state in states:
        print(f"| {state} | {values(results[state])} | {values(floor.get(state))} |")


if __name__ == "__main__":
    main()
