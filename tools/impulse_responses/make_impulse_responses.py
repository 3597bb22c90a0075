#!/usr/bin/env python3
"""Writes the preamp impulse responses embedded in the plug-in (resources/IR_*.wav).

Each response is a short minimum-phase colouration built from a few gentle equalizer sections:
16-bit PCM, two channels, 44100 Hz, 441 frames (10 ms). The two channels differ slightly, as two
channels of analogue gear do. Every response stays within +3 dB at all frequencies and decays
cleanly inside its 10 ms. Uses only the Python standard library; the output is deterministic.
"""

import cmath
import math
import struct
import sys
from pathlib import Path

SAMPLE_RATE = 44100
FRAMES = 441
FADE_FRAMES = 120          # raised-cosine fade at the end, so the truncation is inaudible
PEAK_LIMIT = 0.98          # largest sample value
MAX_BOOST_DB = 3.0

# name: (left sections, right sections); a section is (kind, frequency Hz, gain dB, Q)
RESPONSES = {
    "IR_01_Neve1073_dc": (
        [("lowshelf", 110, 1.6, 0.7), ("peak", 3200, 1.0, 0.8), ("lowpass", 18000, 0, 0.6)],
        [("lowshelf", 115, 1.4, 0.7), ("peak", 3300, 0.9, 0.8), ("lowpass", 17500, 0, 0.6)],
    ),
    "IR_02_API512_dc": (
        [("peak", 200, 1.0, 0.9), ("peak", 2500, 1.2, 1.0), ("highshelf", 10000, 0.5, 0.7)],
        [("peak", 210, 1.1, 0.9), ("peak", 2400, 1.1, 1.0), ("highshelf", 10000, 0.6, 0.7)],
    ),
    "IR_03_DRAWMER1960_dc": (
        [("lowshelf", 150, 1.0, 0.6), ("highshelf", 8000, -1.0, 0.6)],
        [("lowshelf", 145, 1.1, 0.6), ("highshelf", 8200, -0.9, 0.6)],
    ),
    "IR_04_SS_MP573_dc": (
        [("highpass", 25, 0, 0.7), ("highshelf", 12000, 1.5, 0.7), ("peak", 700, -0.4, 0.8)],
        [("highpass", 26, 0, 0.7), ("highshelf", 11500, 1.4, 0.7), ("peak", 720, -0.5, 0.8)],
    ),
    "IR_05_OSA_MP1_dc": (
        [("peak", 1200, 1.5, 0.6), ("lowshelf", 90, -0.5, 0.7), ("lowpass", 19000, 0, 0.7)],
        [("peak", 1150, 1.4, 0.6), ("lowshelf", 95, -0.4, 0.7), ("lowpass", 19000, 0, 0.7)],
    ),
    "IR_06_UA1176_dc": (
        [("peak", 4000, 1.0, 0.9), ("peak", 300, -0.6, 0.8), ("highshelf", 14000, -0.8, 0.7)],
        [("peak", 4100, 1.1, 0.9), ("peak", 290, -0.5, 0.8), ("highshelf", 14000, -0.7, 0.7)],
    ),
    "IR_07_7X500_dc": (
        [("lowshelf", 80, 0.8, 0.7), ("highshelf", 6000, 0.8, 0.7)],
        [("lowshelf", 82, 0.7, 0.7), ("highshelf", 6200, 0.9, 0.7)],
    ),
    "IR_08_TLA50_dc": (
        [("lowshelf", 90, 1.0, 0.7), ("peak", 5000, -0.6, 0.7), ("lowpass", 16000, 0, 0.6)],
        [("lowshelf", 92, 1.1, 0.7), ("peak", 5200, -0.5, 0.7), ("lowpass", 16500, 0, 0.6)],
    ),
}


def biquad(kind, f0, gain_db, q):
    """Audio-EQ cookbook designs, normalised so that a0 = 1."""
    a = 10 ** (gain_db / 40)
    w0 = 2 * math.pi * f0 / SAMPLE_RATE
    c, s = math.cos(w0), math.sin(w0)
    alpha = s / (2 * q)
    k = 2 * math.sqrt(a) * alpha
    if kind == "peak":
        b, den = [1 + alpha * a, -2 * c, 1 - alpha * a], [1 + alpha / a, -2 * c, 1 - alpha / a]
    elif kind == "lowshelf":
        b = [a * ((a + 1) - (a - 1) * c + k), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - k)]
        den = [(a + 1) + (a - 1) * c + k, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - k]
    elif kind == "highshelf":
        b = [a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - k)]
        den = [(a + 1) - (a - 1) * c + k, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k]
    elif kind == "lowpass":
        b, den = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "highpass":
        b, den = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    else:
        raise ValueError(kind)
    return [x / den[0] for x in b], [1.0, den[1] / den[0], den[2] / den[0]]


def impulse_response(sections):
    signal = [1.0] + [0.0] * (FRAMES - 1)
    for kind, f0, gain_db, q in sections:
        b, a = biquad(kind, f0, gain_db, q)
        x1 = x2 = y1 = y2 = 0.0
        out = []
        for x in signal:
            y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        signal = out
    for i in range(FADE_FRAMES):
        signal[FRAMES - FADE_FRAMES + i] *= 0.5 * (1 + math.cos(math.pi * (i + 1) / FADE_FRAMES))
    return signal


def largest_boost_db(h):
    """Largest gain of the truncated response, over 20 Hz .. 20 kHz on a fine logarithmic grid."""
    worst = -math.inf
    for i in range(600):
        f = 20 * 1000 ** (i / 599)
        z = cmath.exp(-2j * math.pi * f / SAMPLE_RATE)
        response = sum(v * z ** n for n, v in enumerate(h))
        worst = max(worst, 20 * math.log10(abs(response)))
    return worst


def write_wav(path, left, right):
    frames = b"".join(struct.pack("<hh", round(l * 32767), round(r * 32767)) for l, r in zip(left, right))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, 2,
                         SAMPLE_RATE, SAMPLE_RATE * 4, 4, 16, b"data", len(frames))
    path.write_bytes(header + frames)


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    for name, (left_sections, right_sections) in RESPONSES.items():
        left, right = impulse_response(left_sections), impulse_response(right_sections)
        scale = min(1.0, PEAK_LIMIT / max(abs(v) for v in left + right))
        left, right = [v * scale for v in left], [v * scale for v in right]
        boost = max(largest_boost_db(left), largest_boost_db(right))
        if boost > MAX_BOOST_DB:
            raise SystemExit(f"{name}: {boost:.2f} dB exceeds the +{MAX_BOOST_DB} dB limit")
        write_wav(out_dir / f"{name}.wav", left, right)
        print(f"{name}.wav: largest boost {boost:+.2f} dB, scale {20 * math.log10(scale):+.2f} dB")


if __name__ == "__main__":
    main()
