// Runs the system's iconv command-line tool from a test, as an independent
// reference for the code-page conversions.
#pragma once

#include <string>
#include <vector>

#include "support/RunCommand.h"

// Converts input with `iconv -f from -t to`. Returns true when the tool
// accepted the whole input, with its output in output.
inline bool run_iconv(const std::string& from, const std::string& to, const std::string& input,
                      std::string& output, bool omit_invalid = false) {
  const testsupport::CommandRun run = testsupport::run_with_input(
      std::string(omit_invalid ? "iconv -c" : "iconv") + " -f '" + from + "' -t '" + to + "'",
      input);
  output = run.out;
  return run.status == 0 || (omit_invalid && run.status != -1);
}

// True when the iconv tool runs at all (checked once per test that needs it).
inline bool iconv_tool_available() {
  std::string out;
  return run_iconv("UTF-8", "UTF-16LE", "a", out) && out == std::string("a\0", 2);
}

// Converts each byte 0x00-0xFF on its own from a single-byte code page to
// `to` (UTF-8, or UTF-16LE with unit_size 2), in two runs of the tool:
// every byte is followed by a line feed and the tool drops what it rejects,
// so line b of the output is byte b converted, empty when rejected. The
// line feed itself is converted in a run of its own.
inline bool iconv_each_byte(const std::string& from, const std::string& to, std::size_t unit_size,
                            std::vector<std::string>& converted) {
  std::string input;
  for (unsigned b = 0; b < 256; ++b) {
    if (b == 0x0A) continue;
    input.push_back(static_cast<char>(b));
    input.push_back('\n');
  }
  std::string output;
  if (!run_iconv(from, to, input, output, true)) return false;
  converted.assign(256, std::string());
  std::size_t at = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (b == 0x0A) continue;
    std::string line;
    for (;;) {
      if (at + unit_size > output.size()) return false;
      const std::string unit = output.substr(at, unit_size);
      at += unit_size;
      if (unit[0] == '\n' && (unit_size == 1 || unit[1] == '\0')) break;
      line += unit;
    }
    converted[b] = line;
  }
  return at == output.size() && run_iconv(from, to, "\n", converted[0x0A]);
}
