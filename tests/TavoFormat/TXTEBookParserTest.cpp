// The plain-text book parser: the HTML-like entity sequence of a flow
// (tags, words, spaces with expanded tabs, line breaks), starting inside
// the flow, saved and loaded states, clones, buffers given back, memory
// failure and hostile text.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/TXTEBookParser.h"
#include "TextBookSupport.h"

namespace {

// A book held in memory, one piece per string; counts the buffers given
// back.
class PiecesBook : public EBookInMemory {
 public:
  // Each piece goes in through its own open() call, by pointer and length, so zero bytes inside a
  // piece survive. EXPECT_TRUE is used because the ASSERT macros return from the function, which a
  // constructor does not allow.
  explicit PiecesBook(const std::vector<std::string>& pieces) {
    for (const std::string& p : pieces) EXPECT_TRUE(open(StrDescriptor(p.data(), p.size())));
  }
  // Counts calls, then forwards to the base class so the book still does its normal bookkeeping.
  void free_buffer(uint16_t id) override {
    ++freed;
    EBookInMemory::free_buffer(id);
  }
  int freed = 0;
};

// A book that has no text to give.
class EmptyHandedBook : public EBookInMemory {
 public:
  // Refuses every request, which forces the parser through its path for a failed buffer read.
  bool get_buffer(int32_t, SBuffer&, uint32_t, bool) override { return false; }
};

// Copies by length, so zero bytes are kept and the result no longer depends on what the parser
// does with its text afterwards.
std::string bytes(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

// The current entity: "<TAG>", "</TAG>", "<TAG/>", "T:text", "S" (a
// breakable space), "0" (none).
std::string describe(TXTEBookParser& parser, int32_t kind) {
  bool closing = false;
  bool empty = false;
  switch (kind) {
    case ENTITY_TEXT:
      return "T:" + bytes(parser.get_text());
    case ENTITY_SPACE:
      return "S";
    case ENTITY_TAG: {
      const uint32_t tag = parser.get_tag(closing, empty);
      // A tag other than these three becomes "?", so it fails the comparison instead of passing
      // for a known one.
      const char* name = tag == TAG_HTML   ? "HTML"
                         : tag == TAG_BODY ? "BODY"
                         : tag == TAG_BR   ? "BR"
                                           : "?";
      return std::string(closing ? "</" : "<") + name + (empty ? "/>" : ">");
    }
    default:
      // ENTITY_NONE ends up here and prints as "0", the end marker in the expected lists.
      return std::to_string(kind);
  }
}

// Every entity up to and including the first 0.
std::vector<std::string> entities(TXTEBookParser& parser) {
  std::vector<std::string> out;
  // The cap turns a parser that never reports its end into a failed test instead of a hang.
  for (int guard = 0; guard < 10000; ++guard) {
    const int32_t kind = parser.get_next_entity();
    // Checked on every read, so each test that uses this helper also proves that the returned and
    // the stored entity agree.
    EXPECT_EQ(kind, parser.get_cur_entity());
    out.push_back(describe(parser, kind));
    if (kind == ENTITY_NONE) return out;
  }
  ADD_FAILURE() << "no end";
  return out;
}

using Entities = std::vector<std::string>;

// The entities of a flow held in the given pieces.
Entities parse(const std::vector<std::string>& pieces) {
  // The parser keeps a pointer to the book, so the book is declared first and therefore destroyed
  // last.
  PiecesBook book(pieces);
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  return entities(parser);
}

// Takes its argument by value, so the caller's list stays as it was. An empty body gives the four
// tags and "0".
Entities wrapped(Entities body) {
  body.insert(body.begin(), {"<HTML>", "<BODY>"});
  body.insert(body.end(), {"</BODY>", "</HTML>", "0"});
  return body;
}

// A run of blanks yields its width less one as visible text, then one breakable space. Tabs
// advance to the next multiple of 8: after "abc" the column is 3, so one tab is 5 wide (4 visible
// plus S) and two tabs reach 16, 13 wide (12 plus S). At column 7 the tab is 1 wide, so only S
// remains. In "a \t b" the columns run 1, 2, 8, 9, which is 8 wide and gives 7 plus S.
TEST(TXTEBookParser, FlowBecomesHtmlBodyWordsSpacesAndBreaks) {
  struct Case {
    const char* name;
    // Where the pieces split matters: a CR LF pair or a three-byte character cut by a boundary
    // must read the same as when it is whole. Words are cut at 30 bytes, so 45 letters give 30 and
    // 15.
    std::vector<std::string> pieces;
    Entities body;
  } cases[] = {
      {"two spaces, a line feed", {"ab  cd\n"}, {"T:ab", "T: ", "S", "T:cd", "<BR/>"}},
      {"one space", {"ab cd"}, {"T:ab", "S", "T:cd"}},
      {"CR LF is one break, LF LF two",
       {"a\r\nb\n\nc"},
       {"T:a", "<BR/>", "T:b", "<BR/>", "<BR/>", "T:c"}},
      {"LF CR is one break, CR CR two",
       {"a\n\rb\r\rc"},
       {"T:a", "<BR/>", "T:b", "<BR/>", "<BR/>", "T:c"}},
      {"CR LF across buffers", {"a\r", "\nb"}, {"T:a", "<BR/>", "T:b"}},
      {"tab at column 3", {"abc\tx"}, {"T:abc", "T:    ", "S", "T:x"}},
      {"two tabs at column 3", {"abc\t\tx"}, {"T:abc", "T:" + std::string(12, ' '), "S", "T:x"}},
      {"tab at column 7 is only the breakable space", {"abcdefg\tx"}, {"T:abcdefg", "S", "T:x"}},
      {"spaces and a tab", {"a \t b"}, {"T:a", "T:" + std::string(7, ' '), "S", "T:b"}},
      {"column restarts after a break",
       {"abcdefghij\n\tx"},
       {"T:abcdefghij", "<BR/>", "T:" + std::string(7, ' '), "S", "T:x"}},
      {"45 letters in two pieces",
       {std::string(45, 'q')},
       {"T:" + std::string(30, 'q'), "T:" + std::string(15, 'q')}},
      {"word across buffers", {"wo", "rd\xE2", "\x82\xAC!"}, {"T:word\xE2\x82\xAC!"}},
      {"control bytes are skipped",
       {std::string("a\x01", 2) + std::string("\0\x1F b", 4)},
       {"T:a", "S", "T:b"}},
      {"a control byte inside a word splits it",
       {"a\x01"
        "b"},
       {"T:a", "T:b"}},
      {"only carriage returns", {"\r\r\r"}, {"<BR/>", "<BR/>", "<BR/>"}},
      {"only control bytes", {std::string("\x02\x03\0", 3)}, {}},
      {"empty flow", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.pieces), wrapped(c.body));
  }
}

TEST(TXTEBookParser, ColumnsCountBytesOfWordsAndExpandedSpaces) {
  PiecesBook book({"abc\t\tx\xE2\x82\xAC", "  y\n\tz"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  struct Step {
    std::string entity;
    // The column after the entity has been read. The x with its three-byte character adds 4 (16 to
    // 20), so bytes are counted and not characters. The blanks at the start of the second piece
    // continue from 20, a break resets to 0, and closing tags leave the column alone.
    uint32_t column;
  } steps[] = {{"<HTML>", 0},
               {"<BODY>", 0},
               {"T:abc", 3},
               {"T:" + std::string(12, ' '), 15},
               {"S", 16},
               {"T:x\xE2\x82\xAC", 20},
               {"T: ", 21},
               {"S", 22},
               {"T:y", 23},
               {"<BR/>", 0},
               {"T:" + std::string(7, ' '), 7},
               {"S", 8},
               {"T:z", 9},
               {"</BODY>", 9}};
  for (const Step& s : steps) {
    // The argument is evaluated before describe() runs, so the parser has already moved on when
    // its text or tag is read.
    EXPECT_EQ(describe(parser, parser.get_next_entity()), s.entity);
    EXPECT_EQ(parser.get_column(), s.column) << s.entity;
  }
}

TEST(TXTEBookParser, TagsAndTheTagDescriberView) {
  PiecesBook book({"a\n"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_EQ(parser.get_book(), &book);
  EXPECT_EQ(parser.get_flow(), 0u);
  EXPECT_TRUE(parser.init(0, false));
  struct Step {
    int32_t kind;
    uint32_t tag;
    bool closing;
    bool empty;
  } steps[] = {{ENTITY_TAG, TAG_HTML, false, false}, {ENTITY_TAG, TAG_BODY, false, false},
               {ENTITY_TEXT, 0, false, false},       {ENTITY_TAG, TAG_BR, false, true},
               {ENTITY_TAG, TAG_BODY, true, false},  {ENTITY_TAG, TAG_HTML, true, false},
               {ENTITY_NONE, 0, false, false},       {ENTITY_NONE, 0, false, false}};
  // Nothing has been read yet, so there is no current entity even though init() succeeded.
  EXPECT_EQ(parser.get_cur_entity(), ENTITY_NONE);
  for (const Step& s : steps) {
    EXPECT_EQ(parser.get_next_entity(), s.kind);
    // Both flags start as true, so get_tag() has to clear them itself, on text and on no entity as
    // well.
    bool closing = true;
    bool empty = true;
    EXPECT_EQ(parser.get_tag(closing, empty), s.tag);
    EXPECT_EQ(closing, s.closing);
    EXPECT_EQ(empty, s.empty);
    EXPECT_EQ(parser.attributes_count(), 0u);
    EXPECT_EQ(parser.get_attribute(0), nullptr);
    StrDescriptor value(std::string("kept"));
    // A failed lookup must still empty the value, so a caller never goes on with the text of an
    // earlier attribute.
    EXPECT_FALSE(parser.get_attr_value(ATTR_HREF, value));
    EXPECT_TRUE(value.is_empty());
  }
  // State 9 is the end state; the last two steps show that further reads there keep giving no
  // entity.
  EXPECT_EQ(parser.get_state(), 9);
  // The parser's own base operations.
  parser.tweak_position(1);
  int32_t position = -1;
  EXPECT_TRUE(parser.get_position(position));
  // The flow is two bytes long, and the position expected after the tweak by 1 is 2, not 3.
  EXPECT_EQ(position, 2);
}

TEST(TXTEBookParser, InitInsideTheFlowStartsWithTheText) {
  PiecesBook book({"one two\nthree"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(4, false));
  // Offset 4 is the "t" of "two". A start other than 0 enters at state 5, past the opening tags,
  // while the closing tags still come.
  EXPECT_EQ(parser.get_state(), 5);
  EXPECT_EQ(parser.get_cur_entity(), ENTITY_NONE);
  EXPECT_EQ(entities(parser), (Entities{"T:two", "<BR/>", "T:three", "</BODY>", "</HTML>", "0"}));

  // Reading the first entity at once.
  EXPECT_TRUE(parser.init(8, true));
  // With true, the entity is already current without a call to get_next_entity(). Offset 8 is the
  // byte after the line feed.
  EXPECT_EQ(parser.get_cur_entity(), ENTITY_TEXT);
  EXPECT_EQ(bytes(parser.get_text()), "three");
  int32_t position = -1;
  EXPECT_TRUE(parser.get_position(position));
  // The position lies behind the word just read: 8 plus the 5 bytes of "three".
  EXPECT_EQ(position, 13);

  // Back to the start: the tags again, from column 0.
  EXPECT_TRUE(parser.init(0, true));
  // At offset 0 the flag reads nothing ahead: the state is still 0 and the opening tag comes with
  // the next call.
  EXPECT_EQ(parser.get_state(), 0);
  EXPECT_EQ(parser.get_column(), 0u);
  EXPECT_EQ(parser.get_next_entity(), ENTITY_TAG);

  // set_position moves the reading but not the state.
  EXPECT_TRUE(parser.init(0, false));
  // These reads pass both opening tags and "one", so the move to 8 below must continue with text
  // and not with tags.
  for (int i = 0; i < 3; ++i) parser.get_next_entity();
  parser.set_position(8);
  EXPECT_EQ(describe(parser, parser.get_next_entity()), "T:three");
}

TEST(TXTEBookParser, SavedStateResumesOnAFreshParser) {
  const std::vector<std::string> pieces = {"alpha  beta\tgamma\n", "delta   epsilon"};
  PiecesBook book(pieces);
  TXTEBookParser reference;
  reference.attach(&book, 0);
  EXPECT_TRUE(reference.init(0, false));
  const Entities all = entities(reference);
  // Save after every entity; a fresh parser loading that state reads the
  // same rest of the flow.
  for (size_t saved_after = 0; saved_after < all.size(); ++saved_after) {
    SCOPED_TRACE(saved_after);
    TXTEBookParser parser;
    parser.attach(&book, 0);
    EXPECT_TRUE(parser.init(0, false));
    // The stops include the one between the visible blanks and their breakable space, where the
    // state has to remember that the space is still owed.
    for (size_t i = 0; i < saved_after; ++i) parser.get_next_entity();
    QLVStream stream;
    ASSERT_TRUE(parser.save_state(stream));
    ASSERT_EQ(stream.get_length(), 12u);
    TXTEBookParser resumed;
    resumed.attach(&book, 0);
    // attach() and load_state() are enough; no init() is needed before resuming.
    ASSERT_TRUE(resumed.load_state(stream));
    EXPECT_EQ(stream.get_remaining(), 0u);
    EXPECT_EQ(resumed.get_state(), parser.get_state());
    EXPECT_EQ(resumed.get_column(), parser.get_column());
    // saved_after entities were consumed, so the rest starts at that index. In the last round only
    // the "0" is left.
    const Entities rest(all.begin() + static_cast<std::ptrdiff_t>(saved_after), all.end());
    EXPECT_EQ(entities(resumed), rest);
  }
}

TEST(TXTEBookParser, SavedStateLayout) {
  PiecesBook book({"ab  cd"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  for (int i = 0; i < 4; ++i) parser.get_next_entity();  // the visible space
  QLVStream stream;
  // A byte already in the stream shows that saving appends instead of writing from the beginning.
  const unsigned char head[] = {0xEE};
  ASSERT_TRUE(stream.write(head, 1));
  ASSERT_TRUE(parser.save_state(stream));
  unsigned char saved[13] = {};
  ASSERT_TRUE(stream.read(saved, 13));
  // After the marker come three big-endian 32-bit values: position 4 (both blanks are consumed),
  // state 7 and column 3 (two letters plus the one visible blank).
  const unsigned char expected[13] = {0xEE, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 3};
  EXPECT_EQ(std::string(saved, saved + 13), std::string(expected, expected + 13));
}

TEST(TXTEBookParser, LoadStateNeedsTwelveBytes) {
  PiecesBook book({"text"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  QLVStream stream;
  // One byte short, although position 1 and state 5 are complete and could be read.
  const unsigned char eleven[11] = {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
  ASSERT_TRUE(stream.write(eleven, 11));
  EXPECT_FALSE(parser.load_state(stream));
  // A refused load consumes nothing and, as the next check shows, does not apply the state 5 it
  // could have read.
  EXPECT_EQ(stream.get_read_position(), 0u);
  EXPECT_EQ(parser.get_state(), 0);
  QLVStream none;
  EXPECT_FALSE(parser.load_state(none));

  // A state outside 0-9 gives no entity, and never reads past the flow.
  QLVStream odd;
  const unsigned char bad[12] = {0, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0};
  ASSERT_TRUE(odd.write(bad, 12));
  ASSERT_TRUE(parser.load_state(odd));
  // Loading the unknown state succeeded above; it is the read that must cope with it.
  EXPECT_EQ(parser.get_next_entity(), ENTITY_NONE);
  EXPECT_EQ(parser.get_cur_entity(), ENTITY_NONE);

  // A stream that cannot grow.
  QLVStream full;
  {
    AllocationFailureScope scope(0);
    EXPECT_FALSE(parser.save_state(full));
  }
  EXPECT_EQ(full.get_length(), 0u);
}

TEST(TXTEBookParser, ClonesGoOnIndependently) {
  PiecesBook book({"one  two three"});
  TXTEBookParser parser;
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  for (int i = 0; i < 4; ++i) parser.get_next_entity();  // "T: " of the double space
  std::unique_ptr<TXTEBookParser> copy = parser.clone(true);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_book(), &book);
  EXPECT_EQ(copy->get_cur_entity(), ENTITY_TEXT);
  EXPECT_EQ(bytes(copy->get_text()), " ");
  EXPECT_EQ(copy->get_column(), parser.get_column());
  const Entities rest = {"S", "T:two", "S", "T:three", "</BODY>", "</HTML>", "0"};
  EXPECT_EQ(entities(*copy), rest);
  // The copy has been read to its end by now, so an equal rest here proves that the two share no
  // reading position.
  EXPECT_EQ(entities(parser), rest);

  // Without the state, the clone starts at 0 but keeps the book, so init() works without another
  // attach().
  std::unique_ptr<TXTEBookParser> fresh = parser.clone(false);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->get_state(), 0);
  ASSERT_TRUE(fresh->init(0, false));
  // The four entities read before cloning plus the seven in rest.
  EXPECT_EQ(entities(*fresh).size(), 11u);

  // The clone's text outlives the parser it came from.
  std::unique_ptr<TXTEBookParser> survivor;
  {
    TXTEBookParser first;
    first.attach(&book, 0);
    EXPECT_TRUE(first.init(0, false));
    for (int i = 0; i < 3; ++i) first.get_next_entity();
    survivor = first.clone(true);
  }
  ASSERT_TRUE(survivor);
  EXPECT_EQ(bytes(survivor->get_text()), "one");
}

TEST(TXTEBookParser, RefreshScopeGivesBackBuffersBehindTheReading) {
  std::vector<std::string> pieces;
  for (int i = 0; i < 20; ++i) pieces.push_back("word" + std::to_string(i) + " ");
  PiecesBook parent(pieces);
  int given_back = 0;
  {
    TXTEBookParser parser;
    parser.attach(&parent, 0);
    EXPECT_TRUE(parser.init(0, false));
    // Two tags, then four words with their spaces, which leaves four pieces behind the reading and
    // word4 next.
    for (int i = 0; i < 10; ++i) parser.get_next_entity();
    // Taken just before the call, so buffers given back during normal reading are not credited to
    // refresh_scope().
    const int before = parent.freed;
    parser.refresh_scope();
    given_back = parent.freed - before;
    EXPECT_GT(given_back, 0);
    EXPECT_EQ(describe(parser, parser.get_next_entity()), "T:word4");
    EXPECT_EQ(describe(parser, parser.get_next_entity()), "S");
  }
  // The parser is destroyed by now. The total must exceed what refresh_scope() gave back, so other
  // buffers were returned before or after it, destruction included.
  EXPECT_GT(parent.freed, given_back);
}

TEST(TXTEBookParser, BooksWithoutText) {
  EmptyHandedBook book;
  TXTEBookParser parser;
  parser.attach(&book, 0);
  // init() succeeds without any text; the refusal shows only while reading, as an empty body.
  EXPECT_TRUE(parser.init(0, false));
  EXPECT_EQ(entities(parser), wrapped({}));
  // Inside the flow: the body ends at once.
  EXPECT_TRUE(parser.init(100, false));
  EXPECT_EQ(entities(parser), (Entities{"</BODY>", "</HTML>", "0"}));
  // Unattached.
  TXTEBookParser alone;
  // A parser without a book behaves like one with an empty flow.
  EXPECT_TRUE(alone.init(0, false));
  EXPECT_EQ(entities(alone), wrapped({}));
  EXPECT_EQ(alone.get_book(), nullptr);
}

TEST(TXTEBookParser, RecordBookOfWesternText) {
  textbook::TextHeader h;
  h.encoding = 1252;
  // Counts the stored bytes before conversion: "caf" and E9 make 4, CR LF 6, tab 7, x 8, space 9,
  // and 80 is the tenth. In code page 1252, E9 and 80 become two and three bytes of UTF-8.
  h.text_length = 10;
  auto book = textbook::open_book({h.bytes(), "caf\xE9\r\n\tx \x80"});
  TXTEBookParser parser;
  parser.attach(book.get(), 0);
  EXPECT_TRUE(parser.init(0, false));
  EXPECT_EQ(entities(parser), wrapped({"T:caf\xC3\xA9", "<BR/>", "T:" + std::string(7, ' '), "S",
                                       "T:x", "S", "T:\xE2\x82\xAC"}));
}

TEST(TXTEBookParser, OutOfMemoryEndsTheBodyCleanly) {
  const std::vector<std::string> pieces = {"one\ttwo  th", "ree\r\nfour"};
  const Entities full = parse(pieces);
  bool shortened = false;
  bool completed = false;
  // Each round lets one more allocation through, until a run meets no refusal. Book and parser are
  // set up outside the scope, so only the reading is put under pressure.
  for (long n = 0; n < 500 && !completed; ++n) {
    SCOPED_TRACE(n);
    PiecesBook book(pieces);
    TXTEBookParser parser;
    parser.attach(&book, 0);
    EXPECT_TRUE(parser.init(0, false));
    Entities got;
    // The counter runs on across rounds, so only its difference tells whether this run was refused
    // memory.
    const long refused_before = f_injected_failures();
    {
      AllocationFailureScope scope(n);
      got = entities(parser);
    }
    completed = f_injected_failures() == refused_before;
    // Whatever was read is the start of the flow, and the document is
    // closed properly.
    ASSERT_GE(got.size(), 5u);
    // The size check above keeps end() - 3 valid: five is both opening tags plus these three
    // entries.
    EXPECT_EQ(Entities(got.end() - 3, got.end()), (Entities{"</BODY>", "</HTML>", "0"}));
    // Without its three closing entries, the result must be a prefix of the full list. With 8
    // entities, the first 5 are compared: both tags, "one", four blanks and S.
    EXPECT_EQ(Entities(got.begin(), got.end() - 3),
              Entities(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(got.size() - 3)));
    shortened = shortened || got.size() < full.size();
  }
  // Fails if 500 rounds were not enough to reach a run without refusals.
  EXPECT_TRUE(completed);
  // At least one run must have lost text, otherwise the loop never exercised a failure that
  // matters.
  EXPECT_TRUE(shortened);
}

}  // namespace
