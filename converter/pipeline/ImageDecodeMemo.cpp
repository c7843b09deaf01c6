// The memo of decoded images: a list in the order images were decoded,
// searched by a hash of the bytes first. An image is listed when its
// decoding starts, so that a second thread asking for it waits for that
// decoding instead of decoding the same bytes again.
#include "converter/pipeline/ImageDecodeMemo.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "Foundation/Memory.h"

namespace {

// An image decoded or being decoded. done, valid, image and listed are
// guarded by Memo::lock. decoding and rows are set when the entry is listed
// and reset by its decode's finish: other threads read them under the lock,
// the decoding thread as it likes. The rest never changes once the entry is
// listed.
struct Kept {
  size_t hash = 0;
  std::vector<uint8_t> input;
  std::shared_ptr<platform::Image> decoding;   // what the decode fills; null once done
  std::shared_ptr<platform::DecodeRows> rows;  // its rows as they come; null once done
  bool done = false;
  bool valid = false;
  std::shared_ptr<const platform::Image> image;  // null until done, or when decoding threw
  uint64_t bytes = 0;                            // what it holds: input and pixels
  bool listed = true;                            // still in Memo::kept (counted in Memo::bytes)
};

struct Memo {
  std::mutex lock;
  std::condition_variable decoded;         // an entry became done
  std::deque<std::shared_ptr<Kept>> kept;  // guarded by lock; oldest first
  uint64_t bytes = 0;                      // guarded by lock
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

// Takes entry out of the list; lock held.
void unlist(Memo& m, const std::shared_ptr<Kept>& entry) {
  if (!entry->listed) return;
  entry->listed = false;
  m.bytes -= entry->bytes;
  m.kept.erase(std::find(m.kept.begin(), m.kept.end(), entry));
}

// Forgets the oldest decoded images while the memo holds too much; images
// still being decoded stay. Lock held.
void trim(Memo& m) {
  while (m.bytes > kImageDecodeMemoBytes) {
    const auto oldest = std::find_if(m.kept.begin(), m.kept.end(),
                                     [](const std::shared_ptr<Kept>& k) { return k->done; });
    if (oldest == m.kept.end()) return;
    const std::shared_ptr<Kept> entry = *oldest;
    unlist(m, entry);
  }
}

// Records what decoding entry's bytes gave and wakes those waiting for it.
void finish(Memo& m, const std::shared_ptr<Kept>& entry, bool valid,
            std::shared_ptr<const platform::Image> image, uint64_t pixels) {
  std::lock_guard<std::mutex> guard(m.lock);
  entry->done = true;
  entry->valid = valid;
  entry->image = std::move(image);
  // Those that follow the rows hold them (and what a failed decode kept).
  entry->rows.reset();
  entry->decoding.reset();
  if (entry->listed) {
    if (entry->image == nullptr || entry->bytes + pixels > kImageDecodeMemoBytes / 4) {
      unlist(m, entry);
    } else {
      entry->bytes += pixels;
      m.bytes += pixels;
      trim(m);
    }
  }
  m.decoded.notify_all();
}

// Decodes entry's bytes (listed by this thread, or null: bytes not kept)
// and records the result.
bool decode_entry(Memo& m, const std::shared_ptr<Kept>& entry, const uint8_t* bytes, size_t size,
                  std::shared_ptr<const platform::Image>& image) {
  std::shared_ptr<platform::Image> decoded;
  bool valid = false;
  try {
    decoded = entry ? entry->decoding : std::make_shared<platform::Image>();
    valid = decoded->Decode(bytes, size, 0, entry ? entry->rows.get() : nullptr);
  } catch (...) {
    if (entry) {
      entry->rows->end(false, true);
      finish(m, entry, false, nullptr, 0);
    }
    throw;
  }
  if (entry) entry->rows->end(valid);
  // Four bytes a pixel at most, with every frame of an animation.
  const uint64_t pixels = uint64_t{decoded->GetWidth()} * decoded->GetHeight() * 4 *
                          std::max<uint64_t>(1, decoded->GetNumFrames());
  image = decoded;
  if (entry) finish(m, entry, valid, std::move(decoded), pixels);
  return valid;
}

// f_decoded_image, and with follow set, f_follow_decode.
bool decoded_image(const uint8_t* bytes, size_t size, std::shared_ptr<const platform::Image>& image,
                   FollowedDecode* follow, bool on_thread) {
  const size_t hash = hash_of(bytes, size);
  Memo& m = memo();
  std::shared_ptr<Kept> entry;
  {
    std::unique_lock<std::mutex> lock(m.lock);
    for (const std::shared_ptr<Kept>& k : m.kept) {
      if (k->hash != hash || !same_bytes(k->input, bytes, size)) continue;
      // Decoded by another thread, or being decoded: its result is taken.
      const std::shared_ptr<Kept> found = k;
      if (follow && !found->done) {
        follow->rows = found->rows;
        follow->image = found->decoding;
        return false;
      }
      m.decoded.wait(lock, [&found] { return found->done; });
      if (found->image != nullptr) {
        image = found->image;
        return found->valid;
      }
      break;  // its decoding threw: decoded here again
    }
    // Decoded here; others asking for the same bytes meanwhile wait for it
    // (or follow its rows).
    if (size <= kImageDecodeMemoBytes / 4) {
      entry = std::make_shared<Kept>();
      entry->hash = hash;
      entry->input.assign(bytes, bytes + size);
      entry->decoding = std::make_shared<platform::Image>();
      entry->rows = std::make_shared<platform::DecodeRows>(entry->decoding);
      entry->bytes = size;
      m.kept.push_back(entry);
      m.bytes += size;
    }
  }
  if (follow && on_thread && entry) {
    follow->rows = entry->rows;
    follow->image = entry->decoding;
    try {
      // The thread reads the entry's own copy of the bytes, which never
      // changes; a decode that throws there is abandoned (its followers
      // decode again).
      follow->set_thread(std::thread([&m, entry] {
        f_advise_thread_heap();  // the decoded image is this thread's largest block
        try {
          std::shared_ptr<const platform::Image> unused;
          (void)decode_entry(m, entry, entry->input.data(), entry->input.size(), unused);
        } catch (...) {
        }
      }));
      return false;
    } catch (const std::system_error&) {
      // No thread: decoded here, the rows shown to others meanwhile.
      follow->rows.reset();
      follow->image.reset();
    }
  }
  return decode_entry(m, entry, bytes, size, image);
}

}  // namespace

FollowedDecode::~FollowedDecode() {
  if (thread_.joinable()) thread_.join();
}

bool f_decoded_image(const uint8_t* bytes, size_t size,
                     std::shared_ptr<const platform::Image>& image) {
  return decoded_image(bytes, size, image, nullptr, false);
}

bool f_follow_decode(const uint8_t* bytes, size_t size, bool on_thread, FollowedDecode& decode) {
  decode.rows.reset();
  decode.image.reset();
  return decoded_image(bytes, size, decode.image, &decode, on_thread);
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
  for (const std::shared_ptr<Kept>& k : m.kept) k->listed = false;
  m.kept.clear();
  m.bytes = 0;
}
