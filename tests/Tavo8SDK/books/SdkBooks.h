// Where the reading tests find the corpus books of the sdk_books fixture,
// how they make edited copies of them, and how they run bookdump and the
// oracle tests/oracles/v8book.py over them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace sdkbooks {

// The fixture's folder (SDK_BOOKS_DIR, set by the build for these tests).
inline std::string books_dir() {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return dir ? dir : "";
}

// Writes a copy of a fixture book with tests/Tavo8SDK/edit_book.py's edits
// applied; true when the script succeeded.
inline bool edit_book(const std::string& source, const std::string& copy,
                      const std::string& edits) {
  using testsupport::quoted;
  const std::string script = std::string(TEST_DATA_DIR) + "/../Tavo8SDK/edit_book.py";
  return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " +
                                  quoted(source) + " " + quoted(copy) + " " + edits)
             .status == 0;
}

// The fixture's books of one kind (".tavo" combined, ".qxj3" plain).
inline std::vector<std::string> books(const char* suffix) {
  std::vector<std::string> out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(books_dir(), ignored))
    if (entry.path().extension() == suffix) out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string bookdump(const std::string& args) {
  return testsupport::run_command(
             testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + args +
             " 2>/dev/null")
      .out;
}

inline std::string oracle(const std::string& args) {
  return testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                                  testsupport::quoted(std::string(ORACLES_DIR) + "/v8book.py") +
                                  " " + args)
      .out;
}

// The lines of text joined by blanks, each quoted for the shell.
inline std::string words(const std::string& text) {
  std::string out;
  for (const std::string& line : testsupport::split_lines(text))
    out += " " + testsupport::quoted(line);
  return out;
}

}  // namespace sdkbooks
