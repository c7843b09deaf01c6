#!/usr/bin/env python3
"""Reads a "DATP" set (position table) of a record database on its own.

Usage: datp.py FILE RECORD

Prints what `bookdump datp FILE RECORD` prints:
  records R shift S width W entries N
  INDEX VALUE SUM            per entry, counted from 0 over the set
and checks the set as it goes: the magic of every record, R, S and W the
same in every record, the first record's table of sums (T[k], the sum up
to the last entry of record k), every index word (the sum of all values
before entry j, j a multiple of 2^S, of the whole set), every record at
least as long as its tables and rounded to 4 bytes. Exits 1 with "FAIL
..." on the first fault.
"""
import struct
import sys


class Failure(Exception):
    pass


def records_of(data):
    if len(data) < 78:
        raise Failure('not a record database')
    count = struct.unpack_from('>H', data, 76)[0]
    offsets = [struct.unpack_from('>I', data, 78 + 8 * i)[0] for i in range(count)]
    bounds = offsets + [len(data)]
    return [data[bounds[i]:bounds[i + 1]] for i in range(count)]


def main(argv):
    if len(argv) != 3:
        print(__doc__.split('\n\n')[1])
        return 2
    with open(argv[1], 'rb') as f:
        records = records_of(f.read())
    first = int(argv[2])
    lines = []
    try:
        head = records[first]
        if head[:4] != b'DATP':
            raise Failure('record %d is no DATP record' % first)
        header, count, shift = struct.unpack_from('>IBB', head, 4)
        width = head[12] if header >= 13 else 2
        sums = [struct.unpack_from('>I', head, header + 4 * k)[0] for k in range(count)]
        total, running, index = 0, 0, 0
        values = []
        for r in range(count):
            rec = records[first + r]
            if rec[:4] != b'DATP':
                raise Failure('record %d of the set is no DATP record' % (first + r))
            h, k, s, n = struct.unpack_from('>IBBH', rec, 4)
            w = rec[12] if h >= 13 else 2
            if (h, k, s, w) != (header, count, shift, width):
                raise Failure('record %d: header %r differs' % (first + r, (h, k, s, w)))
            base = h + (4 * k if r == 0 else 0)
            groups = (n + (1 << s) - 1) >> s
            start = base + 4 * groups
            length = h + 4 * k + 4 * groups + w * n
            if len(rec) < length or len(rec) != (length + 3) // 4 * 4:
                raise Failure('record %d holds %d bytes, its tables %d' % (first + r, len(rec),
                                                                          length))
            for j in range(n):
                if j % (1 << s) == 0:
                    word = struct.unpack_from('>I', rec, base + 4 * (j >> s))[0]
                    if word != running:
                        raise Failure('record %d: index word %d is %d, the sum %d' %
                                      (first + r, j >> s, word, running))
                value = struct.unpack_from('>H' if w == 2 else '>I', rec, start + w * j)[0]
                running += value
                values.append((index, value, running))
                index += 1
            if sums[r] != running:
                raise Failure('T[%d] is %d, the sum %d' % (r, sums[r], running))
            total += n
        lines.append('records %d shift %d width %d entries %d' % (count, shift, width, total))
        lines.extend('%d %d %d' % v for v in values)
    except (Failure, IndexError, struct.error) as e:
        print('FAIL %s' % e)
        return 1
    sys.stdout.write(''.join(line + '\n' for line in lines))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
