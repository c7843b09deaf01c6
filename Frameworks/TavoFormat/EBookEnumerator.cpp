#include "TavoFormat/EBookEnumerator.h"

namespace {
constexpr uint8_t kBlocksOf4 = 2;
constexpr uint32_t kUtf8 = 65001;
}  // namespace

EBookEnumerator::EBookEnumerator() : buffers_(kBlocksOf4), lead_bytes_(kUtf8) {}

EBookEnumerator::~EBookEnumerator() {
  check_free_buffers(nullptr);
}

void EBookEnumerator::attach(EBookBase* book, uint32_t flow) {
  for (uint32_t i = 0; i < buffers_.get_count(); ++i) clear_slot(buffers_[i]);
  book_ = book;
  flow_ = flow;
}

void EBookEnumerator::clear_slot(SBuffer& slot) {
  if (&slot == sole_) sole_ = nullptr;
  if (slot.data && book_) book_->free_buffer(slot.id);
  slot.text.empty();
  static_cast<EBookBase::SBuffer&>(slot) = EBookBase::SBuffer();
}

bool EBookEnumerator::get_buffer(int32_t position, const SBuffer*& buffer, uint32_t& offset) {
  buffer = nullptr;
  offset = 0;
  if (!book_) return false;
  SBuffer* slot = nullptr;
  for (uint32_t i = 0; i < buffers_.get_count() && !slot; ++i) {
    SBuffer& candidate = buffers_[i];
    if (candidate.data && position >= candidate.position &&
        static_cast<int64_t>(position) < int64_t{candidate.position} + candidate.positions)
      slot = &candidate;
  }
  if (!slot) {
    for (uint32_t i = 0; i < buffers_.get_count() && !slot; ++i)
      if (!buffers_[i].data) slot = &buffers_[i];
    if (!slot) slot = buffers_.new_top();
    if (!slot) return false;
    sole_ = nullptr;
    if (!book_->get_buffer(position, *slot, flow_, false)) {
      static_cast<EBookBase::SBuffer&>(*slot) = EBookBase::SBuffer();
      return false;
    }
    if (!slot->data || !slot->text.attach(slot->data, slot->length)) {
      clear_slot(*slot);
      return false;
    }
  }
  const int32_t relative =
      book_->translate_position_to_relbook(slot->record_start, position, flow_) -
      book_->translate_position_to_relbook(slot->record_start, slot->position, flow_);
  if (relative < 0 || static_cast<uint32_t>(relative) > slot->length) return false;
  buffer = slot;
  offset = static_cast<uint32_t>(relative);
  return true;
}

void EBookEnumerator::free_unviewed_buffers(const SBuffer* keep) {
  uint32_t held = 0;
  const SBuffer* holder = nullptr;
  for (uint32_t i = 0; i < buffers_.get_count(); ++i) {
    SBuffer& slot = buffers_[i];
    if (!slot.data) continue;
    if (&slot != keep && slot.text.get_reference_count() <= 1) {
      clear_slot(slot);
      continue;
    }
    ++held;
    holder = &slot;
  }
  sole_ = held == 1 && holder == keep ? keep : nullptr;
}
