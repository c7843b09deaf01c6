// Embedded objects: images and other media stored in a book's records, or
// bytes in memory, handed out by a document (EBookPDBDocument.h). A book's
// indexes are embedded objects too (EmbeddedIndex.h).
//
// Ownership: reference-counted. An object starts with one reference, which
// its maker hands to the caller; release() drops one and deletes the object
// at zero. A registered object holds one reference to its document and is
// listed by it; on destruction it leaves the list and releases the
// document.
//
// Failure: operations answer false (nothing read or locked).
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/MediaTypes.h"

class EBookDocument;

class EmbeddedObject : public FAllocated {
 public:
  EmbeddedObject() = default;
  EmbeddedObject(const EmbeddedObject&) = delete;
  EmbeddedObject& operator=(const EmbeddedObject&) = delete;

  void add_ref() { ++references_; }
  // Drops one reference; deletes the object at zero.
  void release();
  int32_t get_reference_count() const { return references_; }

  // 0 when this object is the one named (or numbered).
  virtual int compare_ident(const StrDescriptor& name) const = 0;
  virtual int compare_ident(uint32_t number) const = 0;
  // The object's bytes, while locked.
  [[nodiscard]] virtual bool lock(const unsigned char*& data, uint32_t& size) = 0;
  virtual void unlock() = 0;
  virtual uint32_t get_size() const = 0;
  // Copies length bytes from offset; false (nothing copied) when
  // [offset, offset + length) is not inside the object.
  [[nodiscard]] virtual bool read(uint32_t offset, void* buffer, uint32_t length) = 0;
  virtual uint32_t get_object_id() const { return 0xFFFFFFFF; }
  virtual EEmbeddedObjectType get_object_type() const { return EOT_GENERIC_OBJECT; }
  virtual void close() = 0;

  // Takes a reference to the document (the document lists the object).
  void register_with(EBookDocument* document);
  EBookDocument* get_document() const { return document_; }

 protected:
  virtual ~EmbeddedObject();

 private:
  int32_t references_ = 1;
  EBookDocument* document_ = nullptr;  // one reference held
};

// Records of a book: one record (kept from set_source to destruction) or
// several consecutive ones (read through the database).
class PDBEmbeddedObject : public EmbeddedObject {
 public:
  // The object number of an object made by name: it has none.
  static constexpr uint32_t kNoNumber = 0xFFFFFFFFu;

  // number: the object number (kNoNumber for objects made by name);
  // identifier: the name under which it was asked for (kept as a copy of
  // its own; out of memory leaves none, and the object is then found by
  // number only).
  PDBEmbeddedObject(uint32_t number, const StrDescriptor& identifier)
      : number_(number), identifier_(identifier) {
    (void)identifier_.make_alone_or_empty();  // out of memory: found by number only
  }

  // Sets the records up. False for a null database, a record that cannot be
  // had, or sizes that are not available. database is not owned.
  [[nodiscard]] bool set_source(PalmDatabase* database, uint16_t first, uint16_t count);

  int compare_ident(const StrDescriptor& name) const override;
  // -1, 0, 1 as the object number is smaller, equal, greater; an object
  // without number answers 1 (a lookup by number never finds it).
  int compare_ident(uint32_t number) const override;
  [[nodiscard]] bool lock(const unsigned char*& data, uint32_t& size) override;
  void unlock() override;
  uint32_t get_size() const override { return size_; }
  [[nodiscard]] bool read(uint32_t offset, void* buffer, uint32_t length) override;
  uint32_t get_object_id() const override { return first_; }
  void close() override;

 protected:
  ~PDBEmbeddedObject() override;

 private:
  uint32_t number_;
  StrDescriptor identifier_;
  PalmDatabase* database_ = nullptr;
  PalmRecord* kept_ = nullptr;
  uint16_t first_ = 0;
  uint16_t count_ = 0;
  uint32_t size_ = 0;
  uint32_t read_position_ = 0;
};

// Bytes in memory (owned by the caller, who keeps them alive). Never found
// by name or number.
class FixedEmbeddedObject : public EmbeddedObject {
 public:
  FixedEmbeddedObject() = default;
  void set_source(const unsigned char* data, uint32_t size) {
    data_ = data;
    size_ = data ? size : 0;
  }
  int compare_ident(const StrDescriptor&) const override { return -1; }
  int compare_ident(uint32_t) const override { return -1; }
  [[nodiscard]] bool lock(const unsigned char*& data, uint32_t& size) override {
    data = data_;
    size = size_;
    return true;
  }
  void unlock() override {}
  uint32_t get_size() const override { return size_; }
  [[nodiscard]] bool read(uint32_t offset, void* buffer, uint32_t length) override;
  void close() override {}

 protected:
  ~FixedEmbeddedObject() override = default;

 private:
  const unsigned char* data_ = nullptr;
  uint32_t size_ = 0;
};
