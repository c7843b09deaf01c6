// Loading whole files into a String, and the system date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "StringTestSupport.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"

using string_test::bytes;
using string_test::selected;
using string_test::units;

namespace fs = std::filesystem;

namespace {

class StringLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string. Each test
    // gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "stringload-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the bytes to a file in the test folder; returns its path.
  std::string put(const std::string& name, const std::string& content) const {
    const std::string p = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the bytes unchanged.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  fs::path dir_;
};

struct MarkCase {
  const char* what;
  std::string content;
  int encoding;
  std::string text;
};

TEST_F(StringLoadTest, RecognisesByteOrderMarks) {
  // Texts with NUL bytes need an explicit length, or std::string would stop at the first NUL. The
  // literal after \xFF\xFE is split because a following "a" would be read as part of the hex
  // escape. In the big-endian rows each pair is swapped, so 00 61 is stored as 61 00, and a mark
  // is never part of the text.
  const MarkCase cases[] = {
      {"plain", "hello", 20105, "hello"},
      {"utf-8 mark", "\xEF\xBB\xBFh\xC3\xA9", 65001, "h\xC3\xA9"},
      {"little-endian",
       std::string("\xFF\xFE"
                   "a\0b\0",
                   6),
       65002, std::string("a\0b\0", 4)},
      {"big-endian reordered", std::string("\xFE\xFF\0a\0b", 6), 65002, std::string("a\0b\0", 4)},
      {"mark only", "\xFE\xFF", 65002, ""},
      {"little-endian declaration without mark", std::string("<\0?\0x\0", 6), 65002,
       std::string("<\0?\0x\0", 6)},
      {"big-endian declaration without mark, reordered", std::string("\0<\0?\0x", 6), 65002,
       std::string("<\0?\0x\0", 6)},
      {"a less-than and a NUL only", std::string("<\0a\0", 4), 20105, std::string("<\0a\0", 4)},
      {"a declaration in bytes", "<?xml", 20105, "<?xml"},
      {"two plain bytes", "ab", 20105, "ab"},
      {"utf-8 mark cut", "\xEF\xBB", 20105, "\xEF\xBB"},
      {"empty", "", 20105, ""},
  };
  for (const auto& c : cases) {
    // Old content in another encoding makes leftovers visible, above all in the rows that load an
    // empty text.
    String s("previous", 1252);
    ASSERT_TRUE(s.load(String(put("f.txt", c.content).c_str(), 65001))) << c.what;
    EXPECT_EQ(s.get_encoding(), c.encoding) << c.what;
    EXPECT_EQ(s.get_type(), String::type_from_encoding(c.encoding)) << c.what;
    EXPECT_EQ(bytes(s), c.text) << c.what;
    EXPECT_EQ(selected(s), c.text) << c.what;
    EXPECT_EQ(s.get_cursor(), -1);
    EXPECT_EQ(s.get_error(), 0) << c.what;
  }
}

TEST_F(StringLoadTest, OddUtf16LengthAndMissingFile) {
  String s;
  // Five bytes are a 2-byte mark, one whole unit and half of another. load reports failure but
  // still keeps the whole unit, unlike a missing file, which leaves the old text in place.
  EXPECT_FALSE(s.load(String(put("odd.txt", std::string("\xFF\xFE"
                                                        "a\0b",
                                                        5))
                                 .c_str(),
                             65001)));
  EXPECT_EQ(s.get_error(), String::kErrFileAccess);
  EXPECT_EQ(units(s), u"a");  // the last byte is dropped

  String m("keep", 1252);
  EXPECT_FALSE(m.load(String((dir_ / "missing.txt").c_str(), 65001)));
  EXPECT_EQ(m.get_error(), String::kErrFileAccess);
  EXPECT_EQ(bytes(m), "keep");
  EXPECT_EQ(m.get_name_id(), -1);  // no handler: nothing registered
}

TEST_F(StringLoadTest, AllocationFailureKeepsPreviousContent) {
  // Built before any failure is injected, so that only the allocations inside load are hit.
  const String name(put("a.txt", "abc").c_str(), 65001);
  String s("keep", 1252);
  // n grows until load succeeds, which moves the failure through load step by step. Each failed
  // try must leave "keep" whole for the next one.
  for (long n = 0;; ++n) {
    bool ok;
    {
      // The inner block ends the scope before the checks, which need to allocate memory
      // themselves.
      AllocationFailureScope fail(n);
      ok = s.load(name);
    }
    if (ok) break;
    EXPECT_EQ(s.get_error(), String::kErrMemory);
    EXPECT_EQ(bytes(s), "keep");
  }
  EXPECT_EQ(bytes(s), "abc");
}

TEST_F(StringLoadTest, LoadFromOpenFile) {
  const std::string p = put("open.txt", std::string("\xFE\xFF\0x", 4));
  RawFile file;
  ASSERT_TRUE(file.Open(p.c_str(), OPEN_READ, 0));
  file.Seek(2, RAWFILE_SEEK_SET);  // the whole file is read whatever the position
  String s;
  ASSERT_TRUE(s.load(file, String("open.txt", 65001)));
  EXPECT_EQ(s.get_encoding(), 65002);
  EXPECT_EQ(units(s), u"x");

  RawFile plain_file;
  ASSERT_TRUE(plain_file.Open(put("plain.txt", "\xEF\xBB\xBFz").c_str(), OPEN_READ, 0));
  String plain;
  ASSERT_TRUE(plain.load(plain_file));
  // With an open file the three mark bytes stay in the text and the encoding is left unknown,
  // whereas loading by name strips them and sets 65001.
  EXPECT_EQ(plain.get_encoding(), -1);  // no UTF-8 mark recognised here
  EXPECT_EQ(plain.get_type(), String::ST_SINGLE_BYTE);
  EXPECT_EQ(bytes(plain), "\xEF\xBB\xBFz");

  RawFile closed;
  String c("keep", 1252);
  EXPECT_FALSE(c.load(closed));
  EXPECT_EQ(c.get_error(), String::kErrFileAccess);
  EXPECT_EQ(bytes(c), "keep");
}

TEST_F(StringLoadTest, SystemDateLeavesStringUnchanged) {
  String s("same", 1252);
  // Success is reported with and without a format, but the text isn't replaced by a date, so
  // callers can't read one from the String.
  EXPECT_TRUE(s.load_system_date());
  EXPECT_TRUE(s.load_system_date("%Y"));
  EXPECT_EQ(bytes(s), "same");
}

}  // namespace
