"""Compares the test program's values with the host's: every line exactly,
but lines whose name starts with "~" (results of the x87 transcendental
instructions, as "name mantissa exponent" of an extended value) within a
relative 2^-60 (eight units in the last place of the 64-bit significand):
the x87 computes them with a 66-bit pi and its own polynomials, so they
may differ from the host library's in the last bits."""
import sys
from fractions import Fraction


def extended_value(mantissa, exponent):
    m = int(mantissa) % (1 << 64)
    e = int(exponent)
    sign = -1 if e & 0x8000 else 1
    e &= 0x7FFF
    if e == 0x7FFF:
        return None
    return sign * Fraction(m) * Fraction(2) ** (max(e, 1) - 16383 - 63)


def close(got, want):
    g = got.split()
    w = want.split()
    if len(g) != 3 or len(w) != 3 or g[0] != w[0]:
        return False
    gv = extended_value(g[1], g[2])
    wv = extended_value(w[1], w[2])
    if gv is None or wv is None:
        return got == want
    return abs(gv - wv) <= abs(wv) * Fraction(1, 1 << 60)


def main():
    with open(sys.argv[1]) as f:
        got = f.read().splitlines()
    with open(sys.argv[2]) as f:
        want = f.read().splitlines()
    failures = 0
    if len(got) != len(want):
        print('%d lines, expected %d' % (len(got), len(want)))
        failures += 1
    for number, (g, w) in enumerate(zip(got, want), 1):
        ok = close(g, w) if w.startswith('~') else g == w
        if not ok:
            print('line %d: %r, expected %r' % (number, g, w))
            failures += 1
    print('%d mismatches' % failures)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
