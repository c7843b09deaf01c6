#include "Foundation/QLVArchive.h"

#include <algorithm>

#include "Foundation/Memory.h"
#include "Unicode/CodePages.h"

namespace {

constexpr int32_t kCodePageUtf8 = 65001;
// The literal buffer is never smaller than this.
constexpr uint32_t kMinBufferSize = 128;
// Largest literal whose stop-bit value 2n still fits 32 bits.
constexpr uint32_t kMaxLiteralBytes = 0x7FFFFFFF;

}  // namespace

QLVArchive::QLVArchive(QLVStream& stream) : stream_(&stream) {}

QLVArchive::~QLVArchive() {
  f_free(buffer_);
}

void QLVArchive::init(QLVStream& stream) {
  stream_ = &stream;
  table_.empty();
}

bool QLVArchive::grow_buffer(uint32_t n) {
  if (buffer_size_ >= n) return true;
  auto* buffer = static_cast<unsigned char*>(f_alloc(n));
  if (!buffer) return false;
  f_free(buffer_);
  buffer_ = buffer;
  buffer_size_ = n;
  return true;
}

void QLVArchive::write_version() {
  const unsigned char version = 0;
  stream_->write(&version, 1);
}

bool QLVArchive::read_version() {
  unsigned char version = 0xFF;
  stream_->read(&version, 1);
  return stream_->is_ok() && version == 0;
}

void QLVArchive::write_set_limit(ESetLimit value) {
  const unsigned char byte = value;
  stream_->write(&byte, 1);
}

bool QLVArchive::read_set_limit(ESetLimit& value) {
  unsigned char byte = SET_END + 1;
  stream_->read(&byte, 1);
  value = static_cast<ESetLimit>(byte);
  return stream_->is_ok() && byte <= SET_END;
}

uint32_t QLVArchive::find(const StrDescriptor& text) const {
  const CombStorage<StrDescriptor>& table = table_;
  for (uint32_t i = 0; i < table.get_count(); ++i) {
    if (table[i].compare(text, false) == 0) return i;
  }
  return CombTable::kNoIndex;
}

void QLVArchive::write(const StrDescriptor& text, bool force) {
  if (text.is_empty()) {
    stream_->write_stop_bit(0);
    return;
  }
  if (!force) {
    const uint32_t index = find(text);
    if (index != CombTable::kNoIndex) {
      if (index > kMaxLiteralBytes) {
        fail();
        return;
      }
      stream_->write_stop_bit(2 * index + 1);
      return;
    }
  }
  // Convert before deciding on the table entry: a text that converts to
  // nothing goes out as the empty string, which a reader does not enter in
  // its table, so the writer must not enter it either.
  const uint32_t n = text.get_length();
  if (!grow_buffer(std::max(n, kMinBufferSize))) {
    fail();
    return;
  }
  uint32_t produced = buffer_size_;
  if (f_convert_to_utf8(text.get_data(), n, kCodePageUtf8, buffer_, produced)) {
    // A size answer names more than the buffer holds; anything else is a
    // failed conversion.
    if (produced <= buffer_size_ || !grow_buffer(produced)) {
      fail();
      return;
    }
    produced = buffer_size_;
    if (f_convert_to_utf8(text.get_data(), n, kCodePageUtf8, buffer_, produced)) {
      fail();
      return;
    }
  }
  if (produced > kMaxLiteralBytes) {
    fail();
    return;
  }
  if (produced == 0) {
    stream_->write_stop_bit(0);
    return;
  }
  if (!force && table_.push(text) == CombTable::kNoIndex) {
    fail();
    return;
  }
  stream_->write_stop_bit(2 * produced);
  stream_->write(buffer_, produced);
}

bool QLVArchive::read(StrDescriptor& text) {
  uint32_t v = 0;
  if (!stream_->read_stop_bit(v)) return false;
  if (v == 0) {
    text.empty();
    return true;
  }
  if (v & 1) {
    const uint32_t index = v >> 1;
    const CombStorage<StrDescriptor>& table = table_;
    if (index >= table.get_count()) {
      fail();
      return false;
    }
    text = table[index];
    return true;
  }
  // Literal: its length is checked against what the stream holds before
  // anything is allocated for it.
  const uint32_t n = v / 2;
  if (n > stream_->get_remaining()) {
    fail();
    return false;
  }
  unsigned char* room = nullptr;
  text.reuse();
  if (!grow_buffer(n) || !text.get_range(room, 0, n)) {
    fail();
    return false;
  }
  stream_->read(buffer_, n);
  uint32_t converted = n;
  if (f_convert_from_utf8(buffer_, n, kCodePageUtf8, room, converted) || converted > n) {
    fail();
    return false;
  }
  text.mid_of(text, 0, converted);
  if (table_.push(text) == CombTable::kNoIndex) {
    fail();
    return false;
  }
  return true;
}
