#!/usr/bin/env python3
"""Writes tests/data/pyround_cases.txt: doubles, a count of decimals and the rounded answer, each double as the
16 hex digits of its bits. The answers come from Python's own integers, independently of the C++ code:

- 0 to 22 decimals: q = the exact value times 10^decimals rounded half to even, then float(q) / float(10^d);
- above 22: Python's round(), the double nearest to the exactly rounded decimal;
- negative counts: the answer for 0 decimals.

Run once and commit the output: tools/pyround/make_cases.py > tests/data/pyround_cases.txt
"""
import math
import random
import struct


def bits(x: float) -> int:
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b: int) -> float:
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def rule(x: float, dec: int):
    """The rounding rule for 0..22 decimals; also answers the rounded quotient (None when x comes back)."""
    if math.isnan(x) or math.isinf(x) or x == 0:
        return x, None
    b = bits(x)
    s, E, F = b >> 63, (b >> 52) & 0x7FF, b & ((1 << 52) - 1)
    m, e = (F | (1 << 52), E - 1075) if E else (F, -1074)
    if e >= 0:
        return x, None
    p, d = 10**dec, 1 << (-e)
    q, r = divmod(m * p, d)
    if 2 * r > d or (2 * r == d and q & 1):
        q += 1
    v = float(q) / float(p)
    return (-v if s else v), q


def expected(x: float, dec: int) -> float:
    if dec < 0:
        return rule(x, 0)[0]
    if dec > 22:
        return round(x, dec)
    v, q = rule(x, dec)
    # Below 2^53 the quotient is exact and the answer must be Python's own round().
    if q is not None and q < 2**53:
        assert bits(v) == bits(round(x, dec)), (x, dec)
    return v


def main() -> None:
    rnd = random.Random(20240305)
    cases = []

    def add(x: float, dec: int) -> None:
        if not math.isnan(x) and not math.isinf(x):
            cases.append((x, dec))

    for _ in range(800):  # any finite double
        add(from_bits(rnd.getrandbits(64)), rnd.randint(0, 22))
    for _ in range(1500):  # ordinary sizes, and quotients beyond 2^53
        add(rnd.uniform(-1, 1) * 2.0 ** rnd.randint(-40, 52), rnd.randint(0, 22))
    for _ in range(600):  # decimal halves, whose binary value lies just above or below the tie
        dec = rnd.randint(0, 15)
        whole = rnd.randint(0, 10**rnd.randint(1, 15 - min(dec, 14)))
        add(float(f"{'-' if rnd.random() < 0.3 else ''}{whole}.{rnd.randint(0, 10**dec - 1):0{dec}d}5"), dec)
    for _ in range(500):  # exact binary ties: odd multiples of 2^-(d+1) at d decimals
        dec = rnd.randint(0, 22)
        add(rnd.choice([1, -1]) * (2 * rnd.randint(0, 2**40) + 1) / 2.0 ** (dec + 1), dec)
    for _ in range(300):  # around 2^52, where the binary places run out
        add(rnd.choice([1, -1]) * (2.0**52 - rnd.randint(0, 2**20) * 0.5), rnd.randint(0, 22))
        add(2.0**52 + rnd.randint(0, 2**20), rnd.randint(0, 22))
    for _ in range(200):  # subnormals
        add(from_bits(rnd.randint(1, 2**52 - 1) | (rnd.getrandbits(1) << 63)), rnd.randint(0, 22))
    for _ in range(300):  # counts above 22
        add(rnd.uniform(-1, 1) * 2.0 ** rnd.randint(-80, 52), rnd.randint(23, 400))
    for _ in range(50):
        add(rnd.uniform(-1000, 1000), rnd.randint(-30, -1))

    print("# x-bits decimals answer-bits (written by tools/pyround/make_cases.py)")
    for x, dec in cases:
        print(f"{bits(x):016x} {dec} {bits(expected(x, dec)):016x}")


if __name__ == "__main__":
    main()
