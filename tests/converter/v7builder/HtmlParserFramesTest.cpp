// Framesets, sections and slave frames: the frame record's attribute
// readers and flag word, the inline content's body tags, and the hooks
// over a real build (frameset calls, slave streams, dropped and refused
// frames).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "V7BuilderHarness.h"
#include "V7MessageLog.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

using v7check::MessageLog;
using v7check::u8;
using v7test::utf8;

// ---- The frame record ----------------------------------------------------------------

struct ParserCase {
  const char* attribute;
  const char* value;
  // For the display rows this is the old value the reader has to replace: "top" starts from 2 and
  // must end at 0, and the unknown "middle" also falls back from 2 to 0 instead of keeping the 2.
  int32_t display;       // set before the call (breadth depends on it)
  std::string expected;  // the fields the reader sets, as text
  int32_t warning;       // 0: none
};

// Prints the seven fields a reader could touch, not just the one under test, so a reader that
// changes a neighbouring field fails the comparison too. The booleans print as 0 or 1.
std::string fields(const SlaveFrameTag& f) {
  return "display=" + std::to_string(f.display) + " device=" + std::to_string(f.device) +
         " scrolling=" + std::to_string(f.scrolling) +
         " select=" + std::to_string(f.user_selection) + " breadth=" + std::to_string(f.breadth) +
         " unit=" + std::to_string(f.breadth_unit) + " auto=" + std::to_string(f.breadth_auto);
}

TEST(SlaveFrameTagTest, AttributeReaders) {
  // The tail that fields() prints when nothing but display has been set. It has to match the
  // wording and order used there character for character.
  const std::string base = " device=0 scrolling=0 select=0 breadth=0 unit=0 auto=0";
  // Values are trimmed and compared without case (" LEFT " gives 1). An unknown word leaves the
  // field at 0 and warns, while an empty device, scrolling or user-selection is quietly 0. "auto"
  // counts as yes for scrolling but is refused for user-selection. In breadth, px and pt share
  // unit 1 without scaling, and an unknown unit such as "40 furlongs" is taken as unit 0, like a
  // percentage, with no warning.
  const ParserCase cases[] = {
      {"display", "top", 2, "display=0" + base, 0},
      {"display", " LEFT ", 0, "display=1" + base, 0},
      {"display", "right", 0, "display=2" + base, 0},
      {"display", "Bottom", 0, "display=3" + base, 0},
      {"display", "middle", 2, "display=0" + base, 14202},
      {"device", "PDA", 0, "display=0 device=2 scrolling=0 select=0 breadth=0 unit=0 auto=0", 0},
      {"device", "all", 0, "display=0 device=6 scrolling=0 select=0 breadth=0 unit=0 auto=0", 0},
      {"device", "ua", 0, "display=0 device=20 scrolling=0 select=0 breadth=0 unit=0 auto=0", 0},
      {"device", "", 0, "display=0" + base, 0},
      {"device", "pc", 0, "display=0" + base, 0},
      {"device", "tv", 0, "display=0" + base, 14209},
      {"scrolling", "yes", 0, "display=0 device=0 scrolling=1 select=0 breadth=0 unit=0 auto=0", 0},
      {"scrolling", "AUTO", 0, "display=0 device=0 scrolling=1 select=0 breadth=0 unit=0 auto=0",
       0},
      {"scrolling", "no", 0, "display=0" + base, 0},
      {"scrolling", "", 0, "display=0" + base, 0},
      {"scrolling", "maybe", 0, "display=0" + base, 14203},
      {"user-selection", "yes", 0,
       "display=0 device=0 scrolling=0 select=1 breadth=0 unit=0 auto=0", 0},
      {"user-selection", "", 0, "display=0" + base, 0},
      {"user-selection", "auto", 0, "display=0" + base, 14204},
      {"breadth", "auto", 1, "display=1 device=0 scrolling=0 select=0 breadth=0 unit=1 auto=1", 0},
      {"breadth", "20px", 1, "display=1 device=0 scrolling=0 select=0 breadth=20 unit=1 auto=0", 0},
      {"breadth", "15 pt", 1, "display=1 device=0 scrolling=0 select=0 breadth=15 unit=1 auto=0",
       0},
      {"breadth", "30 %", 1, "display=1 device=0 scrolling=0 select=0 breadth=30 unit=0 auto=0", 0},
      {"breadth", "2em", 1, "display=1 device=0 scrolling=0 select=0 breadth=2 unit=2 auto=0", 0},
      {"breadth", "3*", 1, "display=1 device=0 scrolling=0 select=0 breadth=3 unit=3 auto=0", 0},
      {"breadth", "40 furlongs", 1,
       "display=1 device=0 scrolling=0 select=0 breadth=40 unit=0 auto=0", 0},
      // A zero breadth: a warning on a side frame, auto on a top or bottom
      // one.
      {"breadth", "0", 1, "display=1" + base, 14201},
      {"breadth", "", 2, "display=2" + base, 14201},
      {"breadth", "0px", 0, "display=0 device=0 scrolling=0 select=0 breadth=0 unit=1 auto=1", 0},
      {"breadth", "", 3, "display=3 device=0 scrolling=0 select=0 breadth=0 unit=1 auto=1", 0},
  };
  for (const ParserCase& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=\"" + c.value + "\"");
    // Made anew for each row, so the checks below see the messages of this one call.
    MessageLog log;
    SlaveFrameTag frame;
    // The warning text quotes this file, and the 7 passed to each reader is the line it prints: a
    // bad display gives: warning 14202 7 "/book/doc.html".
    frame.file = u8("/book/doc.html");
    frame.display = c.display;
    const std::string a = c.attribute;
    const String value = u8(c.value);
    // Starts as false so that a row whose attribute name matches none of the readers below fails,
    // provided it expects no warning.
    bool ok = false;
    if (a == "display") ok = frame.parse_display(value, 7);
    if (a == "device") ok = frame.parse_device(value, 7);
    if (a == "scrolling") ok = frame.parse_scrolling(value, 7);
    if (a == "user-selection") ok = frame.parse_user_selection(value, 7);
    if (a == "breadth") ok = frame.parse_breadth(value, 7);
    EXPECT_EQ(fields(frame), c.expected);
    // The result mirrors the warning: a reader returns false in exactly the rows that name a code.
    // The fields are compared in both cases, since a refused value must still leave a defined
    // state.
    EXPECT_EQ(ok, c.warning == 0);
    if (c.warning == 0) {
      EXPECT_TRUE(log.lines().empty());
    } else {
      // Compares the whole log, so a second message or a different severity fails as well.
      EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning " + std::to_string(c.warning) +
                                                       " 7 \"/book/doc.html\""}));
    }
  }
}

// Pins the numeric layout of the flag word. The expected words are sums of the parts, so moving a
// bit or widening the device value shows up here.
TEST(SlaveFrameTagTest, FlagWordAndSides) {
  SlaveFrameTag frame;
  EXPECT_EQ(frame.get_flags(), 0);
  frame.scrolling = true;
  frame.user_selection = true;
  frame.device = 6;
  frame.breadth_auto = true;
  // 0x300 comes from scrolling and user selection together, 8 from the automatic breadth and 6
  // from the device: 0x300 + 8 + 6 = 0x30E.
  EXPECT_EQ(frame.get_flags(), 0x30E);
  frame.device = 20;
  frame.breadth_auto = false;
  // Device 20 is 0x14, and with the automatic breadth off its 8 is gone: 0x300 + 0x14 = 0x314.
  EXPECT_EQ(frame.get_flags(), 0x314);
  // Indexed by display: 0 top, 1 left, 2 right, 3 bottom. The left and right frames are the side
  // frames, which is what decides how a zero breadth is treated in the rows above.
  const bool sides[] = {false, true, true, false};
  for (int32_t display = 0; display < 4; ++display) {
    frame.display = display;
    EXPECT_EQ(frame.is_side_frame(), sides[display]) << display;
  }
}

// The same string is passed to every call, so the test also shows that each call replaces the old
// text instead of appending to it.
TEST(SlaveFrameTagTest, BodyTagsOfInlineContent) {
  SlaveFrameTag frame;
  String out;
  frame.make_body_open(out);
  // The space before the closing bracket is written even with no margins; every margin that is set
  // adds its own text and a space.
  EXPECT_EQ(utf8(out), "<body >");
  frame.left_margin = u8("5");
  frame.make_body_open(out);
  EXPECT_EQ(utf8(out), "<body leftmargin=\"5\" >");
  // Left was set first, yet the tag lists top, left, right, bottom: the order is fixed by the
  // writer. The values go in as text, so "4em" keeps its unit.
  frame.top_margin = u8("1");
  frame.right_margin = u8("3");
  frame.bottom_margin = u8("4em");
  frame.make_body_open(out);
  EXPECT_EQ(utf8(out),
            "<body topmargin=\"1\" leftmargin=\"5\" rightmargin=\"3\" bottommargin=\"4em\" >");
  frame.make_body_close(out);
  EXPECT_EQ(utf8(out), "</body>");
  // In the frame's code page.
  frame.name_encoding = String::ENC_WESTERN;
  // Two bytes in UTF-8 for one letter, which becomes the single byte 0xE9 in the Western code
  // page. The buffer is therefore checked as raw bytes and not through utf8().
  frame.top_margin = u8("\xC3\xA9");
  frame.make_body_open(out);
  EXPECT_EQ(out.get_encoding(), String::ENC_WESTERN);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get_buffer()), 16), "<body topmargin=");
  // The text up to the equals sign takes bytes 0 to 15 and the opening quote byte 16, so the value
  // starts at 17.
  EXPECT_EQ(out.get_buffer()[17], 0xE9);
}

// ---- The hooks over a build ----------------------------------------------------------

struct Seen : HtmlParser::FrameObserver {
  // A begin line carries two digits, crossable first and additive second: "begin 7 01" is a
  // frameset at offset 7 that is not crossable but additive. An end line leaves both out.
  void on_frameset(bool begin, uint32_t offset, bool crossable, bool additive) override {
    lines.push_back(std::string(begin ? "begin " : "end ") + std::to_string(offset) +
                    (begin ? std::string(" ") + (crossable ? "1" : "0") + (additive ? "1" : "0")
                           : std::string()));
  }
  void on_frame(const SlaveFrameTag& f) override {
    // The fields are separated by single blanks, so an empty name shows as two blanks in a row and
    // an empty source as a blank at the end of the line.
    lines.push_back("frame " + std::to_string(f.position.offset) + " " + utf8(f.name) + " " +
                    std::to_string(f.get_flags()) + " " + utf8(f.source));
  }
  std::vector<std::string> lines;
};

// A build whose book lies in "book/" of the scratch folder (so that a file
// beside that folder is outside the book), streams open.
class FrameHooks : public ::testing::Test {
 protected:
  FrameHooks() {
    // Set before reset(). It names a file in book/, which makes that folder the book and leaves
    // its parent outside.
    b.generator->source_path = u8(b.folder + "/book/book.opf");
    EXPECT_TRUE(b.generator->reset());
    // The parser holds a plain pointer to this member, so the observer has to stay in place while
    // builds run.
    b.parser->frame_observer = &seen;
  }
  // The document is placed at book/doc.html, so relative references in the body start from book/
  // and not from the scratch folder.
  v7test::Result run(const std::string& body) {
    return b.run("<html><body>" + body + "</body></html>", true, true, false, "book/doc.html");
  }
  // The text of slave flow n.
  std::string flow(size_t n) {
    const auto& streams = b.generator->get_slave_streams();
    // A missing flow gives a marker text, so a test that expects content fails with a readable
    // message instead of indexing past the end.
    if (n >= streams.size()) return "<no flow>";
    RawFile& file = b.generator->get_slave_stream();
    std::string out(streams[n].end - streams[n].start, '\0');
    file.Seek(static_cast<int32_t>(streams[n].start), RAWFILE_SEEK_SET);
    file.Read(out.data(), static_cast<uint32_t>(out.size()));
    // All flows share one file. The position goes back to its end, where further flow text would
    // be written, instead of staying inside the flow just read.
    file.Seek(0, RAWFILE_SEEK_END);
    return out;
  }

  v7test::Build b;
  Seen seen;
};

TEST_F(FrameHooks, FramesetsOpenAndCloseAtTheirTags) {
  MessageLog log;
  const v7test::Result r =
      run("a<qlv:frameset crossable=\"no\">x</qlv:frameset> y<qlv:section additive=\"No\">z"
          "</qlv:section><qlv:frameset/>w");
  ASSERT_TRUE(r.ok);
  // The empty frameset is not written and opens nothing.
  EXPECT_EQ(r.stream,
            "<body>a<qlv:frameset crossable=\"no\">x</qlv:frameset>y<qlv:section "
            "additive=\"No\">z</qlv:section>w ");
  // The expected offsets are looked up in the written stream, not counted in the source, because
  // dropped blanks and the unwritten empty frameset shift them. Here set is 7 and set_end is 52,
  // the place right after the end tag.
  const size_t set = r.stream.find("<qlv:frameset");
  const size_t set_end = r.stream.find("y<qlv:section");
  const size_t section = r.stream.find("<qlv:section");
  const size_t section_end = r.stream.find("w ");
  // "No" is recognised in any case, and an attribute that is absent counts as yes: the frameset
  // reads 01 and the section 10.
  EXPECT_EQ(seen.lines, (std::vector<std::string>{
                            "begin " + std::to_string(set) + " 01",
                            "end " + std::to_string(set_end),
                            "begin " + std::to_string(section) + " 10",
                            "end " + std::to_string(section_end),
                        }));
  // crossable="no": breaks at the start and just before the end.
  CombStorage<uint32_t>& breaks = b.generator->get_page_break_positions();
  // Exactly two: the section is crossable and adds no break of its own.
  ASSERT_EQ(breaks.get_count(), 2u);
  EXPECT_EQ(breaks[0], set);
  // With set_end at 52 this is 51, the last character of the frameset's end tag.
  EXPECT_EQ(breaks[1], set_end - 1);
  EXPECT_EQ(log.with_code(22009).size(), 1u);
}

TEST_F(FrameHooks, InlineFrameContentGoesThroughTheHooks) {
  MessageLog log;
  const v7test::Result r =
      run("<p>main</p><qlv:slave-frame name=\"side\" display=\"left\" breadth=\"20%\" "
          "leftmargin=\"2\"><p>in <a href=\"doc.html#t\">l</a></p>"
          "<qlv:slave-frame src=\"other.html\"/><qlv:frameset>f</qlv:frameset>"
          "<qlv:section>s</qlv:section></qlv:slave-frame><p id=\"t\">after</p>");
  ASSERT_TRUE(r.ok);
  // The frame's tag and content stay out of the main stream.
  EXPECT_EQ(r.stream.find("slave-frame"), std::string::npos) << r.stream;
  EXPECT_EQ(r.stream.find("in "), std::string::npos) << r.stream;
  // Flow 1 belongs to the first frame; entry 0 exists without any frame, which is why one frame
  // makes a count of two below.
  const std::string content = flow(1);
  // The link became a placeholder; the nested frame is dropped silently; the
  // nested frameset is reported but written, the section written silently.
  EXPECT_EQ(content.rfind("<body leftmargin=\"2\" ><p>in <a  filepos=", 0), 0u) << content;
  EXPECT_NE(content.find("<qlv:frameset>f</qlv:frameset><qlv:section>s</qlv:section></body>"),
            std::string::npos)
      << content;
  EXPECT_EQ(content.find("other.html"), std::string::npos) << content;
  EXPECT_EQ(log.with_code(23016).size(), 1u);
  EXPECT_EQ(b.generator->get_slave_streams().size(), 2u);
  // A frame writes nothing to the main stream, so its recorded offset is that of whatever follows
  // it. Its flags are 0 although it is a left frame: neither display nor a breadth in percent
  // enters the flag word.
  const size_t at = r.stream.find("<p >after");
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"frame " + std::to_string(at) + " side 0 "}));
  // The main stream's parser is back in the main stream.
  EXPECT_TRUE(b.parser->in_main_stream);
}

TEST_F(FrameHooks, FrameFilesAreResolvedAgainstTheDocument) {
  MessageLog log;
  b.put("book/parts/side.html", "<html><body><p>side text</p></body></html>");
  const v7test::Result r =
      run("<qlv:slave-frame display=\"top\" src=\"parts/side.html#top\" scrolling=\"yes\" "
          "user-selection=\"yes\" device=\"all\" breadth=\"auto\"/>x");
  ASSERT_TRUE(r.ok);
  // The offset 6 is the length of the body tag. The name is empty, hence two blanks, and 782 is
  // 0x30E: scrolling and user selection 0x300, automatic breadth 8, device "all" 6. The source has
  // lost its "#top" and is a full path.
  EXPECT_EQ(seen.lines,
            (std::vector<std::string>{"frame 6  782 " + b.folder + "/book/parts/side.html"}));
  EXPECT_NE(flow(1).find("side text"), std::string::npos) << flow(1);
  EXPECT_EQ(log.with_code(1003).size(), 1u);
  EXPECT_TRUE(log.with_code(21001).empty());
  EXPECT_TRUE(b.generator->is_auto_breadth());
}

TEST_F(FrameHooks, FramesThatCannotBeReadAreErrors) {
  // This file exists beside book/, so the first case fails for its place and not for being absent.
  // Its word "secret" is what the flows are searched for.
  b.put("outside.html", "<html><body><p>secret</p></body></html>");
  const struct {
    const char* src;
    int32_t warning;  // besides error 21001
  } cases[] = {{"../outside.html", 14211}, {"missing.html", 0}};
  // Both cases run on the fixture's one build, but each has its own log, so the counts do not add
  // up across them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    MessageLog log;
    // Named twice: a file outside the book is refused at each frame; a
    // missing one fails once, the second frame reuses its (empty) flow.
    const std::string frame =
        std::string("<qlv:slave-frame display=\"left\" breadth=\"10\" src=\"") + c.src + "\"/>";
    run(frame + "x" + frame);
    EXPECT_EQ(log.with_code(21001).size(), c.warning != 0 ? 2u : 1u);
    // Its one value is printed as a file: the document, never the line.
    for (const std::string& line : log.with_code(21001))
      EXPECT_EQ(line, "error 21001 \"" + b.folder + "/book/doc.html\"");
    if (c.warning != 0) {
      EXPECT_EQ(log.with_code(c.warning).size(), 2u);
    }
    // Never read: nothing of it reaches a flow.
    for (size_t n = 1; n < b.generator->get_slave_streams().size(); ++n) {
      EXPECT_EQ(flow(n).find("secret"), std::string::npos);
    }
    if (c.warning != 0) {
      EXPECT_TRUE(log.with_code(1003).empty());
    }
  }
}

}  // namespace
