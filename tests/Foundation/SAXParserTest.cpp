/*
 * Feeds documents to a parser that takes its input in pieces, and checks the events, the error
 * number and the result of Close. Recorder turns events into text lines, so that whole runs can be
 * compared. parse_split takes one parser through Initialize, a Write for each piece and Close, and
 * reads the error last. The describer tests replace Recorder with a handler whose tree of nodes
 * passes content, attributes and markup on to the caller's variables. Runs with injected
 * allocation failures must give either the full result or one of the expected errors.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/SAXDescriber.h"
#include "Foundation/SAXParser.h"
#include "Graphics2D/QLVColor.h"
#include "support/TestPaths.h"

namespace {

// The bytes without any framework allocation (the failure tests count them).
std::string bytes_of(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

// Records the events as lines: "start NAME [tokens...]", "chars TEXT",
// "end NAME", "enddoc ERROR". Refuses the event numbered refuse_at.
class Recorder : public ISAXContentHandler {
 public:
  std::vector<std::string> events;
  // No event has the number -1, so by default nothing is refused.
  int refuse_at = -1;

  bool start_document() override { return add("startdoc"); }
  bool end_document(bool error) override {
    return add(std::string("enddoc ") + (error ? "1" : "0"));
  }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    std::string line = "start " + bytes_of(name) + " [";
    // The list begins with the element's own name, followed by attribute names and values in turn.
    // An attribute without a value adds only its name, so <a b> gives [a,b].
    for (uint32_t i = 0; i < attributes.get_length(); ++i)
      line += (i ? "," : "") + bytes_of(attributes.get(i));
    return add(line + "]");
  }
  bool end_element(const StrDescriptor& name) override { return add("end " + bytes_of(name)); }
  bool characters(const StrDescriptor& text) override { return add("chars " + bytes_of(text)); }

 private:
  bool add(const std::string& line) {
    // Logged before the decision, so a refused event also appears in the list.
    events.push_back(line);
    return static_cast<int>(events.size()) - 1 != refuse_at;
  }
};

struct Outcome {
  std::vector<std::string> events;
  int32_t error = 0;
  bool closed = false;

  std::string joined() const {
    std::string out;
    for (const std::string& e : events) out += e + "\n";
    return out;
  }
};

// Parses the document cut at the given positions (ascending).
Outcome parse_split(const std::string& doc, const std::vector<size_t>& cuts, int refuse_at = -1) {
  Recorder recorder;
  recorder.refuse_at = refuse_at;
  SAXParser parser(recorder);
  (void)parser.Initialize(0);  // a refusal shows in the parse error
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(doc.size());
  for (size_t end : ends) {
    // Write returns 0 for an empty piece as well as for a failure, so empty pieces must not reach
    // it or the loop would stop early.
    if (end == from) continue;
    const auto* bytes = reinterpret_cast<const unsigned char*>(doc.data()) + from;
    if (parser.Write(bytes, static_cast<uint32_t>(end - from)) == 0) break;
    from = end;
  }
  Outcome out;
  // Called even after a failed Write. The error is read afterwards, because Close can still raise
  // one, such as 8 for a document that ends inside a tag.
  out.closed = parser.Close();
  out.error = parser.get_parse_error();
  out.events = std::move(recorder.events);
  return out;
}

Outcome parse(const std::string& doc, int refuse_at = -1) {
  return parse_split(doc, {}, refuse_at);
}

// The events of the document fed whole, one byte at a time, and in every
// split in two, must all be the same.
void expect_split_invariant(const std::string& doc) {
  // The run in one piece is the yardstick. Cutting after each byte stops the parser in every state
  // it passes through, and the cuts in two vary how much comes before and after each stop.
  const Outcome whole = parse(doc);
  std::vector<size_t> every;
  for (size_t i = 1; i < doc.size(); ++i) every.push_back(i);
  const Outcome bytewise = parse_split(doc, every);
  EXPECT_EQ(bytewise.joined(), whole.joined()) << doc;
  EXPECT_EQ(bytewise.error, whole.error) << doc;
  for (size_t i = 1; i < doc.size(); ++i) {
    const Outcome two = parse_split(doc, {i});
    EXPECT_EQ(two.joined(), whole.joined()) << doc << " split at " << i;
    EXPECT_EQ(two.error, whole.error) << doc << " split at " << i;
  }
}

TEST(SAXParser, AttributesTextAndReferences) {
  const Outcome out = parse("<a x=\"1\" y='2'>t&amp;u</a>");
  EXPECT_TRUE(out.closed);
  EXPECT_EQ(out.error, 0);
  EXPECT_EQ(out.joined(), "startdoc\nstart a [a,x,1,y,2]\nchars t&u\nend a\nenddoc 0\n");
}

// Text on both sides of a comment, reference or CDATA section is joined into one chars event, and
// an empty CDATA section gives none. The parser does not match tags: </a junk> alone yields an end
// event, and an unclosed <a b> is no error.
TEST(SAXParser, EventSequences) {
  const struct {
    const char* doc;
    const char* events;  // between startdoc and enddoc 0
  } kCases[] = {
      {"<b/>", "start b [b]\nend b\n"},
      {"<?xml version=\"1.0\"?><a>x<!-- c -->y<![CDATA[<z>]]></a>",
       "start a [a]\nchars xy<z>\nend a\n"},
      // Text before a processing instruction or declaration is kept.
      {"<a>x<?pi d?>y<!D e>z</a>", "start a [a]\nchars xyz\nend a\n"},
      {"<a>&#x41;&#65;&AMP;&Lt;&gt;&apos;&quot;</a>",
       "start a [a]\nchars AA&<>'\"\n"
       "end a\n"},
      // Characters above U+FFFF are valid references.
      {"<a>&#x1F600;&#1114111;</a>",
       "start a [a]\nchars \xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\n"
       "end a\n"},
      {"<a>\n\t x </a>", "start a [a]\nchars \n\t x \nend a\n"},
      {"</a junk>", "end a\n"},
      {"<a b>", "start a [a,b]\n"},
      {"<a b=\"\" c='&lt;&#x22;'/>", "start a [a,b,,c,<\"]\nend a\n"},
      {"<a b='x\"y' c=\"x'y\">", "start a [a,b,x\"y,c,x'y]\n"},
      // ">" is valid inside a value.
      {"<a b='x>y'>", "start a [a,b,x>y]\n"},
      {"< a\n>", "start a [a]\n"},
      {"<a><![CDATA[]]]]></a>", "start a [a]\nchars ]]\nend a\n"},
      {"<a><![CDATA[]]></a>", "start a [a]\nend a\n"},
      {"<a><!-- <b> --- --></a>", "start a [a]\nend a\n"},
      {"<a:b c:d='1' e-f='2'>", "start a:b [a:b,c:d,1,e-f,2]\n"},
      {"t\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "chars t\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\n"},
  };
  for (const auto& c : kCases) {
    const Outcome out = parse(c.doc);
    EXPECT_EQ(out.error, 0) << c.doc;
    EXPECT_EQ(out.joined(), std::string("startdoc\n") + c.events + "enddoc 0\n") << c.doc;
  }
}

// The last three documents fail, so the error number and the events before it must not depend on
// the cuts either.
TEST(SAXParser, SameEventsForEverySplit) {
  const char* kDocs[] = {
      "<a x=\"1\" y='2'>t&amp;u</a>",
      "<?xml version=\"1.0\"?><a>x<!-- c -->y<![CDATA[<z>]]]></a>",
      "<r k='&#x4e2d;'>\xe4\xb8\xad\xc3\xa9&#x1F600;\xf0\x9f\x98\x80</r>",
      "<a><b/>x<?pi?>y</a >",
      "<a b=c>",        // error 4
      "<a>&nbsp;</a>",  // error 7
      "<a",             // error 8
  };
  for (const char* doc : kDocs) expect_split_invariant(doc);
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The tool fixtures, fed one byte at a time, give the events fed whole.
TEST(SAXParser, FixturesByteByByte) {
  const auto dir = std::filesystem::path(TEST_DATA_DIR) / "sax";
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string doc = read_file(entry.path());
    const Outcome whole = parse(doc);
    EXPECT_EQ(whole.error, 0) << entry.path();
    std::vector<size_t> every;
    for (size_t i = 1; i < doc.size(); ++i) every.push_back(i);
    EXPECT_EQ(parse_split(doc, every).joined(), whole.joined()) << entry.path();
    ++documents;
  }
  // Guards against a directory with too few documents, where the loop would pass while checking
  // little or nothing.
  EXPECT_GE(documents, 5);
}

// The document's end is judged by where it falls: inside a tag, comment or CDATA section it gives
// 8, but an unfinished reference such as &amp without its semicolon gives 7. Number references to
// 0, to surrogates such as D800 and to values above 10FFFF also give 7. Bytes that are not valid
// UTF-8 give 2.
TEST(SAXParser, Errors) {
  const struct {
    const char* doc;
    int32_t error;
  } kCases[] = {
      {"<a b=c>", 4},
      {"<a b c='1'>", 4},
      {"<a = \"1\">", 5},
      {"<a b=\"1\"\"2\">", 6},
      {"<a 1b='2'>", 3},
      {"<a b.c='1'>", 3},
      {"<a>&nbsp;</a>", 7},
      {"<a>AT&T</a>", 7},
      {"<a>&#0;</a>", 7},
      {"<a>&#xD800;</a>", 7},
      {"<a>&#x110000;</a>", 7},
      {"<a>&#;</a>", 7},
      {"<a>&amp</a>", 7},
      {"<a>& b</a>", 7},
      {"<a>x&amp", 7},
      {"<a", 8},
      {"<a>x<", 8},
      {"<a><!-- x", 8},
      {"<a><![CDATA[x", 8},
      {"<?xml", 8},
      {"<a b='1", 8},
      {"<>", 3},
      {"<1>", 3},
      {"<!-x>", 3},
      {"<![CDAT[x]]>", 3},
      {"<a b='<'>", 3},
      {"<a\x01>", 3},
      {"\x80<a/>", 2},
      {"<a>\xe4\xb8", 2},
  };
  for (const auto& c : kCases) {
    const Outcome out = parse(c.doc);
    EXPECT_FALSE(out.closed) << c.doc;
    EXPECT_EQ(out.error, c.error) << c.doc;
    // Stops here if nothing was recorded, since back() must not be called on an empty vector.
    ASSERT_FALSE(out.events.empty());
    EXPECT_EQ(out.events.back(), "enddoc 1") << c.doc;
  }
}

TEST(SAXParser, MultiByteCharacterSplitAcrossChunks) {
  // 1 + 2 bytes of a three-byte character arrive whole.
  const std::string doc = "<a>\xe4\xb8\xad</a>";
  const Outcome out = parse_split(doc, {4});
  EXPECT_EQ(out.error, 0);
  // Index 2 follows startdoc and the start of a. The character must arrive in one event, although
  // the first piece ended after its first byte.
  EXPECT_EQ(out.events[2], "chars \xe4\xb8\xad");
  // Continuation bytes with nothing pending.
  Recorder recorder;
  SAXParser parser(recorder);
  ASSERT_TRUE(parser.Initialize(0));
  const unsigned char stray[] = {0xB8, 0xAD, '<', 'a', '>'};
  // The chunk is refused as a whole, even though a sound tag follows the two bytes.
  EXPECT_EQ(parser.Write(stray, sizeof stray), 0u);
  EXPECT_EQ(parser.get_parse_error(), 2);
  // After an error no chunk is taken and Close fails.
  const unsigned char more[] = {'x'};
  EXPECT_EQ(parser.Write(more, 1), 0u);
  EXPECT_FALSE(parser.Close());
  EXPECT_EQ(recorder.events.back(), "enddoc 1");
}

TEST(SAXParser, HandlerRefusalIsError9) {
  // Events: 0 startdoc, 1 start a, 2 chars, 3 end a, 4 enddoc.
  for (int refuse = 0; refuse <= 3; ++refuse) {
    const Outcome out = parse("<a>x</a>", refuse);
    EXPECT_FALSE(out.closed) << refuse;
    EXPECT_EQ(out.error, 9) << refuse;
    // The refused event has index refuse and is the last ordinary one; the closing "enddoc 1"
    // makes the count refuse + 2.
    EXPECT_EQ(static_cast<int>(out.events.size()), refuse + 2) << refuse;
    EXPECT_EQ(out.events.back(), "enddoc 1");
  }
  // A refused end_document sets the error but keeps the result.
  const Outcome out = parse("<a/>", 3);
  // Event 3 of this shorter document is enddoc itself. By then everything has been delivered, so
  // Close still succeeds and only the error number tells of the refusal.
  EXPECT_TRUE(out.closed);
  EXPECT_EQ(out.error, 9);
}

TEST(SAXParser, LifecycleAndAbort) {
  Recorder recorder;
  SAXParser parser(recorder);
  const unsigned char doc[] = {'<', 'a', '/', '>'};
  EXPECT_EQ(parser.Write(doc, 4), 0u);  // not initialised
  EXPECT_FALSE(parser.Close());
  ASSERT_TRUE(parser.Initialize(0));
  // An empty chunk returns 0 like a failure but does no harm: the next Write takes all 4 bytes.
  EXPECT_EQ(parser.Write(doc, 0), 0u);  // empty chunk
  EXPECT_EQ(parser.Write(doc, 4), 4u);
  parser.Abort(42);
  // The error becomes 9 whatever number is passed to Abort.
  EXPECT_EQ(parser.get_parse_error(), 9);
  EXPECT_EQ(recorder.events.back(), "enddoc 1");
  // The same parser parses the next document; the error is gone.
  recorder.events.clear();
  ASSERT_TRUE(parser.Initialize(100));
  EXPECT_EQ(parser.Write(doc, 4), 4u);
  EXPECT_TRUE(parser.Close());
  // Four events are startdoc, start, end and enddoc; more would mean that something of the aborted
  // document was carried over.
  EXPECT_EQ(recorder.events.size(), 4u);
}

// Failing the Nth allocation, N = 0, 1, ...: the parse either succeeds with
// the full events or fails with error 1, never anything else.
TEST(SAXParser, AllocationFailure) {
  const std::string doc = "<a x=\"1\" y='&lt;2'>t&amp;u<b/><![CDATA[z]]>v</a>";
  // Worked out before any failure is injected, to serve as the yardstick.
  const std::string expected = parse(doc).joined();
  for (long n = 0;; ++n) {
    Outcome out;
    {
      AllocationFailureScope scope(n);
      std::vector<size_t> every;
      // Cuts at 1, 4, 7 and so on make the parser carry unfinished tokens from piece to piece, so
      // allocations made for them are failed too.
      for (size_t i = 1; i < doc.size(); i += 3) every.push_back(i);
      out = parse_split(doc, every);
    }
    if (out.error == 0) {
      EXPECT_EQ(out.joined(), expected);
      break;
    }
    EXPECT_EQ(out.error, 1) << n;
    // Keeps the loop, which has no limit of its own, from running on if no run ever succeeds.
    ASSERT_LT(n, 10000);
  }
}

// ---- Describer ----------------------------------------------------------------

StrDescriptor text_of(const char* s) {
  return StrDescriptor(s, static_cast<uint32_t>(std::strlen(s)));
}

// Parses the document with the handler; the parse error.
int32_t describe(ISAXDescriberContentHandler& handler, const std::string& doc,
                 bool* closed = nullptr) {
  SAXParser parser(handler);
  (void)parser.Initialize(0);  // a refusal shows in the parse error
  parser.Write(reinterpret_cast<const unsigned char*>(doc.data()),
               static_cast<uint32_t>(doc.size()));
  // The describer's check for open elements runs in end_document, so Close must come before the
  // error is read.
  const bool ok = parser.Close();
  if (closed) *closed = ok;
  return parser.get_parse_error();
}

class CountingCallback : public ICallback {
 public:
  // Keeps a reference to the log, which must outlive any call of execute. Callbacks sharing one
  // log show their order through their marks.
  CountingCallback(std::string& log, char mark) : log_(log), mark_(mark) {}
  void execute() override { log_ += mark_; }

 private:
  std::string& log_;
  char mark_;
};

// Only the text of x reaches the variable. The line break after the start tag and the text of the
// undescribed y are left out.
TEST(SAXDescriber, ContentGoesToTheCallersVariable) {
  ISAXDescriberContentHandler handler;
  ISAXDescriberNode* page = handler.get_root().get_new_child();
  ASSERT_NE(page, nullptr);
  page->set_name(text_of("pageSnapshot"));
  ISAXDescriberNode* x = page->get_new_child();
  ASSERT_NE(x, nullptr);
  x->set_name(text_of("x"));
  StrDescriptor value;
  ASSERT_TRUE(x->set_content_mapping(value));
  bool closed = false;
  EXPECT_EQ(describe(handler, "<pageSnapshot>\n <y>skip</y><x>1f</x></pageSnapshot>\n", &closed),
            0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(bytes_of(value), "1f");
  // The unknown element got a description of its own.
  EXPECT_NE(page->get_child(text_of("y")), nullptr);
  EXPECT_EQ(page->get_child(text_of("x")), x);
}

TEST(SAXDescriber, RefusesTextOutsideTheRootAndUnbalancedEnds) {
  // One handler serves all the documents below, so a refused one must not spoil the next.
  ISAXDescriberContentHandler handler;
  EXPECT_EQ(describe(handler, "junk<a/>"), 9);
  EXPECT_EQ(describe(handler, " \t\n<a/>\n"), 0);
  EXPECT_EQ(describe(handler, "<a></b>"), 9);
  // Elements left open: end_document refuses.
  bool closed = true;
  EXPECT_EQ(describe(handler, "<a>", &closed), 9);
  // Close reports success because the refusal came only from end_document; the error number alone
  // shows that an element was left open.
  EXPECT_TRUE(closed);
}

TEST(SAXDescriber, AttributesMarkupAndCallbacks) {
  ISAXDescriberContentHandler handler;
  ISAXDescriberNode* item = handler.get_root().get_new_child();
  item->set_name(text_of("item"));
  int size = 0;
  QLVColor color;
  StrDescriptor markup;
  // Mappings and callbacks made with new are handed over to the node; this test never deletes
  // them.
  EXPECT_TRUE(item->add_attribute_mapping(text_of("size"), new ValueMapping<int>(size)));
  EXPECT_TRUE(item->add_attribute_mapping(text_of("color"), new ValueMapping<QLVColor>(color)));
  item->set_markup_mapping(new StrDescriptorMapping(markup));
  std::string log;
  item->set_tag_callback(ISAXDescriberNode::kTagStart, new CountingCallback(log, 's'));
  item->set_tag_callback(ISAXDescriberNode::kTagAttributes, new CountingCallback(log, 'a'));
  item->set_tag_callback(ISAXDescriberNode::kTagEnd, new CountingCallback(log, 'e'));
  item->set_tag_callback(3, new CountingCallback(log, '?'));  // no such moment
  EXPECT_EQ(
      describe(handler, "<item size='-12' color=\"#FF8000\">a&lt;b<i k='&quot;'>c</i><br/></item>"),
      0);
  EXPECT_EQ(size, -12);
  // Red FF is the low byte and green 80 the next, so #FF8000 gives 255 + 128 * 256.
  EXPECT_EQ(color.get_value(), 255u + 128u * 256u);
  // The markup is written anew from the events, not copied: single quotes become double, special
  // characters are escaped again, and <br/> becomes a start and an end tag.
  EXPECT_EQ(bytes_of(markup),
            "<item size=\"-12\" color=\"#FF8000\">a&lt;b<i k=\"&quot;\">c</i><br></br></item>");
  // The marks give the order of the moments, start, attributes, end, and show that the callback
  // for number 3 never ran.
  EXPECT_EQ(log, "sae");
  EXPECT_TRUE(item->get_xml_content_value().is_empty());
}

TEST(SAXDescriber, MapValueConversions) {
  const struct {
    const char* text;
    uint32_t value;
  } kColors[] = {{"#FF8000", 0x0080FFu}, {"#00ff7f", 0x7FFF00u}, {"FF8000", 0},
                 {"#FF800", 0},          {"#GG8000", 0},         {"#FF80000", 0}};
  for (const auto& c : kColors) {
    QLVColor color;
    // A value other than 0 goes in first, so malformed text must actively reset the colour. That
    // covers a missing #, a wrong number of digits and a letter that is no hex digit.
    color.set_rgb(1, 2, 3);
    f_map_value(text_of(c.text), color);
    EXPECT_EQ(color.get_value(), c.value) << c.text;
  }
  int i = 7;
  f_map_value(text_of("42"), i);
  EXPECT_EQ(i, 42);
  f_map_value(text_of("4x"), i);
  // The whole text has to be a number; neither the leading 4 nor the old 42 is kept.
  EXPECT_EQ(i, 0);
  unsigned long ul = 0;
  // Too large for a signed 32-bit integer, so a conversion by way of int would not give this
  // value.
  f_map_value(text_of("4000000000"), ul);
  EXPECT_EQ(ul, 4000000000ul);
  long l = 0;
  f_map_value(text_of("-5"), l);
  EXPECT_EQ(l, -5);
}

TEST(SAXDescriber, NodeTree) {
  ISAXDescriberNode root;
  // Made with new because add_child hands the node to root, which then frees it.
  ISAXDescriberNode* a = new ISAXDescriberNode(text_of("a"), nullptr);
  EXPECT_TRUE(root.add_child(a));
  EXPECT_EQ(a->get_parent(), &root);
  EXPECT_FALSE(root.add_child(nullptr));
  ISAXDescriberNode* a2 = root.get_new_child();
  a2->set_name(text_of("a"));
  EXPECT_EQ(root.get_child(text_of("a")), a);  // the first of that name
  // Names are compared with regard to case.
  EXPECT_EQ(root.get_child(text_of("A")), nullptr);
  EXPECT_EQ(root.get_child_count(), 2u);
  // Replacing a content mapping destroys the old one (ASan checks).
  StrDescriptor first, second;
  ASSERT_TRUE(a->set_content_mapping(first));
  ASSERT_TRUE(a->set_content_mapping(second));
  a->add_content_value(text_of("v"));
  a->release_content_value();
  // The replaced mapping gets nothing; the text goes only to the mapping set last.
  EXPECT_TRUE(first.is_empty());
  EXPECT_EQ(bytes_of(second), "v");
  // An attribute without a mapping is ignored.
  a->set_attribute_value(text_of("none"), text_of("x"));
}

TEST(SAXDescriber, AllocationFailure) {
  const std::string doc = "<r><item size='3'>text</item><other a='1'>x</other></r>";
  for (long n = 0;; ++n) {
    // The tree is built anew for each run and before the scope opens, so failures strike only the
    // parsing and no results are carried over.
    ISAXDescriberContentHandler handler;
    ISAXDescriberNode* r = handler.get_root().get_new_child();
    r->set_name(text_of("r"));
    ISAXDescriberNode* item = r->get_new_child();
    item->set_name(text_of("item"));
    int size = 0;
    StrDescriptor content, markup;
    ASSERT_TRUE(item->add_attribute_mapping(text_of("size"), new ValueMapping<int>(size)));
    ASSERT_TRUE(item->set_content_mapping(content));
    r->set_markup_mapping(new StrDescriptorMapping(markup));
    int32_t error;
    {
      AllocationFailureScope scope(n);
      error = describe(handler, doc);
    }
    if (error == 0) {
      EXPECT_EQ(size, 3);
      EXPECT_EQ(bytes_of(content), "text");
      // The markup of r takes in its children, while item also delivers its own content: the two
      // mappings do not shut each other out.
      EXPECT_EQ(bytes_of(markup), "<r><item size=\"3\">text</item><other a=\"1\">x</other></r>");
      break;
    }
    // A failure in the parser itself gives 1; one inside the handler makes it refuse the event,
    // which the parser reports as 9.
    EXPECT_TRUE(error == 1 || error == 9) << n << " " << error;
    ASSERT_LT(n, 10000);
  }
}

}  // namespace
