// Running a shell command from a test: its standard output and exit code.
// Used by the tests that compare the built tools with independent ones.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct CommandRun {
  std::string out;
  int status = -1;  // exit code; -1 when the command did not run or exit normally
};

// Runs command through the shell; standard error goes where the command
// sends it.
inline CommandRun run_command(const std::string& command) {
  CommandRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Runs command with input on its standard input (through a scratch file);
// standard error is dropped.
inline CommandRun run_with_input(const std::string& command, const std::string& input) {
  char path[] = "/tmp/run-input-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool wrote = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  CommandRun result;
  if (wrote) result = run_command(command + " < '" + path + "' 2>/dev/null");
  unlink(path);
  return result;
}

// A path or word in single quotes for the shell (the tests' paths hold no
// quote).
inline std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

inline bool tool_available(const char* name) {
  return run_command(std::string("command -v ") + name + " >/dev/null 2>&1 && echo yes").out ==
         "yes\n";
}

// The lines of a command's output, without their line ends.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tab-separated fields of a line of a tool's output.
inline std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

}  // namespace testsupport
