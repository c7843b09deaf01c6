// Drives `bookdump conv FROM TO` and compares its output with the system's
// iconv tool on the same bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// Runs a shell command with input as its standard input; returns its exit
// status (-1 when it could not run) and its standard output.
int run_with_input(const std::string& command, const std::string& input, std::string& output) {
  const testsupport::CommandRun run = testsupport::run_with_input(command, input);
  output = run.out;
  return run.status;
}

int bookdump_conv(int from, int to, const std::string& input, std::string& output) {
  return run_with_input((std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump conv ") +
                            std::to_string(from) + " " + std::to_string(to),
                        input, output);
}

int iconv(const std::string& from, const std::string& to, const std::string& input,
          std::string& output, bool drop_invalid = false) {
  return run_with_input(
      std::string("iconv ") + (drop_invalid ? "-c " : "") + "-f " + from + " -t " + to, input,
      output);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Splits UTF-8 text into its characters (sequences), trusting its form.
std::vector<std::string> utf8_characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string utf8_of(unsigned code_point) {
  std::string out;
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return out;
}

TEST(ConvTool, Windows1252ToUtf8MatchesIconvForEveryByte) {
  // Line b of iconv's output is byte b converted; a byte iconv rejects
  // leaves its line empty (-c drops it).
  std::string lines;
  std::string every_byte;
  for (unsigned b = 0; b < 256; ++b) {
    every_byte.push_back(static_cast<char>(b));
    if (b == '\n') continue;
    lines.push_back(static_cast<char>(b));
    lines.push_back('\n');
  }
  std::string reference;
  const int status = iconv("CP1252", "UTF-8", lines, reference, true);
  ASSERT_TRUE(status == 0 || status == 1) << status;
  std::vector<std::string> expected(256);
  std::size_t at = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (b == '\n') {
      expected[b] = "\n";
      continue;
    }
    const std::size_t end = reference.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    expected[b] = reference.substr(at, end - at);
    at = end + 1;
  }

  std::string converted;
  ASSERT_EQ(bookdump_conv(1252, 65001, every_byte, converted), 0);
  const std::vector<std::string> got = utf8_characters(converted);
  ASSERT_EQ(got.size(), 256u);
  int rejected = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (expected[b].empty()) {
      // The five bytes the Windows-1252 assignment leaves open decode to
      // the code point of the same value.
      ++rejected;
      EXPECT_EQ(got[b], utf8_of(b)) << "byte " << b;
    } else {
      EXPECT_EQ(got[b], expected[b]) << "byte " << b;
    }
  }
  EXPECT_EQ(rejected, 5);
}

TEST(ConvTool, Utf8ToUtf16MatchesIconv) {
  const std::string text =
      "plain ASCII, caf\xC3\xA9, \xE2\x82\xAC 5, \xE6\x97\xA5\xE6\x9C\xAC, "
      "\xF0\x9F\x93\x96 and \xF0\x90\x8D\x88\n";
  std::string expected, got;
  ASSERT_EQ(iconv("UTF-8", "UTF-16LE", text, expected), 0);
  ASSERT_EQ(bookdump_conv(65001, 65002, text, got), 0);
  EXPECT_EQ(got, expected);

  std::string back;
  ASSERT_EQ(bookdump_conv(65002, 65001, got, back), 0);
  EXPECT_EQ(back, text);
}

TEST(ConvTool, DoubleByteAndCyrillicSamplesRoundTripThroughUtf8) {
  struct Sample {
    const char* encoded;
    const char* utf8;
    int code_page;
    const char* iconv_name;
  };
  const Sample samples[] = {
      {"japanese.shift_jis.txt", "japanese.utf8.txt", 932, "SHIFT_JIS"},
      {"japanese.euc-jp.txt", "japanese.utf8.txt", 51932, "EUC-JP"},
      {"chinese-simplified.gb2312.txt", "chinese-simplified.utf8.txt", 936, "GB2312"},
      {"chinese-traditional.big5.txt", "chinese-traditional.utf8.txt", 950, "BIG5"},
      {"russian.koi8-r.txt", "russian.utf8.txt", 20866, "KOI8-R"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.encoded);
    const std::string encoded = read_file((std::string(TEST_DATA_DIR) + "/codepages/") + s.encoded);
    const std::string utf8 = read_file((std::string(TEST_DATA_DIR) + "/codepages/") + s.utf8);
    ASSERT_FALSE(encoded.empty());

    std::string reference, to_utf8, back;
    ASSERT_EQ(iconv(s.iconv_name, "UTF-8", encoded, reference), 0);
    EXPECT_EQ(reference, utf8);
    ASSERT_EQ(bookdump_conv(s.code_page, 65001, encoded, to_utf8), 0);
    EXPECT_EQ(to_utf8, reference);
    ASSERT_EQ(bookdump_conv(65001, s.code_page, to_utf8, back), 0);
    EXPECT_EQ(back, encoded);
  }
}

TEST(ConvTool, BadUsageIsRefused) {
  std::string out;
  EXPECT_EQ(run_with_input(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump conv 1252", "", out),
            2);
  EXPECT_EQ(run_with_input(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump conv x 65001", "", out),
            2);
}

}  // namespace

namespace {

// Text of about n bytes in which characters of every length (and, for the
// double-byte sample, of both lengths) fall on every offset, so that block
// boundaries of the streaming conversion cut characters in every way.
std::string repeated_to(const std::string& unit, std::size_t n) {
  std::string out;
  while (out.size() < n) out += unit;
  return out;
}

}  // namespace

// The input is converted in blocks cut at character boundaries; the result
// over several blocks equals one conversion of the whole text (here: the
// system's iconv).
TEST(ConvTool, StreamedInputOfSeveralBlocksMatchesIconv) {
  const std::size_t kSize = (3u << 20) + 12345;  // three blocks and a bit
  // One odd-length ASCII run moves every character to every offset modulo
  // its length over the repetitions.
  const std::string utf8 =
      repeated_to("ab caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xF0\x9F\x93\x96 x\n", kSize);
  struct Case {
    int from;
    int to;
    const char* iconv_from;
    const char* iconv_to;
  };
  std::string utf16, western, sjis;
  ASSERT_EQ(iconv("UTF-8", "UTF-16LE", utf8, utf16), 0);
  ASSERT_EQ(
      iconv("UTF-8", "CP1252", repeated_to("ab caf\xC3\xA9 \xE2\x82\xAC x\n", kSize), western), 0);
  ASSERT_EQ(iconv("UTF-8", "SHIFT_JIS",
                  repeated_to("ab \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E x\n", kSize), sjis),
            0);
  const struct {
    const std::string& input;
    Case c;
  } cases[] = {
      {utf8, {65001, 65001, "UTF-8", "UTF-8"}},    {utf16, {65002, 65001, "UTF-16LE", "UTF-8"}},
      {utf8, {65001, 65002, "UTF-8", "UTF-16LE"}}, {western, {1252, 65001, "CP1252", "UTF-8"}},
      {sjis, {932, 65001, "SHIFT_JIS", "UTF-8"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.c.from) + " to " + std::to_string(k.c.to));
    std::string expected, got;
    ASSERT_EQ(iconv(k.c.iconv_from, k.c.iconv_to, k.input, expected), 0);
    ASSERT_EQ(bookdump_conv(k.c.from, k.c.to, k.input, got), 0);
    EXPECT_TRUE(got == expected) << "sizes " << got.size() << " and " << expected.size();
  }
}

// UTF-8 to UTF-8 drops the continuation bytes at the very start of the input
// and keeps every other byte, also a stray run that a block boundary cuts.
TEST(ConvTool, StreamedUtf8KeepsStrayContinuationBytesAfterTheStart) {
  std::string input = "\x80\xBF" + std::string((1u << 20) - 3, 'a');
  input += std::string(8, '\x80') + "tail";
  std::string got;
  ASSERT_EQ(bookdump_conv(65001, 65001, input, got), 0);
  EXPECT_TRUE(got == input.substr(2)) << got.size();
}
