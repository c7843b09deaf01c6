// libFuzzer target for the book reader, book documents and resource
// containers. The first input byte picks the database kind (bit 0 clear: a
// book container, set: a plain-text book) and, with bit 1, reads record 0
// as a resource container's header first; the rest is a run of records, each a big-endian 16-bit
// length and that many bytes. The database is opened as a document; every flow's text is read (raw
// and converted), named elements are looked up by number and name, embedded objects by number and
// by name are read, and the book's parser walks the text. Any crash, leak, hang or sanitizer report
// is a fault.
//
// Run with a memory cap, e.g.
//   book_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/book
#include <algorithm>
#include <cstdint>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/ResourceContainer.h"

namespace {

constexpr uint32_t kMaxRecords = 96;
constexpr int kMaxBuffers = 64;
constexpr int kMaxEntities = 4000;

PalmDatabase* records_of(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  const bool plain = data[0] & 1;
  constexpr uint32_t kScratchWritable = OPEN_SCRATCH_WRITABLE;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratchWritable, f_four_char_code(plain ? "REAd" : "TAVO"),
      f_four_char_code(plain ? "TEXt" : "BOOK"), nullptr);
  if (!db) return nullptr;
  size_t at = 1;
  for (uint16_t n = 0; n < kMaxRecords && at + 2 <= size; ++n) {
    const uint32_t length = std::min<size_t>((data[at] << 8) | data[at + 1], size - at - 2);
    at += 2;
    PalmRecord* record = db->NewRecord(n, length);
    if (!record) return nullptr;
    if (length) (void)record->Write(0, data + at, length);  // a new record holds length bytes
    db->ReleaseRecord(record, true);
    at += length;
  }
  return db.release();
}

void read_flows(EBookPDB& book) {
  const uint32_t flows = std::min<uint32_t>(book.get_flow_count(), 4);
  for (uint32_t flow = 0; flow < flows; ++flow) {
    for (bool raw : {true, false}) {
      int32_t position = 0;
      for (int i = 0; i < kMaxBuffers; ++i) {
        EBookBase::SBuffer buffer;
        if (!book.get_buffer(position, buffer, flow, raw)) break;
        const int64_t next = int64_t{buffer.position} + buffer.positions;
        book.free_buffer(buffer.id);
        if (next <= position || next > INT32_MAX) break;
        position = static_cast<int32_t>(next);
      }
    }
  }
}

void read_named_elements(EBookPDB& book) {
  using T = EBookBase::ENamedElementType;
  const T types[] = {EBookBase::NE_ANCHOR,     EBookBase::NE_GUIDE,        EBookBase::NE_TITLE,
                     EBookBase::NE_INDEX,      EBookBase::NE_INDEX_BY_KEY, EBookBase::NE_RANGE,
                     EBookBase::NE_TYPED_RANGE};
  static const char* const kNames[] = {"", "#a", "start", "toc", "cover"};
  for (T type : types) {
    EBookBase::SNamedElement element;
    for (uint32_t n = 0; n < 3; ++n) book.get_named_element(n, type, element);
    for (const char* name : kNames)
      book.get_named_element(reinterpret_cast<const unsigned char*>(name),
                             static_cast<uint32_t>(std::char_traits<char>::length(name)), type,
                             element, -1);
  }
}

void read_object(EmbeddedObject* object) {
  if (!object) return;
  const unsigned char* data = nullptr;
  uint32_t size = 0;
  if (object->lock(data, size)) object->unlock();
  uint8_t head[64];
  const uint32_t n = std::min<uint32_t>(object->get_size(), sizeof head);
  (void)object->read(0, head, n);  // exercised; any answer will do
  object->release();
}

void read_objects(EBookPDBDocument& document) {
  for (uint32_t n : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) read_object(document.get_object(n, nullptr));
  static const char* const kNames[] = {"eo=cover",
                                       "eo=",
                                       "special_table=toc",
                                       "special_table=default",
                                       "special_table=naming",
                                       "tableid=1",
                                       "table=words",
                                       "key_table=keys",
                                       "$1"};
  for (const char* name : kNames)
    read_object(document.get_object(
        StrDescriptor(name, static_cast<uint32_t>(std::char_traits<char>::length(name))), nullptr));
  StrDescriptor url, key, id;
  document.get_childdoc_url(url, nullptr, 0);
  document.get_childdoc_id(key, id, 1);
  uint32_t record = 0;
  document.get_embedded_object_by_id(StrDescriptor("img", 3), 0, record);
}

void walk_text(EBookPDBDocument& document) {
  EBookParser* parser = nullptr;
  if (!document.get_access_objects(parser, 0)) return;
  for (int i = 0; i < kMaxEntities && parser->get_next_entity() != 0; ++i) {
  }
  document.release_access_objects(parser);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PalmDatabase* database = records_of(data, size);
  if (!database) return 0;
  if (data[0] & 2) {
    TContainerHeaderRecord header;
    (void)ContainerUtils::populateHeaderFromContainer(database, header);
  }
  EBookPDBDocument* document = nullptr;
  if (EBookPDBDocument::open_document(database, document, 65001) != OPEN_OK || !document) return 0;
  EBookPDB& book = static_cast<EBookPDB&>(*document->get_book());
  read_flows(book);
  read_named_elements(book);
  StrDescriptor title;
  document->get_title(title);
  read_objects(*document);
  walk_text(*document);
  document->release();
  return 0;
}
