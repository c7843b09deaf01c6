#include "TavoFormat/EmbeddedObject.h"

#include <cstring>

#include "TavoFormat/EBookPDBDocument.h"

void EmbeddedObject::release() {
  if (--references_ == 0) delete this;
}

void EmbeddedObject::register_with(EBookDocument* document) {
  if (document_ == document) return;
  if (document != nullptr) document->add_ref();
  if (document_ != nullptr) document_->release();
  document_ = document;
}

EmbeddedObject::~EmbeddedObject() {
  if (document_ == nullptr) return;
  document_->notify_object_death(this);
  EBookDocument* document = document_;
  document_ = nullptr;
  document->release();
}

bool PDBEmbeddedObject::set_source(PalmDatabase* database, uint16_t first, uint16_t count) {
  if (database == nullptr || count == 0) return false;
  close();
  database_ = database;
  if (count == 1) {
    kept_ = database->GetRecord(first);
    if (kept_ == nullptr) return false;
    size_ = kept_->GetSize();
  } else if (!database->RecordsSizes(first, count, size_)) {
    return false;
  }
  first_ = first;
  count_ = count;
  read_position_ = 0;
  return true;
}

int PDBEmbeddedObject::compare_ident(const StrDescriptor& name) const {
  return identifier_.compare(name, false);
}

int PDBEmbeddedObject::compare_ident(uint32_t number) const {
  if (number_ == kNoNumber) return 1;
  return number_ < number ? -1 : (number_ > number ? 1 : 0);
}

bool PDBEmbeddedObject::lock(const unsigned char*& data, uint32_t& size) {
  if (kept_ != nullptr) {
    data = kept_->Lock();
    size = kept_->GetSize();
    return data != nullptr;
  }
  uint8_t* address = nullptr;
  if (database_ == nullptr || !database_->handles_direct_access() ||
      !database_->GetRecordAddress(first_, &address)) {
    return false;
  }
  data = address;
  size = size_;
  return true;
}

void PDBEmbeddedObject::unlock() {
  if (kept_ != nullptr) kept_->Unlock();
}

// The bytes of the object are the concatenation of its count_ records;
// anything past size_ belongs to other records and is not read.
bool PDBEmbeddedObject::read(uint32_t offset, void* buffer, uint32_t length) {
  if (database_ == nullptr || buffer == nullptr) return false;
  if (static_cast<uint64_t>(offset) + length > size_) return false;
  if (length == 0) return true;
  if (kept_ != nullptr) {
    const uint8_t* bytes = kept_->Lock();
    if (bytes == nullptr || kept_->GetSize() < size_) return false;
    std::memcpy(buffer, bytes + offset, length);
    kept_->Unlock();
    return true;
  }
  return database_->RecordsCopy(first_, offset, length, static_cast<uint8_t*>(buffer));
}

void PDBEmbeddedObject::close() {
  if (kept_ != nullptr && database_ != nullptr) database_->ReleaseRecord(kept_, false);
  kept_ = nullptr;
}

PDBEmbeddedObject::~PDBEmbeddedObject() {
  close();
}

bool FixedEmbeddedObject::read(uint32_t offset, void* buffer, uint32_t length) {
  if (buffer == nullptr || static_cast<uint64_t>(offset) + length > size_) return false;
  if (length != 0) std::memcpy(buffer, data_ + offset, length);
  return true;
}
