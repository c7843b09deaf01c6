#include "Foundation/PalmDocCompression.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <iterator>

#include "Foundation/Memory.h"

namespace {

// Back-references reach at most this far back.
constexpr uint32_t kWindow = 2047;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 10;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// N bytes from one place to another that does not overlap it, as one
// load and one store.
template <size_t N>
void copy_fixed(unsigned char* to, const unsigned char* from) {
  unsigned char held[N];
  std::memcpy(held, from, N);
  std::memcpy(to, held, N);
}

// Longest usable match length at p: matches never take in the last input
// byte (p + L < n). Below kMinMatch there is no match.
uint32_t match_limit(uint32_t p, uint32_t n) {
  return p + kMinMatch < n ? std::min(kMaxMatch, n - 1 - p) : 0;
}

// The plain search: the first occurrence of the 3 bytes at p in the
// window, then of each longer prefix from where the shorter one was found.
// That is the leftmost of the longest matches.
class WindowSearch {
 public:
  WindowSearch(const unsigned char* in, uint32_t n) : in_(in), n_(n) {}

  uint32_t find(uint32_t p, uint32_t& q) const {
    const uint32_t limit = p > 0 ? match_limit(p, n_) : 0;
    uint32_t from = p > kWindow ? p - kWindow : 0;
    uint32_t best = 0;
    for (uint32_t length = kMinMatch; length <= limit; ++length) {
      // Candidates are from .. p - 1, each followed by length bytes.
      const unsigned char* found = memfind(in_ + from, p - 1 - from + length, in_ + p, length);
      if (!found) break;
      from = static_cast<uint32_t>(found - in_);
      best = length;
    }
    q = from;
    return best;
  }

 private:
  const unsigned char* in_;
  uint32_t n_;
};

// The fast search: positions hashed by their first three bytes into
// buckets, each bucket a chain of positions in increasing order that holds
// only the last 2048 positions (older ones are dropped as new ones come).
// Walking a chain from its oldest position and keeping only strictly
// longer matches gives the leftmost of the longest, as the plain search.
//
// Invariants: every position below inserted_ that has three bytes is in
// its bucket's chain unless it is 2048 or more below inserted_; chains are
// in increasing order; next_ is indexed by position modulo 2048.
class HashSearch {
 public:
  static constexpr uint32_t kBucketBits = 12;
  static constexpr uint32_t kBuckets = 1u << kBucketBits;
  static constexpr uint32_t kRing = kWindow + 1;

  void reset(const unsigned char* in, uint32_t n) {
    in_ = in;
    n_ = n;
    inserted_ = 0;
    std::fill(std::begin(head_), std::end(head_), kNone);
    std::fill(std::begin(tail_), std::end(tail_), kNone);
  }

  uint32_t find(uint32_t p, uint32_t& q) {
    const uint32_t limit = match_limit(p, n_);
    if (limit == 0) return 0;
    insert_up_to(p);
    uint32_t best = 0;
    const unsigned char* target = in_ + p;
    for (uint32_t c = head_[bucket(p)]; c != kNone; c = next_[c % kRing]) {
      if (p - c > kWindow) continue;
      const unsigned char* candidate = in_ + c;
      // Only a candidate that also matches at the current best length can
      // beat it.
      if (candidate[best] != target[best]) continue;
      const uint32_t length = common_length(candidate, target, limit);
      if (length > best) {
        best = length;
        q = c;
        if (best == limit) break;
      }
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  // Length of the common prefix of a and b, at most limit (a < b, and
  // limit bytes exist at both).
  static uint32_t common_length(const unsigned char* a, const unsigned char* b, uint32_t limit) {
    uint32_t length = 0;
    if constexpr (std::endian::native == std::endian::little) {
      if (limit >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return static_cast<uint32_t>(std::countr_zero(x ^ y)) / 8;
        length = 8;
      }
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
  }

  uint32_t bucket(uint32_t p) const {
    const uint32_t key = (uint32_t{in_[p]} << 16) | (uint32_t{in_[p + 1]} << 8) | in_[p + 2];
    return (key * 2654435761u) >> (32 - kBucketBits);
  }

  void insert_up_to(uint32_t p) {
    for (; inserted_ < p; ++inserted_) {
      const uint32_t r = inserted_;
      if (r >= kRing) drop(r - kRing);
      const uint32_t h = bucket(r);
      next_[r % kRing] = kNone;
      if (tail_[h] == kNone) {
        head_[h] = r;
      } else {
        next_[tail_[h] % kRing] = r;
      }
      tail_[h] = r;
    }
  }

  // Drops the oldest position of the window, which heads its chain.
  void drop(uint32_t old) {
    const uint32_t h = bucket(old);
    assert(head_[h] == old);
    if (tail_[h] == old) {
      head_[h] = kNone;
      tail_[h] = kNone;
    } else {
      head_[h] = next_[old % kRing];
    }
  }

  const unsigned char* in_ = nullptr;
  uint32_t n_ = 0;
  uint32_t inserted_ = 0;
  uint32_t head_[kBuckets];
  uint32_t tail_[kBuckets];
  uint32_t next_[kRing];
};

// First pass: greedy tokens, each escaped byte as its own 01 c token.
template <typename Search>
uint32_t tokenize(const unsigned char* in, unsigned char* out, uint32_t n, Search& search) {
  uint32_t length = 0;
  int pending_space = 0;
  uint32_t p = 0;
  while (p < n) {
    uint32_t q = 0;
    const uint32_t match = search.find(p, q);
    if (match >= kMinMatch) {
      if (pending_space) {
        out[length++] = 0x20;
        pending_space = 0;
      }
      const uint32_t v = 0x8000 + 8 * (p - q) + (match - kMinMatch);
      out[length++] = static_cast<unsigned char>(v >> 8);
      out[length++] = static_cast<unsigned char>(v);
      p += match;
    } else {
      issue(out, length, in[p], pending_space);
      ++p;
    }
  }
  if (pending_space) out[length++] = 0x20;
  return length;
}

// Second pass, in place: runs of 01 c tokens become tokens of up to 8
// bytes. The output never overtakes the input.
uint32_t merge_escapes(unsigned char* out, uint32_t length) {
  uint32_t r = 0;
  uint32_t w = 0;
  while (r < length) {
    const unsigned char b = out[r];
    if (b >= 0x80 && b <= 0xBF) {
      out[w++] = out[r++];
      out[w++] = out[r++];
    } else if (b == 0x01) {
      uint32_t run = 0;
      while (run < 8 && r + 2 * run + 1 < length && out[r + 2 * run] == 0x01) ++run;
      out[w++] = static_cast<unsigned char>(run);
      for (uint32_t k = 0; k < run; ++k) out[w++] = out[r + 2 * k + 1];
      r += 2 * run;
    } else {
      out[w++] = out[r++];
    }
  }
  return w;
}

template <typename Search>
uint32_t compress_with(const unsigned char* in, unsigned char* out, uint32_t n, Search& search) {
  if (n == 0) return 0;
  return merge_escapes(out, tokenize(in, out, n, search));
}

}  // namespace

void issue(unsigned char* out, uint32_t& length, unsigned char c, int& pending_space) {
  if (pending_space) {
    pending_space = 0;
    if (c >= 0x40 && c <= 0x7F) {
      out[length++] = c ^ 0x80;
      return;
    }
    out[length++] = 0x20;
  } else if (c == 0x20) {
    pending_space = 1;
    return;
  }
  if (c >= 0x80 || (c >= 0x01 && c <= 0x08)) out[length++] = 0x01;
  out[length++] = c;
}

const unsigned char* memfind(const unsigned char* haystack, uint32_t haystack_length,
                             const unsigned char* needle, uint32_t needle_length) {
  if (needle_length == 0) return haystack;
  if (needle_length > haystack_length) return nullptr;
  const unsigned char* last = haystack + (haystack_length - needle_length);
  for (const unsigned char* at = haystack; at <= last; ++at) {
    at = static_cast<const unsigned char*>(std::memchr(at, needle[0], last - at + 1));
    if (!at) return nullptr;
    if (std::memcmp(at + 1, needle + 1, needle_length - 1) == 0) return at;
  }
  return nullptr;
}

uint32_t compress(const unsigned char* in, unsigned char* out, uint32_t n) {
  if (n == 0) return 0;
  // The index is a few dozen kilobytes; without it the plain search gives
  // the same output, only slower.
  void* block = f_alloc(sizeof(HashSearch));
  if (!block) return compress_reference(in, out, n);
  auto* search = new (block) HashSearch;
  search->reset(in, n);
  const uint32_t length = compress_with(in, out, n, *search);
  search->~HashSearch();
  f_free(block);
  return length;
}

uint32_t compress_reference(const unsigned char* in, unsigned char* out, uint32_t n) {
  WindowSearch search(in, n);
  return compress_with(in, out, n, search);
}

EPalmDocStatus f_palmdoc_decompress(const unsigned char* in, uint32_t n, unsigned char* out,
                                    uint32_t capacity, uint32_t& out_length) {
  const uint32_t bound = std::min(capacity, kPalmDocMaxDecodedSize);
  const EPalmDocStatus overflow =
      capacity > kPalmDocMaxDecodedSize ? PALMDOC_TOO_LARGE : PALMDOC_OUTPUT_FULL;
  uint32_t w = 0;
  uint32_t i = 0;
  EPalmDocStatus status = PALMDOC_OK;
  while (i < n) {
    const unsigned char b = in[i];
    if (b >= 0x01 && b <= 0x08) {
      if (n - i - 1 < b) {
        status = PALMDOC_TRUNCATED;
        break;
      }
      if (bound - w < b) {
        status = overflow;
        break;
      }
      std::memcpy(out + w, in + i + 1, b);
      w += b;
      i += 1 + b;
    } else if (b < 0x80) {
      if (bound - w < 1) {
        status = overflow;
        break;
      }
      out[w++] = b;
      ++i;
    } else if (b >= 0xC0) {
      if (bound - w < 2) {
        status = overflow;
        break;
      }
      out[w++] = 0x20;
      out[w++] = b ^ 0x80;
      ++i;
    } else {
      if (n - i < 2) {
        status = PALMDOC_TRUNCATED;
        break;
      }
      const uint32_t v = (uint32_t{b} << 8) | in[i + 1];
      const uint32_t distance = (v >> 3) & 0x7FF;
      const uint32_t length = (v & 7) + kMinMatch;
      if (distance == 0 || distance > w) {
        status = PALMDOC_BAD_DISTANCE;
        break;
      }
      if (bound - w < length) {
        status = overflow;
        break;
      }
      if (distance >= length) {
        // The source ends before the copy starts: two fixed-size copies,
        // overlapping each other, cover any length from 3 to 10.
        unsigned char* to = out + w;
        const unsigned char* from = to - distance;
        if (length >= 8) {
          copy_fixed<8>(to, from);
          copy_fixed<8>(to + length - 8, from + length - 8);
        } else if (length >= 4) {
          copy_fixed<4>(to, from);
          copy_fixed<4>(to + length - 4, from + length - 4);
        } else {
          copy_fixed<2>(to, from);
          copy_fixed<2>(to + length - 2, from + length - 2);
        }
        w += length;
      } else {
        // Byte by byte: the source overlaps the bytes being produced.
        for (uint32_t k = 0; k < length; ++k, ++w) out[w] = out[w - distance];
      }
      i += 2;
    }
  }
  out_length = w;
  return status;
}
