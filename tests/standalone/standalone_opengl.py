#!/usr/bin/env python3
"""Starts the built stand-alone app with OpenGL switched on in its stored settings and checks that the
editor is drawn through an OpenGL context, which shows on the display as a child window of the app's
window; then switches it off and on again with real clicks on the settings panel's Use OpenGL row.
Usage: standalone_opengl.py <stand-alone executable> <folder for screenshots>"""

import os
import re
import subprocess
import sys
import tempfile

from standalone_overlays import App, SETTINGS_BUTTON, check, near, poll

# The settings rows in their stored order, with their defaults.
ROWS = [("show_fft", 1), ("fill_fft", 0), ("rounded", 0), ("show_peak", 0), ("peak_time", 1),
        ("meters_time", 2), ("band_info", 1), ("show_guides", 0), ("win_size", 2), ("use_opengl", 0),
        ("btn_chkupd", 0), ("btn_support", 0)]
# In the editor: the SETTINGS button, the Use OpenGL row's tick box, and a place on the first row.
SETTINGS = (765, 315)
OPENGL_BOX = (313, 284)
FIRST_ROW = (280, 15)


def settings_file(home):
    return os.path.join(home, ".config", "Brelvanox", "ZorTavelo", "Settings.xml")


def write_settings(home, **changes):
    """Stores the settings with their defaults but for the changes, given by their ids."""
    items = "".join(f'<Item ID="{name}" Value="{changes.get(name, value)}"/>' for name, value in ROWS)
    os.makedirs(os.path.dirname(settings_file(home)))
    with open(settings_file(home), "w") as out:
        out.write(f"<Settings><Parameters>{items}</Parameters></Settings>")


def stored_opengl(home):
    found = re.search(r'ID="use_opengl"[^>]*Value="(-?\d+)"', open(settings_file(home)).read())
    return int(found.group(1)) if found else None


def child_windows(window):
    tree = subprocess.run(["xwininfo", "-children", "-id", window], check=True, capture_output=True,
                          text=True).stdout
    return sum(1 for line in tree.splitlines() if line.strip().startswith("0x"))


def becomes(count, window):
    return poll(lambda: True if child_windows(window) == count else None) is not None


def main():
    executable, screenshots = sys.argv[1], sys.argv[2]
    os.makedirs(screenshots, exist_ok=True)
    home = tempfile.mkdtemp(prefix="zt-opengl-")
    write_settings(home, use_opengl=1)
    app = App(executable, screenshots, home)
    try:
        check(becomes(1, app.window), "the stored setting attaches an OpenGL context to the window")
        main_screen = lambda image: near(app.pixel(image, *SETTINGS), SETTINGS_BUTTON)
        check(main_screen(app.capture_when("opengl", main_screen)), "the main screen is drawn through it")

        app.click(*SETTINGS)
        rows_in = lambda image: near(app.pixel(image, *FIRST_ROW), (0x47, 0x3b, 0x47), 30)
        check(rows_in(app.capture_when("opengl-settings", rows_in)), "SETTINGS shows the panel")
        app.click(*OPENGL_BOX)
        check(becomes(0, app.window), "Use OpenGL switched off detaches the context")
        check(stored_opengl(home) == 0, "and stores the switch off")
        app.click(*OPENGL_BOX)
        check(becomes(1, app.window), "switched on again, it attaches a context after its delay")
        check(stored_opengl(home) == 1, "and stores the switch on")
    finally:
        app.close()


if __name__ == "__main__":
    main()
