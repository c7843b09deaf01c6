#include "TavoFormat/EBookPDBDocument.h"

#include <new>

namespace {

bool begins_with(const StrDescriptor& text, const char* prefix, uint32_t length) {
  return text.compare(reinterpret_cast<const unsigned char*>(prefix), length, true) == 0;
}

}  // namespace

// ---- EBookPDB: embedded objects by number ---------------------------------

// Embedded objects are numbered from 1 on: object 1 is the book's first
// resource record (the base is the record before it).
bool EBookPDB::get_embedded_object(uint32_t id, PalmDatabase*& database, uint16_t& record) {
  if (id == 0 || id == 0xFFFFFFFF || database_ == nullptr || embedded_base_ == 0xFFFF) return false;
  const uint64_t number = static_cast<uint64_t>(embedded_base_) + id;
  if (number >= database_->RecordsCount()) return false;
  database = database_;
  record = static_cast<uint16_t>(number);
  return true;
}

// ---- EBookDocument ---------------------------------------------------------

EBookDocument::EBookDocument() : objects_(sizeof(EmbeddedObject*)) {
  identification_.kind = SEBookIdentification::KIND_NOT_SET;
}

EBookDocument::~EBookDocument() {
  if (receiver_ != nullptr) receiver_->notify_document_death(this);
}

void EBookDocument::release() {
  if (--references_ == 0) delete this;
}

bool EBookDocument::get_title(StrDescriptor& out) {
  EBookBase* book = get_book();
  return book != nullptr && book->get_book_title(out);
}

EmbeddedObject* EBookDocument::get_object(const StrDescriptor&, const SEBookIdentification*) {
  return nullptr;
}

bool EBookDocument::get_embedded_object_info(const StrDescriptor&, SEmbeddedObjectDesc&) {
  return false;
}

bool EBookDocument::get_required_font_signature(uint32_t& signature) {
  signature = 0;
  EBookBase* book = get_book();
  if (book == nullptr) return false;
  uint32_t length = 0;
  const uint8_t* bytes = book->get_required_font_signature(length);
  if (bytes == nullptr || length < 4) return false;
  signature = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  return true;
}

bool EBookDocument::remap() {
  EBookBase* book = get_book();
  if (book == nullptr || !book->is_mapped()) return true;
  return book->remap();
}

bool EBookDocument::get_book_cover_embedded_index(uint16_t& index) {
  index = 0xFFFF;
  EBookBase* book = get_book();
  uint16_t second = 0xFFFF;
  bool flag = false;
  if (book == nullptr || !book->get_cover_info(index, second, flag)) return false;
  return index != 0xFFFF && !flag;
}

EmbeddedObject* EBookDocument::find_embedded_object(const StrDescriptor& name) {
  for (uint32_t i = 0; i < objects_.get_count(); ++i) {
    EmbeddedObject* object = nullptr;
    objects_.get(i, &object, 1);
    if (object->compare_ident(name) == 0) {
      object->add_ref();
      return object;
    }
  }
  return nullptr;
}

EmbeddedObject* EBookDocument::find_embedded_object(uint32_t number) {
  for (uint32_t i = 0; i < objects_.get_count(); ++i) {
    EmbeddedObject* object = nullptr;
    objects_.get(i, &object, 1);
    if (object->compare_ident(number) == 0) {
      object->add_ref();
      return object;
    }
  }
  return nullptr;
}

bool EBookDocument::push_object(EmbeddedObject* object) {
  return objects_.push(&object) != CombStorageSV::kNoIndex;
}

uint32_t EBookDocument::notify_object_death(EmbeddedObject* object) {
  for (uint32_t i = 0; i < objects_.get_count(); ++i) {
    EmbeddedObject* listed = nullptr;
    objects_.get(i, &listed, 1);
    if (listed == object) {
      objects_.remove(i, 1);
      break;
    }
  }
  return objects_.get_count();
}

uint32_t EBookDocument::open_document_pdb(SEBookIdentification& identification,
                                          std::unique_ptr<PalmDatabase>& database,
                                          uint32_t& creator, uint32_t& type) {
  String name;
  identification.get_filename(name);
  if (name.get_error() != 0) return OPEN_NO_MEMORY;
  if (name.nb_bytes() == 0) return OPEN_NO_DATABASE;
  if (!name.convert(String::ENC_UTF8) || !name.concat(static_cast<uint32_t>(0))) return OPEN_NO_MEMORY;
  EOpenError error = OPEN_OK;
  database = PalmDatabase::access_database(reinterpret_cast<const char*>(name.to_bytes()), 41, 0,
                                           0, &error);
  if (database) database->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator);
  return error;
}

// ---- EBookPDBDocument --------------------------------------------------------

EBookPDBDocument::EBookPDBDocument(std::unique_ptr<EBookPDB> book) : book_(std::move(book)) {}

EBookPDBDocument::~EBookPDBDocument() { book_.reset(); }

EOpenError EBookPDBDocument::open_document(PalmDatabase* database, EBookPDBDocument*& document,
                                           uint32_t default_encoding) {
  document = nullptr;
  if (database == nullptr) return OPEN_NO_DATABASE;
  std::unique_ptr<EBookPDB> book(new (std::nothrow) EBookPDB());
  if (!book) {
    delete database;
    return OPEN_NO_MEMORY;
  }
  const EOpenError error = book->open(database, true, static_cast<int32_t>(default_encoding));
  if (error != OPEN_OK) return error;
  document = new (std::nothrow) EBookPDBDocument(std::move(book));
  return document != nullptr ? OPEN_OK : OPEN_NO_MEMORY;
}

EmbeddedObject* EBookPDBDocument::adopt(EmbeddedObject* object) {
  if (!push_object(object)) {
    object->release();
    return nullptr;
  }
  object->register_with(this);
  return object;
}

EmbeddedObject* EBookPDBDocument::get_object(uint32_t number, const SEBookIdentification*) {
  if (EmbeddedObject* found = find_embedded_object(number)) return found;
  StrDescriptor identifier(reinterpret_cast<const unsigned char*>("$"), 1);
  if (!identifier.cat_num(number, 10)) return nullptr;
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  if (!book_->get_embedded_object(number, database, record)) return nullptr;
  auto* object = new (std::nothrow) PDBEmbeddedObject(number, identifier);
  if (object == nullptr) return nullptr;
  if (!object->set_source(database, record, 1)) {
    object->release();
    return nullptr;
  }
  return adopt(object);
}

EmbeddedObject* EBookPDBDocument::get_object(const StrDescriptor& name,
                                             const SEBookIdentification*) {
  if (EmbeddedObject* found = find_embedded_object(name)) return found;
  if (!begins_with(name, "eo=", 3)) return nullptr;
  StrDescriptor rest;
  rest.mid_of(name, 3);
  SEmbeddedObjectDesc desc;
  if (!get_embedded_object_info(rest, desc) || desc.end <= desc.start ||
      desc.end - desc.start > 0xFFFF) {
    return nullptr;
  }
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  if (!book_->get_embedded_object(desc.start + 1, database, record)) return nullptr;
  auto* object = new (std::nothrow) PDBEmbeddedObject(0xFFFFFFFF, name);
  if (object == nullptr) return nullptr;
  if (!object->set_source(database, record, static_cast<uint16_t>(desc.end - desc.start))) {
    object->release();
    return nullptr;
  }
  return adopt(object);
}

bool EBookPDBDocument::get_embedded_object_info(const StrDescriptor& name,
                                                SEmbeddedObjectDesc& desc) {
  StrDescriptor key;
  key.mid_of(name, 0, name.locate_or_end('?', 0, StrDescriptor::kToEnd));
  if (!key.url_code(false, true)) return false;
  EBookBase::SNamedElement element;
  if (!book_->get_named_element(key.get_data(), key.get_length(), EBookBase::NE_TYPED_RANGE, element,
                                0)) {
    return false;
  }
  // The element carries the index entry's values: kind (tag 69), flow
  // (tag 5), position and end (tag 101, first value and the sum of both).
  desc = SEmbeddedObjectDesc{};
  desc.type = element.kind >= 0 ? static_cast<EEmbeddedObjectType>(element.kind) : EOT_GENERIC_OBJECT;
  desc.flow = element.flow >= 0 ? static_cast<uint32_t>(element.flow) : 0;
  if (element.position >= 0 && element.end >= element.position) {
    desc.start = static_cast<uint32_t>(element.position);
    desc.end = static_cast<uint32_t>(element.end);
    return true;
  }
  BookRange range;
  if (desc.type >= 32 || !book_->get_flow_range(desc.flow, range)) return false;
  desc.start = 0;
  desc.end = static_cast<uint32_t>(range.end - range.start);
  return true;
}
