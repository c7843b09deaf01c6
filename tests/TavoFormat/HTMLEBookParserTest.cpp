// The book markup parser: entity kinds, markup repair against the open-tag
// stack (implied end tags, refused tags, tables), attributes, script and
// CDATA content, joined text, the re-read limit, skipping an element's
// content, the saved state (layout, round trip, hostile records) and
// running out of memory at every allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/HTMLTagInfo.h"

namespace {

// The length is passed explicitly, so a zero byte inside the text would be compared like any other
// and no terminator is relied on.
std::string bytes(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

struct Book {
  // A piece of 0 opens the whole text at once. An empty text opens no piece at all, which is how
  // the recovery test gets a book with nothing to read.
  explicit Book(const std::string& text, size_t piece = 0) {
    if (piece == 0) piece = text.size() ? text.size() : 1;
    for (size_t at = 0; at < text.size(); at += piece) {
      const std::string p = text.substr(at, piece);
      EXPECT_TRUE(book.open(StrDescriptor(p.data(), static_cast<uint32_t>(p.size()))));
    }
  }
  EBookInMemory book;
};

// One entity in short form: "start CODE", "end CODE", "empty CODE" (then
// " CODE=VALUE" per attribute), "text X", "apart X", "space", "cdata X".
std::string describe(HTMLEBookParser& parser, int32_t kind) {
  // Texts, tags and attributes are read from the parser's current entity, so this has to run
  // before the next get_next_entity call.
  switch (kind) {
    case ENTITY_TEXT:
      return "text " + bytes(parser.get_text());
    case ENTITY_TEXT_ALT:
      return "apart " + bytes(parser.get_text());
    case ENTITY_CDATA:
      return "cdata " + bytes(parser.get_text());
    case ENTITY_SPACE:
      return "space";
    case ENTITY_TAG: {
      bool closing = false, empty = false;
      const uint32_t code = parser.get_tag(closing, empty);
      // Closing is tested before empty, so a tag flagged as both would be shown as "end".
      std::string s = std::string(closing ? "end "
                                  : empty ? "empty "
                                          : "start ") +
                      std::to_string(code);
      for (uint32_t i = 0; i < parser.attributes_count(); ++i)
        s += " " + std::to_string(parser.get_attribute(i)->code) + "=" +
             bytes(parser.get_attribute(i)->value);
      return s;
    }
    default:
      // A kind without a short form still leaves its number in the list, so a comparison fails
      // with something readable.
      return "kind " + std::to_string(kind);
  }
}

using Entities = std::vector<std::string>;

// The defaults are the set-up most tests use: tags checked against the open-tag stack, CDATA
// sections skipped, no rule for old books and no attributes from the XML declaration.
struct Options {
  bool cdata = false;
  bool legacy = false;
  bool xml = false;
  bool stack = true;
};

// Sets the options, attaches the book, calls init at position 0 and then reads to ENTITY_NONE. The
// book is borrowed by reference and must outlive the call.
Entities parse_book(EBookInMemory& book, Options options = {}) {
  HTMLEBookParser parser(options.stack, options.cdata);
  parser.set_legacy_version(options.legacy);
  parser.try_to_get_xml_encoding(options.xml);
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  Entities out;
  // The bound turns a parser that never reaches the end into a test failure instead of a hang.
  for (int guard = 0; guard < 10000; ++guard) {
    const int32_t kind = parser.get_next_entity();
    if (kind == ENTITY_NONE) return out;
    // ENTITY_ASK_AGAIN carries no content; it means that another call is needed, for example while
    // a tag waits behind implied end tags. Leaving it out keeps the expected lists to real
    // entities.
    if (kind != ENTITY_ASK_AGAIN) out.push_back(describe(parser, kind));
  }
  ADD_FAILURE() << "no end";
  return out;
}

// The returned strings are copies, so they stay valid after the local book is gone.
Entities parse(const std::string& text, Options options = {}, size_t piece = 0) {
  Book book(text, piece);
  return parse_book(book.book, options);
}

// Bodies are parsed under an open html and body because most tags are refused while the stack is
// empty. The prefix is 12 bytes long, so a body's first byte is at position 12 in the tests that
// check positions.
const std::string kOpen = "<html><body>";
const Entities kOpened = {"start 1", "start 2"};

Entities opened(Entities rest) {
  Entities all = kOpened;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// Tags appear by code, for example 31 for p, 40 for li, 44 to 46 for table, tr and td. A refused
// start tag leaves its text behind, and its end tag then finds nothing open: "<p nowrap>x</p>"
// gives just "text x". With "nowrap=1" the tag stays and only the unknown attribute goes. In the
// nested table the inner table tag is refused, so its tr closes the outer td and tr before opening
// a new row.
TEST(HTMLEBookParser, RepairsMarkupAgainstTheOpenTags) {
  struct Case {
    const char* name;
    // The markup that follows kOpen. In the script case "<b>" and "&amp;" stay as written; "</i"
    // interrupts the text without being reported, so the rest comes as a second text, ">d". In the
    // join case the first text takes "x" and five references, giving "xAAAAA", and the remaining
    // two start the next text.
    std::string body;
    // The entities after the two opening tags, which opened() puts in front.
    Entities expected;
  } cases[] = {
      {"p p", "<p>one<p>two", {"start 31", "text one", "end 31", "start 31", "text two"}},
      {"ul li li",
       "<ul><li>a<li>b</ul>",
       {"start 38", "start 40", "text a", "end 40", "start 40", "text b", "end 40", "end 38"}},
      {"stray i end", "<b>x</i>y</b>", {"start 18", "text x", "text y", "end 18"}},
      {"end of an empty element", "a</br>b<br>", {"text a", "text b", "empty 32"}},
      {"td in table", "<table><td>c</td></table>", {"start 44", "text c", "end 44"}},
      {"table rows and cells",
       "<table><tr><td>a<td>b</tr></table>",
       {"start 44", "start 45", "start 46", "text a", "end 46", "start 46", "text b", "end 46",
        "end 45", "end 44"}},
      {"nested table",
       "<table><tr><td><table><tr><td>x",
       {"start 44", "start 45", "start 46", "end 46", "end 45", "start 45", "start 46", "text x"}},
      {"a closing end tag closes what lies above",
       "<div><b><i>x</div>y",
       {"start 36", "start 18", "start 16", "text x", "end 16", "end 18", "end 36", "text y"}},
      {"dt closes dd",
       "<dl><dt>t<dd>d<dt>u</dl>",
       {"start 41", "start 42", "text t", "end 42", "start 43", "text d", "end 43", "start 42",
        "text u", "end 42", "end 41"}},
      {"unknown attribute without value", "<p nowrap>x</p>", {"text x"}},
      {"unknown attribute with value",
       "<p nowrap=1 align=left>x</p>",
       {"start 31 51=left", "text x", "end 31"}},
      {"known attribute without value",
       "<p class id=\"a\">x</p>",
       {"start 31 57= 92=a", "text x", "end 31"}},
      {"qlv:ignore", "<div qlv:ignore=\"1\">x</div>", {"text x"}},
      {"script",
       "<script>a<b>&amp;</i>d</script>e",
       {"start 49", "text a<b>&amp;", "text >d", "end 49", "text e"}},
      {"self-closed script", "<script/>x", {"empty 49", "text x"}},
      {"CDATA skipped", "a<![CDATA[x<y]]>b", {"text a", "text b"}},
      {"comments and declarations",
       "<!-- <p> -->a<!DOCTYPE x>b<?pi x?>c",
       {"text a", "text b", "text c"}},
      {"end tag attributes", "<p>x</p class=\"y\">z", {"start 31", "text x", "end 31", "text z"}},
      {"unknown tag", "<blink a=1>x</blink>", {"text x"}},
      {"bad tag starts", "<3 x>a<p =x>b<p \"v\">c", {"text a", "text b", "text c"}},
      {"value run after a name", "<p align x=y>z", {"start 31 51=", "text z"}},
      {"unquoted value before />", "<img src=a/b.gif/>", {"empty 50 56=a/b.gif"}},
      {"empty element marked closed", "<hr><img src=\"x\">", {"empty 33", "empty 50 56=x"}},
      {"table component not self-closed", "<table/><tr/>", {"start 44", "start 45"}},
      {"soft hyphen join",
       "soft&shy;ware x&shy; y",
       {"text software", "space", "text x", "space", "text y"}},
      {"entity join", "AT&T caf&eacute;s", {"text AT&T", "space", "text caf\xc3\xa9", "text s"}},
      {"combining mark join", "e\xcc\x81t\xcc\x81", {"text e\xcc\x81t\xcc\x81"}},
      {"at most five joins", "x&#65;&#65;&#65;&#65;&#65;&#65;&#65;", {"text xAAAAA", "text AA"}},
      // A reference that stands apart ends a join and gives its kind.
      {"references apart",
       "a&#10;&#32;b\xe6\x97\xa5",
       {"apart a ", "apart ", "text b", "apart \xe6\x97\xa5"}},
      {"30/30/10",
       std::string(70, 'w'),
       {"text " + std::string(30, 'w'), "text " + std::string(30, 'w'),
        "text " + std::string(10, 'w')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Entities expected = opened(c.expected);
    EXPECT_EQ(parse(kOpen + c.body), expected);
    // Pieces of 1, 2 and 5 bytes put buffer borders inside tags, references and multi-byte
    // characters. The entities must not depend on where the book is cut.
    for (size_t piece : {1, 2, 5}) EXPECT_EQ(parse(kOpen + c.body, {}, piece), expected) << piece;
  }
}

TEST(HTMLEBookParser, TopLevelTagsAndOptions) {
  // Only document parts and the root may open an empty stack; an object
  // may stand there alone.
  EXPECT_EQ(parse("<p>x</p><head>"), (Entities{"text x", "start 6"}));
  // The br is not reported: unlike the img, it may not stand on an empty stack.
  EXPECT_EQ(parse("<img src=a><br>"), (Entities{"empty 50 56=a"}));
  // Without the stack option nothing is checked.
  Options free;
  free.stack = false;
  // The stray end tags, which the repair cases drop, come through here as "end 16" and "end 32".
  EXPECT_EQ(parse("<p>x</i></br>", free), (Entities{"start 31", "text x", "end 16", "end 32"}));
  // CDATA reported.
  Options cdata;
  cdata.cdata = true;
  // The first "]]" is not followed by ">", so it belongs to the content, as does the "<".
  EXPECT_EQ(parse(kOpen + "<![CDATA[a]]b<c]]>", cdata), opened({"cdata a]]b<c"}));
  // Old books: a table needs the inline attribute.
  Options legacy;
  legacy.legacy = true;
  // The first table is refused, so its text remains and its end tag matches nothing. The second is
  // kept, with inline (60) reported with an empty value.
  EXPECT_EQ(parse(kOpen + "<table>x</table><table inline>y</table>", legacy),
            opened({"text x", "start 44 60=", "text y", "end 44"}));
  // The XML declaration read as an xml tag; xml tags not opened by "<?"
  // are dropped.
  Options xml;
  xml.xml = true;
  EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml>", xml),
            (Entities{"start 202 197=1.0 70=UTF-8"}));
  // Without the option the declaration still gives the xml tag, but without its attributes.
  EXPECT_EQ(parse("<?xml version=\"1.0\"?><xml>"), (Entities{"start 202"}));
}

// The end offsets are 6 for html, 12 for body, 16 for ul, 20 for the first li, 21 for "a", 25 for
// the second li, 26 for "b" and 31 for the ul end tag. That last tag finds an li still open, so it
// also gives a 4 at position 26, then the end of li and the end of ul, both at 31.
TEST(HTMLEBookParser, PendingEndTagsAndPositions) {
  const std::string text = kOpen + "<ul><li>a<li>b</ul>";
  Book book(text);
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  EXPECT_TRUE(parser.init(0, false));
  std::vector<int32_t> kinds;
  std::vector<int32_t> positions;
  // ENTITY_ASK_AGAIN is recorded here, unlike in parse_book, because the order and position of the
  // deferrals are what is being checked.
  for (int32_t kind = parser.get_next_entity(); kind != ENTITY_NONE;
       kind = parser.get_next_entity()) {
    // Starting from -1 makes a position that was never filled in show up in the comparison.
    int32_t position = -1;
    EXPECT_TRUE(parser.get_position(position));
    kinds.push_back(kind);
    positions.push_back(position);
  }
  // The second li is deferred behind the first one's end (4, reported at
  // the position before the second li).
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 2, 2, 2, 1, 4, 2, 2, 1, 4, 2, 2}));
  // The pending end tag is reported, last of its queue, at the position
  // after the deferred tag.
  EXPECT_EQ(positions, (std::vector<int32_t>{6, 12, 16, 20, 21, 21, 25, 25, 26, 26, 31, 31}));
  EXPECT_EQ(parser.get_cur_entity(), ENTITY_NONE);
}

TEST(HTMLEBookParser, InitElsewhereOpensHtmlAndBody) {
  const std::string text = kOpen + "<p class=\"c\">one two</p>";
  Book book(text);
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  // Position 20 is the "=" inside the p start tag, which runs from 12 to 25. The second argument
  // asks for recovery, so reading resumes after the tag's ">" rather than in the middle of an
  // attribute.
  EXPECT_TRUE(parser.init(20, true));
  ASSERT_EQ(parser.get_stack_count(), 2u);
  EXPECT_EQ(parser.get_stack_tag(0), HT_HTML);
  EXPECT_EQ(parser.get_stack_tag(1), HT_BODY);
  EXPECT_EQ(parser.get_stack_tag_group(0), 3);
  // Two tags are open, so index 2 is past the top of the stack and gives -1 rather than a group.
  EXPECT_EQ(parser.get_stack_tag_group(2), -1);
  // Recovery skips the rest of the p start tag.
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TEXT);
  EXPECT_EQ(bytes(parser.get_text()), "one");
  // The p end tag has no open p: refused.
  EXPECT_EQ(parser.get_next_entity(), ENTITY_SPACE);
  EXPECT_EQ(parser.get_next_entity(), ENTITY_TEXT);
  // The refused end tag shows up as a request to call again, not as an entity.
  EXPECT_EQ(parser.get_next_entity(), ENTITY_ASK_AGAIN);
  EXPECT_EQ(parser.get_next_entity(), ENTITY_NONE);
  // Recovery in a text without markup finds nothing after the start.
  Book empty("");
  parser.attach(&empty.book, 0);
  // Init reports the failed recovery through its result, so a caller has to check it before
  // reading on.
  EXPECT_FALSE(parser.init(5, true));
}

// In this text p starts at 12, "a" is at 15, video starts at 16, "b" is at 23, the video end tag
// runs from 24 to 32 and the p end tag from 32 to 36. The first seven reads stop just after the
// video end tag, with html, body and p open.
TEST(HTMLEBookParser, RereadLimitReportsTagsClosedWithoutStack) {
  const std::string text = kOpen + "<p>a<video>b</video></p><i>c";
  Book book(text);
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  EXPECT_TRUE(parser.init(0, false));
  Entities first;
  // The argument is evaluated before describe runs, so describe sees the entity just read. Nothing
  // is filtered here: an ENTITY_ASK_AGAIN would appear as "kind 4", so the number of calls is
  // checked too.
  for (int i = 0; i < 7; ++i) first.push_back(describe(parser, parser.get_next_entity()));
  EXPECT_EQ(first, opened({"start 31", "text a", "start 206", "text b", "end 206"}));
  const uint32_t depth = parser.get_stack_count();
  // Goes back to the p start tag without calling init, so the open-tag stack is kept. Pushing tags
  // again during the second reading would put p on the stack twice.
  parser.tweak_position(12);
  Entities again;
  for (int i = 0; i < 4; ++i) again.push_back(describe(parser, parser.get_next_entity()));
  // Before the limit: closed, no stack change; video keeps its flags.
  EXPECT_EQ(again, (Entities{"empty 31", "text a", "start 206", "text b"}));
  EXPECT_EQ(parser.get_stack_count(), depth);
  // From the limit on the stack is used again.
  Entities after;
  for (int32_t k = parser.get_next_entity(); k != ENTITY_NONE; k = parser.get_next_entity())
    if (k != ENTITY_ASK_AGAIN) after.push_back(describe(parser, k));
  // The p end tag is accepted because the p from the first reading is still open.
  EXPECT_EQ(after, (Entities{"end 206", "end 31", "start 16", "text c"}));
}

TEST(HTMLEBookParser, JunkTagContentSkipsNestedElements) {
  Book book(kOpen + "<div><div>x</div>y</div>z<br>");
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  EXPECT_TRUE(parser.init(0, false));
  // Reads html, body and the outer div, since junk_tag_content works on the current tag.
  for (int i = 0; i < 3; ++i) parser.get_next_entity();
  bool closing = false, empty = false;
  ASSERT_EQ(parser.get_tag(closing, empty), HT_DIV);
  // The inner div's end tag must not end the skipping: stopping there would make the next text "y"
  // instead of "z".
  EXPECT_EQ(parser.junk_tag_content(), 1);
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TEXT);
  EXPECT_EQ(bytes(parser.get_text()), "z");
  // On an empty tag it does nothing; at the end of the text it stops.
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
  EXPECT_EQ(parser.junk_tag_content(), 1);
  Book open(kOpen + "<div>never closed");
  parser.attach(&open.book, 0);
  // Attaching another book is followed by a new init, so nothing from the first book's stack takes
  // part in this reading.
  EXPECT_TRUE(parser.init(0, false));
  for (int i = 0; i < 3; ++i) parser.get_next_entity();
  // A result of 0 tells that the text ran out before the element was closed, against 1 when the
  // skipping finished.
  EXPECT_EQ(parser.junk_tag_content(), 0);
}

TEST(HTMLEBookParser, NumericAttributesAreCoded) {
  Book book(kOpen + "<p align=\"center\" width=\"10%\" filepos=XXX bgcolor=gray>");
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  EXPECT_TRUE(parser.init(0, false));
  // The third entity is the p start tag, whose attributes are queried below.
  for (int i = 0; i < 3; ++i) parser.get_next_entity();
  uint32_t value = 0;
  EXPECT_TRUE(parser.get_attr_value(HT_ALIGN, value));
  EXPECT_EQ(value, 3u);
  EXPECT_TRUE(parser.get_attr_value(HT_WIDTH, value));
  // The low bits hold the 10 (0x0A), but 0x20000000 is set as well, so a percentage cannot be
  // mistaken for a plain 10.
  EXPECT_EQ(value, 0x2000000Au);
  EXPECT_TRUE(parser.get_attr_value(HT_FILEPOS, value));
  // A filepos that is not a number still counts as present: the call succeeds and gives all ones.
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_TRUE(parser.get_attr_value(HT_BGCOLOR, value));
  // The colour name becomes one byte of 0x80 (128) each for red, green and blue.
  EXPECT_EQ(value, 0x808080u);
  // An attribute the tag does not have is told by the result, so the value must not be used
  // without checking it.
  EXPECT_FALSE(parser.get_attr_value(HT_HEIGHT, value));
  EXPECT_TRUE(parser.get_attribute(0)->complete);
}

// ---- Saved state ----------------------------------------------------------

std::vector<unsigned char> saved(HTMLEBookParser& parser) {
  QLVStream stream;
  EXPECT_TRUE(parser.save_state(stream));
  std::vector<unsigned char> out(stream.get_length());
  // The data pointer of an empty vector may be null, so nothing is read for an empty record.
  if (!out.empty()) {
    EXPECT_TRUE(stream.read(out.data(), stream.get_length()));
  }
  return out;
}

// A record starts with three big-endian 32-bit numbers: the position, the count N of open tags and
// the count Q of pending end tags. One byte per open tag follows, then one per pending tag. Here
// the position is 15 (the 12 bytes of kOpen plus "<p>"), N is 3, Q is 0 and the tags are 1, 2 and
// 31.
TEST(HTMLEBookParser, StateRecordLayout) {
  Book book(kOpen + "<p>x<p>y");
  HTMLEBookParser parser(true, false);
  parser.attach(&book.book, 0);
  EXPECT_TRUE(parser.init(0, false));
  for (int i = 0; i < 3; ++i) parser.get_next_entity();
  // Three open tags, nothing pending: 12 + 3 + 1 bytes.
  EXPECT_EQ(saved(parser),
            (std::vector<unsigned char>{0, 0, 0, 15, 0, 0, 0, 3, 0, 0, 0, 0, 1, 2, 31, 0}));
  // The second p closes the first (a pending end tag); the saved state
  // carries it, the position before the second p to read it again, and
  // the pending position.
  parser.get_next_entity();  // text x
  EXPECT_EQ(parser.get_next_entity(), ENTITY_ASK_AGAIN);
  // The position is 16, after "x". N is 3 and Q is 1, so 31 appears twice, once as the open p and
  // once as its pending end. The last four bytes are the pending position, 16 again, making 12 + 3
  // + 1 + 4 = 20 bytes.
  EXPECT_EQ(saved(parser), (std::vector<unsigned char>{0, 0, 0, 16, 0,  0,  0, 3, 0, 0,
                                                       0, 1, 1, 2,  31, 31, 0, 0, 0, 16}));
}

TEST(HTMLEBookParser, SavedStateRestartsAnywhere) {
  const std::string text =
      kOpen + "<p>x<ul><li>a<li>b</ul><script>s<i>t</i></script><table><tr><td>c</table>end";
  const Entities reference = parse(text);
  // Restart after every entity (but a script's text, after which the
  // parser waits for the script's end tag): the same entities follow.
  for (size_t stop = 1; stop < reference.size(); ++stop) {
    // The rfind from position 0 is a prefix test. It matches "text s<i>t", and the second
    // comparison matches the ">" left over from the i end tag inside the script.
    if (reference[stop - 1].rfind("text s", 0) == 0 || reference[stop - 1] == "text >") continue;
    Book book(text, 3);
    HTMLEBookParser parser(true, false);
    parser.attach(&book.book, 0);
    EXPECT_TRUE(parser.init(0, false));
    Entities seen;
    // Counts real entities, so the save can fall between a pending end tag and the tag deferred
    // behind it.
    while (seen.size() < stop) {
      const int32_t kind = parser.get_next_entity();
      // Also keeps the loop from running forever if the text ends before enough entities were
      // seen.
      ASSERT_NE(kind, ENTITY_NONE);
      if (kind != ENTITY_ASK_AGAIN) seen.push_back(describe(parser, kind));
    }
    QLVStream state;
    ASSERT_TRUE(parser.save_state(state));
    HTMLEBookParser next(true, false);
    next.attach(&book.book, 0);
    // Loading takes the place of init: the new parser gets its position, open tags and pending
    // tags from the record alone.
    ASSERT_TRUE(next.load_state(state));
    // The second parser appends to the same list, so an entity lost or repeated at the restart
    // makes it differ from the reference.
    for (int32_t kind = next.get_next_entity(); kind != ENTITY_NONE; kind = next.get_next_entity())
      if (kind != ENTITY_ASK_AGAIN) seen.push_back(describe(next, kind));
    // A restart inside text splits nothing (joins never span a save).
    EXPECT_EQ(seen, reference) << stop;
  }
}

TEST(HTMLEBookParser, HostileStateRecordsFailCleanly) {
  Book book(kOpen);
  struct Case {
    const char* name;
    // Each record is the 12-byte header and whatever tag bytes follow. "short" is one byte less
    // than a header. In "N + Q beyond" each count of 2 fits the three remaining bytes alone, but
    // their sum of 4 does not, so the counts have to be checked together, without overflowing.
    std::vector<unsigned char> record;
    // Whether load_state accepts the record. A bare header with both counts at 0 is enough, and a
    // missing pending position is tolerated.
    bool loads;
  } cases[] = {
      {"empty", {}, false},
      {"short", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"no tags", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"N beyond the bytes", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1}, false},
      {"Q beyond the bytes", {0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2}, false},
      {"N + Q beyond", {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3}, false},
      {"pending without position", {0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLVStream stream;
    if (!c.record.empty()) {
      ASSERT_TRUE(stream.write(c.record.data(), static_cast<uint32_t>(c.record.size())));
    }
    HTMLEBookParser parser(true, false);
    parser.attach(&book.book, 0);
    EXPECT_EQ(parser.load_state(stream), c.loads);
    // The parser reads on either way.
    for (int guard = 0; guard < 100 && parser.get_next_entity() != ENTITY_NONE; ++guard) {
    }
  }
}

// ---- Out of memory --------------------------------------------------------

// True when got is the tag line reference without one " CODE=VALUE".
bool drops_one_attribute(const std::string& reference, const std::string& got) {
  // Collects the offset of the space before each attribute; the first space is left out because it
  // precedes the tag code. For "start 31 51=center 92=x&y" the offsets are 8 and 18, and the
  // length 25 is added as the end of the last attribute. Cutting from 8 to 18 gives "start 31
  // 92=x&y"; cutting from 18 to 25 gives "start 31 51=center".
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < reference.size(); ++i)
    if (reference[i] == ' ' && isdigit(static_cast<unsigned char>(reference[i + 1])) &&
        reference.find('=', i) != std::string::npos && i > reference.find(' '))
      starts.push_back(i);
  starts.push_back(reference.size());
  for (size_t k = 0; k + 1 < starts.size(); ++k)
    if (reference.substr(0, starts[k]) + reference.substr(starts[k + 1]) == got) return true;
  return false;
}

TEST(HTMLEBookParser, EveryAllocationFailureEndsOrDropsCleanly) {
  const std::string text = kOpen +
                           "<p align=\"center\" id=\"x&amp;y\">caf&eacute; a&#65;b "
                           "<ul><li>one<li>two</ul><![CDATA[c]]><script>s</script>" +
                           std::string(40, 'w') + "</p>";
  Options cdata;
  cdata.cdata = true;
  // Parsed before any failure is injected, with the same piece size as the runs it is compared
  // with.
  const Entities reference = parse(text, cdata, 7);
  for (long n = 0; n < 400; ++n) {
    SCOPED_TRACE(n);
    // Built before the injection starts, so the failures hit the parser and not the set-up of the
    // book.
    Book book(text, 7);
    f_fail_allocation_after(n);
    // The counter is compared with its earlier value because it is not reset between rounds.
    const long before = f_injected_failures();
    const Entities got = parse_book(book.book, cdata);
    const bool failed = f_injected_failures() > before;
    // Switched off before the checks, so that they do not run with failures still being injected.
    f_fail_allocation_after(-1);
    if (!failed) {
      // Every allocation of the walk succeeded: the run is complete.
      EXPECT_EQ(got, reference);
      break;
    }
    // A failure may also leave no trace in the entities.
    if (got == reference) continue;
    // Either the stream ended early (a prefix), or one attribute was
    // dropped.
    const bool prefix =
        got.size() < reference.size() && std::equal(got.begin(), got.end(), reference.begin());
    bool one_dropped = false;
    if (got.size() == reference.size()) {
      size_t differing = 0;
      for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != reference[i]) {
          ++differing;
          one_dropped = drops_one_attribute(reference[i], got[i]);
        }
      // The flag holds the verdict on the last differing entity, so it counts only when exactly
      // one entity differs.
      one_dropped = one_dropped && differing == 1;
    }
    EXPECT_TRUE(prefix || one_dropped) << testing::PrintToString(got);
  }
}

TEST(HTMLEBookParser, AllocationFailureWhileLoadingState) {
  Book book(kOpen + "<p>x");
  for (long n = 0;; ++n) {
    // Made anew in each round, because loading reads from the stream and a failed attempt may have
    // used up part of it.
    QLVStream stream;
    const std::vector<unsigned char> record = {0, 0, 0, 15, 0, 0, 0, 3, 0, 0, 0, 0, 1, 2, 31, 0};
    ASSERT_TRUE(stream.write(record.data(), record.size()));
    HTMLEBookParser parser(true, false);
    parser.attach(&book.book, 0);
    // Covers load_state alone: the stream is written and the book attached before it. As n grows
    // the failure moves to a later allocation, until a load succeeds and ends the loop.
    f_fail_allocation_after(n);
    const bool loaded = parser.load_state(stream);
    f_fail_allocation_after(-1);
    if (loaded) {
      // A load that reports success must have restored the whole stack: html, body and p.
      EXPECT_EQ(parser.get_stack_count(), 3u);
      break;
    }
    // Stops the otherwise unbounded loop if loading never succeeds.
    ASSERT_LT(n, 50);
  }
}

}  // namespace
