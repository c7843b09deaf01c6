// Fitting images into the container's size limit: the keep rules, the
// JPEG fit (quality first, then scale), the GIF fit (scale) and GIF with
// one-bit transparency (see ImageUtils.h).
//
// The fits are bounded searches: each tries at most kMaxFitEncodes
// encodes, never scales below 1 x 1, and falls back only to a quality and
// scale pair it has encoded already. The JPEG qualities are read once per
// conversion, so that a change made meanwhile by another build never mixes
// into one fit.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "platform/imagekit/Image.h"

using platform::Image;
using platform::ImageColor;

namespace {

// Both qualities in one word (lowest in the high half), so that they are
// always read as a pair.
std::atomic<uint64_t> g_qualities{uint64_t{kDefaultLowestJpegQuality} << 32 |
                                  kDefaultStartingJpegQuality};

// A fit accepts a result this much below the limit only at full size.
constexpr double kSmallShare = 0.8;
// A fit aims this much below the limit.
constexpr double kAimShare = 0.9;
// Under-size attempts after which a fit settles for its best result.
constexpr int kUnderSizeTries = 2;
// Pixels at or below this alpha become the transparent index of a GIF.
constexpr uint8_t kTransparentAlpha = 128;
// The GIF palette entry kept for transparency.
constexpr uint8_t kTransparentIndex = 255;

uint32_t scaled_side(double scale, uint32_t side) {
  const auto v = static_cast<uint32_t>(scale * side);
  return v == 0 ? 1 : v;
}

// A copy of the image at the scale (s < 1 scales down).
bool scaled_copy(const Image& image, double scale, bool may_scale, Image& copy) {
  if (scale >= 1.0) {
    copy = image;
    return true;
  }
  if (!may_scale) return false;
  return image.ResampledCopy(scaled_side(scale, image.GetWidth()),
                             scaled_side(scale, image.GetHeight()), 0, copy);
}

// Encodes image at the quality and scale; at full size the image itself
// is encoded (its quality set), with no copy.
bool encode_jpeg_at(Image& image, double scale, uint32_t quality, bool may_scale,
                    std::vector<uint8_t>& out) {
  if (scale >= 1.0) {
    image.SetJpegQuality(quality);
    return image.Encode(out, platform::kImageJpeg);
  }
  Image copy;
  if (!scaled_copy(image, scale, may_scale, copy)) return false;
  copy.SetJpegQuality(quality);
  return copy.Encode(out, platform::kImageJpeg);
}

// image: its JPEG quality is left at the last one tried.
bool jpeg_fit(Image& image, uint32_t limit, const ImageQualities& q, bool may_scale,
              std::vector<uint8_t>& out) {
  const double m = limit;
  const auto small = static_cast<uint64_t>(kSmallShare * m);
  uint32_t quality = q.starting;
  double scale = 1.0;
  int tries = 0;
  double best_scale = -1;
  uint32_t best_quality = 0;
  uint64_t best_length = 0;
  for (uint32_t encodes = 0; encodes < kMaxFitEncodes; ++encodes) {
    if (!encode_jpeg_at(image, scale, quality, may_scale, out)) break;
    const uint64_t n = out.size();
    if (tries == kUnderSizeTries) {
      if (n <= limit) return true;
      // Back to the best pair encoded so far, which fitted.
      quality = best_quality;
      scale = best_scale;
      continue;
    }
    if (n <= limit && !(n < small && scale < 1.0 && quality < q.starting)) return true;
    const uint32_t previous_quality = quality;
    const double previous_scale = scale;
    if (quality > q.lowest) {
      const double aimed = kAimShare * m / static_cast<double>(n) * quality;
      quality = static_cast<uint32_t>(std::clamp(aimed, double(q.lowest), double(q.starting)));
    } else {
      scale = std::min(1.0, std::sqrt(kAimShare * m / static_cast<double>(n)) * scale);
    }
    if (n < small) {
      if (n > best_length) {
        best_scale = previous_scale;
        best_quality = previous_quality;
        best_length = n;
      }
      ++tries;
    }
  }
  out.clear();
  return false;
}

// The image as a GIF at the scale, pixels at or below kTransparentAlpha
// given the transparent index when it has an alpha channel.
bool transparent_gif(const Image& image, double scale, std::vector<uint8_t>& out) {
  Image copy;
  if (!scaled_copy(image, scale, true, copy)) return false;
  if (copy.AlphaIsValid()) {
    if (copy.DecreaseBpp(8, true, kTransparentIndex)) {
      // The highest grey that no other entry shows marks the transparent
      // entry, so that no visible colour is taken for it.
      bool used[256] = {};
      const ImageColor* palette = copy.GetPalette();
      for (uint32_t i = 0; i < copy.GetPaletteSize() && i < kTransparentIndex; ++i)
        if (palette[i].r == palette[i].g && palette[i].g == palette[i].b) used[palette[i].r] = true;
      int grey = 255;
      while (grey > 0 && used[grey]) --grey;
      const auto g = static_cast<uint8_t>(grey);
      copy.SetPaletteColor(kTransparentIndex, ImageColor{g, g, g, 255});
      copy.SetTransColor(ImageColor{g, g, g, 255});
      copy.SetTransIndex(kTransparentIndex);
      for (uint32_t x = 0; x < copy.GetWidth(); ++x)
        for (uint32_t y = 0; y < copy.GetHeight(); ++y)
          if (copy.AlphaGet(x, y) <= kTransparentAlpha) copy.SetPixelIndex(x, y, kTransparentIndex);
    }
  } else if (!copy.DecreaseBpp(8, true, 0)) {
    return false;
  }
  return copy.Encode(out, platform::kImageGif);
}

bool gif_fit(const Image& image, uint32_t limit, uint64_t estimate, bool may_scale,
             std::vector<uint8_t>& out) {
  const double m = limit;
  const auto small = static_cast<uint64_t>(kSmallShare * m);
  double scale = estimate == 0 ? 1.0 : std::min(1.0, std::sqrt(kAimShare * m / double(estimate)));
  int tries = 0;
  double best_scale = -1;
  uint64_t best_length = 0;
  uint32_t encodes = 0;
  bool accepted = false;
  for (; encodes < kMaxFitEncodes && !accepted; ++encodes) {
    Image copy;
    if (!scaled_copy(image, scale, may_scale, copy) || !copy.DecreaseBpp(8, true, 0) ||
        !copy.Encode(out, platform::kImageGif))
      break;
    const uint64_t n = out.size();
    if (tries == kUnderSizeTries) {
      if (n <= limit) {
        accepted = true;
      } else {
        scale = best_scale;
      }
      continue;
    }
    if (n <= limit && !(n < small && scale < 1.0)) {
      accepted = true;
      continue;
    }
    const double next = std::min(1.0, std::sqrt(kAimShare * m / double(n)) * scale);
    if (n < small) {
      if (n > best_length) {
        best_scale = scale;
        best_length = n;
      }
      ++tries;
    }
    scale = next;
  }
  if (!accepted) {
    out.clear();
    return false;
  }
  if (!image.AlphaIsValid()) return true;
  // Made again with transparency; that result must fit as well.
  std::vector<uint8_t> remade;
  for (; encodes < kMaxFitEncodes; ++encodes) {
    if (!transparent_gif(image, scale, remade)) break;
    if (remade.size() <= limit) {
      out.swap(remade);
      return true;
    }
    if (!may_scale) break;
    scale *= std::sqrt(kAimShare * m / double(remade.size()));
  }
  out.clear();
  return false;
}

}  // namespace

uint32_t f_image_size_limit(uint32_t kb) {
  if (kb == 64) return 64512;
  if (kb == 0 || kb > kImageNoLimit / 1024) return kImageNoLimit;
  return kb * 1024;
}

void f_set_image_quality_limits(uint32_t lowest, uint32_t starting) {
  g_qualities.store(uint64_t{lowest} << 32 | starting);
}

ImageQualities f_get_image_quality_limits() {
  const uint64_t both = g_qualities.load();
  return ImageQualities{static_cast<uint32_t>(both >> 32), static_cast<uint32_t>(both)};
}

namespace {

// JPEGs cleaned lately, so that the conversions of one image under several
// settings clean it once. Only cleanings that made the file smaller are
// kept: a failed one reports its error again each time, as before.
struct CleanedJpeg {
  size_t hash = 0;
  std::vector<uint8_t> input;
  std::vector<uint8_t> cleaned;
};
constexpr size_t kCleanedJpegsKept = 16;
std::mutex g_cleaned_lock;
std::deque<CleanedJpeg> g_cleaned;  // guarded by g_cleaned_lock, oldest first

size_t hash_jpeg(const std::vector<uint8_t>& bytes) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// f_clean_jpeg on bytes, the result taken in (bytes size at most 2^32 - 1).
void clean_jpeg_kept(std::vector<uint8_t>& bytes) {
  const size_t hash = hash_jpeg(bytes);
  {
    std::lock_guard<std::mutex> guard(g_cleaned_lock);
    for (const CleanedJpeg& c : g_cleaned) {
      if (c.hash != hash || c.input != bytes) continue;
      bytes = c.cleaned;
      return;
    }
  }
  CleanedJpeg entry{hash, bytes, {}};
  const uint32_t cleaned = f_clean_jpeg(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (cleaned == 0 || cleaned > bytes.size()) return;
  bytes.resize(cleaned);
  entry.cleaned = bytes;
  std::lock_guard<std::mutex> guard(g_cleaned_lock);
  g_cleaned.push_back(std::move(entry));
  if (g_cleaned.size() > kCleanedJpegsKept) g_cleaned.pop_front();
}

// The conversion itself; height and width are always set.
bool convert_image_data(std::vector<uint8_t>& bytes, int32_t& type, uint32_t limit, bool jpeg,
                        bool scale, uint32_t* height, uint32_t* width, bool keep_transparent_gif,
                        bool keep_small_png, bool keep_fitting_jpeg,
                        const ImageQualities& qualities) {
  Image image;
  const bool valid = f_decode_image(bytes.data(), bytes.size(), image);
  if (height) *height = image.GetHeight();
  if (width) *width = image.GetWidth();
  if (!valid) {
    type = platform::kImageNone;
    return false;
  }
  type = image.GetType();
  const uint64_t length = bytes.size();

  // Kept as they are.
  if (type == platform::kImagePng && keep_small_png && length <= kKeepSmallPngBytes) return true;
  if (type == platform::kImageBmp && length <= limit && image.GetBpp() <= 8) return true;
  if (type == platform::kImageJpeg && jpeg) {
    if (bytes.size() <= UINT32_MAX) {
      clean_jpeg_kept(bytes);
    }
    if (limit == kImageNoLimit) return true;
    if (keep_fitting_jpeg && bytes.size() <= limit) return true;
    std::vector<uint8_t> encoded;
    if (!image.Encode(encoded, platform::kImageJpeg)) {
      bytes.clear();
      return false;
    }
    if (encoded.size() < bytes.size()) bytes.swap(encoded);
    if (bytes.size() <= limit) return true;
  }
  if (type == platform::kImageGif && image.GetNumFrames() == 1 &&
      length + kGifLimitReserve <= limit)
    return true;

  bytes.clear();
  bytes.shrink_to_fit();
  if (type == platform::kImageGif && image.GetNumFrames() > 1) {
    std::vector<uint8_t> first;
    if (image.Encode(first, platform::kImageGif) && first.size() + kGifLimitReserve <= limit) {
      bytes.swap(first);
      return true;
    }
  }
  if (!image.IsGrayScale() && !image.IncreaseBpp(24)) return false;
  if (type == platform::kImagePng) {
    if (image.CountColors(256) <= 256 && (!image.AlphaIsValid() || keep_transparent_gif)) {
      jpeg = false;
    } else if (jpeg && image.AlphaIsValid()) {
      const ImageColor white{255, 255, 255, 255};
      image.SetTransIndex(image.GetNearestIndex(white));
      image.SetTransColor(white);
      image.AlphaStrip();
    }
  }
  if (scale && height && width) *height = *width = UINT32_MAX;
  if (jpeg) {
    type = platform::kImageJpeg;
    return jpeg_fit(image, limit, qualities, scale, bytes);
  }
  uint64_t estimate = length;
  if (type != platform::kImageGif) {
    type = platform::kImageGif;
    estimate = uint64_t{image.GetWidth()} * image.GetHeight() / 3;
  }
  if (limit <= kGifLimitReserve) return false;
  return gif_fit(image, limit - kGifLimitReserve, estimate, scale, bytes);
}

}  // namespace

void f_convert_image_now(const std::vector<uint8_t>& input, const ImageConvertSettings& settings,
                         ImageConvertResult& result) {
  result.bytes = input;
  result.height = result.width = 0;
  result.ok =
      convert_image_data(result.bytes, result.type, settings.limit, settings.jpeg, settings.scale,
                         &result.height, &result.width, settings.keep_transparent_gif,
                         settings.keep_small_png, settings.keep_fitting_jpeg, settings.qualities);
}

bool f_convert_image_data(std::vector<uint8_t>& bytes, int32_t& type, uint32_t limit, bool jpeg,
                          bool scale, uint32_t* height, uint32_t* width, bool keep_transparent_gif,
                          bool keep_small_png, bool keep_fitting_jpeg) {
  const ImageConvertSettings settings{limit,
                                      jpeg,
                                      scale,
                                      keep_transparent_gif,
                                      keep_small_png,
                                      keep_fitting_jpeg,
                                      f_get_image_quality_limits()};
  ImageConvertResult result;
  f_convert_image_memo(bytes, settings, result);
  bytes = std::move(result.bytes);
  type = result.type;
  if (height) *height = result.height;
  if (width) *width = result.width;
  return result.ok;
}
