// EBookEnumerator: a cache of text buffers of one flow of a book, for
// readers that walk the text (lexers, parsers). Buffers stay held from the
// book until check_free_buffers or the destructor gives them back.
//
// Each cached buffer carries a descriptor attached to its bytes; a buffer
// whose descriptor is still shared (a caller holds a slice of it) is kept.
//
// Ownership: the book is not owned and must outlive the enumerator (or be
// detached first with attach(nullptr, 0)).
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookBase.h"
#include "Unicode/CodePages.h"

class EBookEnumerator {
 public:
  struct SBuffer : EBookBase::SBuffer {
    StrDescriptor text;  // attached to (data, length)
  };

  EBookEnumerator();
  ~EBookEnumerator();
  EBookEnumerator(const EBookEnumerator&) = delete;
  EBookEnumerator& operator=(const EBookEnumerator&) = delete;

  // Gives back every buffer and attaches to flow of book (may be null).
  void attach(EBookBase* book, uint32_t flow);
  EBookBase* get_book() const { return book_; }
  uint32_t get_flow() const { return flow_; }
  const MbcsLeadByte& get_lead_bytes() const { return lead_bytes_; }
  // The owner sets the book's code page through it.
  MbcsLeadByte& get_lead_bytes() { return lead_bytes_; }

  // The buffer holding position, with the byte offset of position in it.
  // The buffer stays valid until check_free_buffers releases it. False
  // without a book, when the book has no text there or the cache cannot
  // grow.
  [[nodiscard]] bool get_buffer(int32_t position, const SBuffer*& buffer, uint32_t& offset);
  // Gives back every buffer but keep (may be null) whose descriptor is not
  // shared.
  void check_free_buffers(const SBuffer* keep) {
    if (!keep || keep != sole_) free_unviewed_buffers(keep);
  }

 private:
  void clear_slot(SBuffer& slot);
  void free_unviewed_buffers(const SBuffer* keep);

  EBookBase* book_ = nullptr;
  uint32_t flow_ = 0;
  CombStorage<SBuffer> buffers_;
  // The slot that the last check left as the only one holding a buffer, so
  // that checking again with it kept has nothing to do; null once any other
  // slot takes a buffer or this one lets its buffer go.
  const SBuffer* sole_ = nullptr;
  MbcsLeadByte lead_bytes_;
};
