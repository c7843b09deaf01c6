#include "Foundation/DescriptorBufferizer.h"

#include <cstring>

void DescriptorBufferizer::set_limit(uint32_t limit) {
  buffer_.empty();
  data_ = nullptr;
  used_ = 0;
  limit_ = limit;
}

StrDescriptor& DescriptorBufferizer::keep_alone(StrDescriptor& d, bool force) {
  if (!d.insure_allocatable(0) && force) d.empty();
  return d;
}

// The packing block holds [0, used_) already handed out, [used_, limit_)
// free. Descriptors only ever view the handed-out part, which is never
// written again, so the free part can be filled while the block is shared.
StrDescriptor& DescriptorBufferizer::bufferize(StrDescriptor& d, bool force) {
  const uint32_t length = d.get_length();
  if (length == 0) return d;
  if (buffer_.block_ && d.block_ == buffer_.block_) return d;
  if (!force && d.get_reference_count() == 1 && length > 3) return d;
  if (length >= limit_) return keep_alone(d, force);
  if (buffer_.block_ && limit_ - used_ < length) {
    buffer_.empty();
    data_ = nullptr;
  }
  if (!buffer_.block_) {
    unsigned char* data = nullptr;
    if (!buffer_.get_range(data, 0, limit_)) return keep_alone(d, force);
    data_ = data;
    used_ = 0;
  }
  std::memcpy(data_ + used_, d.get_data(), length);
  d.mid_of(buffer_, used_, length);
  used_ += length;
  return d;
}
