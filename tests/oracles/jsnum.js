#!/usr/bin/env node
// Independent script number texts: node computes, this oracle rounds to 15
// significant digits (half up, as toExponential does) and prints in the
// book script's layout.
//
// Usage: jsnum.js < LINES
//   "d HEX"   a double given by its 16 hexadecimal bit digits (big-endian)
//   "s TEXT"  a text, read with Number() (TEXT may hold blanks)
// One output line per input line: the script text of the number.
//
// Layout of a finite x != 0 (after "-" for a negative x): a whole number
// below 2^31 in decimal, any number below 1e-308 as "0"; otherwise the 15
// digits D (and a 16th "0") with decimal exponent a:
//   0 <= a <= 15    a point after the first a + 1 digits
//   16 <= a <= 21   D followed by a - 15 zeros, nothing stripped
//   -6 <= a <= -1   "0.", -a - 1 zeros, D
//   otherwise       d.ddd then "e", "-" when a < 0, |a|
// then trailing zeros after a point, and a point left last, are removed.
"use strict";
const readline = require("readline");

function layout(x) {
  if (Number.isNaN(x)) return "NaN";
  if (x === 0) return "0";
  let out = "";
  if (x < 0) {
    out = "-";
    x = -x;
  }
  if (!Number.isFinite(x)) return out + "Infinity";
  if (x < 2147483648 && (Number.isInteger(x) || x < 1e-308)) return out + String(Math.trunc(x));
  const [mantissa, exponent] = x.toExponential(14).split("e");
  const digits = mantissa.replace(".", "") + "0";
  const a = parseInt(exponent, 10);
  let text;
  let strip = true;
  let suffix = "";
  if (a >= 0 && a <= 15) {
    text = digits.slice(0, a + 1) + "." + digits.slice(a + 1);
  } else if (a >= 16 && a <= 21) {
    text = digits + "0".repeat(a - 15);
    strip = false;
  } else if (a >= -6 && a <= -1) {
    text = "0." + "0".repeat(-a - 1) + digits;
  } else {
    text = digits[0] + "." + digits.slice(1);
    suffix = "e" + (a < 0 ? "-" : "") + Math.abs(a);
  }
  if (strip) {
    if (text.includes(".")) text = text.replace(/0+$/, "");
    text = text.replace(/\.$/, "");
  }
  return out + text + suffix;
}

module.exports = { layout };
if (require.main !== module) return;

const lines = [];
const rl = readline.createInterface({ input: process.stdin });
rl.on("line", (line) => lines.push(line));
rl.on("close", () => {
  const out = [];
  const view = new DataView(new ArrayBuffer(8));
  for (const line of lines) {
    if (line.startsWith("d ")) {
      view.setBigUint64(0, BigInt("0x" + line.slice(2)));
      out.push(layout(view.getFloat64(0)));
    } else if (line.startsWith("s ")) {
      out.push(layout(Number(line.slice(2))));
    } else {
      out.push("?");
    }
  }
  process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
});
