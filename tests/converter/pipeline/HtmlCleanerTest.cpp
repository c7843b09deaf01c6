// The HTML cleaner: its tag table against the word tree, the balanced and
// plain readings with their repairs and warnings, the writer, and
// f_clean_html_text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CleanerTestSupport.h"
#include "converter/css/HtmlWordTree.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/pipeline/HtmlCleaner.h"
#include "converter/pipeline/HtmlTagTable.h"

namespace {

using cleaner_test::MessageLog;
using cleaner_test::u8;
using cleaner_test::utf8;

struct Cleaned {
  int32_t result = 0;
  std::string text;
  std::vector<std::string> messages;
};

// Runs one cleaning and gathers all it leaves behind. The text is both input and output of the
// cleaner. The log is created before the call so that it is there when messages are reported. Mode
// 0 is the balanced reading, which repairs nesting, and mode 1 the plain one, which leaves tags
// largely as they stand.
Cleaned clean(const std::string& input, uint8_t mode) {
  MessageLog log;
  String text = u8(input);
  Cleaned c;
  c.result = f_clean_html_text(text, mode, 0, 0);
  c.text = utf8(text);
  c.messages = log.lines;
  return c;
}

TEST(HtmlTagTable, EveryNameIsItsWordInTheTree) {
  // Starts at 1 because lookup_tag_id returns 0 for a name it does not know.
  for (uint32_t id = 1; id < kHtmlTagCount; ++id) {
    const char* name = kHtmlTagTable[id].name;
    SCOPED_TRACE(name);
    EXPECT_EQ(HtmlCleaner::lookup_tag_id(u8(name)), id);
    // Upper case finds the same word.
    std::string upper(name);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(HtmlCleaner::lookup_tag_id(u8(upper)), id);
    // Every word is a tag or an attribute (or, for one word, neither), and
    // only tags have a class.
    const uint16_t entry = kHtmlTagTable[id].entry;
    if ((entry & kHtmlTagIsTag) == 0) {
      EXPECT_EQ(entry & kHtmlTagClassMask, 0);
    }
  }
  EXPECT_EQ(HtmlCleaner::lookup_tag_id(u8("")), 0u);
  EXPECT_EQ(HtmlCleaner::lookup_tag_id(u8("nosuchtag")), 0u);
  // The beginning of a word is no match: "di" lies on the way to "div" in the tree but is not a
  // word itself.
  EXPECT_EQ(HtmlCleaner::lookup_tag_id(u8("di")), 0u);
}

// The entry packs a class number and flag bits into one value. The class is read through
// f_html_tag_class, and the flags are compared with the class bits masked off, so a wrong bit on
// either side fails its own check.
TEST(HtmlTagTable, NamedEntries) {
  struct Row {
    const char* name;
    uint32_t cls;
    uint16_t flags;
  };
  const Row rows[] = {
      {"html", 9, kHtmlTagIsTag},
      {"a", 0, kHtmlTagIsTag | kHtmlTagImplicitEnd},
      {"br", 0, kHtmlTagIsTag | kHtmlTagEmpty},
      {"width", 0, kHtmlTagIsTag | kHtmlTagIsAttribute},
      {"p", 2, kHtmlTagIsTag | kHtmlTagImplicitEnd},
      {"summary", 2, kHtmlTagIsTag | kHtmlTagIsAttribute},
      {"img", 3, kHtmlTagIsTag | kHtmlTagEmpty},
      {"image", 4, kHtmlTagIsTag | kHtmlTagEmpty},
      {"content", 4, kHtmlTagIsTag | kHtmlTagIsAttribute},
      {"td", 5, kHtmlTagIsTag | kHtmlTagImplicitEnd},
      {"label", 15, kHtmlTagIsTag | kHtmlTagEmpty},
      {"idx:entry", 17, kHtmlTagIsTag},
      {"col", 18, kHtmlTagIsTag | kHtmlTagImplicitEnd},
      {"dc:language", 19, kHtmlTagIsTag},
      {"href", 0, kHtmlTagIsAttribute},
      {"input_restrict", 0, 0},
  };
  // The id is asserted to be nonzero before use, since 0 would read the entry for unknown names. A
  // word can be a tag and an attribute at once, like "width", or neither, like "input_restrict".
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t id = HtmlCleaner::lookup_tag_id(u8(row.name));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(f_html_tag_class(id), row.cls);
    EXPECT_EQ(f_html_tag_entry(id) & ~kHtmlTagClassMask, row.flags);
  }
  // Rows of the structure tables.
  EXPECT_EQ(kHtmlMayContain[19], 0u);
  // These values are bit sets. Row 12 is row 0 with bit 13 added, so a change to row 0 has to be
  // carried over to row 12.
  EXPECT_EQ(kHtmlMayContain[12], kHtmlMayContain[0] | (1u << 13));
  EXPECT_EQ(kHtmlCloseThrough[9], 0u);
  // Twenty low bits with 1, 4 and 9 cleared, which is 0xFFDED.
  EXPECT_EQ(kHtmlCloseThrough[4], 0xFFFFFu & ~((1u << 1) | (1u << 4) | (1u << 9)));
}

struct Case {
  const char* name;
  uint8_t mode;
  const char* input;
  const char* output;
  std::vector<std::string> messages;
};

// The messages are compared whole and in order, so an additional warning fails a case as surely as
// a missing one. The codes seen here: 29003 for an element still open when the body, the head or
// the text ends, 29004 for one closed early by another tag, 29005 for a repeated tag, 29006 for a
// tag dropped where it stands, 29007 for an unknown one, 29008 for the end tag of an empty
// element, 29009 for an empty element outside its container, and 29010 for a tag without the open
// element it needs.
TEST(HtmlCleaner, RepairsAndWarnings) {
  // Two cases worth tracing. In "b around p" the </b> cannot close through the open p and is
  // passed over, so u stays inside the p, and both elements are closed at </body>, the inner one
  // first. In "dt and dd close the open item of their own list" the five warnings are, in order:
  // the outer dt closed by dd, the inner dt by dd, the inner dd by its </dl>, the outer dd by the
  // next dt, and that dt by the last </dl>. The inner list shields the outer items.
  const Case cases[] = {
      {"div in an open p",
       0,
       "<html><body><p>a<div>b</div></body></html>",
       "<html><body><p>a</p><div>b</div></body></html>",
       {"29004 <p>"}},
      {"br start and end tag",
       0,
       "<html><body>x<br>y</br>z</body></html>",
       "<html><body>x<br/>yz</body></html>",
       {"29008 </br>"}},
      {"label is empty",
       0,
       "<body><p><label>l</label>t</p></body>",
       "<html><body><p><label/>lt</p></body></html>",
       {"29008 </label>"}},
      {"b around p",
       0,
       "<body><b><p>t</b>u</body>",
       "<html><body><b><p>tu</p></b></body></html>",
       {"29003 <p>", "29003 <b>"}},
      {"a in a",
       0,
       "<body><a href=\"1\">x<a href=\"2\">y</a></body>",
       "<html><body><a href=\"1\">x</a><a href=\"2\">y</a></body></html>",
       {"29004 <a href=\"1\">"}},
      {"li in li",
       0,
       "<body><ul><li>a<li>b</li></ul></body>",
       "<html><body><ul><li>a</li><li>b</li></ul></body></html>",
       {"29004 <li>"}},
      {"li closed by its list",
       0,
       "<body><ul><li>a</ul></body>",
       "<html><body><ul><li>a</li></ul></body></html>",
       {"29004 <li>"}},
      {"a list of definitions nested in a definition",
       0,
       "<body><dl><dt>a</dt><dd><dl><dt>b</dt><dd>c</dd></dl></dd><dt>d</dt></dl></body>",
       "<html><body><dl><dt>a</dt><dd><dl><dt>b</dt><dd>c</dd></dl></dd><dt>d</dt></dl></body></"
       "html>",
       {}},
      {"dt and dd close the open item of their own list",
       0,
       "<body><dl><dt>a<dd><dl><dt>b<dd>c</dl><dt>d</dl></body>",
       "<html><body><dl><dt>a</dt><dd><dl><dt>b</dt><dd>c</dd></dl></dd><dt>d</dt></dl></body></"
       "html>",
       {"29004 <dt>", "29004 <dt>", "29004 <dd>", "29004 <dd>", "29004 <dt>"}},
      {"td without a row",
       0,
       "<body><td>x</td></body>",
       "<html><body>x</body></html>",
       {"29010 <td>"}},
      {"td closes the td of its row",
       0,
       "<body><table><tr><td>a<td>b</tr></table></body>",
       "<html><body><table><tr><td>a</td><td>b</td></tr></table></body></html>",
       {"29004 <td>", "29004 <td>"}},
      {"text after </body>",
       0,
       "<html><body>x</body>after<p>more</p></html>trailing",
       "<html><body>x</body></html>",
       {}},
      {"head twice, no </head>",
       0,
       "<html><head><head><title>t</title><body>x</body>",
       "<html><head><title>t</title></head><body>x</body></html>",
       {"29005 <head>", "29003 <head>"}},
      {"text between </head> and <body>",
       0,
       "<html><head><title>t</title></head>gone<meta name=\"a\"><body>x</body>",
       "<html><head><title>t</title></head><body>x</body></html>",
       {}},
      {"non-head tag in the head",
       0,
       "<head><p>x</p><meta charset=\"u\"></head><body>y</body>",
       "<html><head><meta charset=\"u\"/></head><body>y</body></html>",
       {"29006 <p>", "29006 </p>"}},
      {"div left open",
       0,
       "<body><div>x</body>",
       "<html><body><div>x</div></body></html>",
       {"29003 <div>"}},
      {"body left open",
       0,
       "<body><p>x",
       "<html><body><p>x</p></body></html>",
       {"29003 <p>", "29003 <body>"}},
      {"script",
       0,
       "<body><p>a<script>var x = 1;</script>gone<b>kept</b></p></body>",
       "<html><body><p>a<b>kept</b></p></body></html>",
       {"29006 <script>", "29006 </script>"}},
      {"unknown tags",
       0,
       "<body><foo>x</foo>y<bar/>z</body>",
       "<html><body>xyz</body></html>",
       {"29007 <foo>", "29007 <bar/>"}},
      {"attribute word as a tag",
       0,
       "<body><href>x</href></body>",
       "<html><body>x</body></html>",
       {"29007 <href>"}},
      {"no <html>",
       0,
       "<head><title>t</title></head><body>x</body>",
       "<html><head><title>t</title></head><body>x</body></html>",
       {}},
      {"declarations",
       0,
       "<?xml version=\"1.0\"?><!DOCTYPE html><HTML lang=\"en\"><body>x</body></HTML>",
       "<?xml version=\"1.0\"?><!DOCTYPE html><html lang=\"en\"><body>x</body></html>",
       {}},
      {"doubled doctype",
       0,
       "<!DOCTYPE html PUBLIC \"!DOCTYPE\"><html><body>x</body></html>",
       "<html><body>x</body></html>",
       {}},
      {"text before the first record",
       0,
       "<html>lost<head></head><body>x</body></html>",
       "<html><head></head><body>x</body></html>",
       {}},
      {"idx:entry and svg:rect",
       0,
       "<body><idx:entry>w</idx:entry><svg:svg><svg:rect x=\"1\"/></svg:svg></body>",
       "<html><body><idx:entry>w</idx:entry><svg:svg><svg:rect x=\"1\"></svg:rect>"
       "</svg:svg></body></html>",
       {}},
      {"self-closed div",
       0,
       "<body><p>a<div/>b</body>",
       "<html><body><p>a</p><div></div>b</body></html>",
       {"29004 <p>"}},
      {"upper case",
       0,
       "<BODY><P CLASS=\"x\">T <!-- c --> u</P></BODY>",
       "<html><body><p CLASS=\"x\">T <!-- c --> u</p></body></html>",
       {}},
      {"empty element outside its container",
       0,
       "<body><table><img src=\"a\"></table></body>",
       "<html><body><table></table></body></html>",
       {"29009 <img src=\"a\">"}},
      {"end tag with nothing open",
       0,
       "<title>t</title></title><body>x</body>",
       "<html><title>t</title><body>x</body></html>",
       {"29010 </title>"}},
      {"repeated body",
       0,
       "<body>a<body>b</body></body>",
       "<html><body>ab</body></html>",
       {"29005 <body>", "29005 </body>"}},
      {"plain keeps tags",
       1,
       "<HTML><body><foo:bar>x</foo:bar><p>a<div/>b</body></html>",
       "<html><body><foo:bar>x</foo:bar><p>a<div/>b</body></html>",
       {}},
      {"plain: </html> inside the body",
       1,
       "<html><body>a</html>b<html>c</body></html>",
       "<html><body>abc</body></html>",
       {}},
      {"plain keeps scripts",
       1,
       "<body><script src=\"a\">if (a<b) x();</script>t</body>",
       "<html><body><script src=\"a\">if (a<b) x();</script>t</body></html>",
       {}},
      {"plain: idx:entry and svg:rect",
       1,
       "<body><idx:entry>w</idx:entry><svg:rect x=\"1\"/></body>",
       "<html><body><idx:entry>w</idx:entry><svg:rect x=\"1\"/></body></html>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cleaned got = clean(c.input, c.mode);
    // Repairs and warnings do not count as failure: the result is 0 in all of these cases.
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, c.output);
    EXPECT_EQ(got.messages, c.messages);
  }
}

// Without a body the cleaner fails with 19001, reports that once, and hands back the input
// untouched, even where it held well-formed markup. Both modes do the same, and an empty text is
// treated like any other text without a body.
TEST(HtmlCleaner, NoBodyLeavesTheTextAsItWas) {
  for (const uint8_t mode : {0, 1}) {
    for (const char* input : {"", "<html><head><title>t</title></head></html>", "just text"}) {
      SCOPED_TRACE(input);
      const Cleaned got = clean(input, mode);
      EXPECT_EQ(got.result, 19001);
      EXPECT_EQ(got.text, input);
      EXPECT_EQ(got.messages, std::vector<std::string>{"19001"});
    }
  }
}

TEST(HtmlCleaner, ZeroBytesInTheInput) {
  // The length is given because the string would otherwise end at its first zero byte. It counts
  // the zeros: 6 + 3 + 3 + 2 + 4 + 7 = 25.
  const std::string input("<body>a\0b<p>c\0</p></body>", 25);
  for (const uint8_t mode : {0, 1}) {
    const Cleaned got = clean(input, mode);
    EXPECT_EQ(got.result, 0);
    // The reading must go past the zeros to the end: the output closes with </html>, seven
    // characters long. What becomes of the zero bytes themselves is left open.
    EXPECT_EQ(got.text.rfind("</html>"), got.text.size() - 7);
  }
  // Three zero bytes are text without a body, so they fail as such and not as an empty input.
  const Cleaned none = clean(std::string("\0\0\0", 3), 0);
  EXPECT_EQ(none.result, 19001);
}

// The output of the balanced reading is itself balanced, so a second cleaning finds nothing to
// repair and nothing to warn about. The inputs combine several repairs at once: missing end tags,
// a div in a p, items and cells left open, an a inside an a, and text after the body.
TEST(HtmlCleaner, CleaningAgainChangesNothing) {
  const char* inputs[] = {
      "<?xml version=\"1.0\"?><!DOCTYPE html><html><head><title>t</title><body><p>a<div>b"
      "<ul><li>x<li>y</ul><table><tr><td>1<td>2</table><b><p>q</b></body>after",
      "<body><a href=\"#\">x<a>y<span>z</body>",
  };
  for (const char* input : inputs) {
    const Cleaned once = clean(input, 0);
    ASSERT_EQ(once.result, 0);
    const Cleaned twice = clean(once.text, 0);
    EXPECT_EQ(twice.text, once.text);
    // The streamed part is evaluated when the check fails, and then the list is not empty, so
    // taking its first element is valid.
    EXPECT_TRUE(twice.messages.empty()) << twice.messages[0];
  }
}

// Inputs whose cleaned output a second cleaning still changes or warns
// about, by the rules as they stand.
TEST(HtmlCleaner, CleaningAgainExceptions) {
  struct Row {
    const char* name;
    const char* input;
    const char* once;
    const char* twice;
    std::vector<std::string> second_messages;
  };
  const Row rows[] = {
      // A tag the head rejects keeps its text, which then stands before the
      // first record and is dropped.
      {"text after a rejected head tag",
       "<html></title>x<body>y</body>",
       "<html>x<body>y</body></html>",
       "<html><body>y</body></html>",
       {}},
      // A </head> inside another head element: that element is closed again
      // at the body with a warning.
      {"</head> inside the title",
       "<html><title><head></head></title><body>y</body>",
       "<html><title><head></head></title><body>y</body></html>",
       "<html><title><head></head></title><body>y</body></html>",
       {"29003 <title>"}},
  };
  // Each row gives the text after the first and after the second cleaning. The warnings are
  // compared for the second alone, since that is where these inputs differ from the rule of the
  // test above. A change to the head rules that makes a row stable has to update it here.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Cleaned once = clean(row.input, 0);
    EXPECT_EQ(once.text, row.once);
    const Cleaned twice = clean(once.text, 0);
    EXPECT_EQ(twice.text, row.twice);
    EXPECT_EQ(twice.messages, row.second_messages);
  }
}

TEST(HtmlCleaner, WriteAfterAFailedReadingReportsAndWritesNothing) {
  MessageLog log;
  String text = u8("no body here");
  HtmlCleaner cleaner(text);
  // The failed reading logs the first message, and write then adds the second, so the order of the
  // two calls fixes the index checked below.
  EXPECT_FALSE(cleaner.parse_balanced());
  String out;
  // A cleaner without a successful reading returns 33002 from write and leaves out empty, so a
  // caller must look at the result before using the output.
  EXPECT_EQ(cleaner.write(out, 0, false), 33002);
  EXPECT_EQ(utf8(out), "");
  // An assertion rather than an expectation, because the next line reads the second element.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1], "29002 : Failed to clean Html ");
}

TEST(HtmlCleaner, WarningsNameTheDocument) {
  struct NamedLog : MessageLog {
    // Takes the place of the base class's handling, which stores text, and keeps the numbers
    // instead: the code, the document's name id and the line number.
    void report_warning(int32_t code, uint32_t, uint32_t p2, uint32_t p3, uint32_t) override {
      seen.push_back({static_cast<uint32_t>(code), p2, p3});
    }
    std::vector<std::vector<uint32_t>> seen;
  } log;
  String text = u8("<body>\n\n<foo>");
  // The name id is set before the cleaner is built on the text, and it has to come back as the
  // second value of the warning.
  text.set_name_id(77);
  HtmlCleaner cleaner(text);
  ASSERT_TRUE(cleaner.parse_balanced());
  ASSERT_FALSE(log.seen.empty());
  EXPECT_EQ(log.seen[0][0], 29007u);
  EXPECT_EQ(log.seen[0][1], 77u);
  EXPECT_EQ(log.seen[0][2], 3u);
}

}  // namespace

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// The first line of a file, without its line end (the converter ends its
// message lines with CR LF).
std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  // getline removes the line feed but leaves the carriage return before it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(BookdumpClean, PrintsTheDocumentAndTheMessages) {
  // A writable array and not a pointer to a literal, because mkdtemp replaces the six X characters
  // in place.
  char dir[] = "/tmp/bookdump-clean-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  const std::string input = folder + "/in.html";
  const std::string errors = folder + "/err.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(input, std::ios::binary) << "<body><p>hyphenation<div>x</body>";
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump clean";
  struct Row {
    const char* options;
    int status;
    const char* out;
    const char* first_error_line;
  };
  // The exit status is 0 even with warnings, 1 when cleaning fails and 2 for wrong usage. The
  // language id is accepted in decimal and in hexadecimal. In the last row the option has no value
  // of its own, so the file path stands in its place and no file is left to clean, which brings up
  // the usage line.
  const Row rows[] = {
      {"", 0, "<html><body><p>hyphenation</p><div>x</div></body></html>",
       "Warning(inputpreprocessor):W29004: Forcefully closed opened Tag: <p>"},
      {"-plain", 0, "<html><body><p>hyphenation<div>x</body></html>", ""},
      {"-hyphenate 1033", 0, "<html><body><p>hy&shy;phen&shy;ation</p><div>x</div></body></html>",
       "Warning(inputpreprocessor):W29004: Forcefully closed opened Tag: <p>"},
      {"-hyphenate 0x0809", 0, "<html><body><p>hy&shy;phen&shy;ation</p><div>x</div></body></html>",
       "Warning(inputpreprocessor):W29004: Forcefully closed opened Tag: <p>"},
      {"-plain -hyphenate 0x407", 0, "<html><body><p>hyphenation<div>x</body></html>", ""},
      {"-hyphenate", 2, "", "usage: bookdump clean [-plain] [-hyphenate LCID] FILE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    // The shell sends the messages to a file of their own, so out holds the document alone. The
    // redirection empties that file at the start of every run, so its first line belongs to this
    // run.
    const testsupport::CommandRun run =
        testsupport::run_command(tool + " " + row.options + " " + input + " 2> " + errors);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(first_line(errors), row.first_error_line);
  }
  // Opening the file again truncates it, so nothing of the earlier document is left.
  std::ofstream(input, std::ios::binary) << "no body";
  const testsupport::CommandRun none =
      testsupport::run_command(tool + " " + input + " 2> " + errors);
  EXPECT_EQ(none.status, 1);
  // A failed cleaning prints nothing to standard output, so the unchanged input cannot be taken
  // for a cleaned document.
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(first_line(errors), "Error(htmlparser):E19001: No BODY tag found in content file.");
  // The checks after the folder is made are expectations, which do not leave the function, so it
  // is removed even when a row fails.
  std::filesystem::remove_all(folder);
}

}  // namespace
