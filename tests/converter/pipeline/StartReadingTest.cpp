// The start-reading locator over table-of-contents pages, and the check of
// the "original-resolution" metadata value.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/OriginalResolution.h"
#include "converter/pipeline/StartReadingLocator.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::u8;

// Gives each test a temporary folder with a book inside and a resolver that knows just the anchors
// the test adds. Pages are real files, because the locator reads them from disk.
class StartReading : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/start-reading-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/book/text");
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed removal cannot break the test
    // run.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // The folder of the file has to exist already. The stream is a temporary that closes at the end
  // of its statement, so the text is on disk before the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // An empty name registers the page itself; any other name is an anchor within it. The file is
  // given relative to the temporary folder, the position as an offset in the text.
  void add(const std::string& file, const char* name, uint32_t position) {
    Tag anchor;
    anchor.file = u8(dir_ + "/" + file);
    anchor.name = u8(name);
    anchor.position.offset = position;
    resolver_.add_anchor(anchor);
  }
  // Uses a new locator for each question and sets no book folder. A result of 0 means that no
  // start was found.
  uint32_t find(const std::string& page, uint32_t text_length) {
    StartReadingLocator locator(u8(page), &resolver_);
    locator.set_text_length(text_length);
    return locator.find();
  }

  std::string dir_;
  LinkResolver resolver_;
};

// The limits in numbers: the page lies at 500, or at 520 when asked for by its top anchor, and a
// text of 10000 puts the upper limit at 5000. The cover at 100 is too early, ch9 at 9000 too late,
// ch1 at 800 fits. With a text of 1600 the limit is 800 itself, and ch1 is refused.
TEST_F(StartReading, TakesTheFirstLinkAfterThePageWithinHalfTheText) {
  add("book/text/cover.xhtml", "", 100);
  add("book/text/toc.xhtml", "", 500);
  add("book/text/toc.xhtml", "here", 640);
  add("book/text/toc.xhtml", "top", 520);
  add("book/text/ch1.xhtml", "", 800);
  add("book/text/ch1.xhtml", "s 2", 900);
  add("book/text/ch9.xhtml", "", 9000);
  struct Case {
    const char* what;
    std::string links;
    uint32_t text_length;
    uint32_t expected;
  };
  const Case cases[] = {
      {"a link back to the cover is skipped",
       "<a href=\"cover.xhtml\">c</a><A HREF=\"ch1.xhtml\">1</A>", 10000, 800},
      {"a link beyond half the text is skipped", "<a href=\"ch9.xhtml\">9</a>", 10000, 0},
      {"exactly half is too far", "<a href=\"ch1.xhtml\">1</a>", 1600, 0},
      {"an anchor alone resolves against the page", "<a href=\"#here\">h</a>", 10000, 640},
      {"escapes and entities are decoded", "<a href=\"ch1.xhtml#s%202\">2</a>", 10000, 900},
      {"blank and missing hrefs and unknown targets are passed over",
       "<a href=\"  \">b</a><a name=\"n\">n</a><a href=\"none.xhtml\">x</a>"
       "<p><a href=\"ch1.xhtml\">1</a></p>",
       10000, 800},
      {"no link at all", "<p>nothing</p>", 10000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page =
        write("book/text/toc.xhtml", "<html><body>" + c.links + "</body></html>");
    // Both forms of the page path must give the same answer: no target lies between 500 and 520,
    // so the choice of the page's own position cannot change a result.
    EXPECT_EQ(find(page + "#top", c.text_length), c.expected);
    EXPECT_EQ(find(page, c.text_length), c.expected);
  }
}

// A missing file, an empty one and a folder in place of a file all end in 0, with no exception.
TEST_F(StartReading, PagesThatCannotBeReadGiveNothing) {
  add("book/text/ch1.xhtml", "", 800);
  EXPECT_EQ(find(dir_ + "/book/text/missing.xhtml", 10000), 0u);
  EXPECT_EQ(find(write("book/text/empty.xhtml", ""), 10000), 0u);
  EXPECT_EQ(find(dir_ + "/book/text", 10000), 0u);
}

TEST_F(StartReading, APageOutsideTheBookIsNotRead) {
  MessageLog log;
  add("book/text/ch1.xhtml", "", 800);
  const std::string outside =
      write("toc.xhtml", "<html><body><a href=\"book/text/ch1.xhtml\">1</a></body></html>");
  // The second path begins with the book folder as plain text, yet its dot-dot step leads to the
  // same outside page. A mere comparison of prefixes would let it through.
  for (const std::string& page : {outside, dir_ + "/book/../toc.xhtml"}) {
    StartReadingLocator locator(u8(page), &resolver_);
    locator.set_text_length(10000);
    locator.set_book_folder(u8(dir_ + "/book"));
    EXPECT_EQ(locator.find(), 0u);
    EXPECT_EQ(locator.get_warning(), StartReadingLocator::kWarnOutsideBook);
  }
  // One message for each of the two refused pages.
  EXPECT_EQ(log.lines.size(), 2u);
  // The same page with the book folder moved up to hold it finds ch1, so the zeros above come from
  // the folder check and not from the link.
  StartReadingLocator inside(u8(outside), &resolver_);
  inside.set_text_length(10000);
  inside.set_book_folder(u8(dir_));
  EXPECT_EQ(inside.find(), 800u);
}

TEST(OriginalResolution, AcceptsWidthXHeightOnly) {
  struct Case {
    const char* value;
    bool valid;
  };
  // Blanks, tabs and line ends may stand around the numbers and the x, but not inside a number.
  // Signs, a second x and a missing side are refused, while zero is accepted as a size.
  const Case cases[] = {
      {"800x600", true},  {"800X600", true},   {" 800 X 600 ", true}, {"\t800\r\nx\n600", true},
      {"800x", false},    {"x600", false},     {"+800x600", false},   {"800x-600", false},
      {"1x2x3", false},   {"800*600", false},  {"800", false},        {"", false},
      {"800 600", false}, {"8 00x600", false}, {"800xX600", false},   {"0x0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(f_is_valid_resolution(u8(c.value)), c.valid);
    // Set anew for each case, so a valid value is seen to leave both untouched and an invalid one
    // to set fatal and code 34002.
    bool fatal = false;
    int32_t code = 0;
    EXPECT_EQ(f_check_original_resolution(u8("original-resolution"), u8(c.value), &fatal, code),
              c.valid);
    EXPECT_EQ(fatal, !c.valid);
    EXPECT_EQ(code, c.valid ? 0 : 34002);
  }
}

TEST(OriginalResolution, OnlyThatNameIsCheckedWhateverItsCase) {
  bool fatal = false;
  int32_t code = 0;
  // Another name passes with whatever value it has; the value is not looked at.
  EXPECT_TRUE(f_check_original_resolution(u8("other"), u8("nonsense"), &fatal, code));
  EXPECT_FALSE(fatal);
  EXPECT_FALSE(f_check_original_resolution(u8("Original-Resolution"), u8("big"), &fatal, code));
  EXPECT_TRUE(fatal);
  EXPECT_EQ(code, 34002);
  // Just the result is checked here, because fatal and code still hold what the previous call set.
  EXPECT_TRUE(f_check_original_resolution(u8("ORIGINAL-RESOLUTION"), u8("1x1"), &fatal, code));
}

}  // namespace
