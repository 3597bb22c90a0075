#!/usr/bin/env python3
"""Runs the built stand-alone app in a Linux audio set-up, on the test display:
1. no JACK server, first start: the app opens ALSA (a null device set up in the test's home folder),
   keeps its input muted against a feedback loop, and shows no dialog;
2. a dummy JACK server: the app is preferred onto JACK as a client with two inputs and two outputs, its
   input is live, and a 1 kHz sine played into it comes out of band 2 of the EQ (switched on by a saved
   state) 6 dB louder; JACK is then the kept choice;
3. no JACK server again, with JACK kept: the app falls back to ALSA as in 1 and still keeps JACK.
Usage: standalone_jack.py <stand-alone executable>"""

import array
import math
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from xwd_image import XwdImage

# One fixed server name, apart from the host tests' server: JACK keeps a small registry of servers and
# cleans up a stale entry under the same name when the next server starts.
SERVER = "zt_app_test"
CLIENT = "Zor Tavelo"
RATE = 48000
SINE_SECONDS = 4
RECORD_SECONDS = SINE_SECONDS + 3
INPUT_AMPLITUDE = 0.25
BAND_GAIN_DB = 6.0
TOLERANCE_DB = 0.1
# The framework's "input muted" notice above the editor.
NOTICE_COLOUR = (250, 250, 210)

# The EQ switched on with band 2 active at +6 dB and 1000 Hz, as host values (see ParameterConversion.h).
STATE = {
    "master_active": 1.0,
    "band2_active": 1.0,
    "band2_gain": (BAND_GAIN_DB + 24.0) / 48.0,
    "band2_freq": (1000.0 - 20.0) / 19980.0,
}

# An ALSA default device that needs no sound card: the app's first ALSA choice on any machine.
ASOUNDRC = "pcm.!default {\n    type null\n}\n"


def fail(message):
    sys.exit(f"FAILED: {message}")


def check(condition, message):
    if not condition:
        fail(message)
    print("ok:", message, flush=True)


def wait_for(probe, accept, what, timeout=30.0):
    """Polls probe() until accept() takes its value, and returns that value."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = probe()
        if accept(value):
            return value
        time.sleep(0.1)
    fail(f"timed out waiting until {what}")


def wait_until(condition, what):
    wait_for(condition, bool, what)
    print("ok:", what, flush=True)


def juce_base64(data: bytes) -> str:
    """The framework's MemoryBlock::toBase64Encoding: the size, a dot, then 6-bit groups of the data read
    as one little-endian number, in its own alphabet."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(alphabet[(bits >> (6 * i)) & 63] for i in range(count))


def settings_file(home: Path) -> Path:
    return home / ".config" / f"{CLIENT}.settings"


def write_home(home: Path):
    """The plug-in state the app restores at start, in the app's settings file, and the ALSA device."""
    params = "".join(f'<PARAM ID="{name}" ValueFloat="{value!r}"/>' for name, value in STATE.items())
    document = f"<ZorPRESET>{params}</ZorPRESET>".encode()
    blob = struct.pack("<II", 0x21324356, len(document)) + document + b"\0"
    settings = settings_file(home)
    settings.parent.mkdir(parents=True)
    settings.write_text(f'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                        f'  <VALUE name="filterState" val="{juce_base64(blob)}"/>\n</PROPERTIES>\n')
    (home / ".asoundrc").write_text(ASOUNDRC)


def kept_settings(home: Path):
    """The kept device type and input mute switch."""
    root = ElementTree.parse(settings_file(home)).getroot()
    values = {v.get("name"): v for v in root.iter("VALUE")}
    setup = values["audioSetup"].find("DEVICESETUP") if "audioSetup" in values else None
    device_type = setup.get("deviceType") if setup is not None else None
    return device_type, values["shouldMuteInput"].get("val")


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, **kwargs)


def jack_connections():
    """Every port of the JACK server with the ports it is connected to; None without a server."""
    listing = run("jack_lsp", "-c")
    if listing.returncode != 0:
        return None
    ports, current = {}, None
    for line in listing.stdout.splitlines():
        if line.startswith((" ", "\t")):
            ports[current].append(line.strip())
        else:
            current = line.strip()
            ports[current] = []
    return ports


class App:
    """The stand-alone app as a child process, with its window and threads."""

    def __init__(self, executable, env, log):
        self.log = log
        with open(log, "w") as out:
            self.process = subprocess.Popen([executable], env=env, stdout=out, stderr=subprocess.STDOUT)

    def running(self):
        return self.process.poll() is None

    def windows(self, *name):
        """The app's visible windows, or those with the title given as a regular expression."""
        if not self.running():
            fail(f"the app ended early:\n{Path(self.log).read_text()[-3000:]}")
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), *name)
        return found.stdout.split()

    def thread_names(self):
        names = set()
        for thread in Path(f"/proc/{self.process.pid}/task").iterdir():
            try:
                names.add((thread / "comm").read_text().strip())
            except OSError:
                pass  # the thread has ended
        return names

    def notice_shown(self):
        """Whether the main window shows the input-muted notice; None until the editor is painted."""
        main = self.windows("--name", f"^{CLIENT}$")
        if not main:
            return None
        image = XwdImage.of_window(main[0])
        column = [image.rgb(image.width // 100, y) for y in range(image.height)]
        if sum(1 for c in column if c != (0, 0, 0)) < image.height // 2:
            return None
        return sum(1 for c in column if all(abs(a - b) <= 4 for a, b in zip(c, NOTICE_COLOUR))) >= 10

    def quit(self):
        """Quits the way a Ctrl+C in a terminal does, which also saves the app's settings."""
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the app did not quit on SIGINT")
        check(code == 0, f"the app quits cleanly (exit code {code})")

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def check_alsa_run(executable, env, work, name):
    app = App(executable, env, work / f"app-{name.replace(' ', '-')}.log")
    try:
        # The framework's ALSA device runs a thread of this name while it is open.
        wait_until(lambda: "JUCE ALSA" in app.thread_names(), f"{name}: the app plays through ALSA")
        shown = wait_for(app.notice_shown, lambda notice: notice is not None, "the window is painted")
        check(shown, f"{name}: the input is muted against a feedback loop, with the framework's notice")
        check(len(app.windows()) == 1, f"{name}: the app shows its window and no dialog")
        app.quit()
    finally:
        app.kill()


def block_levels(path, channels=2):
    """RMS level of each 100 ms block, per channel."""
    raw = subprocess.run(["sox", str(path), "-t", "raw", "-e", "floating-point", "-b", "32", "-"],
                         check=True, capture_output=True).stdout
    samples = array.array("f", raw)
    block = RATE // 10
    frames = len(samples) // channels
    return [[math.sqrt(sum(samples[(start + i) * channels + channel] ** 2 for i in range(block)) / block)
             for start in range(0, frames - block + 1, block)]
            for channel in range(channels)]


def steady_level(levels):
    """The median level over the steady middle of the sine, away from its start and end, so that a few
    xruns on a loaded machine do not move it."""
    if max(levels) < 1e-4:
        fail("the recording is silent")
    loud = [i for i, level in enumerate(levels) if level > 0.5 * max(levels)]
    middle = levels[loud[0] + 3:loud[-1] - 2]
    if len(middle) < 10:
        fail(f"the sine is too short in the recording ({len(loud)} loud blocks)")
    return statistics.median(middle)


def play_through(work):
    """Plays a stereo 1 kHz sine into the app and records its outputs; returns the two files."""
    sine, recording = work / "in.wav", work / "out.wav"
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(sine),
                    "synth", str(SINE_SECONDS), "sine", "1000", "vol", str(INPUT_AMPLITUDE)], check=True)
    outputs = [f"{CLIENT}:out_1", f"{CLIENT}:out_2"]
    with open(work / "jack_rec.log", "w") as log:
        recorder = subprocess.Popen(["jack_rec", "-f", str(recording), "-d", str(RECORD_SECONDS), *outputs],
                                    stdout=log, stderr=subprocess.STDOUT)
    try:
        wait_until(lambda: all(any(p.startswith("jackrec:") for p in (jack_connections() or {}).get(o, []))
                               for o in outputs), "the recorder is connected to the app's outputs")
        player = run("jack-play", str(sine), env=dict(os.environ, JACK_PLAY_CONNECT_TO=f"{CLIENT}:in_%d"),
                     timeout=60)
        check(player.returncode == 0, "jack-play played the sine into the app")
        recorder.wait(timeout=60)
    finally:
        if recorder.poll() is None:
            recorder.kill()
    return sine, recording


def check_jack_run(executable, env, work):
    app = App(executable, env, work / "app-jack.log")
    try:
        expected = {f"{CLIENT}:{port}" for port in ("in_1", "in_2", "out_1", "out_2")}
        wait_until(lambda: expected <= set(jack_connections() or {}), "the app's JACK ports appear")
        ports = {p for p in jack_connections() if p.startswith(f"{CLIENT}:")}
        check(ports == expected, f"the app is the JACK client '{CLIENT}' with two inputs and two outputs")
        wait_until(lambda: app.notice_shown() is False, "with JACK the input is live, without the input-muted notice")

        sine, recording = play_through(work)
        inputs, outputs = block_levels(sine), block_levels(recording)
        for channel in range(2):
            gain = 20 * math.log10(steady_level(outputs[channel]) / steady_level(inputs[channel]))
            check(abs(gain - BAND_GAIN_DB) <= TOLERANCE_DB,
                  f"channel {channel + 1} comes out {gain:+.3f} dB from the input (band 2: {BAND_GAIN_DB:+} dB)")
        app.quit()
    finally:
        app.kill()


def start_jack_server(work):
    with open(work / "jackd.log", "w") as log:
        server = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", str(RATE), "-p", "512"],
                                  stdout=log, stderr=subprocess.STDOUT)
    if run("jack_wait", "--wait", "--timeout", "20").returncode != 0:
        server.kill()
        fail("the JACK server did not start")
    return server


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    executable = sys.argv[1]
    work = Path(tempfile.mkdtemp(prefix="zt-jack-"))
    home = work / "home"
    os.environ.update(JACK_DEFAULT_SERVER=SERVER, JACK_NO_AUDIO_RESERVATION="1")
    env = dict(os.environ, HOME=str(home))
    passed = False
    try:
        write_home(home)
        if jack_connections() is not None:
            fail(f"a JACK server named {SERVER} is already running")

        check_alsa_run(executable, env, work, "first start without JACK")
        check(kept_settings(home) == (None, "1"), "no device choice is kept, the input stays muted")

        server = start_jack_server(work)
        try:
            check_jack_run(executable, env, work)
        finally:
            stop(server)
        check(kept_settings(home) == ("JACK", "1"),
              "JACK is the kept choice, and the input mute kept for other devices is unchanged")

        check_alsa_run(executable, env, work, "JACK kept but no server")
        check(kept_settings(home)[0] == "JACK", "JACK stays the kept choice for when the server runs again")
        passed = True
    finally:
        if not passed:
            for log in sorted(work.glob("*.log")):
                print(f"--- {log.name} (end)\n" + "".join(log.read_text(errors="replace").splitlines(True)[-20:]))
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
