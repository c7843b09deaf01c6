// bookdump md5 against the system's md5sum: the RFC 1321 test suite and
// every input length from 0 to 200 bytes (all block-boundary cases).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace {

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

// A temporary file holding the given bytes, removed when it goes away.
class TempInput {
 public:
  explicit TempInput(const std::string& bytes) {
    char name[] = "/tmp/md5toolXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return;
    path_ = name;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    ok_ = done == bytes.size();
  }
  ~TempInput() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

struct RunResult {
  std::string out;
  int status = -1;  // exit code, or -1 when the command did not exit normally
};

RunResult finish(FILE* pipe) {
  RunResult result;
  if (!pipe) return result;
  char chunk[256];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

RunResult run(const std::string& command) {
  return finish(popen(command.c_str(), "r"));
}

// Runs the commands, up to 16 at a time (their outputs are small enough to
// wait in the pipes), and returns their results in order.
std::vector<RunResult> run_all(const std::vector<std::string>& commands) {
  std::vector<RunResult> results;
  for (std::size_t start = 0; start < commands.size(); start += 16) {
    std::vector<FILE*> pipes;
    for (std::size_t i = start; i < commands.size() && i < start + 16; ++i)
      pipes.push_back(popen(commands[i].c_str(), "r"));
    for (FILE* pipe : pipes) results.push_back(finish(pipe));
  }
  return results;
}

// The command that runs bookdump md5 over the bytes.
std::string bookdump_md5_command(const TempInput& input) {
  return "'" + kBookdump + "' md5 < '" + input.path() + "'";
}

RunResult bookdump_md5(const TempInput& input) {
  return run(bookdump_md5_command(input));
}

// The digest md5sum prints for the bytes, as "hex\n".
std::string md5sum(const TempInput& input) {
  RunResult r = run("md5sum < '" + input.path() + "'");
  if (r.status != 0 || r.out.size() < 32) return "md5sum failed";
  return r.out.substr(0, 32) + "\n";
}

TEST(Md5Tool, Rfc1321Suite) {
  std::string digits_x8;
  for (int i = 0; i < 8; ++i) digits_x8 += "1234567890";
  struct Case {
    std::string text;
    const char* digest;  // as published with the algorithm
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {digits_x8, "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    std::string expected = std::string(c.digest) + "\n";
    TempInput input(text);
    ASSERT_TRUE(input.ok());
    RunResult r = bookdump_md5(input);
    EXPECT_EQ(r.status, 0) << text;
    EXPECT_EQ(r.out, expected) << text;
    EXPECT_EQ(r.out, md5sum(input)) << text;
  }
}

TEST(Md5Tool, EveryLengthUpTo200MatchesMd5sum) {
  // One input file per length; md5sum digests them all in one run.
  std::vector<std::unique_ptr<TempInput>> inputs;
  std::string bytes, command = "md5sum";
  for (int length = 0; length <= 200; ++length) {
    inputs.push_back(std::make_unique<TempInput>(bytes));
    ASSERT_TRUE(inputs.back()->ok());
    command += " '" + inputs.back()->path() + "'";
    // Every byte value appears, zero and high bytes included.
    bytes.push_back(static_cast<char>((length * 167 + 13) & 0xFF));
  }
  RunResult reference = run(command);
  ASSERT_EQ(reference.status, 0);
  std::vector<std::string> commands;
  for (const auto& input : inputs) commands.push_back(bookdump_md5_command(*input));
  std::vector<RunResult> results = run_all(commands);
  std::istringstream lines(reference.out);
  for (int length = 0; length <= 200; ++length) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "length " << length;
    ASSERT_GE(line.size(), 32u);
    ASSERT_EQ(results[length].status, 0) << "length " << length;
    EXPECT_EQ(results[length].out, line.substr(0, 32) + "\n") << "length " << length;
  }
}

TEST(Md5Tool, ArgumentsAreAUsageError) {
  TempInput input("abc");
  ASSERT_TRUE(input.ok());
  RunResult r = run("'" + kBookdump + "' md5 extra < '" + input.path() + "' 2>/dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

}  // namespace
