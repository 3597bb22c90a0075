#!/usr/bin/env python3
"""Drives the built stand-alone app on the test display with real mouse clicks and key presses: opens
and closes the settings panel, the help and the about screen, and checks each by the pixels the window
shows. Usage: standalone_overlays.py <stand-alone executable> <folder for screenshots>"""

import os
import subprocess
import sys
import tempfile
import time

from xwd_image import XwdImage

EDITOR_WIDTH, EDITOR_HEIGHT = 800, 580


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def find_window(process, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if process.poll() is not None:
            sys.exit("the app ended early")
        found = subprocess.run(["xdotool", "search", "--name", "^Zor Tavelo$"], capture_output=True, text=True)
        if found.stdout.strip():
            return found.stdout.split()[0]
        time.sleep(0.1)
    sys.exit("no window titled Zor Tavelo")


class App:
    def __init__(self, executable, screenshots):
        self.home = tempfile.mkdtemp(prefix="zt-app-")
        self.process = subprocess.Popen([executable], env=dict(os.environ, HOME=self.home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find_window(self.process)
        self.screenshots = screenshots
        time.sleep(1.5)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        # The editor fills the bottom of the window inside an even border.
        border = (width - EDITOR_WIDTH) // 2
        self.origin = (border, height - border - EDITOR_HEIGHT)

    def capture(self, name):
        image = XwdImage.of_window(self.window)
        image.save_png(os.path.join(self.screenshots, f"standalone-{name}.png"))
        return image

    def pixel(self, image, x, y):
        return image.rgb(self.origin[0] + x, self.origin[1] + y)

    def click(self, x, y):
        xdotool("mousemove", "--window", self.window, str(self.origin[0] + x), str(self.origin[1] + y))
        xdotool("click", "--window", self.window, "1")
        time.sleep(0.8)

    def key(self, name):
        xdotool("key", "--window", self.window, name)
        time.sleep(0.8)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def check(condition, message):
    if not condition:
        sys.exit(message)
    print("ok:", message, flush=True)


def main():
    executable, screenshots = sys.argv[1], sys.argv[2]
    os.makedirs(screenshots, exist_ok=True)
    app = App(executable, screenshots)
    try:
        start = app.capture("main")
        settings_button = app.pixel(start, 765, 315)
        check(near(settings_button, (0x50, 0x55, 0x70)), f"the main screen shows SETTINGS {settings_button}")

        app.click(765, 315)
        shown = app.capture("settings")
        check(max(app.pixel(shown, 765, 315)) < 0x30, "SETTINGS dims the screen")
        check(near(app.pixel(shown, 280, 15), (0x47, 0x3b, 0x47), 30), "the settings rows slide in")
        app.key("Escape")
        check(near(app.pixel(app.capture("settings-closed"), 765, 315), settings_button), "Escape closes the panel")

        app.click(700, 315)
        help_page = app.capture("help")
        check(near(app.pixel(help_page, 720, 560), (0x50, 0x55, 0x70)), "HELP shows the help with its CLOSE button")
        app.click(720, 560)
        check(near(app.pixel(app.capture("help-closed"), 765, 315), settings_button), "CLOSE hides the help")

        app.click(700, 400)
        about = app.capture("about")
        check(near(app.pixel(about, 205, 300), (0x5a, 0x60, 0x60), 16), "a click on the logos shows the about box")
        app.click(20, 20)
        check(near(app.pixel(app.capture("about-closed"), 765, 315), settings_button), "a click closes the about screen")
    finally:
        app.close()


if __name__ == "__main__":
    main()
