// Where the reading tests find the corpus books of the sdk_books fixture,
// and how they make edited copies of them.
#pragma once

#include <cstdlib>
#include <string>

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

}  // namespace sdkbooks
