// A set of 24-bit colours (red << 16 | green << 8 | blue) that numbers its
// colours in the order they were added (internal to the kit): counting
// distinct colours and the exact palette of the quantiser.
//
// Up to kHashedColours colours the set is a small open-addressing table,
// never more than half full; past that, a bit per colour (2 MiB) is
// cheaper than a table that large.
//
// Precondition: at most `most` distinct colours are inserted.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace platform::kit {

class ColourSet {
 public:
  static constexpr uint32_t kHashedColours = 1u << 16;

  explicit ColourSet(uint32_t most) {
    if (most <= kHashedColours) {
      mask_ = std::bit_ceil(2 * (most == 0 ? 1 : most)) - 1;
      keys_.assign(size_t{mask_} + 1, kEmpty);
      numbers_.resize(size_t{mask_} + 1);
    } else {
      bits_.assign(size_t{1} << 18, 0);
    }
  }

  // Adds the colour; number := its number (0 for the first colour added,
  // 1 for the next...). True when the colour was new. The bit form keeps
  // no numbers: number is then the count of colours before it.
  bool insert(uint32_t key, uint32_t& number) {
    if (keys_.empty()) {
      uint64_t& word = bits_[key >> 6];
      const uint64_t bit = uint64_t{1} << (key & 63);
      if (word & bit) return false;
      word |= bit;
      number = size_++;
      return true;
    }
    for (uint32_t i = (key * 0x9E3779B1u) >> 8 & mask_;; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        number = numbers_[i];
        return false;
      }
      if (keys_[i] == kEmpty) {
        keys_[i] = key;
        number = numbers_[i] = size_++;
        return true;
      }
    }
  }

  uint32_t size() const { return size_; }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
  uint32_t mask_ = 0;
  uint32_t size_ = 0;
  std::vector<uint32_t> keys_;
  std::vector<uint32_t> numbers_;
  std::vector<uint64_t> bits_;
};

}  // namespace platform::kit
