// Documents: what the reader shows. EBookDocument is the abstract document
// (an identification, a list of the embedded objects it made, a reference
// count); EBookPDBDocument is the document over a container book read
// from a record database.
//
// Ownership: a document starts with one reference (its owner's). Each
// embedded object holds one more, so a document lives while any of its
// objects does; release() deletes it at zero. A caller of get_object
// receives one reference to the object and releases it. The list of
// objects holds no references. EBookPDBDocument owns its book.
//
// Failure: operations answer null or false; open_document answers an
// EOpenError.
//
// Thread safety: none; a document and its objects are used by one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorageSV.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/DocumentIdentification.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/EmbeddedObjectDesc.h"
#include "TavoFormat/MediaTypes.h"

class EBookDocument;
class EBookParser;
class EBookSearcher;

class IEBookDocumentNotificationReceiver {
 public:
  virtual void notify_document_death(EBookDocument* document) = 0;
  virtual ~IEBookDocumentNotificationReceiver() = default;
};

class EBookDocument : public FAllocated {
 public:
  EBookDocument(const EBookDocument&) = delete;
  EBookDocument& operator=(const EBookDocument&) = delete;

  void add_ref() { ++references_; }
  // Drops one reference; deletes the document at zero.
  void release();
  int32_t get_reference_count() const { return references_; }

  virtual void set_identification(const SEBookIdentification& identification) {
    identification_ = identification;
  }
  const SEBookIdentification& get_identification() const { return identification_; }
  int compare_ident(const SEBookIdentification& other) const {
    return identification_.compare(other);
  }
  virtual bool get_title(StrDescriptor& out);
  virtual bool does_support_embedding() = 0;
  // Object references (one for the caller), or null.
  virtual EmbeddedObject* get_object(uint32_t number, const SEBookIdentification* unused) = 0;
  virtual EmbeddedObject* get_object(const StrDescriptor& name, const SEBookIdentification* unused);
  virtual bool get_embedded_object_info(const StrDescriptor& name, SEmbeddedObjectDesc& desc);
  // The record of the embedded object name that the text at position
  // refers to; false when there is none.
  virtual bool get_embedded_object_by_id(const StrDescriptor& name, uint32_t position,
                                         uint32_t& record);
  virtual EBookBase* get_book() = 0;
  // A new parser of the book's text (the caller gives it back through
  // release_access_objects); parser null and false when the book's content
  // type has no parser.
  [[nodiscard]] virtual bool get_access_objects(EBookParser*& parser, uint32_t flags) = 0;
  // Resets the parser and deletes it (null: nothing).
  virtual void release_access_objects(EBookParser* parser);
  // A new searcher attached to the book, owned by the caller: for markup
  // books (content type 2) an HTMLEBookSearcher, else a TXTEBookSearcher.
  // Null without a book or when out of memory.
  virtual EBookSearcher* get_searcher();
  virtual bool has_default_index(int32_t type);
  virtual int32_t get_type() = 0;
  virtual int32_t get_needed_ebookview_type() = 0;
  // New indexes (reference count 1, not listed, no document) loaded from the
  // book's default index of type (its record in record, 0xFFFF when none),
  // from the index at a record, or from the naming index's table of that
  // name; null when the index cannot be loaded. Such an index holds no
  // reference to the document: the caller releases it while the document
  // lives. The base has none.
  virtual EmbeddedIndex* new_default_index(int32_t type, uint16_t& record);
  virtual EmbeddedIndex* new_num_index(uint16_t number);
  virtual EmbeddedIndex* new_named_index(const StrDescriptor& name, EIndexTableType table);

  // The object as an index, with a new reference; null when it is not one.
  static EmbeddedIndex* s_get_as_index(EmbeddedObject* object);

  // Child documents, from the book's child-documents index (default index
  // 2): the key and identifier (tag 7) of the entry that the cross-link
  // number link designates; the URL (tag 6) of the entry found by key, or
  // without a key of link's entry. Texts are copies. False for link
  // 0xFFFFFFFF, without that index, entry or tag.
  bool get_childdoc_id(StrDescriptor& key, StrDescriptor& id, uint32_t link);
  bool get_childdoc_url(StrDescriptor& url, const StrDescriptor* key, uint32_t link);

  bool get_required_font_signature(uint32_t& signature);
  [[nodiscard]] bool remap();
  bool get_book_cover_embedded_index(uint16_t& index);

  // The first listed object with that name or number, with a new
  // reference; null when none.
  EmbeddedObject* find_embedded_object(const StrDescriptor& name);
  EmbeddedObject* find_embedded_object(uint32_t number);
  // Lists an object (no reference taken); false when out of memory.
  [[nodiscard]] bool push_object(EmbeddedObject* object);
  // Unlists an object; the new count.
  uint32_t notify_object_death(EmbeddedObject* object);
  uint32_t get_object_count() const { return objects_.get_count(); }

  void set_notification_receiver(IEBookDocumentNotificationReceiver* receiver) {
    receiver_ = receiver;
  }

  // Opens the database named by the identification's file name for
  // reading; creator and type from its header. An EOpenError.
  [[nodiscard]] static uint32_t open_document_pdb(SEBookIdentification& identification,
                                                  std::unique_ptr<PalmDatabase>& database,
                                                  uint32_t& creator, uint32_t& type);

 protected:
  EBookDocument();
  virtual ~EBookDocument();

 private:
  SEBookIdentification identification_;
  uint32_t unused_word_ = 0;
  IEBookDocumentNotificationReceiver* receiver_ = nullptr;
  CombStorageSV objects_;  // EmbeddedObject* entries, no references
  int32_t references_ = 1;
};

class EBookPDBDocument : public EBookDocument {
 public:
  // document becomes null first. 11 for a null database; otherwise the
  // book's open error (0 and a new document on success). The book owns the
  // database from this call on, also when opening fails.
  [[nodiscard]] static EOpenError open_document(PalmDatabase* database, EBookPDBDocument*& document,
                                                uint32_t default_encoding);

  bool does_support_embedding() override { return true; }
  int32_t get_type() override { return 0; }
  int32_t get_needed_ebookview_type() override { return 2; }
  EBookBase* get_book() override { return book_.get(); }
  EBookPDB* get_pdb_book() { return book_.get(); }
  bool has_default_index(int32_t type) override { return book_->has_default_index(type); }

  // By number: "$" + number, one record counted from the book's first
  // resource record. By name:
  //   "table=" NAME, "key_table=" NAME   the naming index's table or key
  //                                      table NAME
  //   "tableid=" N                       the index whose header is record
  //                                      N (decimal, low 16 bits)
  //   "special_table=" KEYWORD           a default index: naming 7,
  //                                      default 0 (with its inflection
  //                                      table), lookup_key 9, inflex 6,
  //                                      forms 5, toc 4
  //   "eo=" NAME                         the records of the book's
  //                                      embedded object NAME
  // Any other name, and one whose object cannot be made, gives null.
  EmbeddedObject* get_object(uint32_t number, const SEBookIdentification* unused) override;
  EmbeddedObject* get_object(const StrDescriptor& name,
                             const SEBookIdentification* unused) override;
  // name up to its first "?", percent-decoded, as the book's typed range
  // element (type 8).
  bool get_embedded_object_info(const StrDescriptor& name, SEmbeddedObjectDesc& desc) override;
  // The book's embedded-object index entry "<entry at position>#<name>":
  // record = first value of its tag 101 + 1.
  bool get_embedded_object_by_id(const StrDescriptor& name, uint32_t position,
                                 uint32_t& record) override;
  // Content type 1: a plain-text parser; 2: a markup parser (legacy for
  // books of format version below 2); attached to the book with flags.
  [[nodiscard]] bool get_access_objects(EBookParser*& parser, uint32_t flags) override;
  EmbeddedIndex* new_default_index(int32_t type, uint16_t& record) override;
  EmbeddedIndex* new_num_index(uint16_t number) override;
  EmbeddedIndex* new_named_index(const StrDescriptor& name, EIndexTableType table) override;

 protected:
  // A document over an opened book (open_document makes them).
  explicit EBookPDBDocument(std::unique_ptr<EBookPDB> book);
  template <typename T, typename... Args>
  friend FCounted<T> f_make_counted(Args&&... args);
  ~EBookPDBDocument() override;

 private:
  // Lists and registers a new object; releases it and answers null when it
  // cannot be listed.
  EmbeddedObject* adopt(EmbeddedObject* object);
  // The index that an index name asks for (null when none); default set
  // for "special_table=default".
  EmbeddedIndex* new_index_by_name(const StrDescriptor& name, bool& default_index);
  EmbeddedObject* new_named_object(const StrDescriptor& name);

  std::unique_ptr<EBookPDB> book_;
};
