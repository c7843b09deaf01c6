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
#include <memory>
#include <optional>

#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/JpegCleanKept.h"
#include "converter/pipeline/JpegFitAhead.h"
#include "platform/imagekit/Image.h"

using platform::Image;
using platform::ImageColor;

namespace {

// Both qualities in one word (lowest in the high half), so that they are
// always read as a pair.
std::atomic<uint64_t> g_qualities{uint64_t{kDefaultLowestJpegQuality} << 32 |
                                  kDefaultStartingJpegQuality};

constexpr double kSmallShare = kFitSmallShare;
constexpr double kAimShare = kFitAimShare;
// A quality aimed at below this many times the lowest, judged from the
// file's size, makes the fit's descent to the lowest quality likely enough
// to encode that ahead (a wasted encode costs a core that a loaded machine
// may not have).
constexpr double kLowestAimedShare = 1.0;
// Images of fewer bytes decode in about a millisecond or less: not worth a
// thread of their own.
constexpr size_t kDecodeOnThreadBytes = 64 * 1024;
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

// image: unchanged; its encodes go through ahead, which may have started
// some of them on spare threads.
bool jpeg_fit(JpegFitAhead& ahead, uint32_t limit, const ImageQualities& q,
              std::vector<uint8_t>& out) {
  FitStep at{q.starting, 1.0};
  int tries = 0;
  FitStep best{0, -1};
  uint64_t best_length = 0;
  const auto small = static_cast<uint64_t>(kSmallShare * double(limit));
  for (uint32_t encodes = 0; encodes < kMaxFitEncodes; ++encodes) {
    if (!ahead.encode(at, out)) break;
    const uint64_t n = out.size();
    if (tries == kUnderSizeTries) {
      if (n <= limit) return true;
      // Back to the best pair encoded so far, which fitted.
      at = best;
      continue;
    }
    if (f_fit_accepts(limit, q, at, n)) return true;
    const FitStep previous = at;
    at = f_next_fit_step(limit, q, at, n);
    if (n < small) {
      if (n > best_length) {
        best = previous;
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

// The JPEG fit's runs ahead for a JPEG of size bytes and bpp bits a
// pixel: for true colour (which the fit takes unchanged), from its
// starting pair and, when the file is so far over the limit that the
// quality aimed at from its size is near the lowest, through the lowest
// quality at full size.
void run_jpeg_fit_ahead(uint64_t size, uint32_t bpp, uint32_t limit,
                        const ImageQualities& qualities, JpegFitAhead& ahead) {
  if (limit == kImageNoLimit || size <= limit || bpp != 24) return;
  ahead.run_from(FitStep{qualities.starting, 1.0}, kMaxFitEncodes);
  const double aimed = kAimShare * limit / static_cast<double>(size) * qualities.starting;
  if (qualities.lowest < qualities.starting && aimed < kLowestAimedShare * qualities.lowest)
    ahead.run_from(FitStep{qualities.lowest, 1.0}, kMaxFitEncodes);
}

// What a JPEG over the limit starts before it is cleaned: the fit's runs
// and the encode at the image's own quality and full size.
void start_jpeg_runs(uint64_t size, uint32_t bpp, uint32_t own_quality, uint32_t limit,
                     const ImageQualities& qualities, JpegFitAhead& ahead) {
  if (limit == kImageNoLimit || size <= limit) return;
  run_jpeg_fit_ahead(size, bpp, limit, qualities, ahead);
  ahead.run_from(FitStep{own_quality, 1.0}, 1);
}

// What a conversion is sure to encode first, known from the bytes and the
// settings before the pixels are: the fit's runs of a JPEG over the limit,
// or the fit on white of a PNG that becomes a JPEG (neither kept as it is
// nor a GIF with transparency) once it shows alpha.
enum class SureStart { kNothing, kJpegRuns, kPngOnWhite };

SureStart sure_start(const std::vector<uint8_t>& bytes, uint32_t limit, bool jpeg,
                     bool keep_transparent_gif, bool keep_small_png) {
  if (!jpeg) return SureStart::kNothing;
  switch (platform::f_detect_image_type(bytes.data(), bytes.size())) {
    case platform::kImageJpeg:
      return limit != kImageNoLimit && bytes.size() > limit ? SureStart::kJpegRuns
                                                            : SureStart::kNothing;
    case platform::kImagePng:
      return !keep_transparent_gif && !(keep_small_png && bytes.size() <= kKeepSmallPngBytes)
                 ? SureStart::kPngOnWhite
                 : SureStart::kNothing;
    default:
      return SureStart::kNothing;
  }
}

// Starts what start says on the rows of an image another thread decodes.
// Shown rows are true colour, and those of a PNG have alpha; an image that
// shows none starts nothing. own_quality: the JPEG quality of the image
// decoded (which the decode does not change).
void start_on_rows(const platform::DecodeRows& rows, SureStart start, uint64_t size,
                   uint32_t own_quality, uint32_t limit, const ImageQualities& qualities,
                   JpegFitAhead& ahead, JpegFitAhead& stripped_ahead) {
  platform::ShownRows shape;
  if (start == SureStart::kNothing || !rows.wait_shown(shape)) return;
  if (start == SureStart::kJpegRuns)
    start_jpeg_runs(size, 24, own_quality, limit, qualities, ahead);
  else if (shape.alpha)
    stripped_ahead.run_from(FitStep{qualities.starting, 1.0}, kMaxFitEncodes);
}

// The conversion itself; height and width are always set.
bool convert_image_data(std::vector<uint8_t>& bytes, int32_t& type, uint32_t limit, bool jpeg,
                        bool scale, uint32_t* height, uint32_t* width, bool keep_transparent_gif,
                        bool keep_small_png, bool keep_fitting_jpeg,
                        const ImageQualities& qualities) {
  // A JPEG to be cleaned is cleaned beside its decode.
  JpegCleanAhead clean_ahead;
  if (jpeg) clean_ahead.start(bytes);
  // The decoded image is shared with the memo: what must change is changed
  // in a copy (changed below).
  // Images of kDecodeOnThreadBytes or more that start something on their
  // rows decode on a thread of their own while this one follows them.
  const SureStart start = sure_start(bytes, limit, jpeg, keep_transparent_gif, keep_small_png);
  FollowedDecode decode;
  bool valid =
      f_follow_decode(bytes.data(), bytes.size(),
                      start != SureStart::kNothing && bytes.size() >= kDecodeOnThreadBytes, decode);
  std::shared_ptr<const Image> decoded = decode.image;
  const std::shared_ptr<const platform::DecodeRows>& rows = decode.rows;
  // The fits' encodes, of the image as it is and set on white. Declared
  // after decoded, which their runs read, so that they end first.
  const ImageColor white{255, 255, 255, 255};
  std::optional<JpegFitAhead> ahead;
  std::optional<JpegFitAhead> stripped_ahead;
  if (rows) {
    // Another thread decodes the image (one of its own, or one that was
    // decoding it already): what is sure to be encoded first starts on its
    // rows as they come.
    ahead.emplace(*decoded, limit, qualities, scale, nullptr, rows);
    stripped_ahead.emplace(*decoded, limit, qualities, scale, &white, rows);
    start_on_rows(*rows, start, bytes.size(), decoded->GetJpegQuality(), limit, qualities, *ahead,
                  *stripped_ahead);
    bool abandoned = false;
    valid = rows->wait_end(&abandoned);
    if (abandoned) {
      // That decode stopped without a result: decoded here.
      ahead.reset();
      stripped_ahead.reset();
      valid = f_decoded_image(bytes.data(), bytes.size(), decoded);
    }
  }
  if (!ahead) ahead.emplace(*decoded, limit, qualities, scale);
  if (!stripped_ahead) stripped_ahead.emplace(*decoded, limit, qualities, scale, &white);
  const Image& image = *decoded;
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
    // Too large as it is: unless the encode below fits, the fit follows,
    // from its starting pair and, when the file is so far over the limit
    // that the quality aimed at from its size is near the lowest, through
    // the lowest quality at full size. Both are started beside the encode;
    // the image reaches the fit unchanged (true colour needs no widening).
    // A file over the limit is most likely still over it once cleaned,
    // so its runs start while the clean-up finishes (or, on the rows of an
    // image decoded elsewhere, with the decode). Should the cleaned file
    // fit, the runs cost the encodes under way when the conversion ends.
    start_jpeg_runs(bytes.size(), image.GetBpp(), image.GetJpegQuality(), limit, qualities, *ahead);
    if (bytes.size() <= UINT32_MAX) f_clean_jpeg_kept(bytes, &clean_ahead);
    if (limit == kImageNoLimit) return true;
    if (keep_fitting_jpeg && bytes.size() <= limit) return true;
    run_jpeg_fit_ahead(bytes.size(), image.GetBpp(), limit, qualities, *ahead);
    // The image at its own quality and full size: when that is the fit's
    // starting pair, the encode the run ahead makes of it (or is making).
    std::vector<uint8_t> encoded;
    if (!ahead->encode(FitStep{image.GetJpegQuality(), 1.0}, encoded)) {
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
  // The image as the fits take it: the decoded one, or changed, a copy
  // widened to true colour or set on white (a true-colour image with alpha
  // is set on white by the encodes themselves).
  Image changed;
  const Image* current = &image;
  // A true-colour image blended onto white for the JPEG fit: its encodes
  // blend the rows as they go, without a stripped copy (see JpegFitAhead).
  bool onto_white = false;
  if (!image.IsGrayScale() && image.GetBpp() <= 8) {
    changed = image;
    if (!changed.IncreaseBpp(24)) return false;
    current = &changed;
  }
  if (type == platform::kImagePng) {
    if (current->CountColors(256) <= 256 && (!current->AlphaIsValid() || keep_transparent_gif)) {
      jpeg = false;
    } else if (jpeg && current->AlphaIsValid()) {
      if (current != &changed && image.GetBpp() == 24) {
        // True colour: the strip reads neither the palette nor the
        // transparent index.
        onto_white = true;
      } else {
        if (current != &changed) changed = image;
        changed.SetTransIndex(changed.GetNearestIndex(white));
        changed.SetTransColor(white);
        changed.AlphaStrip();
        current = &changed;
      }
    }
  }
  if (scale && height && width) *height = *width = UINT32_MAX;
  if (jpeg) {
    type = platform::kImageJpeg;
    if (onto_white) return jpeg_fit(*stripped_ahead, limit, qualities, bytes);
    if (current == &image) return jpeg_fit(*ahead, limit, qualities, bytes);
    // Nothing was encoded ahead of the changed image.
    JpegFitAhead changed_ahead(changed, limit, qualities, scale);
    return jpeg_fit(changed_ahead, limit, qualities, bytes);
  }
  uint64_t estimate = length;
  if (type != platform::kImageGif) {
    type = platform::kImageGif;
    estimate = uint64_t{current->GetWidth()} * current->GetHeight() / 3;
  }
  if (limit <= kGifLimitReserve) return false;
  return gif_fit(*current, limit - kGifLimitReserve, estimate, scale, bytes);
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
