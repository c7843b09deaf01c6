// The SVG parser: references inside SVG files, style texts, style-sheet
// instructions, cycles, nesting and SVGZ limits, and the stacks of two
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "../PipelineTestSupport.h"
#include "SvgTestSupport.h"
#include "converter/pipeline/SvgParser.h"
#include "support/fakes/RecordingTavoGenProvider.h"

namespace {

using pipeline_test::MessageLog;
using namespace svg_test;

// Converts small SVG files from a scratch folder and compares the rewritten markup, the stream
// numbers and the logged messages with what each kind of reference should give. Most tests write
// files into the fixture's folder, open a MessageLog, call convert, and then read the registered
// bytes back through text. The parser is new for each convert call while the recording context
// lasts for the whole test, so stream numbers run on from 1 and a file converted twice can be
// recognised. Expected URIs are built by the flow, embed and flow_template helpers.
std::string svg_with(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
         body + "</svg>";
}

class SvgParserTest : public ::testing::Test {
 protected:
  // context_ takes a reference to calls_, so calls_ has to stay declared before it: members are
  // built in the order of their declaration.
  SvgParserTest() : context_(calls_) {}

  // Converts the file; its stream number.
  int32_t convert(const std::string& name, std::string* reference = nullptr) {
    SvgParser parser(String::ENC_UTF8, &context_);
    // The start value -2 is neither a stream number nor the -1 of a refused file, so a result that
    // was not set stands out.
    int32_t stream = -2;
    const String r = parser.convert_file(u8(book_.at(name)), &stream);
    if (reference != nullptr) *reference = utf8(r);
    // Each conversion must leave the stack of files in progress empty, also after a refusal; an
    // entry left behind would make a later reference to that file look like a cycle.
    EXPECT_EQ(f_svg_files_in_progress(), 0u);
    return stream;
  }
  // Stream numbers start at 1 and the vector at 0. For -1 or 0 the index wraps to a huge value and
  // at() throws instead of reading outside the vector.
  const std::string& text(int32_t stream) { return context_.streams.at(stream - 1).bytes; }

  Folder book_;
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_;
};

TEST_F(SvgParserTest, RewritesHrefsByKind) {
  book_.write("pic.jpg", "jpeg bytes");
  book_.write("b.svg", svg_with("<rect id=\"r\"/>"));
  // One reference for each outcome: an image, a fragment of the same file, the same file by name,
  // another SVG file with blanks around its name, a missing file and a web address.
  book_.write("a.svg", svg_with("<image xlink:href=\"pic.jpg#x\"/>"
                                "<use xlink:href=\"#p\"/>"
                                "<use xlink:href=\"a.svg#p\"/>"
                                "<use href=\" b.svg#r \"/>"
                                "<image xlink:href=\"gone.svg\"/>"
                                "<a xlink:href=\"http://example.com/\"/>"
                                "<g id=\"p\"/>"));
  MessageLog log;
  std::string reference;
  const int32_t a = convert("a.svg", &reference);
  ASSERT_EQ(a, 2);  // b.svg is registered while a.svg is written
  EXPECT_EQ(reference, flow(2));
  const std::string& out = text(a);
  // The quote follows the embed URI directly, so the fragment "#x" of the picture is dropped.
  EXPECT_NE(out.find("xlink:href=\"" + embed(0, "image/jpg") + "\""), std::string::npos) << out;
  // "a.svg#p" inside a.svg shrinks to "#p", the same as the plain fragment before it.
  EXPECT_NE(out.find("<use xlink:href=\"#p\"/><use xlink:href=\"#p\"/>"), std::string::npos);
  // The blanks around " b.svg#r " are trimmed, and the fragment is put back after the flow URI.
  EXPECT_NE(out.find("<use href=\"" + flow(1) + "#r\"/>"), std::string::npos);
  EXPECT_NE(out.find("xlink:href=\"" + flow_template() + "\""), std::string::npos);
  EXPECT_NE(out.find("xlink:href=\"http://example.com/\""), std::string::npos);
  // The whole log is compared: the missing file gives one warning, and the web address gives none.
  EXPECT_EQ(log.lines, std::vector<std::string>{"warning 25001 " + book_.at("gone.svg")});
  // A second conversion registers nothing new.
  EXPECT_EQ(convert("a.svg"), 2);
  EXPECT_EQ(context_.streams.size(), 2u);
}

TEST_F(SvgParserTest, ReferencesLeavingTheBookAreNotRead) {
  // "../in/b.svg" steps out of the folder and back in, so it counts as inside the book once
  // resolved. The other three end up outside it.
  book_.write("in/a.svg", svg_with("<use xlink:href=\"../in/b.svg\"/>"
                                   "<use xlink:href=\"../out.svg#x\"/>"
                                   "<?xml-stylesheet href=\"../s.css\"?>"
                                   "<image xlink:href=\"../p.png\"/>"));
  book_.write("in/b.svg", svg_with("<g/>"));
  book_.write("out.svg", svg_with("<g id=\"x\"/>"));
  book_.write("p.png", "png");
  MessageLog log;
  SvgParser parser(String::ENC_UTF8, &context_);
  // The limit has to be set before convert_file, since references are resolved during that call.
  parser.set_book_folder(u8(book_.at("in")));
  int32_t a = -1;
  parser.convert_file(u8(book_.at("in/a.svg")), &a);
  ASSERT_EQ(a, 2);
  const std::string& out = text(a);
  EXPECT_NE(out.find("<use xlink:href=\"" + flow(1) + "\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<use xlink:href=\"" + flow_template() + "#x\"/>"), std::string::npos);
  EXPECT_NE(out.find("<image xlink:href=\"" + flow_template() + "\"/>"), std::string::npos);
  // p.png exists on disk, so the empty media list shows that it was refused for its place and not
  // because it was missing.
  EXPECT_TRUE(context_.media.empty());
  // s.css was never written, yet it gets the same 14211 as the two files that exist: the place is
  // checked before the file is looked for.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"warning 14211 " + book_.at("out.svg"),
                                                 "warning 14211 " + book_.at("s.css"),
                                                 "warning 14211 " + book_.at("p.png")}));
  EXPECT_NE(out.find("<?xml-stylesheet href=\"" + flow_template() + "\"?>"), std::string::npos);
}

// A.svg is opened first, then B.svg from within it. B.svg finds A.svg still in progress, gets the
// template in place of a stream number, and finishes as stream 1; A.svg follows as stream 2 and
// can name it. Both keep their fragments.
TEST_F(SvgParserTest, ACycleIsBrokenWithTheTemplate) {
  book_.write("A.svg", svg_with("<use xlink:href=\"B.svg#b\"/>"));
  book_.write("B.svg", svg_with("<use xlink:href=\"A.svg#a\"/>"));
  EXPECT_EQ(convert("A.svg"), 2);
  ASSERT_EQ(context_.streams.size(), 2u);
  EXPECT_NE(text(2).find("xlink:href=\"" + flow(1) + "#b\""), std::string::npos);
  EXPECT_NE(text(1).find("xlink:href=\"" + flow_template() + "#a\""), std::string::npos);
}

TEST_F(SvgParserTest, DeepNestingStopsAtTheLimit) {
  // The chain is six files longer than the limit, so it is the limit that ends the descent and not
  // the last file.
  const uint32_t files = SvgParser::kMaxNesting + 6;
  for (uint32_t i = 0; i < files; ++i)
    book_.write("n" + std::to_string(i) + ".svg",
                svg_with("<use xlink:href=\"n" + std::to_string(i + 1) + ".svg\"/>"));
  MessageLog log;
  EXPECT_NE(convert("n0.svg"), -1);
  // Files are registered from the innermost outwards, which makes stream 1 the deepest one
  // converted. With a limit of 3, n0, n1 and n2 would be registered, n2 as stream 1, and n3
  // refused.
  EXPECT_EQ(context_.streams.size(), SvgParser::kMaxNesting);
  // The deepest converted file names the first one refused.
  EXPECT_NE(text(1).find(flow_template()), std::string::npos);
  const std::string refused = book_.at("n" + std::to_string(SvgParser::kMaxNesting) + ".svg");
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "warning 25002 " + refused),
            log.lines.end());
}

TEST_F(SvgParserTest, StyleTextsAreRewrittenIntoCData) {
  book_.write("bg.png", "png");
  // The four style elements cover plain text with an entity, text already in CDATA, blanks alone
  // and an empty element.
  book_.write("s.svg", svg_with("<style>rect { fill: red } a &gt; b { x: y }</style>"
                                "<style><![CDATA[ g { background: url(bg.png) } ]]></style>"
                                "<style>   </style><style/>"));
  const int32_t s = convert("s.svg");
  ASSERT_NE(s, -1);
  const std::string& out = text(s);
  EXPECT_NE(out.find("<style><![CDATA["), std::string::npos) << out;
  // The reference decoded: "a > b" in the CSS, not "&gt;".
  EXPECT_NE(out.find("a > b"), std::string::npos) << out;
  EXPECT_NE(out.find("url(" + embed(0, "image/png") + ")"), std::string::npos) << out;
  // Text that came in a CDATA section must not be wrapped a second time.
  EXPECT_EQ(out.find("CDATA[<![CDATA["), std::string::npos);
  // A style of blanks alone is passed through as it stands, without a CDATA section.
  EXPECT_NE(out.find("<style>   </style>"), std::string::npos);
  EXPECT_TRUE(well_formed(out)) << out;
}

// The CSS engine converts the SVG files its url() values name through this
// parser again: nesting and cycles hold across the two.
TEST_F(SvgParserTest, SvgNamedByStylesNestsThroughTheCssEngine) {
  // Two paths leave a.svg: its instruction leads through s.css to c.svg, and its style element
  // leads to b.svg, whose own style names a.svg again.
  book_.write("s.css", "g { background: url(c.svg) }");
  book_.write("a.svg", "<?xml-stylesheet href=\"s.css\" type=\"text/css\"?>" +
                           svg_with("<style>rect { background: url(b.svg) }</style>"));
  book_.write("b.svg", svg_with("<style>rect { background: url(a.svg) }</style>"));
  book_.write("c.svg", svg_with("<g/>"));
  MessageLog log;
  const int32_t a = convert("a.svg");
  ASSERT_NE(a, -1);
  // The streams are looked up by path, so the test does not depend on the order in which the two
  // parsers register them.
  const int32_t b = context_.find_stream(u8(book_.at("b.svg")));
  const int32_t c = context_.find_stream(u8(book_.at("c.svg")));
  ASSERT_NE(b, -1);
  ASSERT_NE(c, -1);
  EXPECT_NE(text(a).find("url(" + flow(b) + ")"), std::string::npos) << text(a);
  // b.svg names a.svg, still in progress: its url() is left as written.
  EXPECT_NE(text(b).find("url(a.svg)"), std::string::npos) << text(b);
  const int32_t css = context_.find_stream(u8(book_.at("s.css")));
  ASSERT_NE(css, -1);
  EXPECT_NE(text(css).find(flow(c)), std::string::npos) << text(css);
}

TEST_F(SvgParserTest, StyleSheetInstructionsByType) {
  book_.write("s.css", "rect { fill: blue }");
  book_.write("t.xsl",
              "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
              "version=\"1.0\"/>");
  // The instructions differ in type, in the kind of quote and in the order of href and type, and
  // the last one names a file that does not exist.
  book_.write("p.svg",
              "<?xml version=\"1.0\"?>\n"
              "<?xml-stylesheet type=\"text/xsl\" href=\"t.xsl\"?>\n"
              "<?xml-stylesheet type=\"application/xml\" href=\"t.xsl\"?>\n"
              "<?xml-stylesheet href='t.xsl'?>\n"
              "<?xml-stylesheet href=\"s.css\" type=\"text/css\"?>\n"
              "<?xml-stylesheet href=\"gone.xsl\"?>\n" +
                  svg_with("<rect/>"));
  MessageLog log;
  const int32_t p = convert("p.svg");
  ASSERT_NE(p, -1);
  const std::string& out = text(p);
  // An instruction of type text/xsl is left as written, although the same t.xsl is converted for
  // the instructions that follow.
  EXPECT_NE(out.find("<?xml-stylesheet type=\"text/xsl\" href=\"t.xsl\"?>"), std::string::npos)
      << out;
  const int32_t xsl = context_.find_stream(u8(book_.at("t.xsl")));
  const int32_t css = context_.find_stream(u8(book_.at("s.css")));
  ASSERT_NE(xsl, -1);
  ASSERT_NE(css, -1);
  EXPECT_NE(out.find("type=\"application/xml\" href=\"" + flow(xsl, "application/xml") + "\""),
            std::string::npos);
  // With no type given, t.xsl is still registered as application/xml, and the single quotes around
  // the value are kept.
  EXPECT_NE(out.find("href='" + flow(xsl, "application/xml") + "'"), std::string::npos);
  EXPECT_NE(out.find("href=\"" + flow(css, "text/css") + "\" type=\"text/css\""),
            std::string::npos);
  EXPECT_NE(out.find("href=\"" + flow_template() + "\""), std::string::npos);
  // The missing style sheet is reported as information and not as a warning. The log is searched,
  // so other messages may stand beside it.
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "info 11001 " + book_.at("gone.xsl")),
            log.lines.end());
  EXPECT_TRUE(well_formed(out)) << out;
}

// Blanks around the equals sign and either kind of quote are accepted. An empty value counts as
// not found, as do a missing equals sign, a value without quotes and a quote that is never closed.
TEST(SvgPseudoAttribute, ReadsQuotedValues) {
  struct Row {
    const char* text;
    const char* name;
    bool found;
    const char* value;
  } rows[] = {
      {"?xml-stylesheet href=\"a.css\" type=\"text/css\" ?", "href", true, "a.css"},
      {"?xml-stylesheet href = 'a.css'?", "href", true, "a.css"},
      {"?xml-stylesheet type=\"text/css\"?", "type", true, "text/css"},
      {"?xml-stylesheet href=\"\"?", "href", false, ""},
      {"?xml-stylesheet href a.css?", "href", false, ""},
      {"?xml-stylesheet href=a.css?", "href", false, ""},
      {"?xml-stylesheet href=\"a.css", "href", false, ""},
      {"?xml-stylesheet type=\"x\"?", "href", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    String value;
    EXPECT_EQ(SvgParser::get_pseudo_attribute(u8(row.text), row.name, value), row.found);
    // The value is compared only for rows that are found; what a failed call leaves in it is not
    // part of the check.
    if (row.found) {
      EXPECT_EQ(utf8(value), row.value);
    }
  }
}

TEST_F(SvgParserTest, SvgzInflatesWithinItsLimits) {
  book_.write_gzip("ok.svgz", svg_with("<rect/>"));
  // Two megabytes of blanks pack into a few kilobytes: far past the ratio.
  book_.write_gzip("bomb.svgz", svg_with("<desc>" + std::string(2u << 20, ' ') + "</desc>"));
  book_.write("bad.svgz", "\x1f\x8b\x08\x00 not a deflate stream");
  MessageLog log;
  EXPECT_EQ(convert("ok.svgz"), 1);
  EXPECT_NE(text(1).find("<rect/>"), std::string::npos);
  std::string reference;
  // A refused file still yields a usable reference: the stream is -1 and the reference is the
  // template.
  EXPECT_EQ(convert("bomb.svgz", &reference), -1);
  EXPECT_EQ(reference, flow_template());
  EXPECT_EQ(convert("bad.svgz"), -1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"warning 25002 " + book_.at("bomb.svgz"),
                                                 "warning 25002 " + book_.at("bad.svgz")}));
  String inflated;
  // Called directly, gunzip_file answers false both for a file past the limits and for one that
  // does not exist.
  EXPECT_FALSE(SvgParser::gunzip_file(u8(book_.at("bomb.svgz")), inflated));
  EXPECT_FALSE(SvgParser::gunzip_file(u8(book_.at("none.svgz")), inflated));
}

TEST_F(SvgParserTest, UnusableTextsAndMalformedXml) {
  book_.write("blank.svg", "   \n  ");
  book_.write("broken.svg", "<svg><g></svg>");
  MessageLog log;
  EXPECT_EQ(convert("blank.svg"), -1);
  // Registered with an empty text, which this context refuses.
  EXPECT_EQ(convert("broken.svg"), -1);
  // Only the first message is pinned down, so the malformed file may log what it likes after it.
  EXPECT_EQ(log.lines.front(), "warning 25002 " + book_.at("blank.svg"));
}

// Each thread converts a chain of files; the stacks must not meet (under
// ThreadSanitizer this is quiet).
TEST(SvgParserThreads, EachThreadKeepsItsOwnStack) {
  Folder book;
  // Each side is a chain of nine files, 0 to 8. Files 0 to 7 name the next one and also file 0,
  // which is in progress all the while; file 8 ends the chain.
  for (const char* side : {"l", "r"}) {
    for (int i = 0; i < 8; ++i)
      book.write(std::string(side) + std::to_string(i) + ".svg",
                 svg_with("<use xlink:href=\"" + std::string(side) + std::to_string(i + 1) +
                          ".svg\"/><use xlink:href=\"" + std::string(side) + "0.svg#x\"/>"));
    book.write(std::string(side) + "8.svg", svg_with("<g id=\"x\"/>"));
  }
  // Every round builds its own log, context and parser, so the threads share only the book folder,
  // which they read. The stack must be asked about inside the thread, because each thread has its
  // own.
  auto run = [&book](const char* side, size_t* registered, bool* cycle_seen) {
    for (int round = 0; round < 20; ++round) {
      fakes::CallLog calls;
      fakes::RecordingTavoGenProvider context(calls);
      SvgParser parser(String::ENC_UTF8, &context);
      parser.disable_errors();
      int32_t stream = -1;
      parser.convert_file(u8(book.at(std::string(side) + "0.svg")), &stream);
      *registered = context.streams.size();
      // The innermost but one file refers to the outermost, still in
      // progress: the template.
      *cycle_seen = context.streams.size() > 1 &&
                    context.streams[1].bytes.find(flow_template()) != std::string::npos;
      if (f_svg_files_in_progress() != 0) *registered = 0;
    }
  };
  size_t left = 0, right = 0;
  bool left_cycle = false, right_cycle = false;
  std::thread a(run, "l", &left, &left_cycle);
  std::thread b(run, "r", &right, &right_cycle);
  // Both threads must have ended before their results are read, since they write them without a
  // lock.
  a.join();
  b.join();
  EXPECT_EQ(left, 9u);
  EXPECT_EQ(right, 9u);
  EXPECT_TRUE(left_cycle);
  EXPECT_TRUE(right_cycle);
}

}  // namespace
