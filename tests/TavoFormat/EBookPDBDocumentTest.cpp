// EBookPDBDocument and embedded objects over a generated book with resource
// records: objects by number, their sharing and lifetimes, reads kept
// inside an object's records, and names that give no object; over books
// with indexes: objects and indexes by name, child documents, embedded
// objects of a part of the text, parsers and searchers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Foundation/Memory.h"
#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/EBookSearcher.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/GenBase.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/TXTEBookParser.h"
#include "TextBookSupport.h"

namespace {

// Only a view of the string's bytes: the pointer holds while the string lives and is not changed.
const unsigned char* u(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The length leaves out the closing zero, so a literal such as "$1" gives a length of 2.
StrDescriptor sd(const char* text) {
  return StrDescriptor(text, static_cast<uint32_t>(std::strlen(text)));
}

// A small image-like blob with every byte value.
std::string image_bytes(size_t n, uint8_t seed) {
  // The eight-byte PNG signature comes first, so a request for fewer than 8 bytes still gives 8.
  std::string bytes = "\x89PNG\r\n\x1A\n";
  // The position times 31 plus the seed, cut to a byte: with seed 1, position 8 gives 249 and
  // position 9 gives 280 - 256 = 24. As 31 is odd, 256 positions in a row hold each value once,
  // zero included; a 10-byte blob has only two such bytes. Different seeds give different bytes at
  // the same position, so mixed-up images do not compare equal.
  while (bytes.size() < n)
    bytes += static_cast<char>(static_cast<uint8_t>(bytes.size() * 31 + seed));
  return bytes;
}

// A generated UTF-8 book whose resource records follow the text: object 1
// is the first resource (record base + 1).
struct ResourceBook {
  // Sizes differ so that a wrong record shows in get_size() as well as in the bytes.
  std::string images[2] = {image_bytes(5000, 1), image_bytes(300, 2)};
  // Database record number of images[0], known only after the text has been written.
  uint16_t first_image = 0;
  // The struct has no destructor that releases this; each test drops the owner's reference itself.
  EBookPDBDocument* document = nullptr;

  // The ASSERT macros only return from this function, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a null document.
  void open() {
    GenBase gen;
    ASSERT_EQ(gen.generate_begin("resources", 8, String::ENC_UTF8), 0);
    const std::string text = "<p>picture <img recindex=\"1\"/></p>";
    gen.write_to_rec(u(text), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(gen.generate_end(2, 0, 77, "Pics", 4), 0);
    PalmDatabase* database = gen.get_database();
    // Both numbers are taken before the images are appended. Record 0 is the header and is left
    // out of the text count, and the present record count is the number the first image will get.
    // Taken after the loop, they would count images as text.
    const uint16_t text_records = database->RecordsCount() - 1;
    first_image = database->RecordsCount();
    for (const std::string& image : images) {
      // The current count as index appends the record, which keeps the images in one run starting
      // at first_image.
      PalmRecord* record =
          database->NewRecord(database->RecordsCount(), static_cast<uint32_t>(image.size()));
      ASSERT_NE(record, nullptr);
      ASSERT_TRUE(record->Write(0, image.data(), static_cast<uint32_t>(image.size())));
      database->ReleaseRecord(record, true);
    }
    // generate_end() ran before the images existed, so the header is written again, now with
    // first_image; without that number the book has nothing to find object 1 by.
    ASSERT_EQ(gen.update_header(text_records, static_cast<uint32_t>(text.size()), first_image, 2,
                                77, "Pics", 4, 0),
              0);
    // The generator gives up the database and the document gets it as a raw pointer, so gen must
    // not be used for it afterwards.
    ASSERT_EQ(EBookPDBDocument::open_document(gen.detach().release(), document, 65001), OPEN_OK);
    ASSERT_NE(document, nullptr);
  }
};

// Reads the whole object in a single call. A failed read returns a text that matches none of the
// expected bytes, so the caller's comparison fails too. Callers compare with == inside
// EXPECT_TRUE, which keeps binary data out of the failure message.
std::string read_all(EmbeddedObject& object) {
  std::string bytes(object.get_size(), '\0');
  if (!object.read(0, bytes.data(), object.get_size())) return "<read failed>";
  return bytes;
}

TEST(EBookPDBDocumentTest, OpenWithoutDatabaseFails) {
  // Starts as a non-null dummy, so the null seen below must have been written by the failing
  // open_document().
  EBookPDBDocument* document = reinterpret_cast<EBookPDBDocument*>(1);
  EXPECT_EQ(EBookPDBDocument::open_document(nullptr, document, 65001), OPEN_NO_DATABASE);
  EXPECT_EQ(document, nullptr);
}

TEST(EBookPDBDocumentTest, ObjectByNumberReturnsResourceBytes) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  EXPECT_TRUE(document->does_support_embedding());
  EXPECT_EQ(document->get_type(), 0);
  EXPECT_EQ(document->get_needed_ebookview_type(), 2);

  // Nothing has been made yet: find_embedded_object() looks only among the objects already listed
  // and does not create one.
  EmbeddedObject* image = document->find_embedded_object(sd("$1"));
  EXPECT_EQ(image, nullptr);
  image = document->get_object(sd("$1"), nullptr);
  EXPECT_EQ(image, nullptr);  // "$1" is a name; numbers go through get_object(number)
  image = document->get_object(1, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->get_size(), book.images[0].size());
  EXPECT_TRUE(read_all(*image) == book.images[0]);
  // The object's id is its database record number, not the number 1 it was asked for by.
  EXPECT_EQ(image->get_object_id(), book.first_image);
  EXPECT_EQ(image->get_object_type(), EOT_GENERIC_OBJECT);
  const unsigned char* data = nullptr;
  uint32_t size = 0;
  // The locked bytes are compared, by way of a copy, before unlock(); data is not used after it.
  ASSERT_TRUE(image->lock(data, size));
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data), size) == book.images[0]);
  image->unlock();
  // The object is found again under its identifier "$1".
  EmbeddedObject* by_name = document->find_embedded_object(sd("$1"));
  EXPECT_EQ(by_name, image);
  // The lookup took a reference of its own, which goes back here; image still holds the one from
  // get_object().
  by_name->release();

  EmbeddedObject* second = document->get_object(2, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(read_all(*second) == book.images[1]);
  second->release();
  image->release();
  document->release();
}

TEST(EBookPDBDocumentTest, SameNumberSharesObjectUntilReleased) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  EmbeddedObject* first = document->get_object(1, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(document->get_reference_count(), 2);  // owner + object
  EmbeddedObject* again = document->get_object(1, nullptr);
  EXPECT_EQ(again, first);
  // The second request adds a reference to the object but none to the document, which the one
  // listed object holds once.
  EXPECT_EQ(first->get_reference_count(), 2);
  again->release();
  first->release();
  // The last release takes the object off the document's list and gives back its reference to the
  // document.
  EXPECT_EQ(document->get_object_count(), 0u);
  EXPECT_EQ(document->get_reference_count(), 1);
  EmbeddedObject* third = document->get_object(1, nullptr);
  ASSERT_NE(third, nullptr);
  // A count of 1 shows a newly made object. Its address is not compared with first, since the
  // allocator may hand out the same memory again.
  EXPECT_EQ(third->get_reference_count(), 1);
  // The document outlives its owner's reference while the object lives.
  document->release();
  // Only the object's reference keeps the document and its database alive here, and the read needs
  // both.
  EXPECT_TRUE(read_all(*third) == book.images[0]);
  third->release();  // deletes the document too (checked by the sanitizer build)
}

TEST(EBookPDBDocumentTest, NumbersAndNamesWithoutObject) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  // Numbers start at 1 and the book has two images, so 0 and 3 are the nearest misses on either
  // side. The two large values could wrap round to a low, existing record if the sum were cut to
  // 16 bits.
  for (uint32_t number : {0u, 3u, 0xFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(document->get_object(number, nullptr), nullptr) << number;
  }
  // This book has no indexes, so even well-formed names lead nowhere; "tableid=12x" has a stray
  // character after its digits and "x" has no known prefix.
  for (const char* name : {"eo=", "eo=pic", "tableid=12x", "table=x", "special_table=toc", "x"}) {
    EXPECT_EQ(document->get_object(sd(name), nullptr), nullptr) << name;
  }
  uint16_t cover = 0;
  EXPECT_FALSE(document->get_book_cover_embedded_index(cover));
  // A failed lookup overwrites the initial 0 with 0xFFFF, so 0 cannot be taken for a found index.
  EXPECT_EQ(cover, 0xFFFF);
  EXPECT_EQ(document->get_object_count(), 0u);
  document->release();
}

TEST(EBookPDBDocumentTest, ReadsStayInsideTheObjectsRecords) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  EmbeddedObject* image = document->get_object(1, nullptr);
  ASSERT_NE(image, nullptr);
  const uint32_t size = image->get_size();
  char buffer[64] = {};
  struct Case {
    // With a size of 5000, 4992+8 ends exactly at the end and passes, while 4996+8 runs four bytes
    // over. An empty read is allowed at 5000 but not at 5001. 0xFFFFFFF0+32 would wrap to 16 in 32
    // bits and look valid, so a bounds check must not rest on that sum.
    uint32_t offset;
    uint32_t length;
    bool ok;
  } cases[] = {{0, 8, true},    {size - 8, 8, true},      {size - 4, 8, false}, {size, 1, false},
               {size, 0, true}, {0xFFFFFFF0u, 32, false}, {size + 1, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(image->read(c.offset, buffer, c.length), c.ok) << c.offset << "+" << c.length;
  }
  ASSERT_TRUE(image->read(size - 8, buffer, 8));
  EXPECT_EQ(std::string(buffer, 8), book.images[0].substr(size - 8));
  image->release();

  // An object of two records reads across them, and no further.
  auto* pair = new PDBEmbeddedObject(0xFFFFFFFF, sd("eo=pair"));
  // Without a database the source is refused, and the same object can still be given a proper one
  // afterwards.
  EXPECT_FALSE(pair->set_source(nullptr, 0, 2));
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  // Gives the database and record number behind object 1; starting there, a count of 2 covers both
  // images because their records are neighbours.
  ASSERT_TRUE(document->get_pdb_book()->get_embedded_object(1, database, record));
  ASSERT_TRUE(pair->set_source(database, record, 2));
  const std::string both = book.images[0] + book.images[1];
  EXPECT_EQ(pair->get_size(), both.size());
  EXPECT_TRUE(read_all(*pair) == both);
  // The first record ends at 5000, so this takes 10 bytes from each image.
  EXPECT_TRUE(pair->read(4990, buffer, 20));
  EXPECT_EQ(std::string(buffer, 20), both.substr(4990, 20));
  // The joined size is 5300: a read of 2 bytes at 5299 would need one byte past the second record.
  EXPECT_FALSE(pair->read(static_cast<uint32_t>(both.size()) - 1, buffer, 2));
  EXPECT_EQ(pair->compare_ident(sd("eo=pair")), 0);
  // The object was made with number 0xFFFFFFFF; one less must not match.
  EXPECT_NE(pair->compare_ident(0xFFFFFFFEu), 0);
  // This object was never pushed to the document or registered with it, so it does not keep the
  // document alive and is released first.
  pair->release();
  document->release();
}

TEST(EBookPDBDocumentTest, FixedObjectIsNeverFound) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  // Declared before the object that is given a pointer to its bytes, and outlives it.
  const std::string bytes = "fixed bytes";
  auto* fixed = new FixedEmbeddedObject();
  fixed->set_source(u(bytes), static_cast<uint32_t>(bytes.size()));
  // Objects made by hand are put on the list and tied to the document in two steps; get_object()
  // did this for the objects in the tests above. After both, the last release() also takes the
  // object off the list, as the count of 0 below shows.
  ASSERT_TRUE(document->push_object(fixed));
  fixed->register_with(document);
  EXPECT_EQ(document->find_embedded_object(sd("")), nullptr);
  // The object is on the list at this point, yet neither a lookup by name nor one by number may
  // hand it out.
  EXPECT_EQ(document->find_embedded_object(0xFFFFFFFFu), nullptr);
  char buffer[16] = {};
  // The source is 11 bytes long, so 5 bytes from offset 6 fit exactly and 6 do not.
  EXPECT_TRUE(fixed->read(6, buffer, 5));
  EXPECT_EQ(std::string(buffer, 5), "bytes");
  EXPECT_FALSE(fixed->read(6, buffer, 6));
  fixed->release();
  EXPECT_EQ(document->get_object_count(), 0u);
  document->release();
}

// ---- Books with indexes ------------------------------------------------------------

using indexedbook::BookBuilder;
using indexedbook::entry;
using indexedbook::index_layout;
using indexedbook::tag;

// Overload for names built at run time; it takes the length from the string instead of searching
// for a zero. String literals still pick the overload above.
StrDescriptor sd(const std::string& text) {
  return StrDescriptor(text.data(), static_cast<uint32_t>(text.size()));
}

// 54 bytes long, which is the end position expected for the "styles" entry.
const std::string kText = "<html><head></head><body><p>part one</p></body></html>";

// A book with resources (objects 1 to 5) and the indexes a document asks
// for: embedded objects (8), table of contents (4), child documents (2),
// naming (7) with a table, main (0), inflections (6), lookup keys (9) and
// forms (5).
struct IndexedDocument {
  // Indexes refer to other records relative to this number, so a record r is stored as r - 1.
  static constexpr uint16_t kBase = 1;
  BookBuilder builder{kText};
  // The third image has only 10 bytes, so that one short read over "gallery" can touch three
  // records.
  std::string images[5] = {image_bytes(700, 3), image_bytes(4000, 4), image_bytes(10, 5),
                           image_bytes(2500, 6), image_bytes(90, 7)};
  // Absolute record numbers as add_index() returned them, compared with the ids of the opened
  // indexes.
  uint16_t objects = 0, toc = 0, children = 0, naming = 0, table = 0, main = 0;
  EBookPDBDocument* document = nullptr;

  IndexedDocument() {
    // Added before the indexes, so the images get consecutive records and are objects 1 to 5.
    for (const std::string& image : images) builder.add_resource(image);
    const auto simple = index_layout({tag(1, 1, 0x01)}, {entry("k", {{1, {1}}})});
    // Tag 69 gives the kind of object, tag 101 the first resource, counted from 0, and how many
    // follow: "gallery" {1, 3} is images[1] to images[3]. "outside" starts at a real image but
    // runs past the last record, "beyond" starts past it, and "empty" covers none. "huge" has the
    // count 0x10001, which cut to 16 bits is 1 and would pass for "cover". "styles" has no range
    // at all.
    objects = builder.add_index(index_layout({tag(69, 1, 0x01), tag(5, 1, 0x02), tag(101, 2, 0x04)},
                                             {entry("cover", {{69, {51}}, {101, {0, 1}}}),
                                              entry("gallery", {{69, {51}}, {101, {1, 3}}}),
                                              entry("pic 5", {{69, {38}}, {101, {4, 1}}}),
                                              entry("outside", {{69, {51}}, {101, {3, 200}}}),
                                              entry("beyond", {{69, {51}}, {101, {60, 1}}}),
                                              entry("empty", {{69, {51}}, {101, {2, 0}}}),
                                              entry("huge", {{69, {51}}, {101, {0, 0x10001}}}),
                                              entry("styles", {{69, {1}}})}),
                                EBookPDB::DEFAULT_INDEX_EMBEDDED_TEXT);
    toc = builder.add_index(simple, EBookPDB::DEFAULT_INDEX_TOC);
    main = builder.add_index(simple, EBookPDB::DEFAULT_INDEX_MAIN);
    for (int32_t type : {EBookPDB::DEFAULT_INDEX_INFLECTIONS, EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS,
                         EBookPDB::DEFAULT_INDEX_FORMS})
      builder.add_index(simple, type);
    // Added without an index type, so it is reached only through the naming index or by its record
    // number.
    table = builder.add_index(simple);
    // Maps "books" to the table's record relative to kBase, which is why table has to be built
    // first.
    naming =
        builder.add_index(index_layout({tag(1, 1, 0x01)}, {entry("books", {{1, {table - 1u}}})}),
                          EBookPDB::DEFAULT_INDEX_NAMING);
    // Pool strings are named by the offset add_raw() returns, together with a length: 20 for the
    // first URL, 4 for the id and 6 for "b.html".
    indextest::PoolBuilder pool;
    const uint32_t url_a = pool.add_raw("http://a.example/one");
    const uint32_t id_a = pool.add_raw("ID-A");
    const uint32_t url_b = pool.add_raw("b.html");
    // Tag 6 locates an entry's URL and tag 7 its id. Each of the last two entries lacks one of
    // them: "child-b" has no id, "child-c" no URL.
    indexedbook::IndexLayout child_layout = index_layout(
        {tag(6, 2, 0x01), tag(7, 2, 0x02)},
        {entry("child-a", {{6, {url_a, 20}}, {7, {id_a, 4}}}), entry("child-b", {{6, {url_b, 6}}}),
         entry("child-c", {{7, {0x00050000, 4}}})});  // no pool record 5
    // The layout needs its pool records before add_index() writes it, or the offsets above would
    // lead to nothing.
    child_layout.pool_records = pool.records();
    children = builder.add_index(child_layout, EBookPDB::DEFAULT_INDEX_CHILD_DOCUMENTS);
    builder.set_record_base(kBase);
  }

  // Hands the built database over to the document, which the test must release.
  void open() {
    ASSERT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 65001),
              OPEN_OK);
  }
};

TEST(EBookPDBDocumentIndexes, NamedObjectsReadTheirRecordsByteForByte) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"eo=cover", book.images[0]},
      {"eo=gallery", book.images[1] + book.images[2] + book.images[3]},
      {"eo=pic%205", book.images[4]},         // percent-decoded
      {"eo=cover?width=10", book.images[0]},  // the query is not part of the name
  };
  for (const Case& c : cases) {
    EmbeddedObject* object = document->get_object(sd(c.name), nullptr);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->get_size(), c.bytes.size()) << c.name;
    EXPECT_TRUE(read_all(*object) == c.bytes) << c.name;
    EXPECT_EQ(object->get_object_type(), EOT_GENERIC_OBJECT) << c.name;
    // While the object lives, the same name gives the same pointer and a further reference,
    // returned on the next line.
    EXPECT_EQ(document->get_object(sd(c.name), nullptr), object) << c.name;
    object->release();
    // Made by name, the object is never found by number.
    EXPECT_EQ(document->find_embedded_object(0xFFFFFFFFu), nullptr) << c.name;
    // Drops the last reference, so the next case starts with an empty list.
    object->release();
  }
  EmbeddedObject* gallery = document->get_object(sd("eo=gallery"), nullptr);
  ASSERT_NE(gallery, nullptr);
  char buffer[16] = {};
  const std::string joined = book.images[1] + book.images[2] + book.images[3];
  // Takes the last 5 bytes of the 4000-byte image, all 10 of the next one and 1 of the third.
  ASSERT_TRUE(gallery->read(3995, buffer, 16));  // across three records
  EXPECT_EQ(std::string(buffer, 16), joined.substr(3995, 16));
  // The three images make 6510 bytes; 3 bytes from 6508 would end one past them.
  EXPECT_FALSE(gallery->read(static_cast<uint32_t>(joined.size()) - 2, buffer, 3));
  gallery->release();
  EXPECT_EQ(document->get_object_count(), 0u);
  document->release();
}

// What a caller sees of an object: an index's header record, entries and
// name; another object's bytes.
std::string describe(EmbeddedObject& object) {
  // Turns an object into text, so that objects made in different rounds can be compared by
  // content, their addresses saying nothing. Null from s_get_as_index() means the object is not an
  // index.
  if (EmbeddedIndex* index = EBookDocument::s_get_as_index(&object)) {
    const std::string text = "index " + std::to_string(index->get_object_id()) + " " +
                             std::to_string(index->get_total_entries()) + " " +
                             index->get_identification().cpp_str() +
                             (index->is_open() ? " open" : " closed");
    index->release();  // the reference s_get_as_index took
    return text;
  }
  return read_all(object);
}

// Running out of memory anywhere while an object is made gives null or the
// whole object, and leaves nothing listed behind.
TEST(EBookPDBDocumentIndexes, AllocationFailureWhileMakingObjects) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  // "$1" is asked for by number, the others by name.
  const std::string requests[] = {"$1",
                                  "eo=cover",
                                  "eo=gallery",
                                  "special_table=default",
                                  "special_table=toc",
                                  "table=books",
                                  "tableid=" + std::to_string(book.children)};
  for (const std::string& name : requests) {
    // Passes 1u to reach the overload by number; "$1" as a name would give null for an object not
    // yet made.
    auto get = [&]() {
      return name == "$1" ? book.document->get_object(1u, nullptr)
                          : book.document->get_object(sd(name), nullptr);
    };
    EmbeddedObject* reference = get();
    ASSERT_NE(reference, nullptr) << name;
    const std::string whole = describe(*reference);
    reference->release();
    // The list must be empty before the rounds start: a leftover object would simply be found
    // again, and making it would not be tested.
    ASSERT_EQ(book.document->get_object_count(), 0u) << name;

    bool completed = false;
    // Each round lets one more allocation through before the failure, so the failure moves step by
    // step through the whole making of the object. The limit of 500 only stops a run that never
    // completes, which the check after the loop reports.
    for (long n = 0; n < 500 && !completed; ++n) {
      const long failures = f_injected_failures();
      f_fail_allocation_after(n);
      EmbeddedObject* object = get();
      // Switched off at once, so that the checks, describe() and the test framework can allocate
      // normally.
      f_fail_allocation_after(-1);
      // An unchanged counter means the request finished before the failure was due. The sweep is
      // then complete, and this round must give an object.
      completed = f_injected_failures() == failures;
      if (completed) {
        EXPECT_NE(object, nullptr) << name;
      }
      // An object may also come back although an allocation failed; it is then held to the same
      // content as the reference.
      if (object != nullptr) {
        // At least one, not exactly one: "special_table=default" also lists the inflection index
        // it loads.
        EXPECT_GE(book.document->get_object_count(), 1u) << name << " after " << n;
        EXPECT_EQ(describe(*object), whole) << name << " after " << n;
        object->release();
      }
      EXPECT_EQ(book.document->get_object_count(), 0u) << name << " after " << n;
      // A higher count would mean that an object left behind still holds the document.
      EXPECT_EQ(book.document->get_reference_count(), 1) << name << " after " << n;
    }
    EXPECT_TRUE(completed) << name;
  }
  book.document->release();
}

TEST(EBookPDBDocumentIndexes, EmbeddedObjectInfo) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  SEmbeddedObjectDesc desc;
  // Names are given here without "eo=", and the part from the question mark on is ignored.
  ASSERT_TRUE(book.document->get_embedded_object_info(sd("gallery?x"), desc));
  EXPECT_EQ(desc.type, EOT_IMAGE_PNG);
  EXPECT_EQ(desc.flow, 0u);
  EXPECT_EQ(desc.start, 1u);
  // The end is exclusive: start 1 plus 3 records.
  EXPECT_EQ(desc.end, 4u);
  // desc is used again, so start has to be set back from 1 to 0 by the call.
  ASSERT_TRUE(book.document->get_embedded_object_info(sd("styles"), desc));
  EXPECT_EQ(static_cast<uint32_t>(desc.type), 1u);
  EXPECT_EQ(desc.start, 0u);
  EXPECT_EQ(desc.end, kText.size());  // a text kind spans its flow
  EXPECT_FALSE(book.document->get_embedded_object_info(sd("absent"), desc));
  book.document->release();
}

// Names whose object cannot be made, among them ranges outside the
// database's records.
TEST(EBookPDBDocumentIndexes, NamesWithoutObject) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  // "eo=styles" exists but has no records to read. "tableid=1" is a text record rather than an
  // index. "TOC" and "Table=" show that case counts, and "tocx" that the whole word must match.
  // "key_table=books" names something listed only as a plain table.
  for (const char* name : {"eo=", "eo=absent", "eo=outside", "eo=beyond", "eo=empty", "eo=huge",
                           "eo=styles", "tableid=12x", "tableid=", "tableid=-1", "tableid=1",
                           "special_table=", "special_table=tocx", "special_table=TOC",
                           "table=absent", "key_table=books", "Table=books", "x"}) {
    EXPECT_EQ(book.document->get_object(sd(name), nullptr), nullptr) << name;
  }
  EXPECT_EQ(book.document->get_object(0u, nullptr), nullptr);
  EXPECT_EQ(book.document->get_object_count(), 0u);
  // No failed attempt may keep a reference to the document.
  EXPECT_EQ(book.document->get_reference_count(), 1);
  book.document->release();
}

TEST(EBookPDBDocumentIndexes, IndexesByName) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDB* pdb = book.document->get_pdb_book();
  // Gives the record number the book itself has for an index type, for the indexes whose numbers
  // the builder struct does not keep.
  auto id = [pdb](int32_t type) { return pdb->get_default_index_id(type); };
  struct Case {
    // The order matters: "default" comes before "inflex", so the inflection index is already
    // loaded and shared when it is asked for.
    std::string name;
    uint32_t record;
  } cases[] = {
      {"special_table=naming", book.naming},
      {"special_table=default", book.main},
      {"special_table=lookup_key", id(EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS)},
      {"special_table=inflex", id(EBookPDB::DEFAULT_INDEX_INFLECTIONS)},
      {"special_table=forms", id(EBookPDB::DEFAULT_INDEX_FORMS)},
      {"special_table=toc", book.toc},
      {"table=books", book.table},
      {"tableid=" + std::to_string(book.children), book.children},
  };
  // Keeps all objects alive until the list has been counted; released one by one, shared and
  // doubly listed indexes would not show.
  std::vector<EmbeddedObject*> held;
  for (const Case& c : cases) {
    EmbeddedObject* object = book.document->get_object(sd(c.name), nullptr);
    ASSERT_NE(object, nullptr) << c.name;
    held.push_back(object);
    EXPECT_EQ(object->get_object_type(), EOT_EMBEDDED_INDEX) << c.name;
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    ASSERT_NE(index, nullptr) << c.name;
    EXPECT_EQ(index->get_object_id(), c.record) << c.name;
    EXPECT_EQ(index->get_identification().cpp_str(), c.name) << c.name;
    EXPECT_EQ(index->get_record_base(), IndexedDocument::kBase) << c.name;
    // "default" loaded its inflection table before it was asked for.
    EXPECT_EQ(index->get_reference_count(), c.name == "special_table=inflex" ? 3 : 2) << c.name;
    index->release();
  }
  // Equal counts show that the inflection index loaded by "default" was reused and not listed a
  // second time.
  EXPECT_EQ(book.document->get_object_count(), held.size());
  for (EmbeddedObject* object : held) object->release();
  EXPECT_EQ(book.document->get_object_count(), 0u);

  // Objects that are not indexes are not seen as indexes.
  EmbeddedObject* image = book.document->get_object(1u, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(EBookDocument::s_get_as_index(image), nullptr);
  EXPECT_EQ(EBookDocument::s_get_as_index(nullptr), nullptr);
  image->release();

  // New indexes belong to their caller and are not listed.
  EXPECT_TRUE(book.document->has_default_index(EBookPDB::DEFAULT_INDEX_TOC));
  EXPECT_FALSE(book.document->has_default_index(EBookPDB::DEFAULT_INDEX_ANCHORS));
  uint16_t record = 0;
  EmbeddedIndex* toc = book.document->new_default_index(EBookPDB::DEFAULT_INDEX_TOC, record);
  ASSERT_NE(toc, nullptr);
  EXPECT_EQ(record, book.toc);
  // Unlike the results of get_object(), such an index is not tied to the document, so only its
  // caller's release() ends it.
  EXPECT_EQ(toc->get_document(), nullptr);
  EXPECT_EQ(book.document->get_object_count(), 0u);
  toc->release();
  // Reset, so that the 0xFFFF below must come from the failing call.
  record = 0;
  EXPECT_EQ(book.document->new_default_index(EBookPDB::DEFAULT_INDEX_ANCHORS, record), nullptr);
  EXPECT_EQ(record, 0xFFFF);
  EXPECT_EQ(book.document->new_num_index(1), nullptr);  // a text record
  // The naming entry gives "books" as a plain table only, so asking for it as a key table finds
  // nothing.
  EXPECT_EQ(book.document->new_named_index(sd("books"), INDEX_KEY_TABLE), nullptr);
  book.document->release();
}

TEST(EBookPDBDocumentIndexes, ChildDocuments) {
  IndexedDocument book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  struct IdCase {
    // The link is the number of an entry in the child-documents index, counted from 0.
    uint32_t link;
    bool found;
    const char* key;
    const char* id;
  } ids[] = {{0, true, "child-a", "ID-A"},
             {1, false, "", ""},  // no tag 7
             {2, false, "", ""},  // its pool string does not exist
             {3, false, "", ""},  // past the last entry
             {0xFFFFFFFFu, false, "", ""}};
  for (const IdCase& c : ids) {
    StrDescriptor key, id;
    EXPECT_EQ(document->get_childdoc_id(key, id, c.link), c.found) << c.link;
    // After a failure the contents of key and id are not checked.
    if (!c.found) continue;
    EXPECT_EQ(key.cpp_str(), c.key) << c.link;
    EXPECT_EQ(id.cpp_str(), c.id) << c.link;
  }
  struct UrlCase {
    // With a key, the entry is found by its whole name: "child" does not match "child-a". The link
    // then does not choose the entry, as 7 lies past the last one and still succeeds, but
    // 0xFFFFFFFF is refused even with a valid key. By link alone, entry 2 fails because it has no
    // tag 6.
    const char* key;  // null: by link
    uint32_t link;
    bool found;
    const char* url;
  } urls[] = {{nullptr, 0, true, "http://a.example/one"},
              {nullptr, 1, true, "b.html"},
              {nullptr, 2, false, ""},
              {"child-b", 0, true, "b.html"},
              {"child-a", 7, true, "http://a.example/one"},
              {"child", 0, false, ""},
              {"child-a", 0xFFFFFFFFu, false, ""}};
  for (const UrlCase& c : urls) {
    StrDescriptor url;
    const StrDescriptor key = sd(c.key ? c.key : "");
    EXPECT_EQ(document->get_childdoc_url(url, c.key ? &key : nullptr, c.link), c.found)
        << (c.key ? c.key : "-") << "/" << c.link;
    if (c.found) {
      EXPECT_EQ(url.cpp_str(), c.url);
      // The text is the caller's: it outlives the index that was read.
      EXPECT_TRUE(url.is_sole_owner());
    }
  }
  // The lookups leave no index on the document's list.
  EXPECT_EQ(document->get_object_count(), 0u);
  document->release();

  // Without a child-documents index there are none.
  BookBuilder plain(kText);
  EBookPDBDocument* other = nullptr;
  ASSERT_EQ(EBookPDBDocument::open_document(plain.database().release(), other, 65001), OPEN_OK);
  StrDescriptor key, id;
  EXPECT_FALSE(other->get_childdoc_id(key, id, 0));
  EXPECT_FALSE(other->get_childdoc_url(id, nullptr, 0));
  other->release();
}

// Text record 1 says, in its trailing entries, that the text belongs to
// entry 0 ("part", positions 0 to 100) of the embedded-object index; the
// objects of that part are keyed "part#" + name.
TEST(EBookPDBDocumentIndexes, EmbeddedObjectById) {
  BookBuilder builder(kText);
  // The trailing entry must name the index before the index exists. The present record count is
  // the number its first record will get, and the ASSERT around add_index() confirms it.
  const uint16_t header = builder.record_count();
  const uint32_t relative = header - IndexedDocument::kBase;
  // The entry number sits above the low three bits, which hold the flags 2 and 4: entry 0 gives 0
  // << 3 | 2 | 4 = 6. The index's relative record number follows.
  const std::string item =
      textbook::stop_bit(0 << 3 | 2 | 4) + textbook::stop_bit(relative) + std::string(1, '\x01');
  builder.set_trailing(1, textbook::trailing_entry(item), 2);
  ASSERT_EQ(builder.add_index(index_layout({tag(69, 1, 0x01), tag(101, 2, 0x02)},
                                           {entry("part", {{101, {0, 100}}}),
                                            entry("part#img", {{69, {51}}, {101, {7, 1}}}),
                                            entry("part#kindonly", {{69, {51}}})}),
                              EBookPDB::DEFAULT_INDEX_EMBEDDED_TEXT),
            header);
  builder.set_record_base(IndexedDocument::kBase);
  EBookPDBDocument* document = nullptr;
  ASSERT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 65001),
            OPEN_OK);
  struct Case {
    // A name is looked up as "part#" plus itself, "part" being found from the position. Tag 101
    // counts from 0, so the 7 of "part#img" comes back as 8. "kindonly" has a key but no range.
    // Position 5000 lies past the 54 bytes of text, and 0x80000000 would be negative as a signed
    // number.
    const char* name;
    uint32_t position;
    bool found;
    uint32_t record;
  } cases[] = {{"img", 5, true, 8},     {"img", 0, true, 8},     {"kindonly", 5, false, 0},
               {"absent", 5, false, 0}, {"img", 5000, false, 0}, {"img", 0x80000000u, false, 0}};
  for (const Case& c : cases) {
    uint32_t record = 0;
    EXPECT_EQ(document->get_embedded_object_by_id(sd(c.name), c.position, record), c.found)
        << c.name << "@" << c.position;
    if (c.found) {
      EXPECT_EQ(record, c.record) << c.name << "@" << c.position;
    }
  }
  document->release();
}

// A book whose content type is given by the test.
class TypedBook : public EBookPDB {
 public:
  explicit TypedBook(int32_t type) : type_(type) {}
  int32_t find_content_type() override { return type_; }

 private:
  int32_t type_;
};

// Builds a document straight from an opened book, without going through open_document(), and takes
// ownership of that book.
class TypedDocument : public EBookPDBDocument {
 public:
  explicit TypedDocument(std::unique_ptr<EBookPDB> book) : EBookPDBDocument(std::move(book)) {}
};

// A document over kText whose book has the content type given; version 6,
// or with old set a book of format version 0 (a record 0 of the text header
// only).
EBookPDBDocument* typed_document(int32_t type, bool old) {
  std::unique_ptr<PalmDatabase> database;
  if (old) {
    // The 16 bytes start as zeros, and the fields are written at fixed offsets, with the text
    // length at offset 4. The whole text goes into a single record after this one.
    std::string record0(16, '\0');
    booktest::put16(record0, 0, 1);
    booktest::put32(record0, 4, static_cast<uint32_t>(kText.size()));
    booktest::put16(record0, 8, 1);
    booktest::put16(record0, 10, 4096);
    database = booktest::memory_db("BOOK", "TAVO", {record0, kText});
  } else {
    database = BookBuilder(kText).database();
  }
  auto book = std::make_unique<TypedBook>(type);
  // The book must be open before the document is built around it; it takes the database as a raw
  // pointer.
  EXPECT_EQ(book->open(database.release(), true, 65001), OPEN_OK);
  EXPECT_EQ(book->get_file_format_version(), old ? 0 : 6);
  return new TypedDocument(std::move(book));
}

TEST(EBookPDBDocumentIndexes, ParsersAndSearchersByContentType) {
  // Type 2 gives the markup parser and type 1 the plain text one; 0 and 3 give none. The legacy
  // flag is expected only for markup in a book of version 0, so an old book of type 1 has it
  // false.
  struct Case {
    int32_t type;
    bool old;
    bool parser;
    bool markup;
    bool legacy;
  } cases[] = {{2, false, true, true, false},   {2, true, true, true, true},
               {1, false, true, false, false},  {1, true, true, false, false},
               {0, false, false, false, false}, {3, false, false, false, false}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.type) + (c.old ? "/old" : "/new");
    EBookPDBDocument* document = typed_document(c.type, c.old);
    // A non-null dummy, so that null after a refusal must have been written by the call.
    EBookParser* parser = reinterpret_cast<EBookParser*>(1);
    EXPECT_EQ(document->get_access_objects(parser, 0), c.parser) << what;
    if (!c.parser) {
      EXPECT_EQ(parser, nullptr) << what;
    } else {
      ASSERT_NE(parser, nullptr) << what;
      EXPECT_EQ(parser->get_book(), document->get_book()) << what;
      auto* markup = dynamic_cast<HTMLEBookParser*>(parser);
      EXPECT_EQ(markup != nullptr, c.markup) << what;
      // Together with the check before it, exactly one of the two parser classes must fit.
      EXPECT_EQ(dynamic_cast<TXTEBookParser*>(parser) != nullptr, !c.markup) << what;
      if (markup) {
        EXPECT_EQ(markup->legacy_version, c.legacy) << what;
      }
      // The parser reads the book's text.
      EXPECT_NE(parser->get_next_entity(), 0) << what;
    }
    // Also called with null, for the types that got no parser.
    document->release_access_objects(parser);
    EBookSearcher* searcher = document->get_searcher();
    // Unlike the parser, a searcher exists for each type here; whatever is not type 2 gets the
    // plain text one.
    ASSERT_NE(searcher, nullptr) << what;
    EXPECT_EQ(searcher->get_book(), document->get_book()) << what;
    EXPECT_EQ(dynamic_cast<HTMLEBookSearcher*>(searcher) != nullptr, c.type == 2) << what;
    EXPECT_EQ(dynamic_cast<TXTEBookSearcher*>(searcher) != nullptr, c.type != 2) << what;
    // The searcher belongs to the caller and is deleted directly, while the document and the book
    // it refers to still exist.
    delete searcher;
    document->release();
  }
}

}  // namespace
