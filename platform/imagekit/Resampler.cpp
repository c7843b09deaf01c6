// Scaling (Image::Resample, mode 0). True-colour images: every output
// pixel is the average of the source area it covers, weighted by how much
// of each source pixel lies inside (separable: rows, then columns, through
// an intermediate of 1/256 levels). Palette and grey images: bilinear
// interpolation between the four nearest source pixel centres. The alpha
// channel is scaled as one more channel.
#include <algorithm>
#include <cmath>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// The source pixels an output pixel covers along one axis, with their
// weights (summing to 1).
struct Span {
  uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Span> area_spans(uint32_t from, uint32_t to) {
  std::vector<Span> spans(to);
  const double scale = double(from) / to;
  for (uint32_t o = 0; o < to; ++o) {
    const double start = o * scale, end = (o + 1) * scale;
    uint32_t first = static_cast<uint32_t>(start);
    if (first >= from) first = from - 1;
    Span& span = spans[o];
    span.first = first;
    for (uint32_t s = first; s < from && s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, start);
      if (covered > 0) span.weights.push_back(static_cast<float>(covered / scale));
    }
    if (span.weights.empty()) span.weights.push_back(1.0f);
  }
  return spans;
}

// Planes of one channel each, width x height bytes.
using Planes = std::vector<std::vector<uint8_t>>;

Planes split(const ImagePixels& src) {
  const uint64_t n = src.pixel_count();
  Planes planes(3, std::vector<uint8_t>(n));
  for (uint64_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) planes[c][i] = src.pixels[i * 3 + c];
  if (!src.alpha.empty()) planes.push_back(src.alpha);
  return planes;
}

void join(const Planes& planes, ImagePixels& out) {
  const uint64_t n = out.pixel_count();
  out.pixels.resize(n * 3);
  for (uint64_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) out.pixels[i * 3 + c] = planes[c][i];
  if (planes.size() > 3) out.alpha = planes[3];
}

std::vector<uint8_t> area_plane(const std::vector<uint8_t>& src, uint32_t sw, uint32_t sh,
                                uint32_t dw, uint32_t dh, const std::vector<Span>& across,
                                const std::vector<Span>& down) {
  // Rows first: sh rows of dw samples in 1/256 levels.
  std::vector<uint16_t> rows(uint64_t{dw} * sh);
  for (uint32_t y = 0; y < sh; ++y) {
    const uint8_t* line = &src[uint64_t{y} * sw];
    for (uint32_t x = 0; x < dw; ++x) {
      const Span& s = across[x];
      float v = 0;
      for (size_t k = 0; k < s.weights.size(); ++k) v += s.weights[k] * line[s.first + k];
      rows[uint64_t{y} * dw + x] = static_cast<uint16_t>(std::clamp(v * 256.0f + 0.5f, 0.0f, 65280.0f));
    }
  }
  std::vector<uint8_t> out(uint64_t{dw} * dh);
  std::vector<float> sum(dw);
  for (uint32_t y = 0; y < dh; ++y) {
    const Span& s = down[y];
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (size_t k = 0; k < s.weights.size(); ++k) {
      const uint16_t* line = &rows[uint64_t{s.first + k} * dw];
      for (uint32_t x = 0; x < dw; ++x) sum[x] += s.weights[k] * line[x];
    }
    for (uint32_t x = 0; x < dw; ++x)
      out[uint64_t{y} * dw + x] = static_cast<uint8_t>(std::clamp(sum[x] / 256.0f + 0.5f, 0.0f, 255.0f));
  }
  return out;
}

// Where an output pixel centre falls between two source pixels.
struct Tap {
  uint32_t low = 0;
  uint32_t high = 0;
  float fraction = 0;
};

std::vector<Tap> bilinear_taps(uint32_t from, uint32_t to) {
  std::vector<Tap> taps(to);
  const double scale = double(from) / to;
  for (uint32_t o = 0; o < to; ++o) {
    const double at = std::clamp((o + 0.5) * scale - 0.5, 0.0, double(from - 1));
    Tap& t = taps[o];
    t.low = static_cast<uint32_t>(at);
    t.high = std::min(t.low + 1, from - 1);
    t.fraction = static_cast<float>(at - t.low);
  }
  return taps;
}

std::vector<uint8_t> bilinear_plane(const std::vector<uint8_t>& src, uint32_t sw,
                                    const std::vector<Tap>& across, const std::vector<Tap>& down) {
  const uint32_t dw = static_cast<uint32_t>(across.size());
  const uint32_t dh = static_cast<uint32_t>(down.size());
  std::vector<uint8_t> out(uint64_t{dw} * dh);
  for (uint32_t y = 0; y < dh; ++y) {
    const Tap& v = down[y];
    const uint8_t* upper = &src[uint64_t{v.low} * sw];
    const uint8_t* lower = &src[uint64_t{v.high} * sw];
    for (uint32_t x = 0; x < dw; ++x) {
      const Tap& h = across[x];
      const float top = upper[h.low] + (upper[h.high] - upper[h.low]) * h.fraction;
      const float bottom = lower[h.low] + (lower[h.high] - lower[h.low]) * h.fraction;
      out[uint64_t{y} * dw + x] =
          static_cast<uint8_t>(std::clamp(top + (bottom - top) * v.fraction + 0.5f, 0.0f, 255.0f));
    }
  }
  return out;
}

}  // namespace

bool resample(const ImagePixels& src, uint32_t width, uint32_t height, ImagePixels& out) {
  out.clear();
  if (!src.valid() || width == 0 || height == 0) return false;
  // The rows-first intermediate holds width x source height samples.
  if (uint64_t{width} * src.height > ImageLimits::kMaxPixels) return false;
  out.width = width;
  out.height = height;
  out.frames = src.frames;
  if (!src.paletted()) {
    const std::vector<Span> across = area_spans(src.width, width);
    const std::vector<Span> down = area_spans(src.height, height);
    Planes planes = split(src);
    for (auto& plane : planes)
      plane = area_plane(plane, src.width, src.height, width, height, across, down);
    out.bpp = 24;
    join(planes, out);
    return true;
  }
  const std::vector<Tap> across = bilinear_taps(src.width, width);
  const std::vector<Tap> down = bilinear_taps(src.height, height);
  if (src.grey() && src.trans_index < 0) {
    out.make_grey_palette();
    out.pixels = bilinear_plane(src.pixels, src.width, across, down);
    if (!src.alpha.empty()) out.alpha = bilinear_plane(src.alpha, src.width, across, down);
    return true;
  }
  ImagePixels rgb = src;
  if (!expand_to_rgb(rgb)) return false;
  Planes planes = split(rgb);
  for (auto& plane : planes) plane = bilinear_plane(plane, src.width, across, down);
  out.bpp = 24;
  join(planes, out);
  return true;
}

}  // namespace platform::kit
