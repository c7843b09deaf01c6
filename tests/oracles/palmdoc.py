#!/usr/bin/env python3
"""Independent decoder of PalmDOC compressed text, for tests.

Usage: palmdoc.py decode INPUT OUTPUT

Reads the compressed bytes of INPUT and writes the decoded bytes to OUTPUT.
Each token begins with one byte b:
  00          one literal byte 00
  01..08      b literal bytes follow
  09..7F      one literal byte b
  80..BF      back-reference: with the next byte a big-endian 16-bit value
              v; distance (v >> 3) & 0x7FF (1 to 2047), length (v & 7) + 3;
              the bytes are copied one at a time from distance bytes before
              the end of the output (a copy may overlap what it produces)
  C0..FF      a space and the byte b ^ 0x80
A token that runs past the input, or a back-reference whose distance is 0
or reaches before the output start, is an error: the program prints it to
standard error and exits with status 1.
"""
import sys


def decode(data):
    out = bytearray()
    i = 0
    n = len(data)
    while i < n:
        b = data[i]
        if b == 0 or 0x09 <= b <= 0x7F:
            out.append(b)
            i += 1
        elif b <= 0x08:
            if i + 1 + b > n:
                raise ValueError("literal run past the end at offset %d" % i)
            out += data[i + 1:i + 1 + b]
            i += 1 + b
        elif b >= 0xC0:
            out.append(0x20)
            out.append(b ^ 0x80)
            i += 1
        else:
            if i + 2 > n:
                raise ValueError("back-reference cut off at offset %d" % i)
            v = (b << 8) | data[i + 1]
            distance = (v >> 3) & 0x7FF
            length = (v & 7) + 3
            if distance == 0 or distance > len(out):
                raise ValueError("bad distance %d at offset %d" % (distance, i))
            start = len(out) - distance
            if distance >= length:
                out += out[start:start + length]
            else:
                for k in range(length):
                    out.append(out[start + k])
            i += 2
    return bytes(out)


def main(argv):
    if len(argv) != 4 or argv[1] != "decode":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    try:
        decoded = decode(data)
    except ValueError as e:
        sys.stderr.write("palmdoc.py: %s\n" % e)
        return 1
    with open(argv[3], "wb") as f:
        f.write(decoded)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
