// The unsupported-tag, tag-transform, metadata and ordered-list listeners,
// through the content pipeline: the chain output of a body and the
// messages raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "PipelineTestSupport.h"
#include "converter/pipeline/MetadataListener.h"

namespace {

using pipeline_test::Cutter;
using pipeline_test::MessageLog;

struct Case {
  const char* what;
  std::string body;
  std::string chain_output;
  std::vector<std::string> messages;
};

std::string wrap(const std::string& body) {
  return "<html><body>" + body + "</body></html>";
}

// Stands in the SVG slot: these cases are about the other listeners, and
// name SVG files that do not exist.
class PassThrough : public Listener {
 public:
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override { reset(); }
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    Cutter cutter;
    PassThrough svg;
    cutter.pipeline().set_listener(ContentPipeline::kSvg, &svg);
    EXPECT_TRUE(cutter.cut(wrap(c.body)));
    EXPECT_EQ(cutter.uncut(), wrap(c.chain_output));
    EXPECT_EQ(log.lines, c.messages);
  }
}

TEST(UnsupportedTagListener, RemovesRenamesAndWarns) {
  run_cases({
      {"a script in upper case goes with its content",
       "<SCRIPT>var a = \"<p>\";</SCRIPT><p>x</p>",
       "<p>x</p>",
       {"warning 27001 SCRIPT c.xhtml"}},
      {"a form's tags go, its paragraph stays",
       "<form action=\"x\"><p>in</p></form>",
       "<p>in</p>",
       {"warning 27001 form c.xhtml", "warning 27001 form c.xhtml"}},
      {"an embed of an SVG file without type passes",
       "<embed src=\"a.svg\"/>",
       "<embed src=\"a.svg\"/>",
       {}},
      {"an embed with another type goes",
       "<embed src=\"a.swf\" type=\"application/x-shockwave-flash\"/>",
       "",
       {"warning 27001 embed c.xhtml"}},
      {"an SVG embed without src goes",
       "<embed type=\"image/svg+xml\"/>",
       "",
       {"warning 27001 embed c.xhtml"}},
      {"an SVG object with data passes",
       "<object data=\"a.svg\" type=\"image/svg+xml\">t</object>",
       "<object data=\"a.svg\" type=\"image/svg+xml\">t</object>",
       {}},
      {"an SVG object without data goes, its content stays",
       "<object type=\"image/svg+xml\">t</object>",
       "t",
       {"warning 27001 object c.xhtml", "warning 27001 object c.xhtml"}},
      {"event attributes go from a paragraph",
       "<p onclick=\"f()\" class=\"k\" ONLOAD=\"g()\">x</p>",
       "<p class=\"k\">x</p>",
       {"warning 27002 onclick c.xhtml", "warning 27002 onload c.xhtml"}},
      {"the converter's own audio keeps them",
       "<audio data-NrvnAudioTag=\"1\" onclick=\"f()\">a</audio>",
       "<audio data-NrvnAudioTag=\"1\" onclick=\"f()\">a</audio>",
       {}},
      {"a test tag is renamed whole",
       "<TestTagKK a=\"1\">x</TestTagKK>",
       "<YourTag a=\"1\">x</YourTag>",
       {"warning 27003 TestTagKK YourTag c.xhtml"}},
      {"abbr and details stay with a warning at each tag",
       "<abbr>a</abbr><details>d</details>",
       "<abbr>a</abbr><details>d</details>",
       {"warning 27004 abbr c.xhtml", "warning 27004 abbr c.xhtml", "warning 27004 details c.xhtml",
        "warning 27004 details c.xhtml"}},
      {"other elements pass", "<p><b>x</b></p>", "<p><b>x</b></p>", {}},
  });
}

TEST(UnsupportedTagListener, ATagNotToleratedStopsTheFile) {
  MessageLog log;
  Cutter cutter;
  EXPECT_FALSE(cutter.cut(wrap("<p>a</p><mytesttt>x</mytesttt>")));
  EXPECT_EQ(log.lines, std::vector<std::string>{"error 32001 mytesttt c.xhtml"});
  // The error prints its second value as the tag and its third as the file.
  EXPECT_EQ(log.slots, std::vector<std::string>{"error 32001 - mytesttt c.xhtml"});
}

TEST(TagTransformer, PageBreaksBecomeVersion8Breaks) {
  const std::string page_break = "<div data-NrvnPageBreak=\"always\"/>";
  run_cases({
      {"a qlv:pagebreak in place",
       "<p>a</p><qlv:pagebreak/><p>b</p>",
       "<p>a</p>" + page_break + "<p>b</p>",
       {}},
      {"declared with its namespace",
       "<div xmlns:qlv=\"urn:q\"><qlv:pagebreak/></div>",
       "<div xmlns:qlv=\"urn:q\">" + page_break + "</div>",
       {}},
      {"without the prefix it stays", "<pagebreak/>", "<pagebreak/>", {}},
      {"with another prefix it stays", "<x:pagebreak/>", "<x:pagebreak/>", {}},
  });
  // The break carries no aid and is no fragment boundary.
  Cutter cutter;
  ASSERT_TRUE(cutter.cut(wrap("a<qlv:pagebreak/>b")));
  EXPECT_NE(cutter.stream().find("a" + page_break + "b"), std::string::npos);
}

// Appends a text node to the step in its flush, which runs before the tag
// transformer's.
class Appender : public Listener {
 public:
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override {
    pending_ = true;
    return true;
  }
  void flush(XmlParser& parser) override {
    parser.hook_new_text(0, String("X", String::ENC_UTF8), false);
    reset();
  }
};

TEST(TagTransformer, ReplacesTheRecordedNodeNotTheLastOne) {
  Appender appender;
  Cutter cutter;
  cutter.pipeline().set_listener(ContentPipeline::kSvg, &appender);
  ASSERT_TRUE(cutter.cut("<qlv:pagebreak/>"));
  EXPECT_EQ(cutter.uncut(), "<div data-NrvnPageBreak=\"always\"/>X");
}

TEST(MetadataListener, PassesEveryNode) {
  MetadataListener listener;
  XmlParser parser;
  bool removed = false;
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(0), 0, &removed));
  EXPECT_FALSE(removed);
  EXPECT_FALSE(listener.is_pending());
}

TEST(OrderedListTransformer, NumbersTheItemsOfOrderedLists) {
  run_cases({
      {"two items",
       "<ol><li>a</li><li>b</li></ol>",
       "<ol><li value=\"1\">a</li><li value=\"2\">b</li></ol>",
       {}},
      {"start and value",
       "<ol start=\"5\"><li>a</li><li value=\"10\">b</li><li>c</li></ol>",
       "<ol start=\"5\"><li value=\"5\">a</li><li value=\"10\">b</li><li value=\"11\">c</li></ol>",
       {}},
      {"unordered items stay, an ol inside counts from 1",
       "<ul><li>a</li><ol><li>x</li></ol><li>b</li></ul>",
       "<ul><li>a</li><ol><li value=\"1\">x</li></ol><li>b</li></ul>",
       {}},
      {"an item outside lists and a stray end tag change nothing",
       "<li>a</li></ol><li>b</li>",
       "<li>a</li></ol><li>b</li>",
       {}},
      {"a self-closing ol opens no list", "<ol/><li>a</li>", "<ol/><li>a</li>", {}},
      {"nested lists count apart",
       "<ol><li>a</li><ol><li>x</li><li>y</li></ol><li>b</li></ol>",
       "<ol><li value=\"1\">a</li><ol><li value=\"1\">x</li><li value=\"2\">y</li></ol>"
       "<li value=\"2\">b</li></ol>",
       {}},
      {"a self-closing item is numbered",
       "<ol><li/><li/></ol>",
       "<ol><li value=\"1\"/><li value=\"2\"/></ol>",
       {}},
      {"a start that is no integer is ignored",
       "<ol start=\"x\"><li>a</li></ol>",
       "<ol start=\"x\"><li value=\"1\">a</li></ol>",
       {}},
      {"blanks and a sign are read as HTML reads them",
       "<ol start=\" -2 \"><li>a</li><li>b</li></ol>",
       "<ol start=\" -2 \"><li value=\"-2\">a</li><li value=\"-1\">b</li></ol>",
       {}},
      {"digits then other characters: the digits count",
       "<ol start=\"3rd\"><li>a</li></ol>",
       "<ol start=\"3rd\"><li value=\"3\">a</li></ol>",
       {}},
      {"a value that is no integer is kept and ignored",
       "<ol><li value=\"abc\">a</li><li>b</li></ol>",
       "<ol><li value=\"abc\">a</li><li value=\"1\">b</li></ol>",
       {}},
  });
}

TEST(OrderedListTransformer, AListLeftOpenCountsOnInTheNextFile) {
  Cutter cutter;
  ASSERT_TRUE(cutter.cut(wrap("<ol><li>a</li>")));
  ASSERT_TRUE(cutter.cut(wrap("<li>b</li></ol><ol><li>c</li></ol>")));
  EXPECT_NE(cutter.uncut().find("<li value=\"2\">b</li></ol><ol><li value=\"1\">c</li>"),
            std::string::npos);
}

}  // namespace
