// Images scaled into bounds, for the cover thumbnail and media tags with
// bounds (see ImageUtils.h).
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "Foundation/Memory.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "platform/imagekit/Image.h"

using platform::Image;
using platform::ImageColor;

namespace {

// To the nearest integer (halves up), at least 1 and at most 2^32 - 1.
uint32_t rounded_side(double value) {
  const double v = std::floor(value + 0.5);
  if (!(v >= 1.0)) return 1;
  if (v >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(v);
}

// After scaling on one bound: an image that also meets the other bound is
// reduced to 8 bits; one that falls short is reduced to 255 colours and
// centred on a canvas of the bounds, palette entry 255 transparent black.
bool finish_bounded(Image& image, uint32_t width, uint32_t height) {
  if (image.GetWidth() == width && image.GetHeight() == height)
    return image.DecreaseBpp(8, true, 0);
  if (!image.DecreaseBpp(8, true, 255)) return false;
  if (!image.Expand(width, height, image.GetPalette()[0])) return false;
  image.SetPaletteColor(255, ImageColor{0, 0, 0, 0});
  image.SetTransIndex(255);
  return true;
}

// source fitted into the bounds, into image (source is read only: its
// scaled copy is made from it directly).
bool fit_bounds(const Image& source, Image& image, int32_t type, uint32_t width, uint32_t height) {
  const double w = source.GetWidth(), h = source.GetHeight();
  if (height == 0) {
    if (!source.ResampledCopy(width, rounded_side(h * width / w), 0, image)) return false;
    return type != platform::kImageGif || image.DecreaseBpp(8, true, 0);
  }
  if (width == 0) {
    if (!source.ResampledCopy(rounded_side(w * height / h), height, 0, image)) return false;
    return type != platform::kImageGif || image.DecreaseBpp(8, true, 0);
  }
  if (double(height) / h > double(width) / w) {
    // The width limits.
    if (source.GetWidth() == width) {
      image = source;
      return true;
    }
    if (!source.ResampledCopy(width, rounded_side(width / w * h), 0, image)) return false;
  } else {
    if (source.GetHeight() == height) {
      image = source;
      return true;
    }
    if (!source.ResampledCopy(rounded_side(w * height / h), height, 0, image)) return false;
  }
  return finish_bounded(image, width, height);
}

}  // namespace

namespace {

// file (read whole) scaled and encoded as f_load_image_scaled says, the
// JPEG quality given.
bool scale_file(const std::vector<uint8_t>& file, std::vector<uint8_t>& bytes, int32_t type,
                uint32_t limit, uint32_t width, uint32_t height, uint32_t quality) {
  bytes.clear();
  // The decoded image is shared with the memo: a palette image is widened
  // in a copy, the others are scaled from it as they are.
  std::shared_ptr<const Image> decoded;
  if (!f_decoded_image(file.data(), file.size(), decoded)) return false;
  const Image* source = decoded.get();
  Image widened;
  if (!source->IsGrayScale() && source->GetBpp() <= 8) {
    widened = *source;
    if (!widened.IncreaseBpp(24)) return false;
    source = &widened;
  }
  Image image;
  const bool fitted = fit_bounds(*source, image, type, width, height);
  if (type == platform::kImageJpeg) image.SetJpegQuality(quality);
  if (!fitted || !image.Encode(bytes, type)) {
    bytes.clear();
    return false;
  }
  if (bytes.size() > limit) {
    bytes.clear();
    return false;
  }
  return true;
}

// A scaling found by the file's bytes and every argument that shapes it;
// done and the result under g_scaled_lock.
struct ScaledEntry {
  size_t hash = 0;
  std::vector<uint8_t> file;
  int32_t type = 0;
  uint32_t limit = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t quality = 0;
  bool done = false;
  bool listed = false;     // in g_scaled, its bytes counted in g_scaled_bytes
  bool abandoned = false;  // its scaling threw: whoever waited scales on its own
  bool ok = false;
  std::vector<uint8_t> bytes;
  bool same(size_t h, const std::vector<uint8_t>& f, int32_t t, uint32_t l, uint32_t w, uint32_t ht,
            uint32_t q) const {
    return hash == h && type == t && limit == l && width == w && height == ht && quality == q &&
           file == f;
  }
};

std::mutex g_scaled_lock;
std::condition_variable g_scaled_done;              // an entry became done
std::deque<std::shared_ptr<ScaledEntry>> g_scaled;  // guarded by g_scaled_lock, oldest first
uint64_t g_scaled_bytes = 0;                        // guarded by g_scaled_lock
std::vector<std::thread> g_scaled_ahead;            // guarded by g_scaled_lock

size_t hash_file(const std::vector<uint8_t>& file) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

// Takes the entry out of g_scaled. Lock held.
void unlist(const std::shared_ptr<ScaledEntry>& e) {
  if (!e->listed) return;
  e->listed = false;
  g_scaled_bytes -= e->file.size() + e->bytes.size();
  g_scaled.erase(std::find(g_scaled.begin(), g_scaled.end(), e));
}

// Forgets the oldest finished scalings while too many are kept or they
// hold too much; those under way stay. Lock held.
void trim_scaled() {
  for (size_t i = 0; i < g_scaled.size() && (g_scaled.size() > kScaledImagesKept ||
                                             g_scaled_bytes > kScaledImagesKeptBytes);) {
    const std::shared_ptr<ScaledEntry> e = g_scaled[i];
    if (e->done)
      unlist(e);
    else
      ++i;
  }
}

// The entry for the arguments, registered (not done) when none is kept;
// found tells which. Lock held.
std::shared_ptr<ScaledEntry> entry_for(std::vector<uint8_t>& file, int32_t type, uint32_t limit,
                                       uint32_t width, uint32_t height, uint32_t quality,
                                       bool& found) {
  const size_t hash = hash_file(file);
  for (const auto& e : g_scaled) {
    if (e->same(hash, file, type, limit, width, height, quality)) {
      found = true;
      return e;
    }
  }
  found = false;
  auto e = std::make_shared<ScaledEntry>();
  e->hash = hash;
  e->file = std::move(file);
  e->type = type;
  e->limit = limit;
  e->width = width;
  e->height = height;
  e->quality = quality;
  g_scaled.push_back(e);
  e->listed = true;
  g_scaled_bytes += e->file.size();
  trim_scaled();
  return e;
}

// Scales the entry's file (registered by this thread) and publishes it.
// A scaling that throws is forgotten and its exception goes on.
void run_scaled(const std::shared_ptr<ScaledEntry>& e) {
  std::vector<uint8_t> bytes;
  bool ok = false;
  try {
    ok = scale_file(e->file, bytes, e->type, e->limit, e->width, e->height, e->quality);
  } catch (...) {
    {
      std::lock_guard<std::mutex> guard(g_scaled_lock);
      e->abandoned = e->done = true;
      unlist(e);
    }
    g_scaled_done.notify_all();
    throw;
  }
  {
    std::lock_guard<std::mutex> guard(g_scaled_lock);
    e->ok = ok;
    e->bytes = std::move(bytes);
    e->done = true;
    if (e->listed) {
      g_scaled_bytes += e->bytes.size();
      trim_scaled();
    }
  }
  g_scaled_done.notify_all();
}

bool is_scaled_type(int32_t type) {
  return type == platform::kImageGif || type == platform::kImageJpeg;
}

}  // namespace

bool f_load_image_scaled(const String& path, std::vector<uint8_t>& bytes, int32_t type,
                         uint32_t limit, uint32_t width, uint32_t height) {
  bytes.clear();
  if (!is_scaled_type(type) || (width == 0 && height == 0)) return false;
  std::vector<uint8_t> file;
  if (!f_read_image_file(path, file)) return false;
  const uint32_t quality = f_get_image_quality_limits().starting;
  // A file too large to keep is scaled without the memo.
  if (file.size() > kImagePrefetchMaxFileBytes)
    return scale_file(file, bytes, type, limit, width, height, quality);
  std::shared_ptr<ScaledEntry> e;
  bool found = false;
  {
    std::unique_lock<std::mutex> hold(g_scaled_lock);
    e = entry_for(file, type, limit, width, height, quality, found);
    if (found) {
      g_scaled_done.wait(hold, [&] { return e->done; });
      if (!e->abandoned) {
        bytes = e->bytes;
        return e->ok;
      }
    }
  }
  if (found) return scale_file(e->file, bytes, type, limit, width, height, quality);
  run_scaled(e);
  std::lock_guard<std::mutex> guard(g_scaled_lock);
  bytes = e->bytes;
  return e->ok;
}

void f_load_image_scaled_ahead(const String& path, int32_t type, uint32_t limit, uint32_t width,
                               uint32_t height) {
  if (!is_scaled_type(type) || (width == 0 && height == 0)) return;
  std::vector<uint8_t> file;
  if (!f_read_image_file(path, file) || file.size() > kImagePrefetchMaxFileBytes) return;
  const uint32_t quality = f_get_image_quality_limits().starting;
  std::lock_guard<std::mutex> guard(g_scaled_lock);
  bool found = false;
  std::shared_ptr<ScaledEntry> e = entry_for(file, type, limit, width, height, quality, found);
  if (found) return;
  try {
    g_scaled_ahead.emplace_back([e] {
      f_advise_thread_heap();
      try {
        run_scaled(e);
      } catch (...) {
        // Forgotten: the caller that asks scales on its own.
      }
    });
  } catch (const std::system_error&) {
    // No thread: the entry is forgotten, and the caller scales on its own.
    unlist(e);
  }
}

void f_finish_scaled_images() {
  std::vector<std::thread> ahead;
  {
    std::lock_guard<std::mutex> guard(g_scaled_lock);
    ahead.swap(g_scaled_ahead);
  }
  for (std::thread& t : ahead) t.join();
  std::lock_guard<std::mutex> guard(g_scaled_lock);
  for (const auto& e : g_scaled) e->listed = false;
  g_scaled.clear();
  g_scaled_bytes = 0;
}
