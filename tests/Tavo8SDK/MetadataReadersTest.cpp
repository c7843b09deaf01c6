// UTF8EncodedString's operations, the EXTH readers and the book record of
// TavoBookMetaDataUtils over synthetic blocks, and the metadata document
// lookups.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ExthBlock.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"
#include "tavo8sdk/UTF8EncodedString.h"

using namespace Tavo8SDK;
using U = TavoBookMetaDataUtils;

namespace {

// An empty text has a null pointer, from which a std::string cannot be built, so it is mapped to
// "". Passing the byte count keeps embedded zeros.
std::string bytes_of(const UTF8EncodedString& text) {
  return text.to_bytes()
             ? std::string(reinterpret_cast<const char*>(text.to_bytes()), text.nb_bytes())
             : std::string();
}

TEST(UTF8EncodedString, ComparesSplitsAndConverts) {
  // compare returns true for equal texts, unlike strcmp. Case is ignored, but a trailing blank
  // makes a difference.
  EXPECT_TRUE(
      UTF8EncodedString("a", String::ENC_UTF8).compare(UTF8EncodedString("A", String::ENC_UTF8)));
  EXPECT_FALSE(UTF8EncodedString("abc", String::ENC_UTF8)
                   .compare(UTF8EncodedString("abc ", String::ENC_UTF8)));

  UTF8EncodedString pairs("a=b=c", String::ENC_UTF8);
  Storage_d<UTF8EncodedString> pieces;
  pairs.split(String("="), pieces, false);
  ASSERT_EQ(pieces.nb_elem(), 3u);
  EXPECT_EQ(bytes_of(pieces[2]), "c");
  UTF8EncodedString empty_text;
  Storage_d<UTF8EncodedString> one;
  // Splitting an empty text yields one empty piece, not zero pieces, so the first piece can be
  // read without checking the count.
  empty_text.split(String("="), one, false);
  EXPECT_EQ(one.nb_elem(), 1u);
  EXPECT_TRUE(one[0].is_empty());

  const char western[] = "caf\xE9";
  const UTF8EncodedString cafe(western, String::ENC_WESTERN);
  EXPECT_EQ(bytes_of(cafe), "caf\xC3\xA9");
  // get_length counts characters: 4 here, while the UTF-8 form has 5 bytes because E9 turned into
  // C3 A9.
  EXPECT_EQ(cafe.get_length(), 4u);
  // The argument is converted to UTF-8 before the comparison. Case folding covers A to Z, so CAF
  // matches caf, but the capital accented letter in the next check does not match the small one.
  EXPECT_TRUE(cafe.convertToUTF8AndCompare(String("CAF\xE9", String::ENC_WESTERN)));
  EXPECT_FALSE(cafe.convertToUTF8AndCompare(String("CAF\xC9", String::ENC_WESTERN)));  // ASCII only

  UTF8EncodedString blank;
  EXPECT_EQ(blank.to_char(), nullptr);
  blank.copy(cafe);
  ASSERT_NE(blank.to_char(), nullptr);
  // The terminating zero lies just behind the counted bytes, and it has to be there again after
  // concat has lengthened the text.
  EXPECT_EQ(blank.to_char()[blank.nb_bytes()], '\0');
  // The number is a code point, not a byte: U+20AC is appended as the three bytes E2 82 AC.
  blank.concat(0x20ACu);
  EXPECT_EQ(bytes_of(blank), "caf\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(blank.to_char()[blank.nb_bytes()], '\0');

  // Moving hands over the terminated text and leaves the source empty.
  UTF8EncodedString moved(std::move(blank));
  EXPECT_EQ(blank.to_char(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(std::string(moved.to_char()), "caf\xC3\xA9\xE2\x82\xAC");
  UTF8EncodedString target("old", String::ENC_UTF8);
  target = std::move(moved);
  EXPECT_EQ(moved.to_char(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(bytes_of(target), "caf\xC3\xA9\xE2\x82\xAC");
  EXPECT_TRUE(target.is_ok());
}

// Gives the low n bytes of v, highest first, as EXTH values are stored: be(1, 2) is 00 01.
std::string be(uint32_t v, int n = 4) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
  return out;
}

TEST(ExthReaders, TextsNumbersAndBytes) {
  const std::vector<uint8_t> b = sdktest::exth_block({{100, ""},
                                                      {100, "B"},
                                                      {100, "C"},
                                                      {115, be(1, 2)},
                                                      {116, std::string(5, '\0')},
                                                      {203, be(7)},
                                                      {201, be(3)}});
  const uint32_t count = 7;
  UTF8EncodedString text;
  // The first item of type 100 is empty and is passed over, so the single-value reader answers "B"
  // and the list reader finds two texts, not three.
  EXPECT_EQ(U::getExtraHeaderValueAsString(text, 100, b.data(), b.size(), count, 65001), SDK_OK);
  EXPECT_EQ(bytes_of(text), "B");
  CombStorage<UTF8EncodedString> texts;
  EXPECT_EQ(U::getExtraHeaderValuesAsString(texts, 100, b.data(), b.size(), count, 65001, false),
            SDK_OK);
  ASSERT_EQ(texts.get_count(), 2u);
  EXPECT_EQ(bytes_of(texts[1]), "C");
  EXPECT_EQ(U::getExtraHeaderValueAsString(text, 101, b.data(), b.size(), count, 65001),
            SDK_EXTH_NOT_FOUND);
  EXPECT_EQ(bytes_of(text), "B");  // unchanged

  uint32_t n = 0;
  EXPECT_EQ(U::getExtraHeaderValueAsUINT32(n, 115, b.data(), b.size(), count), SDK_OK);
  EXPECT_EQ(n, 1u);
  // Numbers of one, two and four bytes are read. Five bytes do not fit, and the result is
  // 0xFFFFFFFF with SDK_OK, so the code alone does not show that a number was found.
  EXPECT_EQ(U::getExtraHeaderValueAsUINT32(n, 116, b.data(), b.size(), count), SDK_OK);
  EXPECT_EQ(n, 0xFFFFFFFFu);
  // The old 9 is dropped. In contrast to the text readers, an empty item is not skipped here but
  // yields 0xFFFFFFFF, which keeps three results for three items.
  std::vector<uint32_t> numbers{9};
  EXPECT_EQ(U::getExtraHeaderValuesAsUINT32(numbers, 100, b.data(), b.size(), count, false),
            SDK_OK);
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0xFFFFFFFFu, 'B', 'C'}));

  CoverImageMetaData cover;
  EXPECT_EQ(U::getCoverImageMetaData(cover, b.data(), b.size(), count), SDK_OK);
  EXPECT_EQ(cover.coverInfo, 7u);
  EXPECT_EQ(cover.coverIndex, 3u);
  // No item supplies the thumbnail index, so it holds the absent value while the call still
  // succeeds.
  EXPECT_EQ(cover.thumbnailIndex, 0xFFFFFFFFu);

  unsigned char* raw = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(U::getExtraHeaderValueAsBinaryResource(raw, length, 203, b.data(), b.size(), count),
            SDK_OK);
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 4), be(7));
  // The reader hands over an allocated copy, which the caller has to release with f_free.
  f_free(raw);
}

TEST(ExthReaders, AMalformedItemEndsTheWalk) {
  std::vector<uint8_t> b = sdktest::exth_block({{100, "A"}, {101, "P"}, {100, "B"}}, 2);
  // The second item claims 4 bytes, less than its own head.
  b[12 + 9 + 7] = 4;
  CombStorage<UTF8EncodedString> texts;
  // The walk cannot find the next item after a bad length, so the later "B" is lost. What was read
  // before stays, and the call reports success.
  EXPECT_EQ(U::getExtraHeaderValuesAsString(texts, 100, b.data(), b.size(), 5, 65001, false),
            SDK_OK);
  EXPECT_EQ(texts.get_count(), 1u);
  // A count past the items and a block cut short end it too.
  const std::vector<uint8_t> c = sdktest::exth_block({{100, "A"}}, 3);
  // Leaving off the last byte makes the only item reach past the end of the block, so it is not
  // read at all.
  EXPECT_EQ(U::getExtraHeaderValuesAsString(texts, 100, c.data(), c.size() - 1, 4, 65001, false),
            SDK_EXTH_NOT_FOUND);
}

// One row of the table below. An srl of 0 stands for no location, and cde_key is the key expected
// after falling back to ctid.
struct DetailsCase {
  const char* what;
  std::vector<std::pair<uint32_t, std::string>> items;
  const char* full_name;
  const char* title;
  std::vector<std::string> authors;
  bool sample, tts_present, tts_allowed;
  uint32_t srl;
  const char* cde_key;
};

TEST(BookDetails, FilledFromItemsAndHeaders) {
  // Title and full name have their character references decoded, while an unknown one such as
  // &bogus; stays as written. Without a title item the full name serves as title. A sample flag of
  // five bytes is not a readable number and therefore does not mark a sample.
  const DetailsCase cases[] = {
      {"three authors, one empty",
       {{100, "A"}, {100, ""}, {100, "B"}},
       "Full",
       "Full",
       {"A", "B"},
       false,
       false,
       false,
       0,
       ""},
      {"title by reference",
       {{503, "Tom &amp; Jerry &bogus; &#x263A;"}},
       "x",
       "Tom & Jerry &bogus; \xE2\x98\xBA",
       {},
       false,
       false,
       false,
       0,
       ""},
      {"sample, tts 0, SRL, CDE fallback",
       {{115, be(1, 2)}, {404, be(0)}, {116, be(42)}, {113, "CT"}, {504, ""}},
       "Full &amp; name",
       "Full & name",
       {},
       true,
       true,
       true,
       42,
       "CT"},
      {"5-byte sample flag, tts 1",
       {{115, std::string(5, '\1')}, {404, be(1, 1)}, {101, "P1"}, {101, "P2"}},
       "F",
       "F",
       {},
       false,
       true,
       false,
       0,
       ""},
  };
  std::string record(280, '\0');
  record.replace(4, 4, be(1234));
  record.replace(16, 4, "TAVO");
  record.replace(24, 4, be(2));       // content type
  record.replace(32, 4, be(10));      // unique id
  record.replace(92, 4, be(9));       // language
  record.replace(128, 4, be(0x850));  // flags
  const BookBytes text_header(reinterpret_cast<const uint8_t*>(record.data()), record.size());
  // The main header is the same record from byte 16 on, so its offsets are 16 smaller: the flags
  // at 128 are at 112 in it.
  const BookBytes main_header(text_header.data() + 16, record.size() - 16);
  for (const DetailsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> b = sdktest::exth_block(c.items);
    ManagedPtr<BookMetadata> unused;
    BookDetails d;
    ASSERT_EQ(U::getBookMetaData(d, b.data(), b.size(), c.items.size(), text_header, main_header,
                                 UTF8EncodedString("B", 65001),
                                 UTF8EncodedString(c.full_name, 65001), 65001),
              SDK_OK);
    EXPECT_EQ(bytes_of(d.title), c.title);
    std::vector<std::string> authors;
    for (uint32_t i = 0; i < d.authors.nb_elem(); ++i) authors.push_back(bytes_of(d.authors[i]));
    EXPECT_EQ(authors, c.authors);
    // The guid joins the given name, a colon and the unique id as eight hexadecimal digits, so 10
    // becomes 0000000A.
    EXPECT_EQ(bytes_of(d.guid), "B:0000000A");
    EXPECT_EQ(d.bookSize, 1234u);
    EXPECT_EQ(d.contentType, 2u);
    EXPECT_EQ(d.contentLanguage, 9u);
    EXPECT_EQ(d.specialFeatures, 0x850u);
    EXPECT_EQ(d.sampleFlag == 1, c.sample);
    EXPECT_EQ(d.ttsFlag != kAbsent, c.tts_present);
    // Presence and permission are separate: a flag of 0 allows speech, 1 forbids it, and an absent
    // flag counts as not allowed in this table.
    EXPECT_EQ(d.ttsFlag == 0, c.tts_allowed);
    EXPECT_EQ(d.startReadingLocation == kAbsent ? 0 : d.startReadingLocation, c.srl);
    EXPECT_EQ(bytes_of(d.cdeKey).empty() ? bytes_of(d.ctid) : bytes_of(d.cdeKey), c.cde_key);
  }
  BookDetails second_publisher;
  const std::vector<uint8_t> b = sdktest::exth_block({{101, "P1"}, {101, "P2"}});
  ASSERT_EQ(U::getBookMetaData(second_publisher, b.data(), b.size(), 2, text_header, main_header,
                               UTF8EncodedString(), UTF8EncodedString(), 65001),
            SDK_OK);
  // Authors are collected, but publisher is a single field that a later item overwrites, so the
  // last one remains.
  EXPECT_EQ(bytes_of(second_publisher.publisher), "P2");
}

TEST(MetadataDocument, LookupsByNameAndSpineEntry) {
  // The traps in this text are a matching meta with empty content, a name that occurs both as meta
  // and as element, a spine entry without the property asked for, and skelid 30, which must not
  // pass for 3.
  ParsedString doc(
      String("<?xml version=\"1.0\"?><metadata><meta name=\"Subject\" content=\"\"/>"
             "<subject>History</subject><meta name=\"count\" content=\"-3\"/><count>12</count>"
             "</metadata><spine><itemref skelid=\"3\" idref=\"a\"/><itemref skelid=\"3\" "
             "properties=\"page-spread-left\"/><itemref skelid=\"30\" properties=\"x\"/></spine>",
             String::ENC_UTF8));
  UTF8EncodedString value;
  // The second round shows that a lookup leaves the document ready to be searched again from the
  // start. The empty meta is passed over in favour of the element's text.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(U::getMetadataValueAsString(doc, UTF8EncodedString("subject", 65001), value), SDK_OK);
    EXPECT_EQ(bytes_of(value), "History");
  }
  uint32_t number = 0;
  EXPECT_EQ(U::getMetadataValueAsUINT32(doc, UTF8EncodedString("COUNT", 65001), number), SDK_OK);
  // The meta value precedes the element's 12. A negative number is kept as its 32-bit pattern, so
  // -3 becomes 0xFFFFFFFD.
  EXPECT_EQ(number, static_cast<uint32_t>(-3));
  std::vector<uint32_t> numbers{5};
  EXPECT_EQ(U::getMetadataValueAsUINT32(doc, UTF8EncodedString("count", 65001), numbers), SDK_OK);
  // Unlike the EXTH list reader, this one appends, so the 5 stays in front.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{5, static_cast<uint32_t>(-3), 12}));
  // Success here means that the list is not empty. Nothing matches "none", but the earlier entries
  // are enough; the same lookup with an empty list reports SDK_METADATA_NOT_FOUND.
  EXPECT_EQ(U::getMetadataValueAsUINT32(doc, UTF8EncodedString("none", 65001), numbers), SDK_OK);
  std::vector<uint32_t> nothing;
  EXPECT_EQ(U::getMetadataValueAsUINT32(doc, UTF8EncodedString("none", 65001), nothing),
            SDK_METADATA_NOT_FOUND);
  CombStorage<UTF8EncodedString> all;
  EXPECT_EQ(U::getMetadataValueAsString(doc, UTF8EncodedString("count", 65001), all), SDK_OK);
  EXPECT_EQ(all.get_count(), 2u);

  // The first entry for skeleton 3 has no properties attribute, so the search has to go on to the
  // second one.
  EXPECT_EQ(U::getSpineMetadataValue(doc, 3, UTF8EncodedString("properties", 65001), value),
            SDK_OK);
  EXPECT_EQ(bytes_of(value), "page-spread-left");
  EXPECT_EQ(U::getSpineMetadataValue(doc, 4, UTF8EncodedString("properties", 65001), value),
            SDK_METADATA_NOT_FOUND);
  EXPECT_EQ(U::getMetadataValueAsString(doc, UTF8EncodedString("missing", 65001), value),
            SDK_METADATA_NOT_FOUND);

  // The attribute is never closed. The lookup treats this as not found and does not return a
  // partial value.
  ParsedString broken(String("<meta name=\"a\" content=\"", String::ENC_UTF8));
  EXPECT_EQ(U::getMetadataValueAsString(broken, UTF8EncodedString("a", 65001), value),
            SDK_METADATA_NOT_FOUND);
}

}  // namespace
