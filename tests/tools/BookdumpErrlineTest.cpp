// Runs the built bookdump binary and compares what it prints byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace {

// exit_code stays -1 when a pipe or fork fails or the program is ended by a signal, so it matches
// no expected code.
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Reads until end of file, which comes only once every write end of the pipe is closed. An
// interrupted read is tried again; another error ends the loop with what was read so far.
std::string read_all(int fd) {
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
      data.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  return data;
}

// Runs bookdump with the given arguments; standard input is empty.
RunResult run_bookdump(const std::vector<std::string>& args) {
  const std::string binary = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  std::vector<char*> argv;
  // execv takes pointers to non-const char but does not change the strings; binary and args stay
  // alive past the call, and a null pointer must end the list.
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  RunResult result;
  if (pipe(out_pipe) != 0) return result;
  if (pipe(err_pipe) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    // The child's standard streams become the empty input and the two write ends before the
    // program is replaced; these copies survive execv.
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process, and 127 differs from the 0, 1 and 2 the tests expect.
    _exit(127);
  }
  // The parent must drop its write ends, or read_all would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The outputs are small: stderr fits its pipe while stdout is drained.
  result.out = read_all(out_pipe[0]);
  result.err = read_all(err_pipe[0]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  // waitpid with -1 would wait for any child, so a failed fork is ruled out first.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  return result;
}

// args leaves out the leading errline, which the loops add. expected is a plain C string, so no
// row can hold a zero byte.
struct LineCase {
  std::vector<std::string> args;
  const char* expected;
};

// Arguments starting with @ are passed as names and the others as numbers, which the text may pad
// with zeros: 12 becomes 0000012. 3000000 divided by 1048576 is 2.86 and prints as 0000002MB. In
// the warning 40 row the second value, 124, brings in the text of error 124.
TEST(BookdumpErrlineTest, PrintsTheComposedLineByteForByte) {
  const LineCase cases[] = {
      {{"error", "19", "12", "@file", "@node"},
       "Error(parsing): Requested XML node does not exist in memory.\r\n"
       "     <node>     line: 0000012 in file: file\r\n"},
      {{"warning", "6", "3000000", "45"},
       "Warning(Storage): Storage trying to allocate 0000002MB  %045\r\n"},
      {{"info", "32", "45", "67"},
       "Info(tavogen): Final stats - text compressed to (in % of original size):  045.67%\r\n"},
      // Missing values are "not given".
      {{"error", "7"}, "Error(core): Could not access file.\r\n"},
      {{"error", "124", "@http://example.test/a b"},
       "Error(internet): File not found on server.\r\n     URL: http://example.test/a b\r\n"},
      {{"warning", "40", "@u", "124"},
       "Warning(extraction): Failed HTTP request. File not found on server.\r\n"},
      {{"warning", "90"},
       "Warning(tavogen): A space has been found between an identifier and the separator "
       "character\n\r\n"},
      {{"info", "12", "@d\xC3\xA9j\xC3\xA0.png"},
       "Info(tavogen): Converting and merging image file \"d\xC3\xA9j\xC3\xA0.png\"\r\n"},
      {{"info", "46", "1234", "5"},
       "Info(tavogen): Final stats - PICTURES:  000001234 bytes 000000005 records \r\n"},
      // Without its URL the text stands alone, without a line end.
      {{"warning", "42"},
       "Warning(extraction): Unknown text encoding. Using encoding of template file."},
      {{"warning", "39", "@u"}, "       URL: u\r\n"},  // no text of its own
      // Filtered codes print nothing.
      {{"warning", "27"}, ""},
      {{"error", "91", "1"}, ""},
  };
  for (const LineCase& c : cases) {
    std::vector<std::string> args = {"errline"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_bookdump(args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.exit_code, 0) << shown << r.err;
    EXPECT_EQ(r.out, c.expected) << shown;
  }
}

TEST(BookdumpErrlineTest, NamesTakeTheLowestFreeSlots) {
  // Three names: ids 0, 1, 2, so a plain 1 also names the second one.
  const RunResult r = run_bookdump({"errline", "error", "285", "@a", "@b", "1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "  a  b  b\r\n");
}

// Exit code 2 means the arguments could not be taken: too few, an unknown kind, a value that is
// not a plain number, or too many. 4294967296 is 2 to the power 32, one more than 32 unsigned bits
// can hold.
TEST(BookdumpErrlineTest, BadUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"errline"},
      {"errline", "error"},
      {"errline", "fatal", "1"},
      {"errline", "error", "x"},
      {"errline", "error", "-5"},
      {"errline", "error", "19", "12a"},
      {"errline", "error", "19", "4294967296"},
      {"errline", "error", "19", "1", "2", "3", "4"},
  };
  for (const auto& args : cases) {
    const RunResult r = run_bookdump(args);
    EXPECT_EQ(r.exit_code, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
  }
}

// These arguments are well formed, so the exit code is 1 and not 2; 4000000000 still fits 32
// unsigned bits. 305 is one past the last error code that is composed.
TEST(BookdumpErrlineTest, CodeOutsideTheTableFails) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"errline", "error", "305"},
                                             {"errline", "warning", "160"},
                                             {"errline", "info", "4000000000"}}) {
    const RunResult r = run_bookdump(args);
    EXPECT_EQ(r.exit_code, 1) << args[1] << " " << args[2];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  // The highest codes that are composed: no text, a line end.
  EXPECT_EQ(run_bookdump({"errline", "error", "304"}).out, "\r\n");
  EXPECT_EQ(run_bookdump({"errline", "info", "116"}).out, "\r\n");
}

// --converter: what the converter's console handler prints (English, as with
// -verbose), composed by the converter's own build in a program of its own.
TEST(BookdumpErrlineTest, ConverterHandlerPrintsItsMessageByteForByte) {
  // The code is printed after a letter for its kind, E, W or I. Error 15001 wraps a whole message
  // of the plain errline form, URL line included, and the filtered codes at the end still exit
  // with 0.
  const LineCase cases[] = {
      {{"error", "30002"}, "Error(tomeforge):E30002: Source file not specified\r\n"},
      {{"warning", "14001", "@caf\xC3\xA9.html"},
       "Warning(tavogen):W14001: Hyperlink not resolved:  caf\xC3\xA9.html\r\n"},
      {{"info", "1041", "3"}, "Info(tavogen):I1041: The file format version is V3\r\n"},
      {{"error", "15001", "@http://x"},
       "Error:E15001:Error(internet): Invalid URL syntax.\r\n     URL: http://x\r\n"},
      // A warning's fourth value.
      {{"warning", "24004", "@i", "@a.html", "@ii", "@b.html"},
       "Warning(pagemap):W24004: Ignoring a page map with invalid HTML reference.  Page Symbol: "
       "'i' , Page HTML Ref: 'a.html' duplicate of Page Symbol: 'ii' , Page HTML Ref: "
       "'b.html'\r\n"},
      // The highest code of each kind is written (no record: the generic
      // form); the console handler's filters drop theirs.
      {{"error", "36005"}, "Error:E36005:\r\n"},
      {{"warning", "32004"}, "Warning:W32004:\r\n"},
      {{"info", "17003"}, "Info:I17003:\r\n"},
      {{"warning", "3001"}, ""},
      {{"error", "3011"}, ""},
  };
  for (const LineCase& c : cases) {
    std::vector<std::string> args = {"errline", "--converter"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_bookdump(args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.exit_code, 0) << shown << r.err;
    EXPECT_EQ(r.out, c.expected) << shown;
    EXPECT_EQ(r.err, "") << shown;
  }
}

// One above each highest code gives 1, so 36006 fails where 36005 is printed. The rows with 2
// include one value too many for each kind: four for error and info, five for warning.
TEST(BookdumpErrlineTest, ConverterCodesAboveTheHighestAndBadUsageAreRefused) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"error", "36006"}, 1},
      {{"warning", "32005"}, 1},
      {{"info", "17004"}, 1},
      {{}, 2},
      {{"error"}, 2},
      {{"error", "1", "1", "2", "3", "4"}, 2},  // errors take three values
      {{"info", "1", "1", "2", "3", "4"}, 2},
      {{"warning", "1", "1", "2", "3", "4", "5"}, 2},
      {{"warning", "x"}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"errline", "--converter"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_bookdump(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << args.size();
    EXPECT_EQ(r.out, "");
    // rfind with start 0 can match only at the beginning, so this tests the prefix.
    EXPECT_EQ(r.err.rfind("bookdump errline: ", 0), 0u) << r.err;
  }
  // The refusal names the highest code allowed.
  EXPECT_NE(run_bookdump({"errline", "--converter", "error", "36006"}).err.find("36005"),
            std::string::npos);
}

}  // namespace
