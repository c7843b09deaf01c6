// Images scaled into bounds, for the cover thumbnail and media tags with
// bounds (see ImageUtils.h).
#include <cmath>
#include <memory>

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

bool f_load_image_scaled(const String& path, std::vector<uint8_t>& bytes, int32_t type,
                         uint32_t limit, uint32_t width, uint32_t height) {
  bytes.clear();
  if ((type != platform::kImageGif && type != platform::kImageJpeg) || (width == 0 && height == 0))
    return false;
  std::vector<uint8_t> file;
  if (!f_read_image_file(path, file)) return false;
  // The decoded image is shared with the memo: a palette image is widened
  // in a copy, the others are scaled from it as they are.
  std::shared_ptr<const Image> decoded;
  if (!f_decoded_image(file.data(), file.size(), decoded)) return false;
  file.clear();
  file.shrink_to_fit();
  const Image* source = decoded.get();
  Image widened;
  if (!source->IsGrayScale() && source->GetBpp() <= 8) {
    widened = *source;
    if (!widened.IncreaseBpp(24)) return false;
    source = &widened;
  }
  Image image;
  const bool fitted = fit_bounds(*source, image, type, width, height);
  if (type == platform::kImageJpeg) image.SetJpegQuality(f_get_image_quality_limits().starting);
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
