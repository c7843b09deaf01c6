// Soft hyphenation over the built-in English patterns: the built-in data,
// languages, tokens and entities, agreement with an independent pattern
// matcher, and hyphenation inside the cleaner's writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CleanerTestSupport.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/pipeline/TavoHyphenator.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

using cleaner_test::u8;
using cleaner_test::utf8;

// The size is passed explicitly, so the copy covers the whole array and would not stop at a zero
// byte.
std::string builtin_patterns() {
  return std::string(reinterpret_cast<const char*>(kBuiltinHyphenPatterns),
                     kBuiltinHyphenPatternsSize);
}

// Makes a new hyphenator on each call, so no state passes from one text to the next. A missing
// hyphenator or a failed call is recorded against the running test without ending it, since the
// fatal ASSERT macros cannot be used in a function that returns a value.
std::string hyphenate(const std::string& text) {
  std::unique_ptr<HunspellHyphenator> h(f_create_hyphenator(0x0409));
  EXPECT_NE(h, nullptr);
  if (!h) return std::string();
  String out;
  EXPECT_TRUE(h->hyphenate(u8(text), out));
  return utf8(out);
}

// Removes only the spelling "&shy;", which is the 5 characters erased; numeric forms such as
// "&#173;" stay. The callers compare against texts that hold no "&shy;" of their own, so what
// remains should be the input.
std::string without_soft_hyphens(std::string text) {
  for (size_t at; (at = text.find("&shy;")) != std::string::npos;) text.erase(at, 5);
  return text;
}

TEST(Hyphenator, TheBuiltInPatternsAreTheEnglishFile) {
  const std::string data = builtin_patterns();
  // The exact size and the line count below pin the data, so changing a single pattern means
  // updating these numbers too.
  EXPECT_EQ(data.size(), 117173u);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(data.rfind("UTF-8\r\nLEFTHYPHENMIN 2\r\nRIGHTHYPHENMIN 3\r\n.a2ch4\r\n.ad4der\r\n", 0),
            0u);
  size_t lines = 0;
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == '\r' && data[i + 1] == '\n') ++lines;
  // Three header lines come before the 11107 pattern lines, and each of them ends in CR LF.
  EXPECT_EQ(lines, 3u + 11107u);
  // The first line feed must belong to the first CR LF. If neither were found, npos + 1 would wrap
  // to 0 and the comparison would still fail.
  EXPECT_EQ(data.find('\n'), data.find("\r\n") + 1);
  // Ligature patterns spell U+FB00 to U+FB04.
  for (const char* ligature :
       {"\xEF\xAC\x80", "\xEF\xAC\x81", "\xEF\xAC\x82", "\xEF\xAC\x83", "\xEF\xAC\x84"})
    EXPECT_NE(data.find(ligature), std::string::npos);
  // The same bytes as the system's pattern file, line ends aside.
  std::ifstream debian("/usr/share/hyphen/hyph_en_US.dic", std::ios::binary);
  // The comparison is made only where the system has this file; elsewhere the checks above stand
  // alone.
  if (debian) {
    std::ostringstream bytes;
    bytes << debian.rdbuf();
    std::string crlf;
    for (const char c : bytes.str()) {
      // Puts a CR before each LF to match the built-in data. A system file that already had CR LF
      // would come out as CR CR LF and compare unequal.
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of over 100 KB.
    EXPECT_TRUE(crlf == data);
  }
}

TEST(Hyphenator, OnlyEnglishHasADictionary) {
  struct Row {
    uint16_t language;
    bool made;
  };
  // The accepted values share the primary language in the low ten bits: 0x0809 & 0x3FF and 0x0C09
  // & 0x3FF are both 9. 0x0209 also ends in the byte 09, but its low ten bits are 0x209, so
  // testing the low byte alone would wrongly accept it.
  const Row rows[] = {{0x0409, true},  {0x0809, true},  {0x0C09, true}, {0x0009, true},
                      {0x0407, false}, {0x040C, false}, {0, false},     {0x0209, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    std::unique_ptr<HunspellHyphenator> h(f_create_hyphenator(row.language));
    // An unsupported language shows in two ways: the factory returns null, while a directly
    // constructed object exists but reports that it is not loaded.
    EXPECT_EQ(h != nullptr, row.made);
    HunspellHyphenator direct(row.language);
    EXPECT_EQ(direct.is_loaded(), row.made);
  }
}

TEST(Hyphenator, TokensAndEntities) {
  struct Row {
    const char* in;
    const char* out;
  };
  // All three spellings of an existing soft hyphen come out as "&shy;", without a second one
  // beside them. The row of three computers shows that position matters: before a tab or line feed
  // the word also breaks ahead of "er", but at the end of the text it does not.
  const Row rows[] = {
      {"", ""},
      {"hyphenation", "hy&shy;phen&shy;ation"},
      {"computer science", "com&shy;put&shy;er sci&shy;ence"},
      {"soft&#173;ware", "soft&shy;ware"},
      {"soft&#xAD;ware", "soft&shy;ware"},
      {"soft&shy;ware", "soft&shy;ware"},
      // Entities split the word they stand in.
      {"hyphenation&amp;hyphenation", "hy&shy;phen&shy;ation&amp;hy&shy;phen&shy;ation"},
      {"hyphenation&nbsp;hyphenation", "hy&shy;phen&shy;ation&nbsp;hy&shy;phen&shy;ation"},
      // No entity: the "&" stays text inside the word, which is hyphenated
      // as a whole.
      {"a & b", "a & b"},
      {"&foo; b", "&foo; b"},
      {"hyphen&foo;ation", "hy&shy;phen&&shy;foo;a&shy;tion"},
      {"&verylongname;", "&very&shy;long&shy;name;"},
      // Cut only at space, line feed and tab; punctuation stays in the token.
      {"(hyphenation,)", "(hy&shy;phen&shy;ation,)"},
      {"computer\tcomputer\ncomputer", "com&shy;put&shy;er\tcom&shy;put&shy;er\ncom&shy;puter"},
      {"<!-- hyphenation -->", "<!-- hy&shy;phen&shy;ation -->"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(hyphenate(row.in), row.out);
  }
  // Bytes that are not UTF-8 characters come back as they were.
  for (const char* odd : {"hyphen\xFF"
                          "ation",
                          "\xC3", "a\xE2\x82 hyphenation\x80", "\0x\0"}) {
    // The last sample begins with a zero byte, where strlen would give 0, so its length of 3 is
    // supplied by hand: zero, x, zero.
    const std::string in(odd, odd[0] == 0 ? 3 : std::strlen(odd));
    EXPECT_EQ(without_soft_hyphens(hyphenate(in)), in);
  }
}

TEST(Hyphenator, KeepsTheCodePageOfItsText) {
  std::unique_ptr<HunspellHyphenator> h(f_create_hyphenator(0x0409));
  ASSERT_NE(h, nullptr);
  String text("caf\xE9 hyphenation", String::ENC_WESTERN);
  String out;
  ASSERT_TRUE(h->hyphenate(text, out));
  EXPECT_EQ(out.get_encoding(), String::ENC_WESTERN);
  // The expected text still has the single byte E9, not the UTF-8 pair C3 A9, so the text was not
  // converted on its way through.
  EXPECT_EQ(utf8(out), "caf\xE9 hy&shy;phen&shy;ation");
}

TEST(Hyphenator, AgreesWithThePatternMatcherOnTheWordList) {
  const std::string words = "/usr/share/dict/american-english";
  // Unlike the optional pattern file in the first test, a missing word list is a failure, not a
  // reason to skip.
  ASSERT_TRUE(std::filesystem::exists(words)) << words << " (package wamerican) is missing";
  // The words of a-z letters (under the sanitizers every eighth of them),
  // one text of lines as the cleaner would hand it over.
  std::ifstream in(words, std::ios::binary);
  std::string line;
  std::string text;
  size_t seen = 0;
  size_t count = 0;
  while (std::getline(in, line)) {
    // Dropping words with capitals, apostrophes or accents also keeps "&" and separators out, so
    // every line of the text is one plain token.
    if (line.empty() || line.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
      continue;
    // The counter advances only under the sanitizers, where it keeps words 0, 8, 16 and so on.
    if (test_scale::kSanitized && seen++ % 8 != 0) continue;
    if (count++ > 0) text += '\n';
    text += line;
  }
  // Guards against a short or empty list, with which the comparison below would prove little.
  ASSERT_GT(count, test_scale::kSanitized ? 6000u : 50000u);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The process id in the names keeps test processes running at the same time from overwriting
  // each other's files.
  const std::string patterns = (folder / ("hyphen-oracle-" + std::to_string(getpid()) + ".dic"));
  const std::string list = (folder / ("hyphen-oracle-" + std::to_string(getpid()) + ".txt"));
  // Each temporary stream is closed at the end of its statement, so both files are fully written
  // before the command starts.
  std::ofstream(patterns, std::ios::binary) << builtin_patterns();
  std::ofstream(list, std::ios::binary) << text << '\n';
  const testsupport::CommandRun oracle =
      testsupport::run_command(std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR +
                               "/hyphen_patterns.py " + patterns + " " + list);
  // The files are removed before the status is checked, because a failing ASSERT leaves the
  // function at once.
  std::filesystem::remove(patterns);
  std::filesystem::remove(list);
  ASSERT_EQ(oracle.status, 0);
  const std::string got = hyphenate(text);
  EXPECT_EQ(without_soft_hyphens(got), text);
  std::istringstream mine(got + "\n");
  std::istringstream theirs(oracle.out);
  std::string a;
  std::string b;
  size_t differences = 0;
  size_t compared = 0;
  while (std::getline(theirs, b)) {
    ASSERT_TRUE(std::getline(mine, a));
    ++compared;
    // Every difference is counted, but only the first ten are printed.
    if (a != b && differences++ < 10) ADD_FAILURE() << a << " != " << b;
  }
  // The loop runs for as long as the matcher's output does, so output that ended early would pass
  // unnoticed without this count.
  EXPECT_EQ(compared, count);
  EXPECT_EQ(differences, 0u);
}

struct CleanRow {
  const char* name;
  uint8_t mode;
  const char* in;
  const char* out;
};

TEST(Hyphenator, InsideTheCleaner) {
  // In the last row the inner end tag leaves the outer pre open, so the text after it must stay
  // plain. In the row before, end tags with no matching start must not upset that tracking.
  const CleanRow rows[] = {
      {"head, pre and title stay", 0,
       "<head><title>hyphenation</title></head><body><p>hyphenation</p><pre>hyphenation</pre>"
       "hyphenation<title>hyphenation</title></body>",
       "<html><head><title>hyphenation</title></head><body><p>hy&shy;phen&shy;ation</p>"
       "<pre>hyphenation</pre>hy&shy;phen&shy;ation<title>hyphenation</title></body></html>"},
      {"a stray </pre> does not stop hyphenation", 1,
       "<body></pre>hyphenation</title> hyphenation</body>",
       "<html><body></pre>hy&shy;phen&shy;ation</title> hy&shy;phen&shy;ation</body></html>"},
      {"nested unhyphenated elements", 1,
       "<body><pre><pre>a</pre>hyphenation</pre>hyphenation</body>",
       "<html><body><pre><pre>a</pre>hyphenation</pre>hy&shy;phen&shy;ation</body></html>"},
  };
  for (const CleanRow& row : rows) {
    SCOPED_TRACE(row.name);
    cleaner_test::MessageLog log;
    String text = u8(row.in);
    // The text is rewritten in place, which is why the second run below starts from its own copy
    // of the input.
    ASSERT_EQ(f_clean_html_text(text, row.mode, 0x0409, 1), 0);
    EXPECT_EQ(utf8(text), row.out);
    // Without the hyphenate flag, or in another language, nothing changes.
    String plain = u8(row.in);
    ASSERT_EQ(f_clean_html_text(plain, row.mode, 0x0407, 1), 0);
    EXPECT_EQ(utf8(plain), without_soft_hyphens(row.out));
  }
}

}  // namespace
