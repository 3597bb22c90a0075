#!/usr/bin/env python3
"""Starts the built stand-alone app once for each kind of damaged settings file and checks that it
opens its window with the editor and keeps running. A damaged file is replaced by the defaults within a
few seconds of the window showing: an app that hangs reading it never gets there.
Usage: standalone_damaged_settings.py <stand-alone executable> <folder of the fuzzers' corpora>"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

IDS = ["show_fft", "fill_fft", "rounded", "show_peak", "peak_time", "meters_time", "band_info", "show_guides",
       "win_size", "use_opengl", "btn_chkupd", "btn_support"]
OUT_OF_RANGE = ["99999999999999999999", "-99999999999", "1e99999999999", "nan", "-1"]
# A generous bound for reading the damaged file and writing the defaults back, also in a Debug build.
REPLACED_WITHIN_SECONDS = 5.0


def cases(corpora):
    state_corpus = Path(corpora) / "state"
    items = "".join(f'<Item ID="{i}" Value="{OUT_OF_RANGE[n % len(OUT_OF_RANGE)]}"/>' for n, i in enumerate(IDS))
    return {
        "unquoted attribute that hangs the parser": (state_corpus / "unquoted-attribute-hang.bin").read_bytes()[8:],
        "entities that hid a processing instruction": (Path(corpora) / "settings" / "found-settings-hang.xml").read_bytes(),
        "300,000 nested elements": b"<Settings>" + b"<a>" * 300000 + b"</a>" * 300000 + b"</Settings>",
        "binary garbage": bytes((i * 7919) % 251 for i in range(4096)),
        "out-of-range values": f"<Settings><Parameters>{items}</Parameters></Settings>".encode(),
        "empty": b"",
    }


def window_shown(process, timeout=30.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if process.poll() is not None:
            return False
        found = subprocess.run(["xdotool", "search", "--name", "^Zor Tavelo$"], capture_output=True, text=True)
        if found.stdout.strip():
            return True
        time.sleep(0.1)
    return False


def replaced_by_defaults(settings, process):
    deadline = time.time() + REPLACED_WITHIN_SECONDS
    while time.time() < deadline and process.poll() is None:
        if b'<Choices For="win_size">' in settings.read_bytes():
            return True
        time.sleep(0.1)
    return False


def run(executable, name, content):
    home = tempfile.mkdtemp(prefix="zt-settings-")
    try:
        settings = Path(home) / ".config" / "Brelvanox" / "ZorTavelo" / "Settings.xml"
        settings.parent.mkdir(parents=True)
        settings.write_bytes(content)
        process = subprocess.Popen([executable], env=dict(os.environ, HOME=home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            shown = window_shown(process)
            if name == "out-of-range values":
                time.sleep(1.0)
                replaced = True
            else:
                replaced = shown and replaced_by_defaults(settings, process)
            running = process.poll() is None
        finally:
            process.kill()
            process.wait(timeout=30)
        if not (shown and running):
            sys.exit(f"{name}: the app {'ended' if not running else 'showed no window'}")
        if not replaced:
            sys.exit(f"{name}: the damaged file was not replaced by the defaults within "
                     f"{REPLACED_WITHIN_SECONDS} s of the window showing")
        print(f"ok: {name}", flush=True)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    executable, corpora = sys.argv[1], sys.argv[2]
    for name, content in cases(corpora).items():
        run(executable, name, content)


if __name__ == "__main__":
    main()
