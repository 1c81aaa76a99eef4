#!/usr/bin/env python3
"""gen_blowfish_tables.py -- writes rmc/blowfish_tables.inc, Blowfish's initial tables from the digits of pi.

Blowfish starts its P-array and S-boxes from the fractional part of pi in
hexadecimal: P[0..17] take the first 18 words, then the four S-boxes the next
1024, eight hex digits per word. We compute the digits here with exact integer
arithmetic (Machin's formula) instead of keeping a table nobody can re-derive,
and spot-check them with the BBP digit-extraction formula, which reaches a
given hex position by a different road.

Run from the project root:  python3 tools/gen_blowfish_tables.py
"""

import sys
from pathlib import Path

P_WORDS = 18                      # 16 rounds + 2 output whitening words
S_BOXES = 4
S_WORDS = 256                     # one word per byte value
TOTAL_WORDS = P_WORDS + S_BOXES * S_WORDS
HEX_DIGITS = TOTAL_WORDS * 8      # 8 hex digits per 32-bit word
GUARD_BITS = 64                   # swallows the truncation error of the series

# Known first word of the P-array: the first digits of pi after the point.
EXPECTED_P0 = 0x243F6A88

OUTPUT = Path(__file__).resolve().parent.parent / "rmc" / "blowfish_tables.inc"


def arctan_inv(x: int, one: int) -> int:
    """arctan(1/x) scaled by `one`, by its Taylor series in exact integers."""
    total = 0
    power = one // x              # one / x^(2k+1)
    x2 = x * x
    k = 0
    while power:
        term = power // (2 * k + 1)
        total = total - term if k & 1 else total + term
        power //= x2
        k += 1
    return total


def pi_fraction_hex(digits: int) -> str:
    """The first `digits` hex digits of pi after the point."""
    bits = digits * 4
    one = 1 << (bits + GUARD_BITS)
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    pi = 16 * arctan_inv(5, one) - 4 * arctan_inv(239, one)
    pi >>= GUARD_BITS             # now pi * 2^bits, truncated
    frac = pi - (3 << bits)
    return format(frac, "0{}x".format(digits))


def bbp_hex_at(n: int, count: int = 6) -> str:
    """Hex digits of pi's fraction starting at position n (0-based), by BBP."""
    def series(j: int) -> float:
        s = 0.0
        for k in range(n + 1):
            s = (s + pow(16, n - k, 8 * k + j) / (8 * k + j)) % 1.0
        k = n + 1
        while True:
            t = 16.0 ** (n - k) / (8 * k + j)
            if t < 1e-17:
                break
            s += t
            k += 1
        return s % 1.0

    x = (4 * series(1) - 2 * series(4) - series(5) - series(6)) % 1.0
    out = ""
    for _ in range(count):
        x *= 16
        d = int(x)
        out += "0123456789abcdef"[d]
        x -= d
    return out


def main() -> int:
    digits = pi_fraction_hex(HEX_DIGITS)
    words = [int(digits[i:i + 8], 16) for i in range(0, HEX_DIGITS, 8)]

    if words[0] != EXPECTED_P0:
        sys.exit("P[0] is 0x%08X, expected 0x%08X" % (words[0], EXPECTED_P0))
    # A few places through the tables, the last digits included: the two
    # methods share no code, so agreement means the digits are right.
    for pos in (0, 1000, 4097, HEX_DIGITS - 6):
        if digits[pos:pos + 6] != bbp_hex_at(pos):
            sys.exit("digit check failed at hex position %d" % pos)

    p, s = words[:P_WORDS], words[P_WORDS:]

    def rows(seq, indent):
        lines = []
        for i in range(0, len(seq), 4):
            lines.append(indent + ", ".join("0x%08X" % w for w in seq[i:i + 4]) + ",")
        return "\n".join(lines)

    parts = [
        "// blowfish_tables.inc -- Blowfish's initial P-array and S-boxes, the hex digits of pi (generated).",
        "// Written by tools/gen_blowfish_tables.py; do not edit by hand, run the script again.",
        "// Internal to rmc/blowfish.cpp.",
        "",
        "// Hex digits 1 to 144 of pi's fraction, eight to a word.",
        "static const uint32_t blowfish_pi_p[%d] = {" % P_WORDS,
        rows(p, "    "),
        "};",
        "",
        "// Hex digits 145 to %d of pi's fraction, eight to a word, box after box." % HEX_DIGITS,
        "static const uint32_t blowfish_pi_s[%d][%d] = {" % (S_BOXES, S_WORDS),
    ]
    for b in range(S_BOXES):
        parts.append("    {")
        parts.append(rows(s[b * S_WORDS:(b + 1) * S_WORDS], "        "))
        parts.append("    },")
    parts.append("};")
    OUTPUT.write_text("\n".join(parts) + "\n")
    print("wrote %s (%d words)" % (OUTPUT, TOTAL_WORDS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
