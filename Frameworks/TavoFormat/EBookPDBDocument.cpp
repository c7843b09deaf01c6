/*
 * Finds and builds the resources and indexes that a book in a record database offers, and opens
 * the database and the document over it. A request by number or name first searches the document's
 * list of objects already made. On a miss a new object is built from the book's records or
 * indexes, and adopt then lists and registers it, so that later requests share it. The base class
 * supplies defaults that refuse, plus helpers that reach the book through get_book and the indexes
 * through new_default_index. Opening passes ownership along a chain: the database goes to the
 * book, and the book goes to the document.
 */
#include "TavoFormat/EBookPDBDocument.h"

#include <new>

#include "TavoFormat/EBookParser.h"
#include "TavoFormat/EBookSearcher.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/TXTEBookParser.h"

namespace {

constexpr uint8_t kTagChildUrl = 6;
constexpr uint8_t kTagChildId = 7;
constexpr uint8_t kTagObjectRange = 101;

// compare answers 0 for a match, and the last argument true limits the match to the prefix. length
// must be the exact character count of the literal, without its terminator.
bool begins_with(const StrDescriptor& text, const char* prefix, uint32_t length) {
  return text.compare(reinterpret_cast<const unsigned char*>(prefix), length, true) == 0;
}

bool equals(const StrDescriptor& text, const char* other, uint32_t length) {
  return text.compare(reinterpret_cast<const unsigned char*>(other), length, false) == 0;
}

// The pool string named by tag (pool reference and length) of the entry at
// state, as a copy; false when the entry, the tag or the string is missing.
bool read_pool_text(Index& index, const IndexState& state, uint8_t tag, StrDescriptor& out) {
  // The control has to be placed on the entry before its tags can be read. The tag must supply two
  // values: 40 and 12, for example, ask the pool for the string at reference 40 with length 12.
  IndexEntryControl control(index);
  uint32_t string[2] = {};
  if (!control.is_valid() || control.set_entry(state).failed() ||
      !f_read_tagged_values(control, tag, string, 2))
    return false;
  return index.get_pool_string(string[0], string[1], out, false).ok();
}

// Default index types asked for by "special_table=" keywords.
struct SSpecialTable {
  // length must equal the number of characters in keyword, since equals compares with that length.
  // A new row needs both to agree.
  const char* keyword;
  uint32_t length;
  int32_t type;
};
constexpr SSpecialTable kSpecialTables[] = {
    {"naming", 6, EBookPDB::DEFAULT_INDEX_NAMING},
    {"default", 7, EBookPDB::DEFAULT_INDEX_MAIN},
    {"lookup_key", 10, EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS},
    {"inflex", 6, EBookPDB::DEFAULT_INDEX_INFLECTIONS},
    {"forms", 5, EBookPDB::DEFAULT_INDEX_FORMS},
    {"toc", 3, EBookPDB::DEFAULT_INDEX_TOC},
};

}  // namespace

// ---- EBookPDB: embedded objects by number ---------------------------------

// Embedded objects are numbered from 1 on: object 1 is the book's first
// resource record (the base is the record before it).
bool EBookPDB::get_embedded_object(uint32_t id, PalmDatabase*& database, uint16_t& record) {
  // Id 0 would give the base record itself, which is no object, and a base of 0xFFFF means that
  // the book has no embedded objects.
  if (id == 0 || id == 0xFFFFFFFF || database_ == nullptr || embedded_base_ == 0xFFFF) return false;
  // The sum is made in 64 bits so that a large id cannot wrap round to a valid record: base 10
  // with id 0xFFFFFFFE would become 8 in 32 bits. With base 99, id 1 gives record 100.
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
  // The derived part, with its book, is already destroyed when this runs. The receiver may use the
  // pointer to tell which document died, but must not call get_book or other virtual methods on
  // it.
  if (receiver_ != nullptr) receiver_->notify_document_death(this);
}

void EBookDocument::release() {
  // The object may be gone after this line, so neither this method nor a caller that gave up its
  // last reference may touch a member afterwards.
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

bool EBookDocument::get_embedded_object_by_id(const StrDescriptor&, uint32_t, uint32_t&) {
  return false;
}

void EBookDocument::release_access_objects(EBookParser* parser) {
  if (parser == nullptr) return;
  (void)parser->init(0, true);  // at position 0 nothing is recovered: cannot fail
  delete parser;
}

EBookSearcher* EBookDocument::get_searcher() {
  EBookBase* book = get_book();
  if (book == nullptr) return nullptr;
  EBookSearcher* searcher = nullptr;
  // Every content type other than markup gets the text searcher, while
  // EBookPDBDocument::get_access_objects refuses types it does not know. A book can therefore have
  // a searcher and no parser.
  if (book->find_content_type() == EBookPDB::CONTENT_MARKUP)
    searcher = f_make<HTMLEBookSearcher>().release();
  else
    searcher = f_make<TXTEBookSearcher>().release();
  if (searcher != nullptr) searcher->attach(book);
  return searcher;
}

bool EBookDocument::has_default_index(int32_t) {
  return false;
}

EmbeddedIndex* EBookDocument::new_default_index(int32_t, uint16_t& record) {
  record = 0xFFFF;
  return nullptr;
}

EmbeddedIndex* EBookDocument::new_num_index(uint16_t) {
  return nullptr;
}

EmbeddedIndex* EBookDocument::new_named_index(const StrDescriptor&, EIndexTableType) {
  return nullptr;
}

EmbeddedIndex* EBookDocument::s_get_as_index(EmbeddedObject* object) {
  if (object == nullptr || object->get_object_type() != EOT_EMBEDDED_INDEX) return nullptr;
  auto* index = dynamic_cast<EmbeddedIndex*>(object);
  // The caller gets a reference of its own here. The one it already held through object stays
  // separate and needs its own release.
  if (index != nullptr) index->add_ref();
  return index;
}

bool EBookDocument::get_childdoc_id(StrDescriptor& key, StrDescriptor& id, uint32_t link) {
  // Tested before the index is loaded, as this value stands for a position before the first entry
  // and designates no child document.
  if (link == Index::kBeforeFirst) return false;
  uint16_t record = 0;
  EmbeddedIndex* index = new_default_index(EBookPDB::DEFAULT_INDEX_CHILD_DOCUMENTS, record);
  if (index == nullptr) return false;
  const IndexState state = index->follow_xlink(link);
  // get_entry_text answers true on failure.
  const bool found = !state.is_none() && index->get_entry_text(state, key, false).ok() &&
                     read_pool_text(*index, state, kTagChildId, id);
  // The index was made for this call alone and is not listed, so it is released whether or not the
  // entry was found. When only the identifier is missing, key may already hold the entry's text
  // although the answer is false.
  index->release();
  return found;
}

bool EBookDocument::get_childdoc_url(StrDescriptor& url, const StrDescriptor* key, uint32_t link) {
  // This test applies also when a key is given, although link is not used for the search then. A
  // caller searching by key must still pass some other link value.
  if (link == Index::kBeforeFirst) return false;
  uint16_t record = 0;
  EmbeddedIndex* index = new_default_index(EBookPDB::DEFAULT_INDEX_CHILD_DOCUMENTS, record);
  if (index == nullptr) return false;
  IndexState state;
  bool found = false;
  // A key takes precedence over link. Both ways leave the entry's place in state, from which the
  // URL is read below.
  if (key != nullptr) {
    found = index->search(*key, state, false);
  } else {
    state = index->follow_xlink(link);
    found = !state.is_none();
  }
  // The URL must outlive the index and its pool record.
  found = found && read_pool_text(*index, state, kTagChildUrl, url) &&
          url.insure_allocatable(url.get_length());
  index->release();
  return found;
}

bool EBookDocument::get_required_font_signature(uint32_t& signature) {
  signature = 0;
  EBookBase* book = get_book();
  if (book == nullptr) return false;
  uint32_t length = 0;
  const uint8_t* bytes = book->get_required_font_signature(length);
  // At least four bytes are needed, and further ones are ignored. On failure signature stays 0, so
  // the result, not the value, tells whether there is one.
  if (bytes == nullptr || length < 4) return false;
  // The bytes are joined with the highest first: 12 34 56 78 (hexadecimal) give 0x12345678. Each
  // is widened to unsigned before the shift, so a first byte of 0x80 or more does not shift into
  // the sign bit of an int.
  signature = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  return true;
}

bool EBookDocument::remap() {
  EBookBase* book = get_book();
  // Without a book, or with one that is not mapped, there is nothing to renew, and that counts as
  // success.
  if (book == nullptr || !book->is_mapped()) return true;
  return book->remap();
}

bool EBookDocument::get_book_cover_embedded_index(uint16_t& index) {
  index = 0xFFFF;
  EBookBase* book = get_book();
  uint16_t second = 0xFFFF;
  bool flag = false;
  if (book == nullptr || !book->get_cover_info(index, second, flag)) return false;
  // A cover is reported only when the record is set and flag is clear. index may hold a value even
  // when the answer is false, so callers must go by the result.
  return index != 0xFFFF && !flag;
}

EmbeddedObject* EBookDocument::find_embedded_object(const StrDescriptor& name) {
  for (uint32_t i = 0; i < objects_.get_count(); ++i) {
    EmbeddedObject* object = nullptr;
    // The list stores the pointers themselves, so get copies one pointer out of slot i and leaves
    // the object's reference count alone. The add_ref on a match is what gives the caller its
    // reference.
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
  // The address of the local pointer is passed because the list copies the pointer value, as wide
  // as the entry size set in the constructor.
  return objects_.push(&object) != CombStorageSV::kNoIndex;
}

uint32_t EBookDocument::notify_object_death(EmbeddedObject* object) {
  for (uint32_t i = 0; i < objects_.get_count(); ++i) {
    EmbeddedObject* listed = nullptr;
    objects_.get(i, &listed, 1);
    // Only the addresses are compared and the object is never read, so this also works for an
    // object in the middle of its destruction. An object that is not listed leaves the count as it
    // was.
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
  // The error is tested before the length, so that running out of memory is not mistaken for an
  // identification without a file name.
  if (name.get_error() != 0) return OPEN_NO_MEMORY;
  if (name.nb_bytes() == 0) return OPEN_NO_DATABASE;
  // The database is opened through a plain char pointer without a length, so the UTF-8 name needs
  // a terminating zero. The cast makes the 0 a number rather than a null pointer when the overload
  // is chosen.
  if (!name.convert(String::ENC_UTF8) || !name.concat(static_cast<uint32_t>(0)))
    return OPEN_NO_MEMORY;
  EOpenError error = OPEN_OK;
  database = PalmDatabase::access_database(reinterpret_cast<const char*>(name.to_bytes()),
                                           OPEN_READ_BOOK, 0, 0, &error);
  // creator and type are written only when a database was opened; otherwise they keep what the
  // caller had in them.
  if (database) database->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator);
  return error;
}

// ---- EBookPDBDocument --------------------------------------------------------

EBookPDBDocument::EBookPDBDocument(std::unique_ptr<EBookPDB> book) : book_(std::move(book)) {}

EBookPDBDocument::~EBookPDBDocument() {
  book_.reset();
}

EOpenError EBookPDBDocument::open_document(PalmDatabase* database, EBookPDBDocument*& document,
                                           uint32_t default_encoding) {
  document = nullptr;
  if (database == nullptr) return OPEN_NO_DATABASE;
  std::unique_ptr<EBookPDB> book = f_make_unique<EBookPDB>();
  if (!book) {
    // There is no book yet to take over the database, so it is deleted here. From the open call on
    // the book owns it, and the early return on an error needs no delete.
    delete database;
    return OPEN_NO_MEMORY;
  }
  const EOpenError error = book->open(database, true, static_cast<int32_t>(default_encoding));
  if (error != OPEN_OK) return error;
  document = f_make_counted<EBookPDBDocument>(std::move(book)).release();
  return document != nullptr ? OPEN_OK : OPEN_NO_MEMORY;
}

EmbeddedObject* EBookPDBDocument::adopt(EmbeddedObject* object) {
  // Listing comes before registering. If it fails, the object has no tie to the document yet and
  // can simply be released. On success the reference from its creation passes to the caller.
  if (!push_object(object)) {
    object->release();
    return nullptr;
  }
  object->register_with(this);
  return object;
}

EmbeddedObject* EBookPDBDocument::get_object(uint32_t number, const SEBookIdentification*) {
  if (EmbeddedObject* found = find_embedded_object(number)) return found;
  // The object gets a name as well as a number: number 12 becomes "$12", so a later request for
  // that name finds it in the list too.
  StrDescriptor identifier(reinterpret_cast<const unsigned char*>("$"), 1);
  if (!identifier.cat_num(number, 10)) return nullptr;
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  if (!book_->get_embedded_object(number, database, record)) return nullptr;
  FCounted<PDBEmbeddedObject> object = f_make_counted<PDBEmbeddedObject>(number, identifier);
  // Until adopt takes over, the counted holder owns the object, so a failure here destroys it
  // without a trace in the list.
  if (!object || !object->set_source(database, record, 1)) return nullptr;
  return adopt(object.release());
}

EmbeddedObject* EBookPDBDocument::get_object(const StrDescriptor& name,
                                             const SEBookIdentification*) {
  if (EmbeddedObject* found = find_embedded_object(name)) return found;
  if (begins_with(name, "eo=", 3)) return new_named_object(name);
  bool default_index = false;
  EmbeddedIndex* index = new_index_by_name(name, default_index);
  if (index == nullptr) return nullptr;
  // The index is identified by the full request, prefix included, because find_embedded_object
  // compares the full name on the next request.
  if (!index->set_identification(name)) {
    index->release();
    return nullptr;
  }
  // adopt has already released the index when it answers null, so a release here would be one too
  // many, unlike in the branch above.
  if (adopt(index) == nullptr) return nullptr;
  // The inflection table is asked for by name, so the index must be listed
  // and registered first.
  if (default_index) index->load_inflections_index();
  return index;
}

EmbeddedIndex* EBookPDBDocument::new_index_by_name(const StrDescriptor& name, bool& default_index) {
  default_index = false;
  StrDescriptor value;
  // The value starts after the first "=": in "tableid=12" that sign is at 7, so the value begins
  // at 8 and is "12". A name without the sign matches none of the prefixes below, and value is not
  // used.
  value.mid_of(name, name.locate_or_end('=', 0, StrDescriptor::kToEnd) + 1);
  if (begins_with(name, "table=", 6)) return new_named_index(value, INDEX_TABLE);
  if (begins_with(name, "key_table=", 10)) return new_named_index(value, INDEX_KEY_TABLE);
  if (begins_with(name, "tableid=", 8)) {
    uint32_t number = 0;
    if (!value.to_integer(10, number)) return nullptr;
    // Only the low 16 bits select the record, so 65537 asks for record 1.
    return new_num_index(static_cast<uint16_t>(number));
  }
  if (!begins_with(name, "special_table=", 14)) return nullptr;
  for (const SSpecialTable& table : kSpecialTables) {
    if (!equals(value, table.keyword, table.length)) continue;
    // Only the main index sets this flag, which makes get_object load the inflections once the
    // index is registered.
    default_index = table.type == EBookPDB::DEFAULT_INDEX_MAIN;
    uint16_t record = 0;
    return new_default_index(table.type, record);
  }
  return nullptr;
}

// An object named "eo=" NAME covers records [first, first + end - start) of
// the book, first being the record of embedded object start + 1.
EmbeddedObject* EBookPDBDocument::new_named_object(const StrDescriptor& name) {
  StrDescriptor rest;
  rest.mid_of(name, 3);
  SEmbeddedObjectDesc desc;
  // The range is half open and must hold at least one record, and its size must fit the 16-bit
  // count. As start is below end, start + 1 further down cannot wrap.
  if (!get_embedded_object_info(rest, desc) || desc.end <= desc.start ||
      desc.end - desc.start > 0xFFFF) {
    return nullptr;
  }
  PalmDatabase* database = nullptr;
  uint16_t record = 0;
  if (!book_->get_embedded_object(desc.start + 1, database, record)) return nullptr;
  // With start 4 and end 7 the object begins at embedded object 5 and has 3 records. If the
  // embedded base is 100, these are records 105 to 107, and the database needs at least 108
  // records.
  const auto count = static_cast<uint16_t>(desc.end - desc.start);
  // Every record of the object must be one of the database's.
  if (uint32_t{record} + count > database->RecordsCount()) return nullptr;
  FCounted<PDBEmbeddedObject> object =
      f_make_counted<PDBEmbeddedObject>(PDBEmbeddedObject::kNoNumber, name);
  // get_embedded_object has checked only the first record; the test above covers the rest, so the
  // source is set with a range that lies within the database.
  if (!object || !object->set_source(database, record, count)) return nullptr;
  return adopt(object.release());
}

bool EBookPDBDocument::get_embedded_object_info(const StrDescriptor& name,
                                                SEmbeddedObjectDesc& desc) {
  StrDescriptor key;
  // The name is cut at "?" before it is decoded, so an encoded question mark stays part of the
  // key: "a%3Fb?x" is cut to "a%3Fb" and then becomes "a?b".
  key.mid_of(name, 0, name.locate_or_end('?', 0, StrDescriptor::kToEnd));
  if (!key.url_code(false, true)) return false;
  EBookBase::SNamedElement element;
  if (!book_->get_named_element(key.get_data(), key.get_length(), EBookBase::NE_TYPED_RANGE,
                                element, 0)) {
    return false;
  }
  // The element carries the entry's kind, flow and range (a text kind
  // without range already spans its flow).
  desc.type = static_cast<EEmbeddedObjectType>(static_cast<uint32_t>(element.kind));
  desc.flow = static_cast<uint32_t>(element.flow);
  desc.start = static_cast<uint32_t>(element.position);
  desc.end = static_cast<uint32_t>(element.end);
  return true;
}

bool EBookPDBDocument::get_embedded_object_by_id(const StrDescriptor& name, uint32_t position,
                                                 uint32_t& record) {
  Index index;
  uint16_t index_record = 0;
  IndexState state;
  // The lookup takes a signed position, and a larger value would turn negative in the cast.
  // get_current_entry then sets state to the entry for the part of the text that contains
  // position.
  if (position > INT32_MAX ||
      !book_->load_default_index(EBookPDB::DEFAULT_INDEX_EMBEDDED_TEXT, index_record, index) ||
      !book_->get_current_entry(static_cast<int32_t>(position), &index, state)) {
    return false;
  }
  // Objects of a part of the text are keyed "<part's entry>#<name>".
  StrDescriptor key;
  // state is used twice: it gives the part's entry text first, and the search then moves it to the
  // object's own entry. With part "0012" and name "fig" the key searched for is "0012#fig".
  if (index.get_entry_text(state, key, false).failed() || !key.concat('#', 1) ||
      !key.concat(name) || !index.search(key, state, true)) {
    return false;
  }
  IndexEntryControl control(index);
  uint32_t length = 0;
  uint32_t per_element = 0;
  uint32_t range[2] = {};
  // The tag must hold pairs, and at least one of them. Only the first pair is read, and any
  // further ones are ignored.
  if (!control.is_valid() || control.set_entry(state).failed() ||
      control.get_tagged_subgroup(kTagObjectRange, length, per_element).failed() || length == 0 ||
      per_element != 2 || control.get_next_sub(range, 2).failed()) {
    return false;
  }
  // The stored start counts from 0 and the result from 1, the same step that new_named_object
  // makes: a first value of 4 gives 5.
  record = range[0] + 1;
  return true;
}

bool EBookPDBDocument::get_access_objects(EBookParser*& parser, uint32_t flags) {
  parser = nullptr;
  switch (book_->find_content_type()) {
    case EBookPDB::CONTENT_TEXT:
      parser = f_make<TXTEBookParser>().release();
      break;
    case EBookPDB::CONTENT_MARKUP: {
      auto* markup = f_make<HTMLEBookParser>(true, false).release();
      // The legacy setting has to follow the book's format version and is made before the parser
      // is attached: version 1 turns it on, version 2 turns it off.
      if (markup != nullptr) markup->set_legacy_version(book_->get_file_format_version() < 2);
      parser = markup;
      break;
    }
    default:
      return false;
  }
  if (parser == nullptr) return false;
  // The parser gets a plain pointer to a book that the document owns, so it must be given back
  // through release_access_objects while the document still lives.
  parser->attach(book_.get(), flags);
  return true;
}

EmbeddedIndex* EBookPDBDocument::new_default_index(int32_t type, uint16_t& record) {
  // Set before anything can fail, so that running out of memory also leaves the value that means
  // no record.
  record = 0xFFFF;
  FCounted<EmbeddedIndex> index = f_make_counted<EmbeddedIndex>();
  // If loading fails, the holder drops the partly filled index. On success release hands its
  // single reference to the caller, and get_object passes it on to adopt.
  if (!index || !book_->load_default_index(type, record, *index)) return nullptr;
  return index.release();
}

EmbeddedIndex* EBookPDBDocument::new_num_index(uint16_t number) {
  FCounted<EmbeddedIndex> index = f_make_counted<EmbeddedIndex>();
  if (!index || !book_->load_num_index(number, *index)) return nullptr;
  return index.release();
}

EmbeddedIndex* EBookPDBDocument::new_named_index(const StrDescriptor& name, EIndexTableType table) {
  FCounted<EmbeddedIndex> index = f_make_counted<EmbeddedIndex>();
  // table decides whether name is looked up as a table or as a key table, so the same name can
  // lead to two different indexes.
  if (!index || !book_->load_named_index(name, table, *index)) return nullptr;
  return index.release();
}
