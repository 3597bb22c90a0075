#!/usr/bin/env python3
"""Starts the built stand-alone app at several pixel densities (window size setting and desktop scale)
and checks that the grid's labels and the logos keep the sharpness they have at the normal size as well
as the panel's readouts and labels do, which the framework draws as outlines at the window's density. Each case runs on an X display of its own: a desktop scale
of 2 needs the root window's work area set and the X settings served (xsettingsd), which must not
reach the other tests' display.
Usage: standalone_sharpness.py <stand-alone executable> <folder for screenshots> [folder for crops]"""

import os
import subprocess
import sys
import tempfile

from standalone_opengl import write_settings
from standalone_overlays import App, SETTINGS_BUTTON, check, near

SCREEN = (2600, 2000)
# The window size setting's choices by their zoom.
WINDOW_SIZES = {1.0: 2, 1.5: 5}
# (name, zoom, desktop scale)
CASES = [("normal", 1.0, 1), ("extra-large", 1.5, 1), ("desktop-2", 1.0, 2)]
# Areas of the editor at its normal size, (x, y, width, height).
GRID_LABELS = {"grid +20": (9, 19, 20, 13), "grid 440 Hz": (358, 0, 34, 12), "grid -68": (768, 277, 22, 13)}
LOGOS = {"maker logo": (635, 340, 150, 48), "product logo": (620, 390, 180, 48)}
CAPTIONS = {"readout 0.0 dB": (108, 427, 52, 14), "readout 1.00": (114, 502, 36, 14),
            "label INPUT": (18, 540, 48, 14)}
# How much of its sharpness at the normal size a picture must keep, at most this much less than the
# captions keep: a picture enlarged from its pixels keeps about two thirds, outlines all of it.
MARGIN = 0.1
STEEPEST = 12
def luminance(rgb):
    red, green, blue = rgb
    return 0.299 * red + 0.587 * green + 0.114 * blue


def sharpness(image, region):
    """The mean of the steepest brightness steps between neighbouring pixels in the region, as a share of
    the region's brightness range: close to 1 where edges go from background to ink within one pixel,
    about half where an enlarged picture spreads them over two."""
    left, top, width, height = region
    rows = [[luminance(image.rgb(x, y)) for x in range(left, left + width)] for y in range(top, top + height)]
    values = [value for row in rows for value in row]
    contrast = max(values) - min(values)
    steps = [abs(row[x + 1] - row[x]) for row in rows for x in range(width - 1)]
    steps += [abs(rows[y + 1][x] - rows[y][x]) for y in range(height - 1) for x in range(width)]
    steepest = sorted(steps, reverse=True)[:STEEPEST]
    return sum(steepest) / len(steepest) / contrast if contrast > 0 else 0.0


class Display:
    """An X server of its own, with the desktop scale served when it is not 1."""

    def __init__(self, scale):
        read, write = os.pipe()
        self.processes = [subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
                                            "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"], pass_fds=[write],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        os.close(write)
        with os.fdopen(read) as number:
            self.name = ":" + number.readline().strip()
        self.environment = dict(os.environ, DISPLAY=self.name)
        if scale != 1:
            self.serve_scale(scale)

    def serve_scale(self, scale):
        subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                        f"0, 0, {SCREEN[0]}, {SCREEN[1]}"], env=self.environment, check=True)
        config = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
        config.write(f"Gdk/WindowScalingFactor {scale}\n")
        config.close()
        served = subprocess.Popen(["xsettingsd", "-c", config.name], env=self.environment,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.processes.append(served)
        # The settings are served once xsettingsd owns the settings selection; it says so on stderr.
        for line in served.stderr:
            if "Took ownership" in line:
                break

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait(timeout=10)


def capture(executable, screenshots, name, zoom, scale):
    """Shows the app at a zoom and desktop scale; returns the window's capture once the main screen is
    still, the editor's origin in it and its pixels per editor unit."""
    display = Display(scale)
    try:
        os.environ["DISPLAY"] = display.name
        home = tempfile.mkdtemp(prefix="zt-sharp-")
        write_settings(home, win_size=WINDOW_SIZES[zoom])
        app = App(executable, screenshots, home)
        try:
            app.density = zoom * scale
            settings = (round(765 * app.density), round(315 * app.density))
            shown = lambda shot: near(app.pixel(shot, *settings), SETTINGS_BUTTON)
            image = app.capture_when(f"sharpness-{name}", shown)
            check(shown(image), f"{name}: the main screen is shown")
            return image, app.origin, app.density
        finally:
            app.close()
    finally:
        display.close()


def physical(region, origin, density):
    left, top, width, height = region
    return (origin[0] + int(left * density), origin[1] + int(top * density), int(width * density),
            int(height * density))


def measure(image, origin, density, areas):
    return {name: sharpness(image, physical(region, origin, density)) for name, region in areas.items()}


def main():
    executable, screenshots = sys.argv[1], sys.argv[2]
    crops = sys.argv[3] if len(sys.argv) > 3 else None
    os.makedirs(screenshots, exist_ok=True)
    figures = {}
    for name, zoom, scale in CASES:
        image, origin, density = capture(executable, screenshots, name, zoom, scale)
        figures[name] = measure(image, origin, density, {**CAPTIONS, **GRID_LABELS, **LOGOS})
        print(name, {area: round(value, 3) for area, value in figures[name].items()}, flush=True)
        if crops:
            os.makedirs(crops, exist_ok=True)
            for area, region in {**GRID_LABELS, **LOGOS}.items():
                image.save_png(os.path.join(crops, f"{name}-{area.replace(' ', '-')}.png"),
                               physical(region, origin, density))

    # Sharpness kept from the normal size, where every picture's pixels are the screen's.
    normal = figures[CASES[0][0]]
    for name, _, _ in CASES[1:]:
        kept = {area: value / normal[area] for area, value in figures[name].items()}
        floor = min(kept[area] for area in CAPTIONS) - MARGIN
        for area in {**GRID_LABELS, **LOGOS}:
            check(kept[area] >= floor, f"{name}: {area} keeps its sharpness as the captions do "
                                       f"({kept[area]:.2f} >= {floor:.2f})")


if __name__ == "__main__":
    main()
