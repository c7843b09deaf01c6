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
#include "Foundation/PalmDatabase.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/DocumentIdentification.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/MediaTypes.h"

class EBookDocument;

class IEBookDocumentNotificationReceiver {
 public:
  virtual void notify_document_death(EBookDocument* document) = 0;
  virtual ~IEBookDocumentNotificationReceiver() = default;
};

// What the book's embedded-object index says about a named object.
struct SEmbeddedObjectDesc {
  EEmbeddedObjectType type = EOT_GENERIC_OBJECT;
  uint32_t flow = 0;
  uint32_t start = 0;
  uint32_t end = 0;
};

class EBookDocument {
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
  virtual EBookBase* get_book() = 0;
  virtual int32_t get_type() = 0;
  virtual int32_t get_needed_ebookview_type() = 0;

  bool get_required_font_signature(uint32_t& signature);
  bool remap();
  bool get_book_cover_embedded_index(uint16_t& index);

  // The first listed object with that name or number, with a new
  // reference; null when none.
  EmbeddedObject* find_embedded_object(const StrDescriptor& name);
  EmbeddedObject* find_embedded_object(uint32_t number);
  // Lists an object (no reference taken); false when out of memory.
  bool push_object(EmbeddedObject* object);
  // Unlists an object; the new count.
  uint32_t notify_object_death(EmbeddedObject* object);
  uint32_t get_object_count() const { return objects_.get_count(); }

  void set_notification_receiver(IEBookDocumentNotificationReceiver* receiver) {
    receiver_ = receiver;
  }

  // Opens the database named by the identification's file name for
  // reading; creator and type from its header. An EOpenError.
  static uint32_t open_document_pdb(SEBookIdentification& identification,
                                    std::unique_ptr<PalmDatabase>& database, uint32_t& creator,
                                    uint32_t& type);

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
  static EOpenError open_document(PalmDatabase* database, EBookPDBDocument*& document,
                                  uint32_t default_encoding);

  bool does_support_embedding() override { return true; }
  int32_t get_type() override { return 0; }
  int32_t get_needed_ebookview_type() override { return 2; }
  EBookBase* get_book() override { return book_.get(); }
  EBookPDB* get_pdb_book() { return book_.get(); }
  bool has_default_index(int32_t type) { return book_->has_default_index(type); }

  // By number: "$" + number, one record counted from the book's first
  // resource record. By name: "eo=" + name of the book's embedded-object
  // index. Index names ("table=" and the like) give null: indexes are not
  // offered as embedded objects by this build.
  EmbeddedObject* get_object(uint32_t number, const SEBookIdentification* unused) override;
  EmbeddedObject* get_object(const StrDescriptor& name, const SEBookIdentification* unused) override;
  bool get_embedded_object_info(const StrDescriptor& name, SEmbeddedObjectDesc& desc) override;

 protected:
  ~EBookPDBDocument() override;

 private:
  explicit EBookPDBDocument(std::unique_ptr<EBookPDB> book);
  // Lists and registers a new object; releases it and answers null when it
  // cannot be listed.
  EmbeddedObject* adopt(EmbeddedObject* object);

  std::unique_ptr<EBookPDB> book_;
};
