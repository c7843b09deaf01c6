// Cubic B-spline scaling (Image::Resample, mode 2): every output pixel is
// the B-spline-weighted sum of the 4 x 4 source pixels around its sample
// point, the source pixel centres at integers and the output pixel centre
// (o + 0.5) x source / output - 0.5; neighbours past an edge repeat the
// edge pixel. The kernel is separable, so rows are filtered first into a
// double-precision intermediate and columns then; results are rounded to
// the nearest level once, at the end. Palette images are raised to 24 bits
// first; the alpha channel is scaled as one more channel.
#include <algorithm>
#include <cmath>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// The cubic B-spline: (4 - 6t^2 + 3|t|^3) / 6 inside 1, (2 - |t|)^3 / 6
// inside 2, 0 beyond.
double bspline_weight(double t) {
  t = std::fabs(t);
  if (t < 1) return (4 - 6 * t * t + 3 * t * t * t) / 6;
  if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
  return 0;
}

// The four source indexes (clamped) and weights of each output pixel.
struct SplineTaps {
  std::vector<uint32_t> index;  // 4 per output pixel
  std::vector<double> weight;
};

SplineTaps spline_taps(uint32_t from, uint32_t to) {
  SplineTaps taps;
  taps.index.resize(size_t{to} * 4);
  taps.weight.resize(size_t{to} * 4);
  const double scale = double(from) / to;
  for (uint32_t o = 0; o < to; ++o) {
    const double at = (o + 0.5) * scale - 0.5;
    const double base = std::floor(at);
    for (int k = 0; k < 4; ++k) {
      const double i = base - 1 + k;
      taps.index[size_t{o} * 4 + k] = static_cast<uint32_t>(std::clamp(i, 0.0, double(from - 1)));
      taps.weight[size_t{o} * 4 + k] = bspline_weight(at - i);
    }
  }
  return taps;
}

std::vector<uint8_t> spline_filter(const std::vector<uint8_t>& src, uint32_t channels, uint32_t sw,
                                   uint32_t sh, const SplineTaps& across, const SplineTaps& down) {
  const uint32_t dw = static_cast<uint32_t>(across.index.size() / 4);
  const uint32_t dh = static_cast<uint32_t>(down.index.size() / 4);
  // Rows first: sh rows of dw filtered pixels.
  std::vector<double> rows(size_t{dw} * sh * channels);
  for (uint32_t y = 0; y < sh; ++y) {
    const uint8_t* row = &src[size_t{y} * sw * channels];
    double* target = &rows[size_t{y} * dw * channels];
    for (uint32_t x = 0; x < dw; ++x)
      for (uint32_t c = 0; c < channels; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
          sum += across.weight[size_t{x} * 4 + k] *
                 row[size_t{across.index[size_t{x} * 4 + k]} * channels + c];
        target[size_t{x} * channels + c] = sum;
      }
  }
  std::vector<uint8_t> out(size_t{dw} * dh * channels);
  for (uint32_t y = 0; y < dh; ++y)
    for (uint32_t x = 0; x < dw; ++x)
      for (uint32_t c = 0; c < channels; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
          sum += down.weight[size_t{y} * 4 + k] *
                 rows[(size_t{down.index[size_t{y} * 4 + k]} * dw + x) * channels + c];
        out[(size_t{y} * dw + x) * channels + c] =
            static_cast<uint8_t>(std::clamp(std::floor(sum + 0.5), 0.0, 255.0));
      }
  return out;
}

}  // namespace

bool resample_bspline(const ImagePixels& src, uint32_t width, uint32_t height, ImagePixels& out) {
  out.clear();
  if (!src.valid() || width == 0 || height == 0) return false;
  // The rows-first intermediate holds width x source height samples.
  if (uint64_t{width} * src.height > ImageLimits::kMaxPixels) return false;
  ImagePixels rgb;
  const ImagePixels* from = &src;
  if (src.paletted()) {
    rgb = src;
    if (!expand_to_rgb(rgb)) return false;
    from = &rgb;
  }
  const SplineTaps across = spline_taps(src.width, width);
  const SplineTaps down = spline_taps(src.height, height);
  out.width = width;
  out.height = height;
  out.frames = src.frames;
  out.bpp = 24;
  out.pixels = spline_filter(from->pixels, 3, src.width, src.height, across, down);
  if (!from->alpha.empty())
    out.alpha = spline_filter(from->alpha, 1, src.width, src.height, across, down);
  return true;
}

}  // namespace platform::kit
