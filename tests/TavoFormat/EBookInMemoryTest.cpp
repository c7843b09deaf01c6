// Books held in memory, the header markup every book reads (guide, title,
// language, first page), the buffer enumerator, and the record helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "Foundation/Language.h"
#include "TavoFormat/EBookEnumerator.h"
#include "TavoFormat/EBookFile.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "Unicode/CodePages.h"

using namespace booktest;

namespace {

// Takes the size from the string, so zero bytes inside the text count.
StrDescriptor text(const std::string& s) {
  return StrDescriptor(s.data(), s.size());
}

// A book of the given pieces; counts the buffers given back.
class PiecesBook : public EBookInMemory {
 public:
  // Every string becomes a buffer of its own, in order, and an empty one takes up an id too. This
  // lets a test place a buffer boundary at any byte.
  explicit PiecesBook(const std::vector<std::string>& pieces) {
    for (const std::string& p : pieces) {
      EXPECT_TRUE(open(text(p)));
    }
  }
  // Counts first and then lets the base class do its work, so tests can see when a cache or a
  // borrowing book returns a buffer.
  void free_buffer(uint16_t id) override {
    ++freed;
    EBookInMemory::free_buffer(id);
  }
  int freed = 0;
};

using Elements = CombStorage<EBookBase::SNamedElement>;

std::vector<std::string> names(const Elements& e) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < e.get_count(); ++i) out.push_back(e[i].name.cpp_str());
  return out;
}

// Returns the last element of that name, or null. The pointer refers into the list and is good
// only while the list is alive and unchanged.
const EBookBase::SNamedElement* find(const Elements& e, const std::string& name) {
  const EBookBase::SNamedElement* found = nullptr;
  for (uint32_t i = 0; i < e.get_count(); ++i)
    if (e[i].name.cpp_str() == name) found = &e[i];
  return found;
}

// A server page that yields one text per continue_asp call.
class FakeEnvironment : public IQLVAspEnvironment {
 public:
  // With stalls set, continue_asp adds no text and leaves its output argument alone, like a page
  // that cannot go on.
  FakeEnvironment(std::vector<std::string> later, bool stalls = false)
      : later_(std::move(later)), stalls_(stalls) {}
  // Adds at most one text per call and returns the same value it puts into complete. A false
  // result therefore does not mean failure: with three texts, the first two calls return false
  // although each has produced one.
  bool continue_asp(bool& complete) override {
    ++calls;
    if (stalls_) return false;
    if (next_ < later_.size()) texts_.push(text(later_[next_++]));
    complete = next_ == later_.size();
    return complete;
  }
  bool uses_frameset(StrDescriptor&) override { return false; }
  CombStorage<StrDescriptor>& get_response_text() override { return texts_; }
  int calls = 0;

 private:
  std::vector<std::string> later_;
  size_t next_ = 0;
  bool stalls_;
  CombStorage<StrDescriptor> texts_;
};

}  // namespace

// Blanks and comments before the first tag are skipped and the tag's case is ignored. Other text
// in front, or another tag first, makes the book plain text, as does an empty book.
TEST(EBookHeaderMarkup, FirstTagDecidesWhetherTheTextIsMarkup) {
  struct Case {
    std::string text;
    bool html;
  } cases[] = {
      {"<html><body>x</body></html>", true},
      {"  \n<HTML>", true},
      {"<p>hi</p>", false},
      {"plain <html>", false},
      {"", false},
      {"<!-- c --><html>", true},
  };
  for (const Case& c : cases) {
    PiecesBook book({c.text});
    // Starts as the opposite of the expected answer, so the check fails if is_html returns true
    // without writing it.
    bool flag = !c.html;
    EXPECT_TRUE(book.is_html(flag));
    EXPECT_EQ(flag, c.html) << c.text;
  }
}

TEST(EBookHeaderMarkup, GuideReferencesTitleLanguageAndInfo) {
  const std::string markup =
      "<html><head><metadata href=\"info.html\" filepos=0000000077><dc:title>Hello  "
      "World</dc:title><dc:language>en</dc:language></metadata>"
      "<guide><reference type=\"toc\" title=\"Contents\" filepos=0000001234 />"
      "<reference type=\"notes\" href=\"notes.html\"/>"
      "<reference type=\"script\" onclick=\"go()\"/>"
      "<reference type=\"nothing\"/></guide></head>"
      "<body><guide><reference type=\"late\" filepos=1/></guide></body></html>";
  // The cuts fall inside tokens: byte 50 lies after the third digit of the metadata's filepos,
  // byte 111 after "</dc:" of the closing language tag. The header reader must join the pieces to
  // get 77 and "en".
  PiecesBook book({markup.substr(0, 50), markup.substr(50, 61), markup.substr(111)});
  Elements elements;
  StrDescriptor title;
  uint16_t language = 0;
  ASSERT_TRUE(book.parse_oeb_header(elements, &title, &language, false));
  // The two blanks in the markup are folded into one.
  EXPECT_EQ(title.cpp_str(), "Hello World");
  EXPECT_EQ(language, f_find_lid("en", 2));
  // The metadata tag itself supplies "eBook Info". "nothing" is left out because it has no
  // filepos, href or onclick, and "late" because its guide stands in the body.
  EXPECT_EQ(names(elements), (std::vector<std::string>{"eBook Info", "toc", "notes", "script"}));
  EXPECT_EQ(find(elements, "eBook Info")->position, 77);
  EXPECT_EQ(find(elements, "toc")->position, 1234);
  EXPECT_EQ(find(elements, "toc")->target.cpp_str(), "Contents");
  // A negative position tells how to read link: -1 for an address from href, -2 for a script from
  // onclick. new_link_obj chooses the kind of link by the same values.
  EXPECT_EQ(find(elements, "notes")->position, -1);
  EXPECT_EQ(find(elements, "notes")->link.cpp_str(), "notes.html");
  EXPECT_EQ(find(elements, "script")->position, -2);
  EXPECT_EQ(find(elements, "script")->link.cpp_str(), "go()");
}

// "start" wins although the first-page reference comes earlier in the guide. The entry is named
// "start_reading", and the reference's title "S" is not carried over to it. It is added only when
// the last argument asks for it.
TEST(EBookHeaderMarkup, StartIsPreferredOverFirstPage) {
  PiecesBook book(
      {"<html><head><guide><reference type=\"other.ms-firstpage\" filepos=20/>"
       "<reference type=\"start\" filepos=30 title=\"S\"/></guide></head></html>"});
  Elements elements;
  book.parse_oeb_header(elements, nullptr, nullptr, true);
  const EBookBase::SNamedElement* start = find(elements, "start_reading");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->position, 30);
  EXPECT_TRUE(start->target.is_empty());
  Elements without;
  book.parse_oeb_header(without, nullptr, nullptr, false);
  EXPECT_EQ(find(without, "start_reading"), nullptr);
}

TEST(EBookHeaderMarkup, StartDerivedFromTheFirstLinkAfterTheToc) {
  std::string markup =
      "<html><head><guide><reference type=\"toc\" filepos=0000000100/></guide>"
      "</head><body>";
  // Pads the header, which is shorter than 100 bytes, so that the contents page begins exactly
  // where the toc reference points.
  markup.resize(100, ' ');
  // The first link has no filepos and the second points to 50, before the toc at 100. The third is
  // the first that leads forward, so its 300 becomes the start.
  markup +=
      "<p>Contents</p><a href=\"x\">x</a><a filepos=0000000050>back</a>"
      "<a filepos=0000000300>Chapter</a>";
  // Makes the text long enough for position 300 to lie inside it.
  markup.resize(1000, ' ');
  markup += "</body></html>";
  PiecesBook book({markup});
  Elements elements;
  book.parse_oeb_header(elements, nullptr, nullptr, true);
  const EBookBase::SNamedElement* start = find(elements, "start_reading");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->position, 300);
}

// The result is the position of the body tag itself, not of the text behind it: the markup up to
// and including "</head>" takes 56 bytes.
TEST(EBookHeaderMarkup, FirstPageStartsAtTheBody) {
  PiecesBook book({"<html><head><metadata><x>1</x><x>2</x></metadata></head><body>t</body>"});
  EXPECT_EQ(book.get_first_page_start_position(), 56);
  std::string long_head = "<html><head>";
  // Puts 960 bytes and 240 tags before the body tag. The search gives up before reaching it and
  // returns -1, the same as for a book without a body.
  for (int i = 0; i < 120; ++i) long_head += "<p>w</p>";
  PiecesBook late({long_head + "<body>"});
  EXPECT_EQ(late.get_first_page_start_position(), -1);
  PiecesBook none({"<html>text</html>"});
  EXPECT_EQ(none.get_first_page_start_position(), -1);
}

// The pieces cover positions 0-2, none, 3-7 and 8-9. A request for any position returns the whole
// piece around it, so 4 gives the buffer that starts at 3.
TEST(EBookInMemory, BuffersAcrossPieces) {
  PiecesBook book({"abc", "", "defgh", "ij"});
  EXPECT_EQ(book.size(), 10);
  EBookBase::SBuffer buffer;
  ASSERT_TRUE(book.get_buffer(4, buffer, 0, false));
  EXPECT_EQ(buffer.position, 3);
  EXPECT_EQ(buffer.record_start, 3);
  EXPECT_EQ(buffer.length, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.length), "defgh");
  ASSERT_TRUE(book.get_buffer(0, buffer, 0, false));  // before the last one served
  EXPECT_EQ(buffer.length, 3u);
  // The piece "ij" has id 3, not 2, because the empty piece counts as well.
  ASSERT_TRUE(book.get_buffer(9, buffer, 0, false));
  EXPECT_EQ(buffer.id, 3);
  // Valid positions end at size() - 1, here 9.
  EXPECT_FALSE(book.get_buffer(10, buffer, 0, false));
  EXPECT_FALSE(book.get_buffer(-1, buffer, 0, false));
  EXPECT_FALSE(book.get_buffer(0, buffer, 0, true));   // raw buffers of flow 0
  EXPECT_FALSE(book.get_buffer(0, buffer, 1, false));  // no parent
  // The two translations are inverse: record start 3 plus offset 2 is position 5, and position 5
  // less record start 3 is offset 2.
  EXPECT_EQ(book.translate_position_to_flowpos(3, 2, 0), 5);
  EXPECT_EQ(book.translate_position_to_relbook(3, 5, 0), 2);
}

TEST(EBookInMemory, OtherFlowsComeFromTheParentWithComplementedIds) {
  PiecesBook parent({"parent text"});
  EBookInMemory child;
  ASSERT_TRUE(child.open(nullptr, &parent, true));
  EXPECT_TRUE(child.open(text("child")));
  // The parent serves flow 0 only; its buffer ids come back complemented.
  EBookBase::SBuffer buffer;
  // The child passes flow 1 on to its parent, which has no parent of its own to ask and refuses.
  EXPECT_FALSE(child.get_buffer(0, buffer, 1, false));
  PiecesBook grand({"g"});
  // Ignores the requested flow and serves its only text, so that a borrowing book gets a buffer
  // for flow 1.
  class FlowBook : public PiecesBook {
   public:
    FlowBook() : PiecesBook({"flow one"}) {}
    bool get_buffer(int32_t p, SBuffer& b, uint32_t, bool) override {
      return PiecesBook::get_buffer(p, b, 0, false);
    }
  } flows;
  EBookInMemory borrower;
  EXPECT_TRUE(borrower.open(nullptr, &flows, true));
  ASSERT_TRUE(borrower.get_buffer(2, buffer, 1, false));
  // The parent's id is 0, so the borrower hands out 0xFFFF. The cast matters: without it ~0 is the
  // int -1, which never equals a 16-bit id.
  EXPECT_EQ(buffer.id, static_cast<uint16_t>(~0));
  // The complemented id is what tells the borrower to return this buffer to the parent, whose
  // counter then shows it.
  borrower.free_buffer(buffer.id);
  EXPECT_EQ(flows.freed, 1);
}

TEST(EBookInMemory, TextProducedOnDemandByTheEnvironment) {
  // The book takes this object over and deletes it once the page is complete, so the test must not
  // free it and reads its counter only before the last text is fetched.
  auto* environment = new FakeEnvironment({"one ", "two ", "three"});
  EBookInMemory book;
  ASSERT_TRUE(book.open(environment, nullptr, false));
  // The size stays unknown (-1) until the page has produced all its text.
  EXPECT_EQ(book.size(), -1);
  EBookBase::SBuffer buffer;
  ASSERT_TRUE(book.get_buffer(5, buffer, 0, false));  // runs the page twice
  EXPECT_EQ(environment->calls, 2);
  // Position 5 lies in the second text, which covers 4 to 7.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.length), "two ");
  EXPECT_EQ(book.size(), -1);
  ASSERT_TRUE(book.get_buffer(12, buffer, 0, false));  // completes, environment deleted
  // 4 + 4 + 5 bytes; now that the size is known, a request for position 13 is past the end.
  EXPECT_EQ(book.size(), 13);
  EXPECT_FALSE(book.get_buffer(13, buffer, 0, false));
}

// A call that neither adds text nor completes must end the request after one try; repeating it
// would loop forever. The book keeps the environment in this case, so its counter can still be
// read.
TEST(EBookInMemory, StalledEnvironmentEndsTheRequest) {
  auto* environment = new FakeEnvironment({}, true);
  EBookInMemory book;
  EXPECT_TRUE(book.open(environment, nullptr, false));
  EBookBase::SBuffer buffer;
  EXPECT_FALSE(book.get_buffer(0, buffer, 0, false));
  EXPECT_EQ(environment->calls, 1);
}

TEST(EBookInMemory, CompleteEnvironmentIsTakenOverAtOnce) {
  auto* environment = new FakeEnvironment({"x", "y"});
  bool done = false;
  // Both texts are produced by hand before the book opens, so the page is already complete.
  // Opening with true then takes them at once, and the size is 2 instead of -1.
  environment->continue_asp(done);
  environment->continue_asp(done);
  EBookInMemory book;
  EXPECT_TRUE(book.open(environment, nullptr, true));
  EXPECT_EQ(book.size(), 2);
}

// The title is read from the header but is not a guide element, so the guide counts 1. A kind of
// element that the book does not have counts as -1, not 0.
TEST(EBookInMemory, NamedElementsAndTitles) {
  PiecesBook book(
      {"<html><head><dc:title>Five!</dc:title><guide>"
       "<reference type=\"toc\" filepos=10/></guide></head><body></body></html>"});
  EXPECT_EQ(book.named_elements_count(EBookBase::NE_GUIDE), 1);
  EXPECT_EQ(book.named_elements_count(EBookBase::NE_INDEX), -1);
  StrDescriptor title;
  ASSERT_TRUE(book.get_book_title(title));
  EXPECT_EQ(title.cpp_str(), "Five!");
  StrDescriptor shorter;
  book.get_very_short_book_title_always(shorter);
  // The very short title is cut to three characters.
  EXPECT_EQ(shorter.cpp_str(), "Fiv");
  EBookBase::SNamedElement element;
  ASSERT_TRUE(book.get_named_element(0, EBookBase::NE_GUIDE, element));
  EXPECT_EQ(element.name.cpp_str(), "toc");
  // Lookup by name needs a parent; with one, the base rule runs on the
  // book's own elements.
  EXPECT_FALSE(book.get_named_element(u8(std::string("toc")), 3, EBookBase::NE_GUIDE, element, -1));
  PiecesBook parent({"p"});
  EBookInMemory child;
  EXPECT_TRUE(child.open(nullptr, &parent, true));
  EXPECT_TRUE(child.open(
      text("<html><head><guide><reference type=\"toc\" filepos=10/></guide></head></html>")));
  ASSERT_TRUE(child.get_named_element(u8(std::string("toc")), 3, EBookBase::NE_GUIDE, element, -1));
  EXPECT_EQ(element.position, 10);
  // A failed lookup also resets the element: position and name still held 10 and "toc" from the
  // lookup before.
  EXPECT_FALSE(
      child.get_named_element(u8(std::string("tic")), 3, EBookBase::NE_GUIDE, element, -1));
  EXPECT_EQ(element.position, 0);
  EXPECT_TRUE(element.name.is_empty());
}

// The type is copied as well, while flow and kind keep the target's own values, here the defaults
// of -1 in a new element.
TEST(EBookNamedElement, AssignmentCopiesTextsPositionAndEndOnly) {
  EBookBase::SNamedElement a;
  a.type = EBookBase::NE_GUIDE;
  a.name = text("n");
  a.position = 5;
  a.end = 9;
  a.flow = 2;
  a.kind = 3;
  EBookBase::SNamedElement b;
  b = a;
  EXPECT_EQ(b.type, EBookBase::NE_GUIDE);
  EXPECT_EQ(b.name.cpp_str(), "n");
  EXPECT_EQ(b.end, 9);
  EXPECT_EQ(b.flow, -1);
  EXPECT_EQ(b.kind, -1);
  struct Case {
    int32_t position;
    int32_t kind;
  } cases[] = {{-2, 4}, {-1, 1}, {42, 3}};
  // The position selects the link: -2 gives kind 4 and -1 gives kind 1, both carrying the link
  // text, and a real position gives kind 3, which carries the position.
  for (const Case& c : cases) {
    a.position = c.position;
    a.link = text("target");
    LinkObj* link = a.new_link_obj();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->kind, c.kind);
    // The new link already holds one reference for the caller, which release() must give back.
    EXPECT_EQ(link->use_count, 1);
    if (c.kind == 3) {
      EXPECT_EQ(link->position, 42);
    } else {
      EXPECT_EQ(link->texts[0].cpp_str(), "target");
    }
    link->release();
  }
}

TEST(EBookEnumerator, CachesBuffersAndKeepsSharedOnes) {
  PiecesBook book({"abc", "def", "ghi"});
  EBookEnumerator enumerator;
  enumerator.attach(&book, 0);
  const EBookEnumerator::SBuffer* first = nullptr;
  uint32_t offset = 0;
  // Position 4 is the second byte of "def", so the offset within the buffer is 1.
  ASSERT_TRUE(enumerator.get_buffer(4, first, offset));
  EXPECT_EQ(offset, 1u);
  const EBookEnumerator::SBuffer* again = nullptr;
  ASSERT_TRUE(enumerator.get_buffer(5, again, offset));
  // The second request lies in the same buffer and gets the cached entry, not another one from the
  // book.
  EXPECT_EQ(again, first);
  EXPECT_EQ(offset, 2u);
  StrDescriptor held = first->text;  // a caller still holds the bytes
  const EBookEnumerator::SBuffer* other = nullptr;
  ASSERT_TRUE(enumerator.get_buffer(7, other, offset));
  // The buffer passed in is kept. Others go back to the book only if no descriptor shares their
  // bytes, so held keeps "def" alive until it is emptied; returning it earlier would pull the
  // bytes from under the caller.
  enumerator.check_free_buffers(other);
  EXPECT_EQ(book.freed, 0);
  held.empty();
  enumerator.check_free_buffers(other);
  EXPECT_EQ(book.freed, 1);
  EXPECT_FALSE(enumerator.get_buffer(9, other, offset));
}

// Each tag and the word are cut by a piece boundary, yet each comes back as one entity.
TEST(EBookEnumerator, ParserReadsTagsThatSpanPieces) {
  PiecesBook book({"<ht", "ml><bo", "dy>wo", "rd</body></html>"});
  HTMLEBookParser parser(true, false);
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  std::vector<std::string> seen;
  for (int k = parser.get_next_entity(); k != ENTITY_NONE; k = parser.get_next_entity()) {
    bool closing = false, empty = false;
    int32_t position = -1;
    parser.get_position(position);
    // An entry reads "entity@position:content", where entity 2 is a tag and 1 is text. The closing
    // flag is not recorded, so an opening tag and its closing tag show the same number.
    seen.push_back(std::to_string(k) + "@" + std::to_string(position) +
                   (k == ENTITY_TAG ? ":" + std::to_string(parser.get_tag(closing, empty))
                                    : ":" + parser.get_text().cpp_str()));
  }
  // Positions are those of the next entity, just after each one read.
  EXPECT_EQ(seen, (std::vector<std::string>{"2@6:1", "2@12:2", "1@16:word", "2@23:2", "2@30:1"}));
}

TEST(EBookFile, FakeRecordWritesInsideItsBlockOnly) {
  uint8_t block[8] = {};
  FakePalmRecord record(block, sizeof block);
  EXPECT_EQ(record.Lock(), block);
  // Two bytes at offset 6 end exactly at the block's size of 8; at offset 7 they would run over
  // it, and the write is refused.
  EXPECT_TRUE(record.Write(6, "xy", 2));
  EXPECT_FALSE(record.Write(7, "xy", 2));
  EXPECT_EQ(block[6], 'x');
  EXPECT_EQ(record.GetIndex(), 0);
  EXPECT_EQ(record.GetSize(), 8u);
}

// The last two arguments are the caller's cache of one record. Asking for the same index again
// returns the same record, and another index replaces it, so a pointer from an earlier call should
// not be used after that.
TEST(EBookFile, CacheLoadRecordKeepsOneRecord) {
  std::unique_ptr<PalmDatabase> db = memory_db("DATA", "TEST", {"zero", "one", "two"});
  PalmRecord* cached = nullptr;
  const uint8_t* cached_bytes = nullptr;
  PalmRecord* record = nullptr;
  const uint8_t* bytes = nullptr;
  f_cache_load_record(db.get(), 1, record, bytes, cached, cached_bytes);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::memcmp(bytes, "one", 3), 0);
  PalmRecord* same = nullptr;
  f_cache_load_record(db.get(), 1, same, bytes, cached, cached_bytes);
  EXPECT_EQ(same, record);
  f_cache_load_record(db.get(), 2, record, bytes, cached, cached_bytes);
  EXPECT_EQ(std::memcmp(bytes, "two", 3), 0);
  // An index past the three records gives null and also empties the cache, so no old record stays
  // behind in it.
  f_cache_load_record(db.get(), 9, record, bytes, cached, cached_bytes);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(cached, nullptr);
  f_cache_load_record(nullptr, 0, record, bytes, cached, cached_bytes);
  EXPECT_EQ(bytes, nullptr);
}

// 65001 is the code page number of UTF-8. Its text is converted and gets a translation table too;
// the reverse table is needed for 1252 but not for 65001.
TEST(EBookFile, ConversionHelpersWithFourByteUtf8) {
  EXPECT_EQ(f_get_output_char_length(), 2u);
  EXPECT_TRUE(f_has_to_convert_chars(65001, false));
  EXPECT_TRUE(f_need_translation_table(65001));
  EXPECT_TRUE(f_need_reverse_translation_table(1252));
  EXPECT_FALSE(f_need_reverse_translation_table(65001));
}

TEST(EBookFile, ConvertRecordWithTranslationTable) {
  const std::string western = "caf\xe9 ok";  // 7 bytes of 1252, 8 of UTF-8
  std::vector<uint8_t> block(4096, 0xAA);
  std::memcpy(block.data(), western.data(), western.size());
  FakePalmRecord record(block.data(), static_cast<uint32_t>(block.size()));
  STranslationParameters parameters;
  // The table is placed at byte 16 of the record, which leaves 16 bytes in front of it for the
  // converted text; 8 are used. The shift is worked out from the source length of 7.
  parameters.table_offset = 16;
  parameters.shift = f_get_code_page_translation_table_shift(7);
  // With a null source the record's own bytes are converted in place, although the text grows from
  // 7 to 8 bytes.
  const uint32_t n = f_convert_record(&record, nullptr, 7, 1252, false, parameters, true);
  ASSERT_EQ(n, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), 8), "caf\xc3\xa9 ok");
  const auto* table = reinterpret_cast<const SCodePageTranslation*>(block.data() + 16);
  uint32_t out = 0;
  // Source offsets are c0 a1 f2 é3 blank4 o5. The é takes output bytes 3 and 4, which moves the
  // blank to 5 and the 'o' to 6.
  f_translate_position(5, out, true, table);  // source 'o' (after the two-byte é)
  EXPECT_EQ(out, 6u);

  // With the table at 16, a record of 20 bytes has only 4 left for it, so nothing is converted and
  // the result is 0.
  std::vector<uint8_t> small(20, 0);
  FakePalmRecord tiny(small.data(), 20);
  EXPECT_EQ(f_convert_record(&tiny, reinterpret_cast<const uint8_t*>(western.data()), 7, 1252,
                             false, parameters, true),
            0u);                // the table does not fit
  parameters.table_offset = 4;  // text longer than its room before the table
  EXPECT_EQ(f_convert_record(&record, reinterpret_cast<const uint8_t*>(western.data()), 7, 1252,
                             false, parameters, true),
            0u);
  STranslationParameters none;
  std::vector<uint8_t> plain(32, 0);
  FakePalmRecord target(plain.data(), 32);
  // Without a table the text may use the whole record, so the same 7 bytes convert to 8 again.
  EXPECT_EQ(f_convert_record(&target, reinterpret_cast<const uint8_t*>(western.data()), 7, 1252,
                             false, none, false),
            8u);
  // An unknown code page also gives 0, so callers see the same result as for text that does not
  // fit.
  EXPECT_EQ(f_convert_record(&target, nullptr, 7, 12345, false, none, false), 0u);
}
