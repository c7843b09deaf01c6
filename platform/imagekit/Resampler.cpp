// Scaling (Image::Resample, mode 0). True-colour images: every output
// pixel is the average of the source area it covers, weighted by how much
// of each source pixel lies inside (separable: rows, then columns, through
// an intermediate of 1/256 levels). Palette and grey images: bilinear
// interpolation between the four nearest source pixel centres. The alpha
// channel is scaled as one more channel. A large area average is shared
// with up to kMaxResampleHelpers threads (bands of output rows), the
// result the same as on one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// Weights are fixed-point numbers of kWeightBits fraction bits; the
// weights of one output pixel add up to exactly 1.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
// The intermediate rows hold samples in 1/256 levels.
constexpr int kLevelBits = 8;
// An area average of this many samples (output or source, whichever is
// more) or more per band is cut into bands, up to kMaxResampleHelpers more threads beside the
// caller's.
constexpr uint64_t kResampleBandSamples = uint64_t{1} << 19;
constexpr unsigned kMaxResampleHelpers = 3;

// The source pixels each output pixel covers along one axis, with their
// weights: output o takes count[o] pixels from first[o], their weights at
// weights[offset[o]...].
struct Spans {
  std::vector<uint32_t> first, count, offset;
  std::vector<int32_t> weights;
};

Spans area_spans(uint32_t from, uint32_t to) {
  Spans spans;
  spans.first.resize(to);
  spans.count.resize(to);
  spans.offset.resize(to);
  const double scale = double(from) / to;
  for (uint32_t o = 0; o < to; ++o) {
    const double start = o * scale, end = (o + 1) * scale;
    uint32_t first = static_cast<uint32_t>(start);
    if (first >= from) first = from - 1;
    spans.first[o] = first;
    const size_t offset = spans.weights.size();
    spans.offset[o] = static_cast<uint32_t>(offset);
    int32_t total = 0;
    for (uint32_t s = first; s < from && s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, start);
      if (covered <= 0) continue;
      const auto w = static_cast<int32_t>(std::lround(covered / scale * kWeightOne));
      spans.weights.push_back(w);
      total += w;
    }
    if (spans.weights.size() == offset) {
      spans.weights.push_back(kWeightOne);
    } else {
      spans.weights.back() += kWeightOne - total;  // rounding left over
    }
    spans.count[o] = static_cast<uint32_t>(spans.weights.size() - offset);
  }
  return spans;
}

// acc[i] += weight * line[i] for n samples, eight at a time in straight
// code, which the compiler turns into vector instructions.
void add_weighted(int32_t* acc, const uint16_t* line, int32_t weight, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    int32_t* a = acc + i;
    const uint16_t* l = line + i;
    a[0] += weight * l[0];
    a[1] += weight * l[1];
    a[2] += weight * l[2];
    a[3] += weight * l[3];
    a[4] += weight * l[4];
    a[5] += weight * l[5];
    a[6] += weight * l[6];
    a[7] += weight * l[7];
  }
  for (; i < n; ++i) acc[i] += weight * line[i];
}

// One source row averaged across into 1/256 levels (dw pixels of C
// samples).
template <uint32_t C>
requires(C == 1 || C == 3) void average_across(const uint8_t* line, uint32_t dw,
                                               const Spans& across, uint16_t* out) {
  constexpr int kShiftRows = kWeightBits - kLevelBits;
  for (uint32_t x = 0; x < dw; ++x, out += C) {
    const uint8_t* p = line + size_t{across.first[x]} * C;
    const int32_t* w = &across.weights[across.offset[x]];
    const int32_t* last = w + across.count[x];
    // The channels in locals of their own, so that they stay in
    // registers through the taps.
    int32_t s0 = 1 << (kShiftRows - 1), s1 = s0, s2 = s0;
    for (; w != last; ++w, p += C) {
      s0 += *w * p[0];
      if constexpr (C == 3) {
        s1 += *w * p[1];
        s2 += *w * p[2];
      }
    }
    out[0] = static_cast<uint16_t>(s0 >> kShiftRows);
    if constexpr (C == 3) {
      out[1] = static_cast<uint16_t>(s1 >> kShiftRows);
      out[2] = static_cast<uint16_t>(s2 >> kShiftRows);
    }
  }
}

// The output rows [y0, y1) of an area average of interleaved samples (C
// per pixel), rows first into 1/256 levels, then columns; integer
// arithmetic throughout. The rows averaged across are kept only while an
// output row still needs them: a ring of window rows (at least as many as
// one output row takes), each source row averaged once (the spans of
// successive output rows only move down, or window holds every row).
template <uint32_t C>
requires(C == 1 || C == 3) void area_average_rows(const std::vector<uint8_t>& src, uint32_t sw,
                                                  uint32_t dw, const Spans& across,
                                                  const Spans& down, uint32_t window, uint32_t y0,
                                                  uint32_t y1, uint8_t* out) {
  const size_t row_out = size_t{dw} * C;
  std::vector<uint16_t> ring(row_out * window);
  uint32_t next_row = 0;  // the first source row not averaged yet
  std::vector<int32_t> acc(row_out);
  constexpr int kShiftColumns = kWeightBits + kLevelBits;
  for (uint32_t y = y0; y < y1; ++y) {
    const uint32_t first = down.first[y];
    const uint32_t end = first + down.count[y];
    for (uint32_t r = std::max(next_row, first); r < end; ++r)
      average_across<C>(&src[size_t{r} * sw * C], dw, across, &ring[size_t{r % window} * row_out]);
    next_row = std::max(next_row, end);
    std::fill(acc.begin(), acc.end(), 1 << (kShiftColumns - 1));
    const int32_t* w = &down.weights[down.offset[y]];
    for (uint32_t k = 0; k < down.count[y]; ++k)
      add_weighted(acc.data(), &ring[size_t{(first + k) % window} * row_out], w[k], row_out);
    uint8_t* target = out + size_t{y - y0} * row_out;
    for (size_t i = 0; i < row_out; ++i)
      target[i] = static_cast<uint8_t>(std::clamp(acc[i] >> kShiftColumns, 0, 255));
  }
}

// Helper threads that large area averages share, process-wide, so that
// images scaled at once on several threads do not each add as many.
std::atomic<unsigned> g_helpers_used{0};

unsigned take_helpers(unsigned wanted) {
  static const unsigned most =
      std::min(kMaxResampleHelpers, std::thread::hardware_concurrency() / 4);
  unsigned used = g_helpers_used.load();
  for (;;) {
    const unsigned n = used < most ? std::min(wanted, most - used) : 0;
    if (n == 0 || g_helpers_used.compare_exchange_weak(used, used + n)) return n;
  }
}

// The whole area average (see area_average_rows). A large one is cut into
// bands of output rows, each band on a helper thread where one is free;
// every band averages the source rows it needs itself, so that the result
// is the same however the rows are cut.
template <uint32_t C>
requires(C == 1 || C == 3) std::vector<uint8_t> area_average(const std::vector<uint8_t>& src,
                                                             uint32_t sw, uint32_t dw, uint32_t dh,
                                                             const Spans& across,
                                                             const Spans& down) {
  const size_t row_out = size_t{dw} * C;
  uint32_t window = 1;
  bool moving_down = true;
  for (uint32_t y = 0; y < dh; ++y) {
    window = std::max(window, down.count[y]);
    if (y > 0 && (down.first[y] < down.first[y - 1] ||
                  down.first[y] + down.count[y] < down.first[y - 1] + down.count[y - 1]))
      moving_down = false;
  }
  // Spans that moved back up would find their rows overwritten: all of
  // them are kept then, in one band.
  if (!moving_down) window = static_cast<uint32_t>(src.size() / (size_t{sw} * C));
  std::vector<uint8_t> out(row_out * dh);
  // The work: every source row averaged across, every output row down.
  const uint64_t samples = std::max(uint64_t{row_out} * dh, uint64_t{src.size()});
  // At most one band a row.
  const unsigned wanted = moving_down
                              ? static_cast<unsigned>(std::min<uint64_t>(
                                    {kMaxResampleHelpers, samples / kResampleBandSamples, dh - 1u}))
                              : 0;
  const unsigned helpers = wanted > 0 ? take_helpers(wanted) : 0;
  const uint32_t bands = helpers + 1;
  std::vector<std::thread> threads;
  std::atomic<bool> out_of_memory{false};
  uint32_t inline_from = 0;
  for (uint32_t b = 1; b < bands; ++b) {
    const auto y0 = static_cast<uint32_t>(uint64_t{dh} * b / bands);
    const auto y1 = static_cast<uint32_t>(uint64_t{dh} * (b + 1) / bands);
    try {
      threads.emplace_back([&, y0, y1] {
        try {
          area_average_rows<C>(src, sw, dw, across, down, window, y0, y1,
                               &out[size_t{y0} * row_out]);
        } catch (const std::bad_alloc&) {
          out_of_memory.store(true);
        }
      });
    } catch (const std::system_error&) {
      // No thread: the rows of this band and of those after it are
      // averaged here.
      inline_from = y0;
      break;
    }
  }
  const auto first_end = static_cast<uint32_t>(bands > 1 ? uint64_t{dh} / bands : dh);
  try {
    area_average_rows<C>(src, sw, dw, across, down, window, 0, first_end, out.data());
    if (inline_from > 0)
      area_average_rows<C>(src, sw, dw, across, down, window, inline_from, dh,
                           &out[size_t{inline_from} * row_out]);
  } catch (const std::bad_alloc&) {
    out_of_memory.store(true);
  }
  for (std::thread& t : threads) t.join();
  if (helpers > 0) g_helpers_used.fetch_sub(helpers);
  // Reported as the single-threaded average reports it.
  if (out_of_memory.load()) throw std::bad_alloc();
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

// Bilinear interpolation of interleaved samples (channels per pixel).
std::vector<uint8_t> bilinear(const std::vector<uint8_t>& src, uint32_t channels, uint32_t sw,
                              const std::vector<Tap>& across, const std::vector<Tap>& down) {
  const uint32_t dw = static_cast<uint32_t>(across.size());
  const uint32_t dh = static_cast<uint32_t>(down.size());
  std::vector<uint8_t> out(size_t{dw} * dh * channels);
  for (uint32_t y = 0; y < dh; ++y) {
    const Tap& v = down[y];
    const uint8_t* upper = &src[size_t{v.low} * sw * channels];
    const uint8_t* lower = &src[size_t{v.high} * sw * channels];
    uint8_t* target = &out[size_t{y} * dw * channels];
    for (uint32_t x = 0; x < dw; ++x) {
      const Tap& h = across[x];
      for (uint32_t c = 0; c < channels; ++c) {
        const size_t l = size_t{h.low} * channels + c, r = size_t{h.high} * channels + c;
        const float top = upper[l] + (upper[r] - upper[l]) * h.fraction;
        const float bottom = lower[l] + (lower[r] - lower[l]) * h.fraction;
        target[size_t{x} * channels + c] = static_cast<uint8_t>(
            std::clamp(top + (bottom - top) * v.fraction + 0.5f, 0.0f, 255.0f));
      }
    }
  }
  return out;
}

}  // namespace

bool resample(const ImagePixels& src, uint32_t width, uint32_t height, ImagePixels& out) {
  out.clear();
  if (!src.valid() || width == 0 || height == 0) return false;
  // Refused past this many samples of width x source height (the size of
  // a whole rows-first intermediate).
  if (uint64_t{width} * src.height > ImageLimits::kMaxPixels) return false;
  out.width = width;
  out.height = height;
  out.frames = src.frames;
  if (!src.paletted()) {
    const Spans across = area_spans(src.width, width);
    const Spans down = area_spans(src.height, height);
    out.bpp = 24;
    out.pixels = area_average<3>(src.pixels, src.width, width, height, across, down);
    if (!src.alpha.empty())
      out.alpha = area_average<1>(src.alpha, src.width, width, height, across, down);
    return true;
  }
  const std::vector<Tap> across = bilinear_taps(src.width, width);
  const std::vector<Tap> down = bilinear_taps(src.height, height);
  if (src.grey() && src.trans_index < 0) {
    out.make_grey_palette();
    out.pixels = bilinear(src.pixels, 1, src.width, across, down);
    if (!src.alpha.empty()) out.alpha = bilinear(src.alpha, 1, src.width, across, down);
    return true;
  }
  ImagePixels rgb = src;
  if (!expand_to_rgb(rgb)) return false;
  out.bpp = 24;
  out.pixels = bilinear(rgb.pixels, 3, src.width, across, down);
  if (!rgb.alpha.empty()) out.alpha = bilinear(rgb.alpha, 1, src.width, across, down);
  return true;
}

}  // namespace platform::kit
