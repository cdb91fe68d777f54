#!/usr/bin/env python3
"""Writes the two practice cue sounds, assets/sounds/click.wav and assets/sounds/alert.wav.

Both are synthesised here (no recorded material): a short soft tick for step changes and a two-note chime for
the end of a mala. 22,050 Hz, mono, 16-bit PCM, so any audio back end plays them without a decoder.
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


def main() -> int:
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    wav(os.path.join(folder, "click.wav"), click())
    wav(os.path.join(folder, "alert.wav"), alert())
    return 0


if __name__ == "__main__":
    sys.exit(main())
