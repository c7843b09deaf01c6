// The image kit's operations on decoded pixels, and the dispatch to the
// codecs (see Image.h).
#include "platform/imagekit/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/imagekit/ImageCodecs.h"

namespace platform {

namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};

// The size is tested first, so input shorter than the prefix is never read past its end.
bool starts_with(const uint8_t* bytes, size_t size, const void* prefix, size_t n) {
  return size >= n && std::memcmp(bytes, prefix, n) == 0;
}

// Squared, as only the order of distances matters. The largest value is 3 * 255 * 255 = 195075,
// well inside 32 bits. Alpha plays no part.
uint32_t squared_distance(const ImageColor& a, const ImageColor& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

int32_t f_detect_image_type(const uint8_t* bytes, size_t size) {
  if (!bytes) return kImageNone;
  if (starts_with(bytes, size, "BM", 2)) return kImageBmp;
  if (starts_with(bytes, size, "GIF87a", 6) || starts_with(bytes, size, "GIF89a", 6))
    return kImageGif;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return kImageJpeg;
  if (starts_with(bytes, size, kPngSignature, sizeof kPngSignature)) return kImagePng;
  // Little-endian and big-endian TIFF. The length is passed explicitly because the signatures
  // contain a zero byte.
  if (starts_with(bytes, size, "II*\0", 4) || starts_with(bytes, size, "MM\0*", 4))
    return kImageTiff;
  if (starts_with(bytes, size, kJp2Signature, sizeof kJp2Signature) ||
      starts_with(bytes, size, kJ2kSignature, sizeof kJ2kSignature))
    return kImageJpeg2000;
  return kImageNone;
}

// The codec fills a local image, which is moved in only once it has succeeded and passed valid().
// Every failure therefore leaves the empty image set up at the top. A type given by the caller is
// used as it is; the signature is looked at only for type 0.
bool Image::Decode(const uint8_t* buffer, size_t size, int32_t type, DecodeRows* shown) {
  pixels_.clear();
  type_ = kImageNone;
  if (!buffer || size == 0) return false;
  const int32_t detected = type == kImageNone ? f_detect_image_type(buffer, size) : type;
  ImagePixels decoded;
  bool ok = false;
  try {
    switch (detected) {
      case kImageBmp:
        ok = kit::decode_bmp(buffer, size, decoded);
        break;
      case kImageGif:
        ok = kit::decode_gif(buffer, size, decoded);
        break;
      case kImageJpeg:
        ok = kit::decode_jpeg(buffer, size, decoded, shown);
        break;
      case kImagePng:
        ok = kit::decode_png(buffer, size, decoded, shown);
        break;
      case kImageTiff:
        ok = kit::decode_tiff(buffer, size, decoded);
        break;
      case kImageJpeg2000:
        ok = kit::decode_jpeg2000(buffer, size, decoded);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok || !decoded.valid()) return false;
  pixels_ = std::move(decoded);
  type_ = detected;
  return true;
}

// TIFF, JPEG 2000 and unknown numbers reach the default case, where ok stays false.
bool Image::Encode(std::vector<uint8_t>& out, int32_t type) const {
  out.clear();
  if (!IsValid()) return false;
  bool ok = false;
  try {
    switch (type) {
      case kImageBmp:
        ok = kit::encode_bmp(pixels_, out);
        break;
      case kImageGif:
        if (pixels_.paletted()) {
          ok = kit::encode_gif(pixels_, out);
        } else {
          // quantize changes the image it is given, and Encode is const, so the reduction to 256
          // colours, with error diffusion, runs on a copy.
          ImagePixels reduced = pixels_;
          ok = kit::quantize(reduced, 256, true) && kit::encode_gif(reduced, out);
        }
        break;
      case kImageJpeg:
        ok = kit::encode_jpeg(pixels_, jpeg_quality_, out);
        break;
      case kImagePng:
        ok = kit::encode_png(pixels_, out);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // A codec may have written part of the file before it failed; callers get either a whole file or
  // nothing.
  if (!ok) out.clear();
  return ok;
}

bool Image::EncodeJpeg(std::vector<uint8_t>& out, uint32_t quality) const {
  out.clear();
  if (!IsValid()) return false;
  bool ok = false;
  try {
    // Out-of-range qualities are pulled in rather than refused: 0 becomes 1 and 400 becomes 100.
    ok = kit::encode_jpeg(pixels_, std::clamp(quality, 1u, 100u), out);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

bool f_encode_shown_jpeg(const DecodeRows& rows, const ShownRows& shape, uint32_t quality,
                         const ImageColor* behind, std::vector<uint8_t>& out) {
  bool ok = false;
  try {
    // behind is passed on as it comes, null included; null selects the plain encoding, without
    // blending.
    ok = kit::encode_shown_jpeg(rows, shape, std::clamp(quality, 1u, 100u), out, behind);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

bool Image::EncodeJpegOnto(std::vector<uint8_t>& out, uint32_t quality, ImageColor behind) const {
  // Only a 24-bit image with alpha can be blended row by row while it is encoded. Without alpha,
  // or with palette indices, the stripped copy is built first and encoded as usual.
  if (pixels_.alpha.empty() || pixels_.bpp != 24) {
    Image stripped;
    AlphaStrippedCopy(behind, stripped);
    return stripped.EncodeJpeg(out, quality);
  }
  out.clear();
  if (!IsValid()) return false;
  bool ok = false;
  try {
    ok = kit::encode_jpeg(pixels_, std::clamp(quality, 1u, 100u), out, &behind);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

uint8_t Image::AlphaGet(uint32_t x, uint32_t y) const {
  if (x >= pixels_.width || y >= pixels_.height) return 0;
  // The bounds test comes first, so a pixel outside the image gives 0 even when there is no
  // channel.
  if (pixels_.alpha.empty()) return 255;
  return pixels_.alpha[uint64_t{y} * pixels_.width + x];
}

// The channel is dropped only after the blend is done; the early returns on failure leave it in
// place, so AlphaIsValid still tells whether the strip happened.
void Image::AlphaStrip() {
  if (pixels_.alpha.empty()) return;
  const ImageColor behind = trans_color_;
  const uint64_t n = pixels_.pixel_count();
  try {
    // With the grey-ramp palette an index is its own grey level, so blending indices blends
    // colours and the image stays 8-bit. That needs a grey colour behind; onto a coloured one, a
    // grey image is raised to 24 bits below like other palette images.
    if (pixels_.grey() && behind.r == behind.g && behind.g == behind.b) {
      for (uint64_t i = 0; i < n; ++i)
        pixels_.pixels[i] = blend_onto(pixels_.pixels[i], behind.r, pixels_.alpha[i]);
    } else {
      if (pixels_.paletted() && !kit::expand_to_rgb(pixels_)) return;
      // Source and destination are the same array: the blend runs in place.
      blend_rgb_onto(pixels_.pixels.data(), pixels_.alpha.data(), n, behind, pixels_.pixels.data());
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  // clear alone keeps the capacity; the second call asks for the memory back.
  pixels_.alpha.clear();
  pixels_.alpha.shrink_to_fit();
}

void Image::AlphaStrippedCopy(ImageColor behind, Image& out) const {
  if (pixels_.alpha.empty() || pixels_.bpp != 24) {
    out = *this;
    out.SetTransColor(behind);
    out.AlphaStrip();
    return;
  }
  // Built aside and moved into out at the end, so a failed allocation on this path leaves out as
  // it was. Every field except alpha is carried over.
  ImagePixels stripped;
  stripped.width = pixels_.width;
  stripped.height = pixels_.height;
  stripped.bpp = pixels_.bpp;
  stripped.palette = pixels_.palette;
  stripped.trans_index = pixels_.trans_index;
  stripped.frames = pixels_.frames;
  const uint64_t n = pixels_.pixel_count();
  stripped.pixels.resize(n * 3);
  blend_rgb_onto(pixels_.pixels.data(), pixels_.alpha.data(), n, behind, stripped.pixels.data());
  out.pixels_ = std::move(stripped);
  out.type_ = type_;
  out.jpeg_quality_ = jpeg_quality_;
  out.trans_color_ = behind;
}

bool Image::IncreaseBpp(uint32_t bits) {
  if (bits != 24 || !IsValid()) return false;
  // A 24-bit image already meets the request, which counts as success.
  if (!pixels_.paletted()) return true;
  try {
    return kit::expand_to_rgb(pixels_);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Image::DecreaseBpp(uint32_t bits, bool error_diffusion, uint32_t important_colours) {
  if (bits != 8 || !IsValid()) return false;
  const uint32_t colors =
      important_colours == 0 || important_colours > 256 ? 256 : important_colours;
  try {
    if (pixels_.paletted()) {
      const uint8_t highest = *std::max_element(pixels_.pixels.begin(), pixels_.pixels.end());
      // The test is on the highest index in use, not on the number of colours. With a limit of 16,
      // a highest index of 9 keeps the image, while 20 sends it to quantize even if only a few
      // entries are used.
      if (highest < colors) {
        if (pixels_.bpp != 8) {
          // Pixels take one byte per index at every palette depth, so going from 1 or 4 bits to 8
          // changes only the palette and bpp.
          pixels_.palette.resize(256, ImageColor{0, 0, 0, 255});
          pixels_.bpp = 8;
        }
        return true;
      }
    }
    // The reduction runs on a copy, so the image survives a failure. Palette images are expanded
    // first, so that quantize works on colours and not on indices.
    ImagePixels reduced = pixels_;
    if (reduced.paletted() && !kit::expand_to_rgb(reduced)) return false;
    if (!kit::quantize(reduced, colors, error_diffusion)) return false;
    pixels_ = std::move(reduced);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Image::scaled_pixels(uint32_t width, uint32_t height, int32_t mode,
                          ImagePixels& scaled) const {
  // Shared by Resample and ResampledCopy. Mode, image and target size are all checked before the
  // kit is called, and the result goes to a separate image, so neither caller has anything to undo
  // when this returns false.
  if ((mode != 0 && mode != 2) || !IsValid() || !ImageLimits::fits(width, height)) return false;
  try {
    return mode == 0 ? kit::resample(pixels_, width, height, scaled)
                     : kit::resample_bspline(pixels_, width, height, scaled);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Image::Resample(uint32_t width, uint32_t height, int32_t mode) {
  ImagePixels scaled;
  if (!scaled_pixels(width, height, mode, scaled)) return false;
  pixels_ = std::move(scaled);
  return true;
}

bool Image::ResampledCopy(uint32_t width, uint32_t height, int32_t mode, Image& out) const {
  ImagePixels scaled;
  if (!scaled_pixels(width, height, mode, scaled)) return false;
  // out is first touched here, after the scaling has succeeded. It also takes over the type, the
  // JPEG quality and the transparent colour, as a copy would.
  out.pixels_ = std::move(scaled);
  out.type_ = type_;
  out.jpeg_quality_ = jpeg_quality_;
  out.trans_color_ = trans_color_;
  return true;
}

bool Image::Expand(uint32_t width, uint32_t height, ImageColor canvas) {
  // Expand never crops: a target smaller in either direction is refused, while an equal size is
  // accepted.
  if (!IsValid() || width < pixels_.width || height < pixels_.height ||
      !ImageLimits::fits(width, height))
    return false;
  try {
    ImagePixels grown;
    grown.width = width;
    grown.height = height;
    grown.bpp = pixels_.bpp;
    grown.palette = pixels_.palette;
    grown.trans_index = pixels_.trans_index;
    grown.frames = pixels_.frames;
    const uint32_t bytes = pixels_.bytes_per_pixel();
    const uint64_t count = grown.pixel_count();
    if (pixels_.paletted()) {
      // A palette image cannot hold an arbitrary canvas colour, and no entry is added for it; the
      // new area takes the nearest existing one.
      grown.pixels.assign(count, GetNearestIndex(canvas));
    } else {
      grown.pixels.resize(count * 3);
      for (uint64_t i = 0; i < count; ++i) {
        grown.pixels[i * 3] = canvas.r;
        grown.pixels[i * 3 + 1] = canvas.g;
        grown.pixels[i * 3 + 2] = canvas.b;
      }
    }
    // Starts as the canvas alpha everywhere; the row loop then puts the image's own alpha over its
    // area. An image without a channel does not gain one.
    if (!pixels_.alpha.empty()) grown.alpha.assign(count, canvas.a);
    // An odd difference puts the extra column on the right and the extra row at the bottom: from 5
    // to 8 leaves 1 on the left and 2 on the right.
    const uint32_t left = (width - pixels_.width) / 2;
    const uint32_t top = (height - pixels_.height) / 2;
    for (uint32_t y = 0; y < pixels_.height; ++y) {
      const uint64_t from = uint64_t{y} * pixels_.width;
      // Pixel offsets, scaled by bytes for the pixel array and used directly for alpha. With width
      // 8, left 1 and top 1, row 0 lands at 1 * 8 + 1 = 9, which is byte 27 in a 24-bit image.
      const uint64_t to = uint64_t{y + top} * width + left;
      std::memcpy(&grown.pixels[to * bytes], &pixels_.pixels[from * bytes],
                  size_t{pixels_.width} * bytes);
      if (!grown.alpha.empty()) std::memcpy(&grown.alpha[to], &pixels_.alpha[from], pixels_.width);
    }
    pixels_ = std::move(grown);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

const ImageColor* Image::GetPalette() const {
  return pixels_.palette.empty() ? nullptr : pixels_.palette.data();
}

uint32_t Image::GetPaletteSize() const {
  return static_cast<uint32_t>(pixels_.palette.size());
}

void Image::SetPaletteColor(uint8_t index, ImageColor color) {
  if (index < pixels_.palette.size()) pixels_.palette[index] = color;
}

uint8_t Image::GetNearestIndex(ImageColor color) const {
  uint8_t best = 0;
  uint32_t best_distance = UINT32_MAX;
  for (size_t i = 0; i < pixels_.palette.size(); ++i) {
    const uint32_t d = squared_distance(pixels_.palette[i], color);
    // The strict comparison keeps the lowest index when distances are equal. An empty palette
    // skips the loop and gives 0.
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// Any negative index is stored as -1. One past the palette changes nothing, so the earlier
// transparent index stays.
void Image::SetTransIndex(int32_t index) {
  if (index < 0)
    pixels_.trans_index = -1;
  else if (static_cast<size_t>(index) < pixels_.palette.size())
    pixels_.trans_index = index;
}

void Image::SetTransColor(ImageColor color) {
  trans_color_ = color;
}

void Image::SetPixelIndex(uint32_t x, uint32_t y, uint8_t index) {
  // Refusing indices past the palette keeps every pixel set here pointing at an existing entry.
  if (!pixels_.paletted() || x >= pixels_.width || y >= pixels_.height ||
      index >= pixels_.palette.size())
    return;
  pixels_.pixels[uint64_t{y} * pixels_.width + x] = index;
}

ImageColor Image::GetPixelColor(uint32_t x, uint32_t y) const {
  // Zero alpha tells this apart from a black pixel of an image without a channel, which has alpha
  // 255.
  if (x >= pixels_.width || y >= pixels_.height) return ImageColor{0, 0, 0, 0};
  return pixels_.color_at(x, y);
}

uint32_t Image::CountColors(uint32_t stop) const {
  return pixels_.count_colors(stop);
}

void Image::SetJpegQuality(uint32_t quality) {
  // Clamped when set, so Encode can hand jpeg_quality_ to the codec unchecked.
  jpeg_quality_ = std::clamp(quality, 1u, 100u);
}

}  // namespace platform
