// Allocation failure during one file: failing the n-th allocation of one
// parse_file, n = 0, 1, ..., never crashes; a file that meets a refused
// allocation fails with a memory error (2001) on the assembler and is
// counted once at most.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Foundation/Memory.h"
#include "PipelineTestSupport.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::u8;

bool has_line(const MessageLog& log, const std::string& line) {
  for (const std::string& l : log.lines)
    if (l == line) return true;
  return false;
}

void run_faults(bool version8, bool prepared) {
  const std::string page =
      "<html><body><p id=\"a\">one <b>two</b></p><ol><li>x</li></ol></body></html>";
  char name[] = "/tmp/assembler-fault-XXXXXX.xhtml";
  const int fd = ::mkstemps(name, 6);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(name, std::ios::binary) << page;
  bool completed = false;
  for (long n = 0; n < 20000 && !completed; ++n) {
    SCOPED_TRACE(std::string(version8 ? "v8" : "v7") + (prepared ? " prepared" : " read") +
                 " n=" + std::to_string(n));
    MessageLog log;
    LinkResolver links;
    TavoGen build(version8 ? 1 : 0, &links, nullptr);
    ASSERT_TRUE(build.reset());
    ContentAssembler assembler(build, nullptr, &links, version8, false, 1, 0, true, 128);
    if (prepared) assembler.set_file_info(u8(page));
    const String path = u8(name);
    bool ok = false;
    long injected = 0;
    {
      const long before = f_injected_failures();
      AllocationFailureScope fail(n);
      ok = assembler.parse_file(path, -1, false, true, true, false, 0);
      injected = f_injected_failures() - before;
    }
    completed = injected == 0;
    EXPECT_LE(build.file_count, 1);
    if (completed) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(build.file_count, 1);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(has_line(log, "error 2001"));
    }
  }
  EXPECT_TRUE(completed);
  std::remove(name);
}

TEST(ContentAssemblerFaults, Version7) {
  run_faults(false, true);
  run_faults(false, false);
}

// (The file read from disk takes the same way into the pipeline.)
TEST(ContentAssemblerFaults, Version8) {
  run_faults(true, true);
}

}  // namespace
