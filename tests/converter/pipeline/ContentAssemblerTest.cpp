// The content assembler over the real version-7 builder and build: which
// error codes still count, the file numbers of each version, and prepared
// texts, which serve one file only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PipelineTestSupport.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::u8;

// Calls the assembler in-process to pin down which result codes count as parsed, when its file
// number moves and how long a text handed over beforehand lasts. The file tests repeat their steps
// for version 7 and version 8 with a new set of objects each time: the links come first, then the
// build that is given them and must be reset, then the assembler on top of both. Results are read
// from the build's own text stream and counters.
TEST(ContentAssembler, MarkupErrorsUpTo3014StillCount) {
  struct Case {
    int32_t code;
    bool parsed;
  };
  // The accepted codes are 0 and the range 3000 to 3014. 2999 and 3015 sit just outside its two
  // ends, and -3005 shows that the sign is not dropped.
  const Case cases[] = {{0, true},      {3000, true},  {3005, true}, {3014, true},
                        {3015, false},  {2999, false}, {1, false},   {19001, false},
                        {21015, false}, {-3005, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ContentAssembler::counts_as_parsed(c.code), c.parsed) << c.code;
}

class AssemblerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/assembler-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string stream_bytes(TavoGen& build) {
    RawFile& stream = build.get_text_stream();
    const int32_t end = stream.Seek(0, RAWFILE_SEEK_END);
    std::string bytes(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    stream.Seek(0, RAWFILE_SEEK_SET);
    if (!bytes.empty()) stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The position goes back to the end because a test may read the stream between two files and
    // then go on adding to it.
    stream.Seek(0, RAWFILE_SEEK_END);
    return bytes;
  }
  std::string dir_;
};

TEST_F(AssemblerFiles, FileIndexCountsVersion8FilesOnly) {
  const std::string page = write("p.xhtml", "<html><body><p>one</p></body></html>");
  const std::string copied = write("n.txt", "text");
  for (const bool v8 : {false, true}) {
    MessageLog log;
    LinkResolver links;
    TavoGen build(v8 ? 1 : 0, &links, nullptr);
    ASSERT_TRUE(build.reset());
    ContentAssembler assembler(build, nullptr, &links, v8, false, 1, 0, true, 128);
    // Version 7 stays at -1 throughout. Version 8 starts at 0 and moves to 1 after the markup
    // page, while the build's file_count also counts the copied file and reaches 2 in both
    // versions.
    EXPECT_EQ(assembler.file_index(), v8 ? 0 : -1);
    ASSERT_TRUE(assembler.parse_file(u8(page), -1, false, true, true, false, 0));
    EXPECT_EQ(assembler.file_index(), v8 ? 1 : -1);
    // A copied file is no version-8 file.
    ASSERT_TRUE(assembler.parse_file(u8(copied), -1, false, true, true, false, 0));
    EXPECT_EQ(assembler.file_index(), v8 ? 1 : -1);
    EXPECT_EQ(build.file_count, 2);
  }
}

TEST_F(AssemblerFiles, PreparedTextServesOneFileOnly) {
  const std::string a = write("a.txt", "a on disk|");
  const std::string b = write("b.txt", "b on disk|");
  for (const bool v8 : {false, true}) {
    MessageLog log;
    LinkResolver links;
    TavoGen build(v8 ? 1 : 0, &links, nullptr);
    ASSERT_TRUE(build.reset());
    ContentAssembler assembler(build, nullptr, &links, v8, false, 1, 0, true, 128);
    assembler.set_file_info(u8("a prepared|"));
    EXPECT_TRUE(assembler.has_prepared_text());
    ASSERT_TRUE(assembler.parse_file(u8(a), -1, false, true, true, false, 0));
    EXPECT_FALSE(assembler.has_prepared_text());
    // No set_file_info for b: it is read, never given a's text.
    ASSERT_TRUE(assembler.parse_file(u8(b), -1, false, true, true, false, 0));
    // The prepared text differs from the file on disk, so the stream shows which source was used.
    // No version 7 head is expected here, as none of these calls writes one.
    EXPECT_EQ(stream_bytes(build), "a prepared|b on disk|");
    // An image page ends a prepared text's life too.
    assembler.set_file_info(u8("stale|"));
    // The image is missing and the call fails, but the prepared text is dropped all the same: the
    // next file adds "b on disk|", not "stale|".
    EXPECT_FALSE(assembler.add_image_page(u8(dir_ + "/none.png"), -1, false, nullptr));
    ASSERT_TRUE(assembler.parse_file(u8(b), -1, false, true, true, false, 0));
    EXPECT_EQ(stream_bytes(build), "a prepared|b on disk|b on disk|");
  }
}

}  // namespace
