// Running the converter on a package and reading its book back: the
// program, bookdump and the oracles, in a scratch folder per test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace buildtest {

using testsupport::quoted;
using testsupport::run_command;

// A folder made with mkdtemp, removed with its content at the end.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/package-build-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = std::filesystem::canonical(name).string();
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string bookdump(const std::string& args) {
  return run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + args +
                     " 2>/dev/null")
      .out;
}

inline std::string oracle(const char* script, const std::string& args) {
  return run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                     quoted(std::string(ORACLES_DIR) + "/" + script) + " " + args)
      .out;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One run of the converter: its exit code and what it printed.
struct Conversion {
  int status = -1;
  std::string out;
  std::string book;  // the output file's path
};

// Converts the package (or other input) into NAME beside it; extra options
// go before "-o".
inline Conversion convert(const std::string& input, const std::string& name,
                          const std::string& options = "") {
  Conversion c;
  const testsupport::CommandRun run = run_command(quoted(TOMEFORGE_PROGRAM) + " " + quoted(input) +
                                                  " " + options + " -o " + name + " 2>&1");
  c.status = run.status;
  c.out = run.out;
  c.book = (std::filesystem::path(input).parent_path() / name).string();
  return c;
}

// EXTH items of a book as "TYPE VALUE" (the value as bookdump prints it).
inline std::multimap<int, std::string> exth_items(const std::string& book) {
  std::multimap<int, std::string> items;
  for (const std::string& line : lines_of(bookdump("exth " + quoted(book)))) {
    std::istringstream in(line);
    int type = 0;
    int length = 0;
    in >> type >> length;
    std::string value;
    std::getline(in, value);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    items.emplace(type, value);
  }
  return items;
}

inline bool has_item(const std::multimap<int, std::string>& items, int type,
                     const std::string& value) {
  const auto range = items.equal_range(type);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == value) return true;
  return false;
}

}  // namespace buildtest
