/*
 * Builds small trees by hand, writes them out and compares the result with the exact bytes
 * expected, so one changed blank or slash fails a test. Output goes through three kinds of sink: a
 * String, a file that is read back afterwards, and one that only counts bytes. A few tests drive a
 * Writable directly to reach states that a whole-tree write would hide. Errors are read from the
 * parser that owns the sink, so a test that expects a second error calls reset_ok in between.
 * Injected allocation failures are switched off again before results are checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "SystemUnix/RawFile.h"
#include "XmlTestTree.h"
#include "support/MessageLog.h"

using namespace xmltest;

namespace {

// Matches none of the nodes built here, so a HookedParser refuses nothing until a test sets an
// index.
constexpr uint32_t kNo = XmlParser::kNoNode;

// Reads in binary so that byte order marks and zero bytes survive for the comparison. A file that
// can't be opened gives an empty string, the same as an empty file, so callers compare with
// non-empty text.
std::string read_file(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Owns a unique path for the life of a test. The file already exists, empty, when the writer opens
// it, and the destructor removes it even when an assertion ends the test early.
struct TempFile {
  std::string path;
  TempFile() {
    // Has to be a writable array, because mkstemp replaces the X characters in place.
    char name[] = "/tmp/xmlwriterXXXXXX";
    const int fd = mkstemp(name);
    // Only the name is needed: the writer opens the path itself.
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
};

// <p>one<br>two</p> where br had no end tag.
struct Paragraph {
  XmlParser p;
  uint32_t para, br;
  Paragraph() {
    para = elem(p, 0, "p");
    text(p, para, "one");
    br = open_elem(p, para, "br");
    // Added to para and not to br, so the text is a sibling that follows the start tag.
    text(p, para, "two");
  }
};

TEST(XmlWriter, UnclosedElementsAreStartTagsAlone) {
  Paragraph s;
  EXPECT_EQ(markup(s.p), "<p>one<br>two</p>");
  EXPECT_EQ(markup(s.p, XmlParser::WRITE_SLASH_UNCLOSED), "<p>one<br/>two</p>");
  // Content of an unclosed element follows its start tag, with no end tag.
  text(s.p, s.br, "in");
  // "in" is a child of br and "two" its next sibling, yet they come out joined, because no end tag
  // marks where br stops.
  EXPECT_EQ(markup(s.p), "<p>one<br>intwo</p>");
}

TEST(XmlWriter, SelfClosedElements) {
  XmlParser p;
  const uint32_t img = empty_elem(p, 0, "img");
  attr(p, img, "src", "a.png");
  EXPECT_EQ(markup(p), "<img src=\"a.png\"/>");
  // The attribute child doesn't count as content: the element still ends with its start tag, and
  // the flag only drops the slash.
  EXPECT_EQ(markup(p, XmlParser::WRITE_NO_SELF_CLOSING_SLASH), "<img src=\"a.png\">");
  text(p, img, "alt");
  // Content overrides self_closed: once there is a text child, the slash goes and a real end tag
  // is written.
  EXPECT_EQ(markup(p), "<img src=\"a.png\">alt</img>");
}

TEST(XmlWriter, CommentsTextAndValuesAreWrittenAsStored) {
  XmlParser p;
  comment(p, 0, "?xml version=\"1.0\"?");
  comment(p, 0, "!-- a -- b --");
  const uint32_t e = elem(p, 0, "E");
  attr(p, e, "v", "&quot;x&quot; &amp;");
  text(p, e, "a &lt; b & <![CDATA[<raw>]]>");
  EXPECT_EQ(markup(p),
            "<?xml version=\"1.0\"?><!-- a -- b --><E v=\"&quot;x&quot; &amp;\">"
            "a &lt; b & <![CDATA[<raw>]]></E>");
}

TEST(XmlWriter, EndTagNodesAndDeletedNodes) {
  XmlParser p;
  const uint32_t a = open_elem(p, 0, "a");
  text(p, a, "x");
  XmlNode end;
  end.type = XmlNode::NODE_END_TAG;
  end.text = str("a");
  // The end tag is a sibling of the unclosed a, so the pair looks closed in the output although
  // the tree doesn't nest it that way.
  p.add_child(0, end, true);
  EXPECT_EQ(markup(p), "<a>x</a>");
  EXPECT_TRUE(p.is_ok());
  // Relies on indexes being given in order of adding: the text added right after a is a + 1.
  p.get_node(a + 1).type = XmlNode::NODE_DELETED;  // still linked: an inconsistent tree
  EXPECT_EQ(markup(p), "<a></a>");
  // The write goes on past the deleted node and still produces both tags; the inconsistency shows
  // only in the error.
  EXPECT_EQ(p.get_error(), XmlParser::kErrUnknown);
}

TEST(XmlWriter, StringSinkAppendsWithoutMarkAndCountingSinkCountsIt) {
  Paragraph s;
  String out;
  s.p.write_string(out, 0, String::ENC_UTF8, String());
  EXPECT_EQ(all_bytes(out), "<p>one<br>two</p>");
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
  EXPECT_EQ(out.get_selection_end(), out.nb_bytes());
  s.p.write_string(out, 0, String::ENC_UTF8, str("<!-- h -->"));
  EXPECT_EQ(all_bytes(out), "<p>one<br>two</p><!-- h --><p>one<br>two</p>");
  // The markup is 17 characters. UTF-8 adds a mark of 3 bytes, the western encoding adds none, and
  // UTF-16 takes a mark of 2 plus 17 * 2 = 34.
  EXPECT_EQ(s.p.get_write_size(0, String::ENC_UTF8, String()), 3u + 17u);
  EXPECT_EQ(s.p.get_write_size(0, String::ENC_UTF8, str("HEAD")), 3u + 4u + 17u);
  EXPECT_EQ(s.p.get_write_size(0, String::ENC_WESTERN, String()), 17u);
  EXPECT_EQ(s.p.get_write_size(0, String::ENC_UTF16, String()), 2u + 34u);
  // The encoding is taken from the first node with a text.
  EXPECT_EQ(s.p.get_write_size(0, String::ENC_NONE, String()), 3u + 17u);
}

TEST(XmlWriter, FileSinkWritesMarkHeaderAndMarkup) {
  Paragraph s;
  TempFile tmp;
  const std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  s.p.write_file(str(tmp.path.c_str()), 0, String::ENC_UTF8, str(header.c_str()));
  EXPECT_TRUE(s.p.is_ok());
  const std::string written = read_file(tmp.path);
  EXPECT_EQ(written, "\xEF\xBB\xBF" + header + "<p>one<br>two</p>");
  // Ties the counting sink to the file sink: the size computed beforehand must equal the bytes on
  // disk, mark and header included.
  EXPECT_EQ(written.size(), s.p.get_write_size(0, String::ENC_UTF8, str(header.c_str())));
  // Writing again empties the file first.
  s.p.write_file(str(tmp.path.c_str()), 0, String::ENC_WESTERN, String());
  EXPECT_EQ(read_file(tmp.path), "<p>one<br>two</p>");
}

TEST(XmlWriter, Utf16OutputUsesLittleEndianUnits) {
  Paragraph s;
  TempFile tmp;
  s.p.write_file(str(tmp.path.c_str()), 0, String::ENC_UTF16, String());
  const std::string written = read_file(tmp.path);
  std::string expected = "\xFF\xFE";
  for (char c : std::string("<p>one<br>two</p>")) {
    // Each ASCII character becomes its own byte followed by a zero byte, which is the
    // low-byte-first order announced by the mark FF FE.
    expected += c;
    expected += '\0';
  }
  EXPECT_EQ(written, expected);
  String out;
  s.p.write_string(out, 0, String::ENC_UTF16, String());
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_TRUE(out == String(u"<p>one<br>two</p>"));
}

TEST(XmlWriter, UnopenableFileIsErrorAndNothingIsWritten) {
  Paragraph s;
  testsupport::MessageLog log;
  s.p.write_file(str("/nonexistent-dir/x/out.xml"), 0, String::ENC_UTF8, String());
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrFileAccess);
  // The message names the file.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find(" /nonexistent-dir/x/out.xml"), std::string::npos) << log.lines[0];
  RawFile file;
  Writable sink(&s.p, file, str("/nonexistent-dir/x/out.xml"), String::ENC_UTF8, 0);
  // Clears the error left by write_file, so that the next check can only see the one raised by
  // open.
  s.p.reset_ok();
  EXPECT_FALSE(sink.open());
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrFileAccess);
  s.p.reset_ok();
  // clean_write returns true on failure, the reverse of open, which returns false.
  EXPECT_TRUE(sink.clean_write(str("x"), false));  // a write to the closed file fails
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrFileAccess);
  EXPECT_EQ(sink.get_offset(), 0);
  Writable counting(&s.p, String::ENC_UTF8, 0);
  // A counting sink has no file position and reports -1, while a file sink that never opened
  // reports 0. Opening a counting sink succeeds, as there is nothing to open.
  EXPECT_EQ(counting.get_offset(), -1);
  EXPECT_TRUE(counting.open());
}

// A write that the disk refuses (a full disk, here /dev/full) to a file
// opened by someone else names the file by the path it was opened by.
TEST(XmlWriter, AWriteThatFailsNamesTheFileOpened) {
  Paragraph s;
  testsupport::MessageLog log;
  RawFile file;
  ASSERT_TRUE(file.Open("/dev/full", OPEN_WRITE_NEW, 0));
  // The sink gets an empty path, so the name in the message can only come from the RawFile.
  Writable sink(&s.p, file, String(), String::ENC_UTF8, 0);
  const std::string big(64 * 1024, 'x');
  EXPECT_TRUE(sink.clean_write(str(big.c_str()), false));
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrFileAccess);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find(" /dev/full"), std::string::npos) << log.lines[0];
}

TEST(XmlWriter, CollapseSpaceWritesOneSpacePerRun) {
  XmlParser p;
  text(p, 0, " \n lead");
  const uint32_t e = elem(p, 0, "e");
  text(p, e, "a \n\t b");
  comment(p, e, "!--  x  --");
  attr(p, e, "v", "kept  as  is");
  EXPECT_EQ(markup(p, XmlParser::WRITE_COLLAPSE_SPACE),
            " lead<e v=\"kept  as  is\">a b<!-- x --></e>");
  // The last character carries across writes: a sink starting on a space
  // drops blanks at the very start.
  Writable sink(&p, String::ENC_UTF8, 0);
  sink.init_clean_write(true);
  // The sink starts as if a space had just been written, so "  ab  " gives "ab " (3 bytes). The
  // blanks of "  c" then continue that run and only "c" is added, making 4.
  EXPECT_FALSE(sink.clean_write(str("  ab  "), true));
  EXPECT_FALSE(sink.clean_write(str("  c"), true));
  EXPECT_EQ(sink.get_byte_count(), 4u);  // "ab c"
}

TEST(XmlWriter, CollapsingCopyWithoutMemoryIsError) {
  XmlParser p;
  Writable sink(&p, String::ENC_UTF8, 0);
  const uint8_t run[] = {'a', ' ', ' ', 'b'};
  // The very first allocation fails, which hits the buffer for the collapsed copy. Nothing must
  // reach the sink, not even the text uncollapsed.
  AllocationFailureScope fail(0);
  EXPECT_TRUE(sink.clean_write(run, 4, true));
  f_fail_allocation_after(-1);
  EXPECT_EQ(p.get_error(), XmlParser::kErrUnknown);
  EXPECT_EQ(sink.get_byte_count(), 0u);
}

TEST(XmlWriter, LowerCaseChangesTheTreeForGood) {
  XmlParser p;
  const uint32_t div = elem(p, 0, "DIV");
  attr(p, div, "CLASS", "Keep");
  text(p, div, "Text");
  EXPECT_EQ(markup(p, XmlParser::WRITE_LOWER_CASE), "<div class=\"Keep\">Text</div>");
  // The flag rewrites the names stored in the nodes, so a later write without it still gives lower
  // case. Attribute values and text keep their case.
  EXPECT_EQ(bytes(p.get_node(div).text), "div");
  EXPECT_EQ(markup(p), "<div class=\"Keep\">Text</div>");
}

TEST(XmlWriter, SkipErasedAndUnwrapMarked) {
  XmlParser p;
  const uint32_t body = elem(p, 0, "body");
  const uint32_t div = elem(p, body, "div");
  text(p, div, "  ");
  const uint32_t span = elem(p, body, "span");
  const uint32_t a = attr(p, span, "id", "s");
  text(p, span, "kept");
  const uint32_t marked_text = text(p, body, "marked");
  p.erase_empty_nodes(0);
  EXPECT_EQ(markup(p, XmlParser::WRITE_SKIP_ERASED),
            "<body><span id=\"s\">kept</span>marked</body>");
  // Erasing only marks nodes: without the flag the blank div is still written.
  EXPECT_EQ(markup(p), "<body><div>  </div><span id=\"s\">kept</span>marked</body>");
  p.get_node(span).write_mark = 1;
  p.get_node(marked_text).write_mark = 1;
  // With a mark of 1, an element loses its tags and attributes but keeps its content, while a text
  // disappears entirely. The erased div isn't affected by this flag.
  EXPECT_EQ(markup(p, XmlParser::WRITE_UNWRAP_MARKED), "<body><div>  </div>kept</body>");
  p.get_node(a).write_mark = 2;
  p.get_node(span).write_mark = 0;
  // The attribute marked 2 is left out, and so is marked_text, which still carries 1. The span is
  // reset to 0 first so that its tags stay.
  EXPECT_EQ(markup(p, XmlParser::WRITE_SKIP_ERASED), "<body><span>kept</span></body>");
}

// Records every hook call; refuses the tags of one node.
class HookedParser : public XmlParser {
 public:
  uint32_t refused = kNo;
  uint32_t refused_end = kNo;
  std::vector<std::string> calls;
  bool saw_file = false;

  bool on_write_tag(RawFile* file, uint32_t node) override {
    saw_file = saw_file || file != nullptr;
    calls.push_back("tag " + std::to_string(node));
    return node != refused;
  }
  bool on_after_write_tag(Writable&, uint32_t node) override {
    calls.push_back("after " + std::to_string(node));
    return true;
  }
  bool on_write_tag_close(RawFile*, uint32_t node) override {
    calls.push_back("close " + std::to_string(node));
    return node != refused_end;
  }
  bool on_after_write_tag_close(Writable& sink, uint32_t node) override {
    calls.push_back("after close " + std::to_string(node));
    // Proves that a hook can add output of its own: the "!" lands right after the end tag of node
    // 1.
    if (node == 1) sink.write_character('!', String::ENC_UTF8);
    return true;
  }
};

TEST(XmlWriter, HooksSurroundEveryTag) {
  HookedParser p;
  const uint32_t e = elem(p, 0, "e");       // 1
  const uint32_t a = attr(p, e, "a", "v");  // 2
  const uint32_t i = elem(p, e, "i");       // 3
  text(p, i, "t");                          // 4
  empty_elem(p, e, "br");                   // 5
  (void)a;
  EXPECT_EQ(markup(p), "<e a=\"v\"><i>t</i><br/></e>!");
  // Attributes are visited between an element's tag hook and its after hook. A text gets the tag
  // hook alone, and the self-closed br skips the close hook but still gets the after-close one.
  const std::vector<std::string> expected{
      "tag 1",         "tag 2", "after 1", "tag 3",         "after 3", "tag 4",        "close 3",
      "after close 3", "tag 5", "after 5", "after close 5", "close 1", "after close 1"};
  EXPECT_EQ(p.calls, expected);
  EXPECT_FALSE(p.saw_file);

  p.calls.clear();
  p.refused = i;
  // Refusing the start tag drops the end tag too, though on_write_tag_close would allow it; the
  // text inside is still written.
  EXPECT_EQ(markup(p), "<e a=\"v\">t<br/></e>!");
  p.refused = 2;  // an attribute left out; the converter's writer has written its blank
  EXPECT_EQ(markup(p), kgConverterBuild ? "<e ><i>t</i><br/></e>!" : "<e><i>t</i><br/></e>!");

  TempFile tmp;
  p.write_file(str(tmp.path.c_str()), 0, String::ENC_UTF8, String());
  EXPECT_TRUE(p.saw_file);
}

// An end-tag node: the reader's writer writes it whatever the hook says;
// the converter's only when on_write_tag_close says true. Both call the
// after-close hook. Blanks below a pre element are kept by the converter's
// collapsing writer.
TEST(XmlWriter, EndTagNodesAndPreTextFollowTheBuildsProtocol) {
  HookedParser p;
  XmlNode end;
  end.type = XmlNode::NODE_END_TAG;
  end.text = str("div");
  // This is the first node under the root, so its index is 1 and the after-close hook writes "!".
  const uint32_t e = p.add_child(0, end, true);
  p.refused_end = e;
  EXPECT_EQ(markup(p), kgConverterBuild ? "!" : "</div>!");  // "!": the after-close hook
  EXPECT_EQ(p.calls.back(), "after close " + std::to_string(e));

  XmlParser q;
  const uint32_t pre = elem(q, 0, "pre");
  text(q, pre, "a  b");
  const uint32_t div = elem(q, 0, "div");
  text(q, div, "a  b");
  EXPECT_EQ(markup(q, XmlParser::WRITE_COLLAPSE_SPACE),
            kgConverterBuild ? "<pre>a  b</pre><div>a b</div>" : "<pre>a b</pre><div>a b</div>");
}

TEST(XmlWriter, EncodingDecidedByTheFirstNamedNode) {
  XmlParser p;
  XmlNode e;
  e.type = XmlNode::NODE_ELEMENT;
  e.closed = true;
  e.text = String(u"w");
  const uint32_t w = p.add_child(0, e, true);
  XmlNode t;
  t.type = XmlNode::NODE_TEXT;
  t.text = str("\xC3\xA9");
  p.add_child(w, t, true);
  String out;
  p.write_string(out, 0, String::ENC_NONE, String());
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  // The UTF-16 element name comes first and decides the encoding, so the UTF-8 bytes C3 A9 of the
  // text are converted to the single unit 00E9.
  EXPECT_TRUE(out == String(u"<w>\u00e9</w>"));
}

TEST(XmlWriter, WriteSurvivesAllocationFailures) {
  Paragraph s;
  for (long n = 0; n < 40; ++n) {
    String out;
    // Each round lets n allocations succeed before failing, moving the failure one step further
    // through the write. The partial output isn't checked; what counts is that the write returns
    // and the tree is unharmed.
    f_fail_allocation_after(n);
    s.p.write_string(out, XmlParser::WRITE_COLLAPSE_SPACE, String::ENC_UTF16, String());
    f_fail_allocation_after(-1);
    s.p.reset_ok();
  }
  EXPECT_EQ(markup(s.p), "<p>one<br>two</p>");
}

TEST(XmlWriter, DeepTreeIsWrittenWithoutRecursion) {
  XmlParser p;
  const uint32_t depth = 100000;
  text(p, chain(p, depth), "x");
  String out;
  p.write_string(out, 0, String::ENC_UTF8, String());
  // Each level takes 3 bytes for "<d>" and 4 for "</d>", so 100000 levels and the "x" make 700001.
  // A writer that recursed per level could exhaust the stack at this depth.
  ASSERT_EQ(out.nb_bytes(), depth * 7 + 1);
  EXPECT_EQ(all_bytes(out).substr(0, 6), "<d><d>");
  EXPECT_TRUE(p.is_ok());
}

}  // namespace
