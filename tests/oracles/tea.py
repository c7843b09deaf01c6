#!/usr/bin/env python3
"""TEA and the server's log-string cipher, for tests.

Usage: tea.py < CASES

Each line of standard input is one case, and gives one line of output:
  block K0 K1 K2 K3 V0 V1   (hexadecimal words) -> the enciphered V0 V1 in
                            hexadecimal, 8 lower-case digits each
  text KEY TEXT             (both hexadecimal bytes; KEY 16 bytes) -> the
                            Base64 text of TEXT zero-padded to the smallest
                            multiple of 8 above its length, each 8-byte
                            block enciphered with the key's four words, all
                            words read little-endian

TEA: 32 cycles, delta 0x9E3779B9, written from the published description
of the cipher.
"""
import base64
import struct
import sys

MASK = 0xFFFFFFFF


def encipher(v0, v1, k):
    s = 0
    for _ in range(32):
        s = (s + 0x9E3779B9) & MASK
        v0 = (v0 + ((((v1 << 4) & MASK) + k[0]) ^ (v1 + s) ^ ((v1 >> 5) + k[1]))) & MASK
        v1 = (v1 + ((((v0 << 4) & MASK) + k[2]) ^ (v0 + s) ^ ((v0 >> 5) + k[3]))) & MASK
    return v0, v1


def log_string(key, text):
    k = struct.unpack("<4I", key)
    data = text + bytes(8 - len(text) % 8)
    out = b""
    for at in range(0, len(data), 8):
        v0, v1 = struct.unpack("<2I", data[at:at + 8])
        out += struct.pack("<2I", *encipher(v0, v1, k))
    return base64.b64encode(out).decode()


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "block" and len(parts) == 7:
        words = [int(p, 16) for p in parts[1:]]
        print("%08x %08x" % encipher(words[4], words[5], words[:4]))
    elif parts[0] == "text" and len(parts) in (2, 3):
        key = bytes.fromhex(parts[1])
        text = bytes.fromhex(parts[2]) if len(parts) == 3 else b""
        print(log_string(key, text))
    else:
        sys.stderr.write("tea.py: bad case %r\n" % line)
        sys.exit(1)
