// Packs many short StrDescriptors into a few large shared blocks.
//
// bufferize() copies a short descriptor's bytes into the current packing
// block (limit bytes) and re-points the descriptor at them, so that many
// short texts cost one allocation. The packing block is an ordinary shared
// block: packed descriptors keep it alive after the bufferizer drops it
// (set_limit, a full block, destruction).
//
// Thread safety: one bufferizer is used by one thread at a time. Packed
// descriptors may travel to other threads: the bufferizer only writes bytes
// of the packing block that it has not handed out yet.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

class DescriptorBufferizer {
 public:
  // Nothing is packed until a limit above 0 is set.
  explicit DescriptorBufferizer(uint32_t limit = 0) : limit_(limit) {}
  DescriptorBufferizer(const DescriptorBufferizer&) = delete;
  DescriptorBufferizer& operator=(const DescriptorBufferizer&) = delete;

  // Drops the current packing block and sets the size of the next ones,
  // which is also the length from which descriptors are no longer packed.
  void set_limit(uint32_t limit);
  uint32_t get_limit() const { return limit_; }

  // Packs d when it is shorter than the limit and is either shared or at
  // most 3 bytes long (force: packs any short d). A d of limit bytes or more
  // is made sole-owned instead. When memory runs out d is left as it was,
  // or emptied when force is set. Returns d.
  StrDescriptor& bufferize(StrDescriptor& d, bool force);

 private:
  // Makes d sole-owned; when that fails and force is set, empties it.
  static StrDescriptor& keep_alone(StrDescriptor& d, bool force);

  StrDescriptor buffer_;           // the current packing block, or empty
  uint32_t used_ = 0;              // bytes of buffer_ already handed out
  unsigned char* data_ = nullptr;  // first byte of buffer_'s block
  uint32_t limit_ = 0;
};
