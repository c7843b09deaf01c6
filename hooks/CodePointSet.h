// A constant set of code points, held as sorted, disjoint, inclusive ranges.
// The character tables of the layout hooks are such sets.
#pragma once

#include <cstdint>
#include <span>

struct CodePointRange {
  uint32_t first;
  uint32_t last;
};

class CodePointSet {
 public:
  template <size_t N>
  constexpr CodePointSet(const CodePointRange (&ranges)[N]) : ranges_(ranges) {}

  // Whether c lies in one of the ranges (binary search; negative c never
  // does).
  bool contains(int c) const {
    if (c < 0) return false;
    const uint32_t u = static_cast<uint32_t>(c);
    size_t low = 0, high = ranges_.size();
    while (low < high) {
      const size_t mid = (low + high) / 2;
      if (u < ranges_[mid].first)
        high = mid;
      else if (u > ranges_[mid].last)
        low = mid + 1;
      else
        return true;
    }
    return false;
  }
  std::span<const CodePointRange> ranges() const { return ranges_; }

 private:
  std::span<const CodePointRange> ranges_;
};
