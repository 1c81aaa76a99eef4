#!/usr/bin/env python3
"""Writes the zlib streams that the image-area tests check against, and the
seed files of the image-area fuzz target.

The compressed bytes come from Python's own zlib binding, so the tests check
our reading and writing of compressed records against a second producer.
Run from the project root:  python3 tools/gen_image_fixtures.py
"""
import os
import struct
import zlib


def lcg_bytes(seed, n, alphabet):
    """The test payloads: the same generator as tests/store/test_image_area.cpp."""
    x = seed
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        v = (x >> 16) & 0xFF if alphabet == 256 else ord('A') + ((x >> 16) % alphabet)
        out.append(v)
    return bytes(out)


PAYLOADS = {
    # name: (seed, length, alphabet)
    "ZLIB_509": (509, 509, 4),
    "ZLIB_3000": (3000, 3000, 16),
}


def c_array(name, data):
    lines = [f"const uint8_t {name}[{len(data)}] = {{"]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def write_fixtures(path):
    parts = [
        "// test_image_fixtures.inc -- zlib streams made by tools/gen_image_fixtures.py",
        "// (Python's zlib, level 9) from the test payloads; do not edit.",
        f'constexpr const char* FIXTURE_ZLIB_VERSION = "{zlib.ZLIB_RUNTIME_VERSION}";',
    ]
    for name, (seed, n, alphabet) in PAYLOADS.items():
        packed = zlib.compress(lcg_bytes(seed, n, alphabet), 9)
        parts.append(f"constexpr uint32_t {name}_SEED = {seed};")
        parts.append(f"constexpr size_t {name}_LENGTH = {n};")
        parts.append(f"constexpr uint32_t {name}_ALPHABET = {alphabet};")
        parts.append(c_array(name, packed))
    assert len(zlib.compress(lcg_bytes(1000, 1000, 256), 9)) >= 1000   # stays plain
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def area(magic, entry_size, header_sectors, records):
    """An area at sector 0: records are (name, first block, flags, [blocks]),
    each block (number, next, data)."""
    header = bytearray(2048)
    header[0:8] = magic
    blocks = {}
    for i, (name, first, flags, chain) in enumerate(records):
        e = 520 + i * entry_size
        header[e:e + 20] = name.encode().ljust(20, b"\0")
        struct.pack_into("<HH", header, e + 20, first, 0)
        if entry_size == 28:
            struct.pack_into("<I", header, e + 24, flags)
        for n, nxt, data in chain:
            header[8 + n] = 1
            blocks[n] = struct.pack("<HH", nxt, len(data)) + data.ljust(508, b"\0")
    top = max(blocks) + 1 if blocks else 0
    out = bytearray(header[:header_sectors * 512] if header_sectors == 3 else header)
    out = out.ljust(header_sectors * 512, b"\0")
    for n in range(top):
        out += blocks.get(n, bytes(512))
    return bytes(out)


def write_corpus(folder):
    os.makedirs(folder, exist_ok=True)
    packed = zlib.compress(lcg_bytes(3000, 3000, 16), 9)
    chunks = [packed[i:i + 508] for i in range(0, len(packed), 508)]
    chain = [(1 + i, 2 + i if i + 1 < len(chunks) else 0, c) for i, c in enumerate(chunks)]
    seeds = {
        "nathdr4": area(b"NATHDR4\0", 28, 4, [
            ("netInfo", 0, 0, [(0, 0, b"abc")]),
            ("f_trans", 1, 1, chain),
        ]),
        "nathdr3": area(b"NATHDR3\0", 28, 3, [("prefs", 5, 0, [(5, 0, b"old three")])]),
        "nathdr2": area(b"NATHDR2\0", 24, 4, [("prefs", 5, 0, [(5, 0, b"old two")])]),
        "cycle": area(b"NATHDR4\0", 28, 4, [("netInfo", 1, 0, [(1, 2, b"x"), (2, 1, b"y")])]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_fixtures("tests/store/test_image_fixtures.inc")
    write_corpus("fuzz/corpus/image")
