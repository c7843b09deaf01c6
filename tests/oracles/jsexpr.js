#!/usr/bin/env node
// Independent values of book-script expressions: node evaluates each input
// line as a program (global eval: its completion value) and prints it as
// the book script's "value" line would: numbers in the script's layout
// (jsnum.js), strings as they are, true / false, undefined.
//
// Usage: jsexpr.js < LINES   (TZ in the environment selects the zone)
"use strict";
const path = require("path");
const readline = require("readline");
const { layout } = require(path.join(__dirname, "jsnum.js"));

function show(value) {
  if (typeof value === "number") return layout(value);
  if (value === undefined) return "undefined";
  return String(value);
}

const lines = [];
const rl = readline.createInterface({ input: process.stdin });
rl.on("line", (line) => lines.push(line));
rl.on("close", () => {
  const out = [];
  for (const line of lines) {
    try {
      out.push("value " + show((0, eval)(line)));
    } catch (e) {
      out.push("exception " + e.message);
    }
  }
  process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
});
