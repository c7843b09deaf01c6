// EBookPDBDocument and embedded objects over a generated book with resource
// records: objects by number, their sharing and lifetimes, reads kept
// inside an object's records, and names that give no object.
#include "TavoFormat/EBookPDBDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/GenBase.h"

namespace {

const unsigned char* u(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

StrDescriptor sd(const char* text) { return StrDescriptor(text, static_cast<uint32_t>(std::strlen(text))); }

// A small image-like blob with every byte value.
std::string image_bytes(size_t n, uint8_t seed) {
  std::string bytes = "\x89PNG\r\n\x1A\n";
  while (bytes.size() < n) bytes += static_cast<char>(static_cast<uint8_t>(bytes.size() * 31 + seed));
  return bytes;
}

// A generated UTF-8 book whose resource records follow the text: object 1
// is the first resource (record base + 1).
struct ResourceBook {
  std::string images[2] = {image_bytes(5000, 1), image_bytes(300, 2)};
  uint16_t first_image = 0;
  EBookPDBDocument* document = nullptr;

  void open() {
    GenBase gen;
    ASSERT_EQ(gen.generate_begin("resources", 8, String::ENC_UTF8), 0);
    const std::string text = "<p>picture <img recindex=\"1\"/></p>";
    gen.write_to_rec(u(text), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(gen.generate_end(2, 0, 77, "Pics", 4), 0);
    PalmDatabase* database = gen.get_database();
    const uint16_t text_records = database->RecordsCount() - 1;
    first_image = database->RecordsCount();
    for (const std::string& image : images) {
      PalmRecord* record = database->NewRecord(database->RecordsCount(),
                                               static_cast<uint32_t>(image.size()));
      ASSERT_NE(record, nullptr);
      ASSERT_TRUE(record->Write(0, image.data(), static_cast<uint32_t>(image.size())));
      database->ReleaseRecord(record, true);
    }
    ASSERT_EQ(gen.update_header(text_records, static_cast<uint32_t>(text.size()),
                                first_image, 2, 77, "Pics", 4, 0),
              0);
    ASSERT_EQ(EBookPDBDocument::open_document(gen.detach().release(), document, 65001), OPEN_OK);
    ASSERT_NE(document, nullptr);
  }
};

std::string read_all(EmbeddedObject& object) {
  std::string bytes(object.get_size(), '\0');
  if (!object.read(0, bytes.data(), object.get_size())) return "<read failed>";
  return bytes;
}

TEST(EBookPDBDocumentTest, OpenWithoutDatabaseFails) {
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

  EmbeddedObject* image = document->find_embedded_object(sd("$1"));
  EXPECT_EQ(image, nullptr);
  image = document->get_object(sd("$1"), nullptr);
  EXPECT_EQ(image, nullptr);  // "$1" is a name; numbers go through get_object(number)
  image = document->get_object(1, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->get_size(), book.images[0].size());
  EXPECT_TRUE(read_all(*image) == book.images[0]);
  EXPECT_EQ(image->get_object_id(), book.first_image);
  EXPECT_EQ(image->get_object_type(), EOT_GENERIC_OBJECT);
  const unsigned char* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(image->lock(data, size));
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data), size) == book.images[0]);
  image->unlock();
  // The object is found again under its identifier "$1".
  EmbeddedObject* by_name = document->find_embedded_object(sd("$1"));
  EXPECT_EQ(by_name, image);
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
  EXPECT_EQ(first->get_reference_count(), 2);
  again->release();
  first->release();
  EXPECT_EQ(document->get_object_count(), 0u);
  EXPECT_EQ(document->get_reference_count(), 1);
  EmbeddedObject* third = document->get_object(1, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->get_reference_count(), 1);
  // The document outlives its owner's reference while the object lives.
  document->release();
  EXPECT_TRUE(read_all(*third) == book.images[0]);
  third->release();  // deletes the document too (checked by the sanitizer build)
}

TEST(EBookPDBDocumentTest, NumbersAndNamesWithoutObject) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  for (uint32_t number : {0u, 3u, 0xFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(document->get_object(number, nullptr), nullptr) << number;
  }
  for (const char* name : {"eo=", "eo=pic", "tableid=12x", "table=x", "special_table=toc", "x"}) {
    EXPECT_EQ(document->get_object(sd(name), nullptr), nullptr) << name;
  }
  uint16_t cover = 0;
  EXPECT_FALSE(document->get_book_cover_embedded_index(cover));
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
    uint32_t offset;
    uint32_t length;
    bool ok;
  } cases[] = {{0, 8, true},           {size - 8, 8, true},  {size - 4, 8, false},
               {size, 1, false},       {size, 0, true},      {0xFFFFFFF0u, 32, false},
               {size + 1, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(image->read(c.offset, buffer, c.length), c.ok) << c.offset << "+" << c.length;
  }
  ASSERT_TRUE(image->read(size - 8, buffer, 8));
  EXPECT_EQ(std::string(buffer, 8), book.images[0].substr(size - 8));
  image->release();

  // An object of two records reads across them, and no further.
  auto* pair = new PDBEmbeddedObject(0xFFFFFFFF, sd("eo=pair"));
  EXPECT_FALSE(pair->set_source(nullptr, 0, 2));
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  ASSERT_TRUE(document->get_pdb_book()->get_embedded_object(1, database, record));
  ASSERT_TRUE(pair->set_source(database, record, 2));
  const std::string both = book.images[0] + book.images[1];
  EXPECT_EQ(pair->get_size(), both.size());
  EXPECT_TRUE(read_all(*pair) == both);
  EXPECT_TRUE(pair->read(4990, buffer, 20));
  EXPECT_EQ(std::string(buffer, 20), both.substr(4990, 20));
  EXPECT_FALSE(pair->read(static_cast<uint32_t>(both.size()) - 1, buffer, 2));
  EXPECT_EQ(pair->compare_ident(sd("eo=pair")), 0);
  EXPECT_NE(pair->compare_ident(0xFFFFFFFEu), 0);
  pair->release();
  document->release();
}

TEST(EBookPDBDocumentTest, FixedObjectIsNeverFound) {
  ResourceBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EBookPDBDocument* document = book.document;
  const std::string bytes = "fixed bytes";
  auto* fixed = new FixedEmbeddedObject();
  fixed->set_source(u(bytes), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(document->push_object(fixed));
  fixed->register_with(document);
  EXPECT_EQ(document->find_embedded_object(sd("")), nullptr);
  EXPECT_EQ(document->find_embedded_object(0xFFFFFFFFu), nullptr);
  char buffer[16] = {};
  EXPECT_TRUE(fixed->read(6, buffer, 5));
  EXPECT_EQ(std::string(buffer, 5), "bytes");
  EXPECT_FALSE(fixed->read(6, buffer, 6));
  fixed->release();
  EXPECT_EQ(document->get_object_count(), 0u);
  document->release();
}

}  // namespace
