// The memo of decoded images: a list in the order images were decoded,
// searched by a hash of the bytes first.
#include "converter/pipeline/ImageDecodeMemo.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

struct Kept {
  size_t hash = 0;
  std::vector<uint8_t> input;
  bool valid = false;
  std::shared_ptr<const platform::Image> image;  // never null
  uint64_t bytes = 0;                            // what it holds: input and pixels
};

struct Memo {
  std::mutex lock;
  std::deque<Kept> kept;
  uint64_t bytes = 0;
};

Memo& memo() {
  static Memo m;
  return m;
}

size_t hash_of(const uint8_t* bytes, size_t size) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes), size));
}

bool same_bytes(const std::vector<uint8_t>& kept, const uint8_t* bytes, size_t size) {
  return kept.size() == size && (size == 0 || std::equal(kept.begin(), kept.end(), bytes));
}

}  // namespace

bool f_decoded_image(const uint8_t* bytes, size_t size,
                     std::shared_ptr<const platform::Image>& image) {
  const size_t hash = hash_of(bytes, size);
  Memo& m = memo();
  {
    std::lock_guard<std::mutex> guard(m.lock);
    for (const Kept& k : m.kept) {
      if (k.hash != hash || !same_bytes(k.input, bytes, size)) continue;
      image = k.image;
      return k.valid;
    }
  }
  auto decoded = std::make_shared<platform::Image>();
  const bool valid = decoded->Decode(bytes, size, 0);
  // Four bytes a pixel at most, with every frame of an animation.
  const uint64_t pixels = uint64_t{decoded->GetWidth()} * decoded->GetHeight() * 4 *
                          std::max<uint64_t>(1, decoded->GetNumFrames());
  const uint64_t held = size + pixels;
  image = std::move(decoded);
  if (held <= kImageDecodeMemoBytes / 4) {
    Kept k{hash, std::vector<uint8_t>(bytes, bytes + size), valid, image, held};
    std::lock_guard<std::mutex> guard(m.lock);
    m.bytes += held;
    m.kept.push_back(std::move(k));
    while (m.bytes > kImageDecodeMemoBytes && !m.kept.empty()) {
      m.bytes -= m.kept.front().bytes;
      m.kept.pop_front();
    }
  }
  return valid;
}

bool f_decode_image(const uint8_t* bytes, size_t size, platform::Image& image) {
  std::shared_ptr<const platform::Image> shared;
  const bool valid = f_decoded_image(bytes, size, shared);
  image = *shared;
  return valid;
}

void f_forget_decoded_images() {
  Memo& m = memo();
  std::lock_guard<std::mutex> guard(m.lock);
  m.kept.clear();
  m.bytes = 0;
}
