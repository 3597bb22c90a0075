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
# The colour of the SETTINGS button and of the help's CLOSE button.
SETTINGS_BUTTON = (0x50, 0x55, 0x70)
# Generous, for a busy machine: a passing run waits only until what it looks for is shown.
DEADLINE_SECONDS = 20.0
POLL_SECONDS = 0.05


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def poll(attempt, timeout=DEADLINE_SECONDS):
    """Calls attempt() until it returns something other than None or the time is up; returns that, or None."""
    deadline = time.time() + timeout
    while True:
        result = attempt()
        if result is not None or time.time() > deadline:
            return result
        time.sleep(POLL_SECONDS)


def find_window(process):
    def attempt():
        if process.poll() is not None:
            sys.exit("the app ended early")
        # Ours by its process id: a window of an app that an earlier test closed may linger for a moment.
        found = subprocess.run(["xdotool", "search", "--pid", str(process.pid), "--name", "^Zor Tavelo$"],
                               capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.strip() else None

    return poll(attempt) or sys.exit("no window titled Zor Tavelo")


class App:
    def __init__(self, executable, screenshots, home=None):
        """Starts the app with HOME at home, or at a new empty folder."""
        self.home = home or tempfile.mkdtemp(prefix="zt-app-")
        self.process = subprocess.Popen([executable], env=dict(os.environ, HOME=self.home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find_window(self.process)
        self.screenshots = screenshots
        self.origin = (0, 0)
        # Pixels per editor unit: the window size setting's zoom times the desktop's scale.
        self.density = 1.0

    def locate_editor(self):
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        # The editor fills the bottom of the window inside an even border.
        border = (width - round(EDITOR_WIDTH * self.density)) // 2
        self.origin = (border, height - border - round(EDITOR_HEIGHT * self.density))

    def capture_when(self, name, shown, still=True):
        """Captures the window until shown(image) holds and, if still, the picture has stopped changing (so
        that fades have ended), or the time is up. Saves the last capture under name and returns it."""
        last = None

        def attempt():
            nonlocal last
            try:
                self.locate_editor()
                image = XwdImage.of_window(self.window)
            except subprocess.CalledProcessError:
                return None  # the window exists but is not mapped yet
            laid_out = (image.width >= self.origin[0] + EDITOR_WIDTH * self.density and
                        image.height >= self.origin[1] + EDITOR_HEIGHT * self.density)
            unchanged = last is not None and image.pixels == last.pixels
            settled = laid_out and (unchanged or not still) and shown(image)
            last = image
            return image if settled else None

        image = poll(attempt) or last
        image.save_png(os.path.join(self.screenshots, f"standalone-{name}.png"))
        return image

    def pixel(self, image, x, y):
        return image.rgb(self.origin[0] + x, self.origin[1] + y)

    def click(self, x, y):
        xdotool("mousemove", "--window", self.window, str(self.origin[0] + x), str(self.origin[1] + y))
        xdotool("click", "--window", self.window, "1")

    def key(self, name):
        xdotool("key", "--window", self.window, name)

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
        start = app.capture_when("main", lambda image: near(app.pixel(image, 765, 315), SETTINGS_BUTTON))
        settings_button = app.pixel(start, 765, 315)
        check(near(settings_button, SETTINGS_BUTTON), f"the main screen shows SETTINGS {settings_button}")
        main_screen = lambda image: near(app.pixel(image, 765, 315), settings_button)

        app.click(765, 315)
        dimmed = lambda image: max(app.pixel(image, 765, 315)) < 0x30
        rows_in = lambda image: near(app.pixel(image, 280, 15), (0x47, 0x3b, 0x47), 30)
        shown = app.capture_when("settings", lambda image: dimmed(image) and rows_in(image))
        check(dimmed(shown), "SETTINGS dims the screen")
        check(rows_in(shown), "the settings rows slide in")
        app.key("Escape")
        check(main_screen(app.capture_when("settings-closed", main_screen)), "Escape closes the panel")

        app.click(700, 315)
        help_shown = lambda image: near(app.pixel(image, 720, 560), SETTINGS_BUTTON)
        check(help_shown(app.capture_when("help", help_shown)), "HELP shows the help with its CLOSE button")
        app.click(720, 560)
        check(main_screen(app.capture_when("help-closed", main_screen)), "CLOSE hides the help")

        app.click(700, 400)
        about_box = lambda image: near(app.pixel(image, 205, 300), (0x5a, 0x60, 0x60), 16)
        # The about screen keeps moving.
        about = app.capture_when("about", about_box, still=False)
        check(about_box(about), "a click on the logos shows the about box")
        app.click(20, 20)
        check(main_screen(app.capture_when("about-closed", main_screen)), "a click closes the about screen")
    finally:
        app.close()


if __name__ == "__main__":
    main()
