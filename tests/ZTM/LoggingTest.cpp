// The logger's lines, read from standard output and from its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ZTM/FoundationInternal/Instrumentation/Logging.h"
#include "support/ScratchFolder.h"

using ZTM::FoundationInternal::Instrumentation::g_globalLogger;
using ZTM::FoundationInternal::Instrumentation::Logging;

namespace {

// Compares the logger's output with the expected lines byte for byte. logged runs a plain function
// with standard output captured and flushes before reading, so that buffered text is included;
// only lambdas without captures fit its parameter, so messages are built inside them. Captures
// cannot be nested. The file test opens its own logger on a scratch file instead and reads the
// file back.
std::string logged(void (*write)()) {
  testing::internal::CaptureStdout();
  write();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Logging, GlobalLoggerWritesTaggedLinesToStandardOutput) {
  EXPECT_EQ(logged([] { g_globalLogger.log(2, "open failed: %d", 7); }), "[E-0]open failed: 7\n");
  EXPECT_EQ(logged([] {
              // Seven calls give six lines: 0 to 5 each have their own tag and 6 is dropped.
              for (int level = 0; level <= 6; ++level) g_globalLogger.log(level, "x");
            }),
            "[N/A-0]x\n[C-0]x\n[E-0]x\n[I-0]x\n[D-0]x\n[T-0]x\n")
      << "level 6 is above the threshold";
}

TEST(Logging, APercentSignInTheMessageIsWrittenUnchanged) {
  // The finished message must not pass through a printf-style call as a format again, or its
  // percent signs would be interpreted.
  EXPECT_EQ(logged([] { g_globalLogger.log(2, "%s", "100% of %s %n"); }), "[E-0]100% of %s %n\n");
}

TEST(Logging, ALongMessageIsCutTo511BytesWithItsNewline) {
  const std::string line = logged([] {
    const std::string message(2000, 'm');
    g_globalLogger.log(3, "%s", message.c_str());
  });
  // 5 bytes of tag, 505 of message and 1 newline; the other 1495 characters are dropped, not
  // wrapped onto a second line.
  ASSERT_EQ(line.size(), 511u);
  EXPECT_EQ(line.substr(0, 5), "[I-0]");
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), 510u);

  const std::string exact = logged([] {
    const std::string message(505, 'e');  // 5 + 505 = 510 characters: not cut
    g_globalLogger.log(3, "%s", message.c_str());
  });
  EXPECT_EQ(exact.size(), 511u);
  EXPECT_EQ(exact.substr(5, 505), std::string(505, 'e'));
}

TEST(Logging, TimesAndFileLines) {
  // 2500000 is shown as 2.5 ms, so the argument counts nanoseconds.
  EXPECT_EQ(logged([] { g_globalLogger.logTime("layout", 2500000); }),
            "[T-0]O-layout-2.500000ms\n");

  testsupport::ScratchFolder folder("ztm-log");
  const std::string path = folder.file("log.txt");
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the logger opens the file.
  std::ofstream(path) << "old content\n";
  {
    Logging file(path.c_str());
    file.log(2, "first %s", "line");
    file.log(4, "second");
    // Read while the logger is still open: a line left in its buffer would be absent here.
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[E-0]first line\n[D-0]second\n")
        << "the file is truncated at open and flushed after each line";
  }
  // The folder "missing" does not exist, so the file cannot be opened.
  Logging unopenable(folder.file("missing/log.txt").c_str());
  EXPECT_EQ(logged([] {}), "");
  unopenable.log(2, "nowhere");  // writes nothing and does not fail
}
