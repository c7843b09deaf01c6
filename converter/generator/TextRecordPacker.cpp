/*
 * Compresses fixed-size records in bands that threads claim from one atomic counter. start
 * prepares the result table and launches the helpers, work is the loop run by them and by the
 * thread that calls finish, and finish waits for all of them. Each index is claimed once and the
 * table keeps its size meanwhile, so the records need no lock.
 */
#include "converter/generator/TextRecordPacker.h"

#include <algorithm>
#include <exception>
#include <new>

#include "Foundation/Memory.h"
#include "Foundation/PalmDocCompression.h"

namespace {

// Records a thread takes at a time.
constexpr uint32_t kBand = 8;

}  // namespace

TextRecordPacker::~TextRecordPacker() {
  // Makes helpers stop early when finish was not called; after finish the list is empty and
  // nothing is joined twice.
  failed_ = true;
  for (std::thread& helper : helpers_) helper.join();
}

void TextRecordPacker::start(const uint8_t* text, uint32_t length, uint32_t size,
                             unsigned helpers) {
  if (started() || size == 0) return;
  const uint32_t count = length / size + (length % size != 0);
  if (count < kPackedRecordsAtLeast) return;
  try {
    // count_ is still 0 here, so a failure leaves the packer not started.
    records_.resize(count);
  } catch (const std::bad_alloc&) {
    return;  // compressed as they are written
  }
  text_ = text;
  length_ = length;
  size_ = size;
  count_ = count;
  try {
    for (unsigned k = 0; k < helpers; ++k) helpers_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
    // Fewer helpers, or none: finish compresses the rest.
  }
}

void TextRecordPacker::work() {
  auto* buffer = static_cast<unsigned char*>(f_alloc(2 * size_));
  if (!buffer) {
    failed_ = true;
    return;
  }
  for (;;) {
    const uint32_t first = next_.fetch_add(kBand);
    if (first >= count_ || failed_) break;
    const uint32_t end = std::min(count_, first + kBand);
    for (uint32_t i = first; i < end; ++i) {
      const uint64_t from = uint64_t{i} * size_;
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(size_, length_ - from));
      const uint32_t packed = compress(text_ + from, buffer, n);
      try {
        records_[i].assign(buffer, buffer + packed);
      } catch (const std::bad_alloc&) {
        failed_ = true;
        // Leaves only the inner loop; failed_ then ends the outer one in every thread.
        break;
      }
    }
  }
  f_free(buffer);
}

bool TextRecordPacker::finish() {
  if (!started()) return false;
  work();
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
  return !failed_;
}
