#!/usr/bin/env python3
"""Independent model of the server's grey imaging, for tests.

Usage: greyimage.py CASES OUT
       greyimage.py --surface RAW W H S OUT

The second form reads an H x S-byte 32-bit surface (blue, green, red,
unused per pixel) from the file RAW and writes its 8-bit grey BMP to OUT.

CASES holds one case a line: OPERATION SEED ARGUMENTS... (decimal, space
separated). The input of each case is made from SEED by the generator
`noise` below (the test makes the same bytes), the operation is applied,
and OUT gets one line per case: the lower-case hex of the resulting bytes,
preceded by a decimal result and a space for the operations that return
one (the BMP reductions). A line that cannot be run is an error: the
program says so on standard error and exits with status 1.

Operations (L row length, R rows, W width, H height, S stride):
  gray W H BPP              grey conversion of W x H pixels of BPP bytes
  eink N LUT                table mapping of N bytes
  floyd L R, sierra L R, simplest L R, sierra4 L R
  sierra_lut L R LUT, sierra4_lut L R LUT
  sub4 L R X Y W H, sub4_lut L R X Y W H LUT
  bayer L R, bayer_lut L R LUT, bayer4 L R, bayer4_lut L R LUT
  bayer_ex L R X Y W H BOTTOM RIGHT, bayer_lut_ex L R LUT X Y W H
  bayer4_ex L R X Y W H, bayer4_lut_ex L R LUT X Y W H BOTTOM RIGHT
  bmp W H S                 8-bit grey BMP of an H x S-byte 32-bit surface
  create W H                blank 8-bit grey BMP
  to4 W H, to1 W H          the BMP of a W x H surface (stride 4 W),
                            reduced in place; the whole buffer is written
  sharpq W H S RADIUS AMOUNT THRESHOLD   fixed-point unsharp mask
  sharpd W H SIGMA AMOUNT THRESHOLD      double-precision unsharp mask

Written from the description of the functions, not from their code. Where
the functions mend the description, the model follows the mend: rectangles
of the Ex functions and of the sub-image dithering are clipped to the image
(the matrix stays anchored at the rectangle's corner as given), and the
vertical blur strips of the fixed-point sharpener step by S - D rows, store
all but D rows except the last strip, which runs to the last row, and
filter each column as one pass would: the forward pass runs once down the
whole column, and each strip's backward pass starts `settling` rows below
the strip (or on the mirrored end of the column when that is nearer).
"""
import math
import struct
import sys

# GRAYSCALE_LUT_DARKER, 16 inputs a line.
DARKER = [
    [0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5],
    [6, 6, 7, 7, 8, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 12],
    [13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 20, 20, 21],
    [21, 22, 22, 23, 23, 24, 25, 25, 26, 26, 27, 28, 28, 29, 29, 30],
    [31, 31, 32, 33, 33, 34, 35, 35, 36, 37, 37, 38, 39, 39, 40, 41],
    [42, 42, 43, 44, 45, 45, 46, 47, 48, 49, 49, 50, 51, 52, 53, 53],
    [54, 55, 56, 57, 58, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 67],
    [68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83],
    [84, 85, 86, 87, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 100, 101],
    [102, 103, 104, 105, 107, 108, 109, 110, 111, 112, 114, 115, 116, 117, 119, 120],
    [121, 122, 124, 125, 126, 127, 129, 130, 131, 132, 134, 135, 136, 138, 139, 140],
    [142, 143, 144, 146, 147, 148, 150, 151, 152, 154, 155, 157, 158, 159, 161, 162],
    [163, 165, 166, 168, 169, 170, 172, 173, 175, 176, 178, 179, 180, 182, 183, 185],
    [186, 188, 189, 191, 192, 193, 195, 196, 198, 199, 201, 202, 204, 205, 207, 208],
    [209, 211, 212, 214, 215, 217, 218, 220, 221, 223, 224, 226, 227, 228, 230, 231],
    [233, 234, 236, 237, 239, 240, 242, 243, 244, 246, 247, 249, 250, 252, 253, 255],
]

# GRAYSCALE_LUT_CONTRAST, 16 inputs a line.
CONTRAST = [
    [0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6],
    [6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 12, 12, 13, 13, 14, 14],
    [15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 24, 24, 25],
    [26, 26, 27, 28, 29, 29, 30, 31, 32, 33, 33, 34, 35, 36, 37, 38],
    [38, 39, 40, 41, 42, 43, 44, 45, 45, 46, 47, 48, 49, 50, 51, 52],
    [53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69],
    [70, 71, 72, 73, 74, 75, 77, 78, 79, 80, 81, 82, 84, 85, 86, 87],
    [88, 90, 91, 92, 93, 94, 96, 97, 98, 99, 101, 102, 103, 105, 106, 107],
    [108, 110, 111, 112, 114, 115, 116, 118, 119, 120, 121, 123, 124, 125, 127, 128],
    [129, 131, 132, 133, 135, 136, 137, 139, 140, 142, 143, 144, 146, 147, 148, 150],
    [151, 152, 154, 155, 156, 158, 159, 160, 162, 163, 164, 165, 167, 168, 169, 171],
    [172, 173, 175, 176, 177, 178, 180, 181, 182, 184, 185, 186, 187, 189, 190, 191],
    [192, 193, 195, 196, 197, 198, 199, 201, 202, 203, 204, 205, 206, 208, 209, 210],
    [211, 212, 213, 214, 215, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227],
    [228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 238, 239, 240, 241, 242],
    [243, 244, 245, 245, 246, 247, 248, 249, 250, 250, 251, 252, 253, 254, 254, 255],
]

# The 16 x 16 threshold matrix of 1-bit ordered dithering, by row.
M16 = [
    [1, 235, 59, 219, 15, 231, 55, 215, 2, 232, 56, 216, 12, 228, 52, 212],
    [129, 65, 187, 123, 143, 79, 183, 119, 130, 66, 184, 120, 140, 76, 180, 116],
    [33, 193, 17, 251, 47, 207, 31, 247, 34, 194, 18, 248, 44, 204, 28, 244],
    [161, 97, 145, 81, 175, 111, 159, 95, 162, 98, 146, 82, 172, 108, 156, 92],
    [9, 225, 49, 209, 5, 239, 63, 223, 10, 226, 50, 210, 6, 236, 60, 220],
    [137, 73, 177, 113, 133, 69, 191, 127, 138, 74, 178, 114, 134, 70, 188, 124],
    [41, 201, 25, 241, 37, 197, 21, 255, 42, 202, 26, 242, 38, 198, 22, 252],
    [169, 105, 153, 89, 165, 101, 149, 85, 170, 106, 154, 90, 166, 102, 150, 86],
    [3, 233, 57, 217, 13, 229, 53, 213, 0, 234, 58, 218, 14, 230, 54, 214],
    [131, 67, 185, 121, 141, 77, 181, 117, 128, 64, 186, 122, 142, 78, 182, 118],
    [35, 195, 19, 249, 45, 205, 29, 245, 32, 192, 16, 250, 46, 206, 30, 246],
    [163, 99, 147, 83, 173, 109, 157, 93, 160, 96, 144, 80, 174, 110, 158, 94],
    [11, 227, 51, 211, 7, 237, 61, 221, 8, 224, 48, 208, 4, 238, 62, 222],
    [139, 75, 179, 115, 135, 71, 189, 125, 136, 72, 176, 112, 132, 68, 190, 126],
    [43, 203, 27, 243, 39, 199, 23, 253, 40, 200, 24, 240, 36, 196, 20, 254],
    [171, 107, 155, 91, 167, 103, 151, 87, 168, 104, 152, 88, 164, 100, 148, 84],
]

# The 4 x 4 threshold matrix of 16-level ordered dithering, by row.
M4 = [
    [0, 8, 2, 10],
    [12, 4, 14, 6],
    [3, 11, 1, 9],
    [15, 7, 13, 5],
]


def noise(seed, count):
    """xorshift32 from seed * 2654435761 + 1; each byte is the top 8 bits."""
    x = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray(count)
    for i in range(count):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out[i] = x >> 24
    return out


def lut_table(value):
    if value == 1:
        return DARKER_FLAT
    if value == 2:
        return list(range(256))
    return CONTRAST_FLAT


DARKER_FLAT = [v for row in DARKER for v in row]
CONTRAST_FLAT = [v for row in CONTRAST for v in row]


def tdiv(a, b):
    """Integer quotient truncated toward zero."""
    q = abs(a) // b
    return -q if a < 0 else q


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else v


# --- grey conversion and mapping ---------------------------------------

def gray(data, count, bpp):
    out = bytearray(count)
    for i in range(count):
        b, g, r = data[i * bpp], data[i * bpp + 1], data[i * bpp + 2]
        out[i] = (58 * b + 255 + 300 * g + 153 * r) >> 9
    return out


def eink(data, lut):
    t = lut_table(lut)
    return bytearray(t[v] for v in data)


# --- error diffusion ----------------------------------------------------

def q1(v):
    return 255 if v > 128 else 0


def q16(v):
    return (v // 16) * 17


def add(buf, i, share):
    buf[i] = clamp(buf[i] + share)


def floyd(buf, L, R):
    for y in range(R):
        for x in range(L):
            i = y * L + x
            v = buf[i]
            q = q1(v)
            buf[i] = q
            e = v - q
            if x + 1 < L:
                add(buf, i + 1, tdiv(e * 7, 16))
            if y + 1 < R:
                if x > 0:
                    add(buf, i + L - 1, tdiv(e * 3, 16))
                add(buf, i + L, tdiv(e * 5, 16))
                if x + 1 < L:
                    add(buf, i + L + 1, tdiv(e * 1, 16))
    return buf


def sierra_area(buf, L, x0, y0, w, h, quant, table):
    """Sierra Lite over the w x h area at (x0, y0) of rows L bytes apart."""
    for y in range(h):
        for x in range(w):
            i = (y0 + y) * L + x0 + x
            v = buf[i]
            if table is not None:
                v = table[v]
            q = quant(v)
            buf[i] = q
            e = v - q
            last_row = y == h - 1
            if x + 1 < w:
                add(buf, i + 1, tdiv(e * 2, 4))
            if not last_row:
                if x > 0:
                    add(buf, i + L - 1, tdiv(e, 4))
                add(buf, i + L, tdiv(e, 4))
    return buf


def simplest(buf, L, R):
    for y in range(R):
        for x in range(L):
            i = y * L + x
            v = buf[i]
            q = q1(v)
            buf[i] = q
            if x + 1 < L:
                add(buf, i + 1, v - q)
    return buf


def sub4(buf, L, R, x, y, w, h, table):
    if L < 2 or R < 2:
        return buf
    left, top = max(x, 0), max(y, 0)
    right, bottom = min(x + w, L), min(y + h, R)
    if right > left and bottom > top:
        sierra_area(buf, L, left, top, right - left, bottom - top, q16, table)
    return buf


# --- ordered dithering --------------------------------------------------

def bayer1(v, r, c):
    return 255 if v >= M16[r % 16][c % 16] else 0


def bayer4(v, r, c):
    a = v & 0xF0
    if v < 240 and M4[r % 4][c % 4] < (v & 15):
        a += 16
    return a | (a >> 4)


def ordered(buf, L, R, fn, table):
    for y in range(R):
        for x in range(L):
            v = buf[y * L + x]
            if table is not None:
                v = table[v]
            buf[y * L + x] = fn(v, y, x)
    return buf


def ordered_ex(buf, L, R, fn, table, rect, bottom, right):
    rx, ry, rw, rh = rect
    if rw < 0 or rh < 0:
        return ordered(buf, L, R, fn, table)
    x = min(max(rx, 0), L)
    y = min(max(ry, 0), R)
    w = min(max(rx + rw, x), L) - x
    h = min(max(ry + rh, y), R) - y
    band = 12 if bottom else 0
    cut = 12 if right else 0
    full = max(L - cut, 0)

    def white(start, count):
        for k in range(max(count, 0)):
            buf[start + k] = 255

    row = 0
    for row in range(0, y):
        white(row * L, full)
    row = y
    for _ in range(max(h - band, 0)):
        base = row * L
        white(base, x)
        for c in range(x, x + w):
            v = buf[base + c]
            if table is not None:
                v = table[v]
            buf[base + c] = fn(v, row - ry, c - rx)
        white(base + x + w, L - x - w - cut)
        row += 1
    for _ in range(max(R - y - h - band, 0)):
        white(row * L, full)
        row += 1
    return buf


# --- the grey BMP -------------------------------------------------------

def stride8(w):
    return (w + 3) & ~3


def bmp_headers(w, h, size):
    head = b'BM' + struct.pack('<IHHI', size, 0, 0, 1078)
    head += struct.pack('<IiiHHIIiiII', 40, w, -h, 1, 8, 0, 0, 0, 0, 0, 0)
    palette = b''.join(bytes((i, i, i, 0)) for i in range(256))
    return bytearray(head + palette)


def bmp(surface, w, h, s):
    st = stride8(w)
    out = bmp_headers(w, h, 1078 + h * st)
    for y in range(h):
        row = gray(surface[y * s:], w, 4)
        out += row + bytes(st - w)
    return out


def create(w, h):
    st = stride8(w)
    return bmp_headers(w, h, 1078 + h * st) + bytearray(h * st)


def reduce(buf, length, bits):
    if struct.unpack_from('<H', buf, 28)[0] != 8:
        return length
    w = struct.unpack_from('<i', buf, 18)[0]
    rows = abs(struct.unpack_from('<i', buf, 22)[0])
    old = struct.unpack_from('<I', buf, 10)[0]
    ost = stride8(w)
    if bits == 4:
        off, nst = 118, ((w + 7) >> 3) * 4
        palette = b''.join(bytes((17 * k, 17 * k, 17 * k, 0)) for k in range(16))
    else:
        off, nst = 62, ((w + 31) >> 5) * 4
        palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    size = off + rows * nst
    struct.pack_into('<I', buf, 2, size)
    struct.pack_into('<I', buf, 10, off)
    struct.pack_into('<H', buf, 28, bits)
    buf[54:54 + len(palette)] = palette
    for r in range(rows):
        src = bytes(buf[old + r * ost:old + (r + 1) * ost])

        def px(i):
            return src[i] if i < ost else 0
        if bits == 4:
            packed = [(px(2 * j) & 0xF0) | (px(2 * j + 1) >> 4) for j in range((w + 1) // 2)]
        else:
            packed = []
            for j in range((w + 7) // 8):
                byte = 0
                for b in range(8):
                    byte |= (px(8 * j + b) >> 7) << (7 - b)
                packed.append(byte)
        buf[off + r * nst:off + r * nst + len(packed)] = bytes(packed)
    return size


# --- sharpening ---------------------------------------------------------

def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def coefficients(sigma, single):
    keep = f32 if single else (lambda v: v)
    if sigma >= 2.5:
        q = keep(0.98711 * sigma - 0.96330)
    else:
        q = keep(3.97156 - 4.14554 * math.sqrt(1 - 0.26891 * sigma))
    b0 = keep(1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q)
    b1 = keep((2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q) / b0)
    b2 = keep(-(1.4281 * q * q + 1.26661 * q * q * q) / b0)
    b3 = keep(0.422205 * q * q * q / b0)
    B = keep(1 - (b1 + b2 + b3))
    return B, b1, b2, b3


def iir_pass(x, coef, step, rnd=None):
    """One recursive pass in place; rnd is the fixed-point shift rule."""
    B, b1, b2, b3 = coef
    n = len(x)
    order = range(n) if step > 0 else range(n - 1, -1, -1)
    start = x[0] if step > 0 else x[n - 1]
    y1 = y2 = y3 = start
    for i in order:
        if rnd:
            v = (B * x[i] + b1 * y1 + b2 * y2 + b3 * y3 + 16384) >> 15
        else:
            v = B * x[i] + b1 * y1 + b2 * y2 + b3 * y3
        x[i] = v
        y3, y2, y1 = y2, y1, v


def mirrored(values, r):
    n = len(values)
    lead = [values[min(i, n - 1)] for i in range(r, 0, -1)]
    trail = [values[max(n - 1 - i, 0)] for i in range(1, r + 1)]
    return lead, trail


def q15_line(values, lead, trail, coef):
    x = [v << 7 for v in lead + values + trail]
    iir_pass(x, coef, 1, True)
    iir_pass(x, coef, -1, True)
    r = len(lead)
    return [clamp((v + 64) >> 7) for v in x[r:r + len(values)]]


def settling(coef, r, h):
    """Rows after which a start error of 1 in the three later outputs of
    the recursion, with no input, stays below 2 ** -16: at least r, at most
    h."""
    _, b1, b2, b3 = (c / 32768.0 for c in coef)
    y1 = y2 = y3 = 1.0
    rows = 0
    for i in range(1, h + 1):
        v = b1 * y1 + b2 * y2 + b3 * y3
        y3, y2, y1 = y2, y1, v
        if not abs(v) < 1.0 / 65536:
            rows = i
    return min(max(rows, r), h)


def sharpq(buf, w, h, s, radius, amount, threshold):
    c = coefficients(float(radius), True)
    coef = tuple(int(f32(32768.0 * v)) for v in c)
    amount_q15 = int(f32(32768.0 * f32(amount)))
    src = bytes(buf)
    blur = bytearray(buf)  # only the w pixels of each row are looked at
    r = radius
    for y in range(h):
        row = list(src[y * s:y * s + w])
        lead, trail = mirrored(row, r)
        blur[y * s:y * s + w] = bytes(q15_line(row, lead, trail, coef))
    S = 65536 // h
    if S == 0:
        S = h
    D = r // 2
    if S - D <= 0:
        D = 0
    settle = settling(coef, r, h)
    for col in range(w):
        column = [blur[y * s + col] for y in range(h)]
        lead, trail = mirrored(column, r)
        x = [v << 7 for v in lead + column + trail]
        iir_pass(x, coef, 1, True)  # the whole column, forward
        st = 0
        while st < h:
            first = st == 0
            length = min(S, h - st)
            last = st + length >= h or (not first and (S - D) + st + r >= h)
            if last:
                length = h - st
            stored = length if last else length - D
            end = min(h, st + length + settle)
            # Forward outputs of rows st .. end - 1, and of the mirrored
            # rows after the last one when the strip's rows reach it.
            part = x[r + st:r + end] + (x[r + h:] if end == h else [])
            iir_pass(part, coef, -1, True)
            for k in range(stored):
                blur[(st + k) * s + col] = clamp((part[k] + 64) >> 7)
            if last:
                break
            st += S - D
    for y in range(h):
        for x in range(w):
            i = y * s + x
            d = src[i] - blur[i]
            if -threshold <= d <= threshold:
                buf[i] = src[i]
                continue
            v = d - threshold if d > threshold else d + threshold
            buf[i] = clamp(src[i] + ((v * amount_q15) >> 15))
    return buf


def double_line(values, r, coef):
    x = [v / 255.0 for v in values]
    lead, trail = mirrored(x, r)
    x = lead + x + trail
    iir_pass(x, coef, 1)
    iir_pass(x, coef, -1)
    return [int(min(max(0.5 + 255.0 * v, 0.0), 255.0)) for v in x[r:r + len(values)]]


def sharpd(buf, w, h, sigma, amount, threshold):
    coef = coefficients(sigma, False)
    r = int(sigma)
    blur = bytearray(buf)
    for y in range(h):
        blur[y * w:(y + 1) * w] = bytes(double_line(list(blur[y * w:(y + 1) * w]), r, coef))
    for x in range(w):
        col = double_line([blur[y * w + x] for y in range(h)], r, coef)
        for y in range(h):
            blur[y * w + x] = col[y]
    for i in range(w * h):
        d = float(buf[i]) - blur[i]
        if d > threshold:
            v = buf[i] + (d - threshold) * amount
        elif d < -threshold:
            v = buf[i] + (d + threshold) * amount
        else:
            continue
        buf[i] = int(min(max(v, 0.0), 255.0))
    return buf


# --- cases --------------------------------------------------------------

def run(op, seed, a):
    if op == 'gray':
        w, h, bpp = a
        return gray(noise(seed, w * h * bpp), w * h, bpp)
    if op == 'eink':
        return eink(noise(seed, a[0]), a[1])
    if op in ('floyd', 'sierra', 'simplest', 'sierra4', 'sierra_lut', 'sierra4_lut',
              'bayer', 'bayer_lut', 'bayer4', 'bayer4_lut'):
        L, R = a[0], a[1]
        buf = noise(seed, L * R)
        table = lut_table(a[2]) if op.endswith('_lut') else None
        if op == 'floyd':
            return floyd(buf, L, R)
        if op == 'simplest':
            return simplest(buf, L, R)
        if op.startswith('sierra') and (L < 2 or R < 2):
            return buf  # Sierra Lite needs two rows of two pixels
        if op.startswith('sierra4'):
            return sierra_area(buf, L, 0, 0, L, R, q16, table)
        if op.startswith('sierra'):
            return sierra_area(buf, L, 0, 0, L, R, q1, table)
        return ordered(buf, L, R, bayer4 if op.startswith('bayer4') else bayer1, table)
    if op in ('sub4', 'sub4_lut'):
        L, R, x, y, w, h = a[:6]
        table = lut_table(a[6]) if op == 'sub4_lut' else None
        return sub4(noise(seed, L * R), L, R, x, y, w, h, table)
    if op == 'bayer_ex':
        L, R = a[:2]
        return ordered_ex(noise(seed, L * R), L, R, bayer1, None, a[2:6], a[6], a[7])
    if op == 'bayer_lut_ex':
        L, R, lut = a[:3]
        return ordered_ex(noise(seed, L * R), L, R, bayer1, lut_table(lut), a[3:7], 0, 0)
    if op == 'bayer4_ex':
        L, R = a[:2]
        return ordered_ex(noise(seed, L * R), L, R, bayer4, None, a[2:6], 0, 0)
    if op == 'bayer4_lut_ex':
        L, R, lut = a[:3]
        return ordered_ex(noise(seed, L * R), L, R, bayer4, lut_table(lut), a[3:7], a[7], a[8])
    if op == 'bmp':
        w, h, s = a
        return bmp(noise(seed, h * s), w, h, s)
    if op == 'create':
        return create(*a)
    if op in ('to4', 'to1'):
        w, h = a
        buf = bmp(noise(seed, h * w * 4), w, h, 4 * w)
        return reduce(buf, len(buf), 4 if op == 'to4' else 1), buf
    if op == 'sharpq':
        w, h, s, radius, amount, threshold = a
        return sharpq(noise(seed, h * s), w, h, s, int(radius), amount, int(threshold))
    if op == 'sharpd':
        w, h, sigma, amount, threshold = a
        return sharpd(noise(seed, h * w), w, h, sigma, amount, threshold)
    raise ValueError('unknown operation ' + op)


def number(text):
    return float(text) if '.' in text else int(text)


def main():
    if len(sys.argv) == 7 and sys.argv[1] == '--surface':
        w, h, s = (int(v) for v in sys.argv[3:6])
        with open(sys.argv[2], 'rb') as f:
            surface = f.read()
        if len(surface) < h * s or s < 4 * w:
            sys.stderr.write('greyimage.py: the surface is shorter than %d rows\n' % h)
            return 1
        with open(sys.argv[6], 'wb') as f:
            f.write(bmp(memoryview(surface), w, h, s))
        return 0
    if len(sys.argv) != 3:
        sys.stderr.write('usage: greyimage.py CASES OUT\n')
        return 2
    out = []
    with open(sys.argv[1]) as cases:
        for n, line in enumerate(cases, 1):
            fields = line.split()
            if not fields:
                continue
            try:
                result = run(fields[0], int(fields[1]), [number(f) for f in fields[2:]])
            except (ValueError, IndexError) as e:
                sys.stderr.write('greyimage.py: line %d: %s\n' % (n, e))
                return 1
            if isinstance(result, tuple):
                out.append('%d %s' % (result[0], bytes(result[1]).hex()))
            else:
                out.append(bytes(result).hex())
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
