#!/usr/bin/env python3
"""Writes the practice cue sounds into assets/sounds/.

All are synthesised here (no recorded material), one for each moment of a practice so that they can be told
apart by ear: a short soft tick for a change of step (click.wav), a rising two-note call for the start
(start.wav), a falling three-note chime for the finish (finish.wav), a struck bell that rings out for the
interval bell of a meditation (bell.wav), and a two-note chime for the end of a mala (alert.wav).
22,050 Hz, mono, 16-bit PCM, so any audio back end plays them without a decoder.
"""
import math
import os
import struct
import sys

RATE = 22050


def wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def click():
    n = int(RATE * 0.03)
    return [0.5 * math.exp(-i / (RATE * 0.004)) * math.sin(2 * math.pi * 1800 * i / RATE) for i in range(n)]


def alert():
    out = []
    for freq, length in ((880.0, 0.14), (1318.5, 0.22)):
        n = int(RATE * length)
        for i in range(n):
            attack = min(1.0, i / (RATE * 0.005))
            out.append(0.45 * attack * math.exp(-i / (RATE * 0.07)) * math.sin(2 * math.pi * freq * i / RATE))
    return out


def notes(seq, level, decay, gap=0.0):
    """Plain tones one after another, each with a quick attack and its own decay."""
    out = []
    for freq, length in seq:
        n = int(RATE * length)
        for i in range(n):
            attack = min(1.0, i / (RATE * 0.006))
            t = i / RATE
            out.append(level * attack * math.exp(-t / decay) *
                       (math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t)) / 1.25)
        out.extend([0.0] * int(RATE * gap))
    return out


def start():
    return notes(((523.25, 0.12), (783.99, 0.24)), 0.42, 0.09, gap=0.02)


def finish():
    return notes(((783.99, 0.16), (659.26, 0.16), (523.25, 0.5)), 0.42, 0.14, gap=0.02)


def bell():
    # A struck bell: inharmonic partials over a low hum, the higher ones dying away sooner, so the strike is
    # bright and the ring that stays is soft and low.
    base = 440.0
    partials = ((0.5, 0.30, 2.2), (1.0, 0.45, 1.6), (1.19, 0.22, 1.1), (1.5, 0.16, 0.9), (2.0, 0.18, 0.7),
                (2.51, 0.10, 0.45), (2.66, 0.08, 0.35), (3.01, 0.06, 0.25))
    n = int(RATE * 2.4)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, i / (RATE * 0.003))
        fade = min(1.0, (n - i) / (RATE * 0.2))  # no click where the file ends
        v = sum(a * math.exp(-t / d) * math.sin(2 * math.pi * base * r * t) for r, a, d in partials)
        out.append(0.5 * attack * fade * v)
    return out


def main() -> int:
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    wav(os.path.join(folder, "click.wav"), click())
    wav(os.path.join(folder, "alert.wav"), alert())
    wav(os.path.join(folder, "start.wav"), start())
    wav(os.path.join(folder, "finish.wav"), finish())
    wav(os.path.join(folder, "bell.wav"), bell())
    return 0


if __name__ == "__main__":
    sys.exit(main())
