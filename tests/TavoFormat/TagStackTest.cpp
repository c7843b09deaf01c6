// The tag stack: records built from a parser's tags, the walks and
// attribute cursors, copies, the saved state (layout, round trip over
// books, hostile records) and running out of memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "TagTestSupport.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagStack.h"
#include "support/TestPaths.h"

namespace {

using Attributes = std::vector<std::pair<uint32_t, std::string>>;

// Copies the whole word pool in order, bottom record first, so two stacks can be compared by
// content.
std::vector<uint32_t> words_of(const TagStack& stack) {
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < stack.get_word_count(); ++i) words.push_back(stack.word(i));
  return words;
}

std::vector<std::string> strings_of(const TagStack& stack) {
  std::vector<std::string> strings;
  for (uint32_t i = 0; i < stack.get_string_count(); ++i)
    strings.push_back(stack.string_at(i).cpp_str());
  return strings;
}

// Adds a tag the way a reader of a book would: the description is computed from the one on top,
// then both are pushed. On an empty stack the lookup fails and the parent stays a default
// description, which is why its result is ignored.
bool push(TagStack& stack, uint32_t code, const Attributes& attributes, int32_t position = 0) {
  FixedTag tag(code, attributes, position);
  CSSDescription parent;
  stack.get_css_description(parent, 0);
  CSSDescription description;
  // The function reports four flags that these tests do not use, but it needs somewhere to put
  // them.
  bool a = false, b = false, c = false, d = false;
  f_compute_new_css_description(tag, StyleSheet(), parent, description, a, b, c, d);
  return stack.add_tag(tag, description);
}

std::vector<unsigned char> bytes_of(QLVStream& stream) {
  std::vector<unsigned char> out(stream.get_length());
  // An empty vector may have a null data pointer, so nothing is read for a stream without bytes.
  if (!out.empty()) {
    EXPECT_TRUE(stream.read(out.data(), static_cast<uint32_t>(out.size())));
  }
  return out;
}

TEST(TagStack, RecordOfAParsedTag) {
  const std::string text = "<html><body><p align=center width=10% foo=bar>x";
  EBookInMemory book;
  ASSERT_TRUE(book.open(StrDescriptor(text.data(), static_cast<uint32_t>(text.size()))));
  HTMLEBookParser parser(true, false);
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  TagStack stack;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
    // The words come from the tag alone, so a default description is enough here.
    ASSERT_TRUE(stack.add_tag(parser, CSSDescription()));
  }
  // html and body: 3 words each; p: header, position, align and its value,
  // width and its value, trailer (the unknown attribute is dropped).
  const uint32_t p = HT_P | 7u << 16;
  // A record's length is in bits 16 to 23 of its header and the trailer repeats the header, which
  // lets a walk go down from the top. The position is the offset just after the tag: 6, 12, then
  // 12 + 34 = 46. An attribute with 0xFFFF in its high half is followed by its coded value, here 3
  // for center and 0x2000000A for 10%.
  EXPECT_EQ(words_of(stack),
            (std::vector<uint32_t>{HT_HTML | 3u << 16, 6, HT_HTML | 3u << 16, HT_BODY | 3u << 16,
                                   12, HT_BODY | 3u << 16, p, 46, HT_ALIGN | 0xFFFF0000u, 3,
                                   HT_WIDTH | 0xFFFF0000u, 0x2000000A, p}));
  EXPECT_EQ(stack.nb_elem(), 3u);
}

TEST(TagStack, WalksAndAttributeCursors) {
  TagStack stack;
  ASSERT_TRUE(push(stack, HT_HTML, {}, 6));
  ASSERT_TRUE(push(stack, HT_BODY, {{HT_BGCOLOR, "gray"}}, 12));
  // This record takes 7 words: header, position, one word each for the two texts, two for the
  // coded filepos, and the trailer. It starts at word 8, after 3 words of html and 5 of body.
  ASSERT_TRUE(push(stack, HT_A, {{HT_HREF, "#n"}, {HT_FILEPOS, "33"}, {HT_ID, "x"}}, 40));
  ASSERT_TRUE(push(stack, HT_I, {}, 50));
  EXPECT_EQ(stack.nb_elem(), 4u);
  uint32_t index = 0;
  // Depth counts from the top, starting at 0, so 1 is the a tag below i.
  ASSERT_TRUE(stack.get_tag_index_from_top(index, 1));
  EXPECT_EQ(stack.get_tag_name(index), HT_A);
  EXPECT_EQ(stack.get_tag_position(index), 40);
  EXPECT_EQ(stack.get_attr_count(index), 3u);
  std::vector<std::string> seen;
  // The cursor starts at kNoIndex, which stands for "before the first attribute". Each step has to
  // pass one word for a text and two for a coded value.
  for (uint32_t cursor = TagStack::kNoIndex; stack.get_next_attr_index(index, cursor);) {
    uint32_t value = 0;
    StrDescriptor text;
    const bool coded = stack.get_attr_value(cursor, value);
    // Exactly one of the two overloads succeeds on an attribute: a coded value is not turned into
    // text, nor a text into a number.
    EXPECT_NE(coded, stack.get_attr_value(cursor, text));
    seen.push_back(std::to_string(stack.get_attr_name(cursor)) + "=" +
                   (coded ? std::to_string(value) : text.cpp_str()));
  }
  // The attributes come back in the order of the tag, texts and coded values mixed.
  EXPECT_EQ(seen, (std::vector<std::string>{"97=#n", "59=33", "92=x"}));
  // Lookups by code, of the right kind only.
  uint32_t value = 0;
  StrDescriptor text;
  EXPECT_TRUE(stack.get_attr_value(index, HT_FILEPOS, value));
  EXPECT_EQ(value, 33u);
  EXPECT_FALSE(stack.get_attr_value(index, HT_HREF, value));
  EXPECT_TRUE(stack.get_attr_value(index, HT_ID, text));
  EXPECT_EQ(text.cpp_str(), "x");
  EXPECT_FALSE(stack.get_attr_value(index, HT_FILEPOS, text));
  // Walks.
  uint32_t next = 0, previous = 0, found = 0;
  ASSERT_TRUE(stack.get_next_index(index, next));
  EXPECT_EQ(stack.get_tag_name(next), HT_I);
  EXPECT_FALSE(stack.get_next_index(next, previous));
  ASSERT_TRUE(stack.get_previous_index(index, previous));
  EXPECT_EQ(stack.get_tag_name(previous), HT_BODY);
  // The same variable is input and output, so the walk must be able to replace the index it was
  // given.
  ASSERT_TRUE(stack.get_previous_index(previous, previous));
  EXPECT_EQ(previous, 0u);
  EXPECT_FALSE(stack.get_previous_index(0, previous));
  EXPECT_TRUE(stack.find_tag(HT_BODY, true, found));
  // The result is a word index, not a record number: body starts right after the three words of
  // html.
  EXPECT_EQ(found, 3u);
  EXPECT_TRUE(stack.find_tag(HT_HTML, false, found));
  EXPECT_EQ(found, 0u);
  EXPECT_FALSE(stack.find_tag(HT_P, true, found));
  // With four records the deepest valid depth is 3.
  EXPECT_FALSE(stack.get_tag_index_from_top(index, 4));
  // Descriptions by depth from the top.
  CSSDescription d;
  ASSERT_TRUE(stack.get_css_description(d, 1));
  ASSERT_NE(d.get_link(), nullptr);
  // The a tag has an href too, but its filepos decides the kind of link.
  EXPECT_EQ(d.get_link()->kind, LinkObj::KIND_FILEPOS);
  ASSERT_TRUE(stack.get_css_description(d, 0));
  // The i tag has no link of its own and shares the object of the a tag around it. Note the two
  // ways of counting: css_description_at(2) is the third record from the bottom,
  // get_css_description(d, 0) the top one.
  EXPECT_EQ(d.get_link(), stack.css_description_at(2)->get_link());
  EXPECT_FALSE(stack.get_css_description(d, 4));
  // Popping drops the record, its strings and its description's link use.
  LinkObj* link = stack.css_description_at(2)->get_link();
  // Holds the link past the pops below; without this reference reading the use count afterwards
  // could touch a freed object.
  link->add_ref();
  const int32_t uses = link->use_count;
  // The i record has to go first, so that the a record is on top when it is closed.
  stack.pop();
  stack.close_tag(HT_A);
  EXPECT_EQ(link->use_count, uses - 2);  // the two descriptions
  link->release();
  EXPECT_EQ(stack.nb_elem(), 2u);
  // Both strings belonged to the a tag; the colour of body is a coded value and takes no string.
  EXPECT_EQ(stack.get_string_count(), 0u);
  // Copies.
  TagStack copy(stack);
  EXPECT_EQ(words_of(copy), words_of(stack));
  TagStack moved;
  // Moving hands over the records and leaves the source empty, unlike the copy constructor above.
  moved.move_from(copy);
  EXPECT_TRUE(copy.is_empty());
  EXPECT_EQ(words_of(moved), words_of(stack));
  stack.empty();
  // Popping an empty stack does nothing, so callers need not check first.
  stack.pop();
  EXPECT_TRUE(stack.is_empty());
}

TEST(TagStack, EndAndSelfClosedTags) {
  TagStack stack;
  FixedTag end(HT_P, {});
  end.closing_ = true;
  EXPECT_TRUE(stack.add_tag(end, CSSDescription()));  // nothing to pop
  ASSERT_TRUE(push(stack, HT_HTML, {}));
  FixedTag br(HT_BR, {{HT_CLASS, "x"}});
  br.empty_ = true;
  // A self-closed tag is accepted but leaves no record, even when it has attributes, because
  // nothing can be nested in it.
  EXPECT_TRUE(stack.add_tag(br, CSSDescription()));
  EXPECT_EQ(stack.nb_elem(), 1u);
  // The end tag is for p while the one record is html, and still the stack ends empty: add_tag
  // takes off the top record without matching the codes.
  EXPECT_TRUE(stack.add_tag(end, CSSDescription()));
  EXPECT_TRUE(stack.is_empty());
}

// The record length has 8 bits, so a record may have at most 255 words. A coded attribute takes 2
// and the fixed part 3: 126 attributes make 255 words, 127 would make 257.
TEST(TagStack, AttributeCountLimit) {
  Attributes many;
  for (int i = 0; i < 127; ++i) many.push_back({HT_BORDER, std::to_string(i)});
  TagStack stack;
  ASSERT_TRUE(push(stack, HT_HTML, {}));
  // The tag is refused as a whole, not cut to fit, and the record below stays.
  EXPECT_FALSE(push(stack, HT_DIV, many));
  EXPECT_EQ(stack.nb_elem(), 1u);
  many.pop_back();
  ASSERT_TRUE(push(stack, HT_DIV, many));
  uint32_t index = 0;
  ASSERT_TRUE(stack.get_tag_index_from_top(index, 0));
  EXPECT_EQ(stack.get_record_length(index), 255u);
  EXPECT_EQ(stack.get_attr_count(index), 126u);
}

TEST(TagStack, SavedStateLayout) {
  TagStack stack;
  ASSERT_TRUE(push(stack, HT_HTML, {}, 6));
  // The id is 2 + 4 bytes of UTF-8 but 3 units of UTF-16, since the second character needs a
  // surrogate pair.
  ASSERT_TRUE(push(stack, HT_P, {{HT_ID, "\xc3\xa9\xf0\x9f\x98\x80"}, {HT_ALIGN, "left"}}, 9));
  QLVStream stream;
  ASSERT_TRUE(stack.save_state(stream));
  // Bits 24 and up of a header count the strings of its record, here 1 for the id. The align value
  // is coded and not counted.
  const uint32_t p = HT_P | 6u << 16 | 1u << 24;
  // Numbers are big-endian 32-bit words. First comes W = 9, the 3 + 6 words of both records, then
  // those words, then S = 1 string, B = 6 bytes and the encoding 65002. The string bytes follow in
  // UTF-16LE, filled up to a multiple of 4, and last the length of each string in units. B leaves
  // out the filling.
  const std::vector<unsigned char> expected = {0,
                                               0,
                                               0,
                                               9,  // W
                                               0,
                                               3,
                                               0,
                                               1,
                                               0,
                                               0,
                                               0,
                                               6,
                                               0,
                                               3,
                                               0,
                                               1,  // html
                                               static_cast<unsigned char>(p >> 24),
                                               6,
                                               0,
                                               31,  // p header
                                               0,
                                               0,
                                               0,
                                               9,
                                               0,
                                               0,
                                               0,
                                               92,
                                               0xFF,
                                               0xFF,
                                               0,
                                               51,
                                               0,
                                               0,
                                               0,
                                               1,
                                               static_cast<unsigned char>(p >> 24),
                                               6,
                                               0,
                                               31,  // trailer
                                               0,
                                               0,
                                               0,
                                               1,
                                               0,
                                               0,
                                               0,
                                               6,
                                               0,
                                               0,
                                               0xFD,
                                               0xEA,  // S, B, encoding
                                               0xE9,
                                               0,
                                               0x3D,
                                               0xD8,
                                               0x00,
                                               0xDE,  // é and U+1F600 in UTF-16LE
                                               0,
                                               0,  // padding
                                               0,
                                               0,
                                               0,
                                               3};  // its length in units
  EXPECT_EQ(bytes_of(stream), expected);
  // A string that is no UTF-8 writes nothing.
  ASSERT_TRUE(push(stack, HT_A, {{HT_HREF, "\xff"}}));
  QLVStream bad;
  // The strings have to be converted before the first word is written; otherwise a failure would
  // leave half a state in the stream.
  EXPECT_FALSE(stack.save_state(bad));
  EXPECT_EQ(bad.get_length(), 0u);
}

// Descriptions are not part of the saved state. Loading computes them again from the saved tags,
// bottom to top, so a book can be reopened with other settings.
TEST(TagStack, LoadRebuildsDescriptionsAgainstTheStyleSheet) {
  TagStack stack;
  ASSERT_TRUE(push(stack, HT_HTML, {}));
  ASSERT_TRUE(push(stack, HT_BODY, {}));
  // The face name has characters of three UTF-8 bytes each, so it must survive the way to UTF-16
  // and back.
  ASSERT_TRUE(push(stack, HT_FONT, {{HT_SIZE, "+1"}, {HT_FACE, "\xe6\x97\xa5\xe6\x9c\xac"}}));
  ASSERT_TRUE(push(stack, HT_A, {{HT_HREF, "#x"}}));
  QLVStream stream;
  ASSERT_TRUE(stack.save_state(stream));
  // Differs from the default sheet used while pushing, so a description that was merely carried
  // over would show the old values.
  StyleSheet bigger;
  bigger.defaults.character.size_step = 2;
  bigger.link_color = 0x123456;
  TagStack loaded;
  ASSERT_TRUE(loaded.load_state(stream, bigger));
  EXPECT_EQ(words_of(loaded), words_of(stack));
  EXPECT_EQ(strings_of(loaded), strings_of(stack));
  CSSDescription top;
  ASSERT_TRUE(loaded.get_css_description(top, 0));
  // The step of 2 from the new sheet plus the font tag's +1; the a tag on top inherits it.
  EXPECT_EQ(top.character.size_step, 3);
  EXPECT_EQ(top.character.text_color, 0x123456u);
  ASSERT_NE(top.get_link(), nullptr);
  EXPECT_EQ(top.get_link()->texts[0].cpp_str(), "#x");
}

// Saving the stack at every tag of a text and loading it against the same
// style sheet gives the same words, strings and descriptions.
void round_trip_every_tag(const std::string& text) {
  EBookInMemory book;
  ASSERT_TRUE(book.open(StrDescriptor(text.data(), static_cast<uint32_t>(text.size()))));
  HTMLEBookParser parser(true, false);
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  // Both sides must use this one sheet, or the descriptions would differ for reasons that have
  // nothing to do with saving.
  const StyleSheet sheet;
  TagStack stack;
  int checked = 0;
  for (int32_t kind = parser.get_next_entity(); kind != ENTITY_NONE;
       kind = parser.get_next_entity()) {
    if (kind != ENTITY_TAG) continue;
    // The first record inherits from the sheet's defaults; once the stack has records, the top
    // description replaces them.
    CSSDescription parent = sheet.defaults;
    stack.get_css_description(parent, 0);
    CSSDescription description;
    bool a = false, b = false, c = false, d = false;
    // Has to run before add_tag, which changes the top of the stack and so the parent.
    f_compute_new_css_description(parser, sheet, parent, description, a, b, c, d);
    ASSERT_TRUE(stack.add_tag(parser, description));
    QLVStream stream;
    ASSERT_TRUE(stack.save_state(stream));
    TagStack loaded;
    // Only stacks that start with html and body (or body) load: the head
    // is never a page start.
    uint32_t second = 0;
    // Depth nb_elem() - 2 is the second record from the bottom: with 5 records, depth 3. The test
    // for fewer than two comes first, because the unsigned subtraction would wrap.
    const bool in_body =
        stack.nb_elem() < 2 ||
        (stack.get_tag_index_from_top(second, stack.nb_elem() - 2) &&
         (stack.get_tag_name(second) == HT_BODY || stack.get_tag_name(second) == HT_HTML));
    if (!in_body) {
      EXPECT_FALSE(loaded.load_state(stream, sheet));
      EXPECT_TRUE(loaded.is_empty());
      continue;
    }
    // For an empty stack either result is accepted, but the comparisons below still apply.
    ASSERT_TRUE(loaded.load_state(stream, sheet) || stack.is_empty());
    ASSERT_EQ(words_of(loaded), words_of(stack));
    ASSERT_EQ(strings_of(loaded), strings_of(stack));
    for (uint32_t r = 0; r < stack.nb_elem(); ++r) {
      const CSSDescription& x = *stack.css_description_at(r);
      const CSSDescription& y = *loaded.css_description_at(r);
      ASSERT_EQ(x.display, y.display);
      ASSERT_EQ(x.break_kind, y.break_kind);
      ASSERT_EQ(x.block_kind, y.block_kind);
      ASSERT_EQ(x.character.size_step, y.character.size_step);
      ASSERT_EQ(x.character.style, y.character.style);
      ASSERT_EQ(x.character.face, y.character.face);
      ASSERT_EQ(x.character.text_color, y.character.text_color);
      ASSERT_EQ(x.character.background_color, y.character.background_color);
      ASSERT_EQ(x.character.language, y.character.language);
      // Loading builds its own link objects, so the pointers cannot be compared. First both sides
      // must agree on having a link, then the contents are compared.
      ASSERT_EQ(x.get_link() != nullptr, y.get_link() != nullptr);
      if (x.get_link()) {
        ASSERT_EQ(x.get_link()->kind, y.get_link()->kind);
        ASSERT_EQ(x.get_link()->texts[0], y.get_link()->texts[0]);
      }
      const SParagraphContext& p = x.paragraph;
      const SParagraphContext& q = y.paragraph;
      // The paragraph fields are gathered into two vectors so that one check prints all of them on
      // a difference. The cast lets list_start into the braced list without a narrowing error.
      ASSERT_EQ(std::vector<uint32_t>({p.left_margin, p.indent, p.right_margin, p.space_before,
                                       p.space_after, p.alignment, p.list_style,
                                       static_cast<uint32_t>(p.list_start), p.surface_flags,
                                       p.block_background, p.border_color}),
                std::vector<uint32_t>({q.left_margin, q.indent, q.right_margin, q.space_before,
                                       q.space_after, q.alignment, q.list_style,
                                       static_cast<uint32_t>(q.list_start), q.surface_flags,
                                       q.block_background, q.border_color}));
      ASSERT_EQ(x.table_background, y.table_background);
    }
    ++checked;
  }
  // Guards against a test that passes without comparing anything, for instance when the parser
  // stops early. Stacks in the head are not counted.
  EXPECT_GT(checked, 10);
}

TEST(TagStack, RoundTripAtEveryTag) {
  // The sample mixes coded values with texts, has a relative font size, a short colour, a face
  // name outside ASCII, list items without end tags and a link with filepos.
  round_trip_every_tag(
      "<html><body bgcolor=\"#eeeeee\" lang=\"de\"><h1 id=\"top\" title=\"Anfang\">Kopf</h1>"
      "<div bgcolor=red border=1><p align=center width=\"2em\">x<a href=\"#n\" id=\"BUY\">y</a>"
      "<font size=\"+2\" color=\"#123\" face=\"\xc3\xa9t\xc3\xa9\">z</font></p></div>"
      "<ol><li value=\"4\">a<li>b</ol><table bgcolor=navy><tr><td align=right>c</td></tr>"
      "</table><blockquote><dl><dt>t<dd>d</dl></blockquote><p><a name=\"n\" filepos=12>q</a>"
      "<sub>1</sub><sup>2</sup></p></body></html>");
}

TEST(TagStack, RoundTripAtEveryTagOfTheFixtureBooks) {
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TEST_DATA_DIR) / "v7markup")) {
    SCOPED_TRACE(entry.path().string());
    // Binary mode keeps line ends as they are; translating them would shift the tag positions.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    round_trip_every_tag(text);
  }
}

// Each case breaks one rule of the saved layout, next to a few sound states that must load. A
// failed load has to leave nothing behind, neither its own partial data nor the earlier records.
TEST(TagStack, HostileStatesFailAndLeaveTheStackEmpty) {
  // Builds a state from 32-bit words, highest byte first, as save_state writes them.
  auto be = [](std::vector<uint32_t> words) {
    std::vector<unsigned char> out;
    for (uint32_t w : words)
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(w >> s));
    return out;
  };
  // The smallest record: header, position and trailer, with no strings.
  const uint32_t html = HT_HTML | 3u << 16;
  const uint32_t body = HT_BODY | 3u << 16;
  const uint32_t div = HT_DIV | 3u << 16;
  // Four words and one string: the third word is an attribute with its string index in the high
  // half.
  const uint32_t a1 = HT_A | 4u << 16 | 1u << 24;
  struct Case {
    const char* name;
    // The words run W, records, S, B, encoding, string bytes, lengths. In "W beyond the bytes" the
    // count times 4 is exactly 2^32, which would wrap to 0 in 32 bits and pass a careless size
    // check. The word 0x61000000 is "a" in UTF-16LE with two bytes of filling, so B is 2 and the
    // length 1.
    std::vector<unsigned char> record;
    bool loads;
  } cases[] = {
      {"empty stream", {}, false},
      {"no records", be({0, 0, 0, 65002}), true},
      {"html body", be({6, html, 0, html, body, 0, body, 0, 0, 65002}), true},
      {"W beyond the bytes", be({0x40000000, html, 0, html, 0, 0, 65002}), false},
      {"short counts", be({3, html, 0, html, 0}), false},
      {"length 0", be({3, HT_HTML, 0, HT_HTML, 0, 0, 65002}), false},
      {"length past W", be({3, HT_HTML | 4u << 16, 0, HT_HTML | 4u << 16, 0, 0, 65002}), false},
      {"trailer differs", be({3, html, 0, body, 0, 0, 65002}), false},
      {"records end before W", be({4, html, 0, html, 0, 0, 0, 65002}), false},
      {"coded attribute cut",
       be({4, HT_HTML | 4u << 16, 0, 0xFFFF0033u, HT_HTML | 4u << 16, 0, 0, 65002}), false},
      {"first record a div", be({3, div, 0, div, 0, 0, 65002}), false},
      {"html then div", be({6, html, 0, html, div, 0, div, 0, 0, 65002}), false},
      {"body then div", be({6, body, 0, body, div, 0, div, 0, 0, 65002}), true},
      {"string index beyond S",
       be({4, a1 | 0, 0, HT_HREF | 1u << 16, a1, 1, 2, 65002, 0x61000000, 1}), false},
      {"string count differs",
       be({4, HT_BODY | 4u << 16, 0, HT_HREF, HT_BODY | 4u << 16, 1, 2, 65002, 0x61000000, 1}),
       false},
      {"B beyond the bytes",
       be({4, HT_BODY | 4u << 16 | 1u << 24, 0, HT_HREF, HT_BODY | 4u << 16 | 1u << 24, 1,
           0x7FFFFFFF, 65002}),
       false},
      {"length beyond B",
       be({4, HT_BODY | 4u << 16 | 1u << 24, 0, HT_HREF, HT_BODY | 4u << 16 | 1u << 24, 1, 2, 65002,
           0x61000000, 2}),
       false},
      {"lone surrogate",
       be({4, HT_BODY | 4u << 16 | 1u << 24, 0, HT_HREF, HT_BODY | 4u << 16 | 1u << 24, 1, 2, 65002,
           0x00D80000, 1}),
       false},
      {"unknown encoding",
       be({4, HT_BODY | 4u << 16 | 1u << 24, 0, HT_HREF, HT_BODY | 4u << 16 | 1u << 24, 1, 2, 1252,
           0x61000000, 1}),
       false},
      {"one string",
       be({4, HT_BODY | 4u << 16 | 1u << 24, 0, HT_HREF, HT_BODY | 4u << 16 | 1u << 24, 1, 2, 65002,
           0x61000000, 1}),
       true},
      {"pool could not grow",
       be({4, HT_BODY | 4u << 16, 0, HT_HREF | 0xFFFF0000u, HT_BODY | 4u << 16, 0, 0, 65002}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLVStream stream;
    if (!c.record.empty()) {
      ASSERT_TRUE(stream.write(c.record.data(), static_cast<uint32_t>(c.record.size())));
    }
    TagStack stack;
    // The stack starts with a record and a string, so the checks for emptiness show that a failed
    // load cleared them.
    ASSERT_TRUE(push(stack, HT_HTML, {{HT_ID, "old"}}));
    EXPECT_EQ(stack.load_state(stream, StyleSheet()), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(stack.is_empty());
      EXPECT_EQ(stack.get_word_count(), 0u);
      EXPECT_EQ(stack.get_string_count(), 0u);
    }
    // Walks over whatever loaded end.
    uint32_t index = 0;
    // A wrong record length could send a walk round in circles; the bound reports that. The
    // attribute count is called just to see that it returns.
    for (uint32_t n = 0; stack.get_tag_index_from_top(index, n); ++n) {
      EXPECT_LT(n, 100u);
      stack.get_attr_count(index);
    }
  }
}

TEST(TagStack, PoolIndexOfAFailedGrowthReadsAsNoValue) {
  // A record that saved a string attribute when the pool could not grow:
  // 0xFFFF as its index (the pool holds no string for it).
  const uint32_t body = HT_BODY | 4u << 16;
  TagStack stack;
  QLVStream stream;
  // One body record whose href points at string 0xFFFE while S is 0.
  const uint32_t words[] = {4, body, 0, HT_HREF | 0xFFFE0000u, body, 0, 0, 65002};
  ASSERT_TRUE(stream.writeb(words, 8));
  // An index of 0xFFFE is beyond S: refused.
  EXPECT_FALSE(stack.load_state(stream, StyleSheet()));
  // The same stack is used again after the refused load, which shows that it is left empty but
  // working.
  ASSERT_TRUE(push(stack, HT_BODY, {{HT_HREF, "x"}}));
  uint32_t index = 0, cursor = TagStack::kNoIndex;
  ASSERT_TRUE(stack.get_tag_index_from_top(index, 0));
  ASSERT_TRUE(stack.get_next_attr_index(index, cursor));
  StrDescriptor text;
  EXPECT_TRUE(stack.get_attr_value(cursor, text));
  EXPECT_EQ(text.cpp_str(), "x");
}

// Fails each allocation in turn until the call gets through. Adding a tag must then leave the
// stack as it was, while loading must leave it empty, since the old records are gone by design.
TEST(TagStack, AllocationFailuresLeaveTheStackUnchangedOrEmpty) {
  TagStack base;
  ASSERT_TRUE(push(base, HT_HTML, {}));
  ASSERT_TRUE(push(base, HT_BODY, {{HT_ID, "b"}}));
  QLVStream saved;
  ASSERT_TRUE(base.save_state(saved));
  const std::vector<uint32_t> before = words_of(base);
  for (long n = 0;; ++n) {
    TagStack stack;
    // The copy, the tag and the description are made before the failure is armed, so the count n
    // covers the allocations of add_tag.
    ASSERT_TRUE(stack.copy(base));
    FixedTag tag(HT_P, {{HT_ID, "p"}, {HT_ALIGN, "left"}, {HT_CLASS, "c"}});
    CSSDescription description;
    f_fail_allocation_after(n);
    const bool added = stack.add_tag(tag, description);
    // Switched off before any check, because the vectors and the test macros allocate too.
    f_fail_allocation_after(-1);
    // The first success means that n is past the last allocation of the call, so each point of
    // failure has been tried.
    if (added) {
      EXPECT_EQ(stack.nb_elem(), 3u);
      break;
    }
    EXPECT_EQ(words_of(stack), before);
    EXPECT_EQ(stack.nb_elem(), 2u);
    // Ends the loop if the call keeps failing for a reason other than the armed allocation.
    ASSERT_LT(n, 100);
  }
  for (long n = 0;; ++n) {
    QLVStream stream;
    // Each pass reads its own copy, so a stream left half read by a failed load is not used again.
    ASSERT_TRUE(stream.copy(saved));
    TagStack stack;
    // Old content that a failed load has to clear; a stack empty from the start would prove
    // nothing.
    ASSERT_TRUE(push(stack, HT_HTML, {}));
    f_fail_allocation_after(n);
    const bool loaded = stack.load_state(stream, StyleSheet());
    f_fail_allocation_after(-1);
    if (loaded) {
      EXPECT_EQ(words_of(stack), before);
      break;
    }
    EXPECT_TRUE(stack.is_empty());
    ASSERT_LT(n, 100);
  }
}

}  // namespace
