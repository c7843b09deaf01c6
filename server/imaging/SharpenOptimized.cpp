// Fixed-point unsharp mask (see Sharpen.h).
//
// Samples are pixels << 7 in 32-bit integers; the filter's coefficients
// are Q15. The blur runs over every row of the source into the working
// image, then over the columns of the working image in place, a strip of
// rows at a time so that a strip stays in the cache.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "server/imaging/BlockCopy.h"
#include "server/imaging/RecursiveGaussian.h"
#include "server/imaging/Sharpen.h"

namespace {

// The fixed-point blur job.
struct UNSHARP_DATA {
  int32_t B, b1, b2, b3;  // Q15
  const uint8_t* source;
  uint8_t* destination;
  int64_t stride;
  int32_t width;
  int32_t height;
  int32_t radius;
};

// How a border of a line is filled: mirrored from the line itself, or
// from the image pixels beyond the line's end.
enum class Border { kMirror, kImage };

// One line of n pixels, step bytes apart from first; it is loaded into the
// working line at positions radius .. radius + n - 1, its borders around it.
struct Line {
  const uint8_t* first;
  int64_t step;
  int32_t n;
};

void loadLine(const UNSHARP_DATA& job, const Line& line, Border lead, Border trail, int32_t* work) {
  const int32_t r = job.radius;
  const int32_t n = line.n;
  for (int32_t k = 0; k < n; ++k) work[r + k] = line.first[k * line.step] << 7;
  for (int32_t i = 1; i <= r; ++i) {
    // A mirrored border longer than the line repeats its far end.
    const int32_t lead_at = std::min(i, n - 1);
    const int32_t trail_at = std::max(n - 1 - i, 0);
    work[r - i] = lead == Border::kImage ? line.first[-i * line.step] << 7 : work[r + lead_at];
    work[r + n - 1 + i] =
        trail == Border::kImage ? line.first[(n - 1 + i) * line.step] << 7 : work[r + trail_at];
  }
}

// The recursive filter forward and then backward over count values, each
// pass starting as if the values before its first one equalled it.
void filterLine(const UNSHARP_DATA& job, int32_t* x, int32_t count) {
  const int64_t B = job.B, b1 = job.b1, b2 = job.b2, b3 = job.b3;
  int64_t y1 = x[0], y2 = x[0], y3 = x[0];
  for (int32_t i = 0; i < count; ++i) {
    const int64_t v = (B * x[i] + b1 * y1 + b2 * y2 + b3 * y3 + 16384) >> 15;
    x[i] = static_cast<int32_t>(v);
    y3 = y2;
    y2 = y1;
    y1 = v;
  }
  y1 = y2 = y3 = x[count - 1];
  for (int32_t i = count - 1; i >= 0; --i) {
    const int64_t v = (B * x[i] + b1 * y1 + b2 * y2 + b3 * y3 + 16384) >> 15;
    x[i] = static_cast<int32_t>(v);
    y3 = y2;
    y2 = y1;
    y1 = v;
  }
}

void storeLine(const int32_t* work, int32_t radius, int32_t count, uint8_t* out, int64_t step) {
  for (int32_t k = 0; k < count; ++k)
    out[k * step] = static_cast<uint8_t>(std::clamp((work[radius + k] + 64) >> 7, 0, 255));
}

void blurRows(const UNSHARP_DATA& job, int32_t* work) {
  for (int32_t y = 0; y < job.height; ++y) {
    const Line line{job.source + y * job.stride, 1, job.width};
    loadLine(job, line, Border::kMirror, Border::kMirror, work);
    filterLine(job, work, job.width + 2 * job.radius);
    storeLine(work, job.radius, job.width, job.destination + y * job.stride, 1);
  }
}

// The vertical pass over the working image, in strips of S rows that
// overlap by D rows: each strip filters its rows with a border of radius
// rows on either side (the rows above as the previous strip left them,
// the rows below as the horizontal pass left them) and stores all but its
// last D rows, which the next strip starts with. The last strip runs to
// the image's last row and stores all of it. Every row is filtered once.
void blurColumns(const UNSHARP_DATA& job, int32_t* work) {
  const int32_t height = job.height;
  const int32_t r = job.radius;
  int32_t S = 65536 / height;
  if (S == 0) S = height;
  int32_t D = r / 2;
  if (S - D <= 0) D = 0;
  for (int64_t s = 0; s < height; s += S - D) {
    const bool first = s == 0;
    int64_t length = std::min<int64_t>(S, height - s);
    const bool last = s + length >= height || (!first && (S - D) + s + r >= height);
    if (last) length = height - s;
    const Border lead = !first && s - r >= 0 ? Border::kImage : Border::kMirror;
    const Border trail = !last && s + length + r <= height ? Border::kImage : Border::kMirror;
    const int64_t stored = last ? length : length - D;
    uint8_t* top = job.destination + s * job.stride;
    for (int32_t c = 0; c < job.width; ++c) {
      const Line line{top + c, job.stride, static_cast<int32_t>(length)};
      loadLine(job, line, lead, trail, work);
      filterLine(job, work, static_cast<int32_t>(length) + 2 * r);
      storeLine(work, r, static_cast<int32_t>(stored), top + c, job.stride);
    }
    if (last) break;
  }
}

// Sharpens source against the blurred image, writing into the blurred one.
void unsharpMaskOptimized(const UNSHARP_DATA& job, int32_t amount, int32_t threshold) {
  for (int32_t y = 0; y < job.height; ++y) {
    const uint8_t* src = job.source + y * job.stride;
    uint8_t* out = job.destination + y * job.stride;
    for (int32_t x = 0; x < job.width; ++x) {
      const int32_t d = src[x] - out[x];
      if (d >= -threshold && d <= threshold) {
        out[x] = src[x];
        continue;
      }
      const int64_t v = d > threshold ? int64_t{d} - threshold : int64_t{d} + threshold;
      out[x] = static_cast<uint8_t>(std::clamp<int64_t>(src[x] + ((v * amount) >> 15), 0, 255));
    }
  }
}

void blurImage(const UNSHARP_DATA& job, int32_t* work) {
  blurRows(job, work);
  blurColumns(job, work);
}

}  // namespace

void folioLensImageUtility_SharpenOptimized(uint8_t* pixels, int32_t width, int32_t height,
                                            int32_t stride, int32_t radius, float amount,
                                            int32_t threshold) {
  if (!pixels || width <= 0 || height <= 0 || stride < width || radius < 0) return;
  const float amount_q15 = 32768.0f * amount;
  if (!(amount_q15 > -2147483648.0f && amount_q15 < 2147483648.0f)) return;
  const size_t image_bytes = static_cast<size_t>(height) * static_cast<size_t>(stride);
  const size_t line_values = static_cast<size_t>(std::max(width, height)) + 2 * size_t(radius);
  auto* blurred = static_cast<uint8_t*>(std::malloc(image_bytes));
  auto* work = static_cast<int32_t*>(std::malloc(line_values * sizeof(int32_t)));
  if (blurred && work) {
    const GaussianCoefficients c = f_gaussian_coefficients(radius, true);
    auto q15 = [](double v) { return static_cast<int32_t>(32768.0f * static_cast<float>(v)); };
    const UNSHARP_DATA job{q15(c.B), q15(c.b1), q15(c.b2), q15(c.b3), pixels,
                           blurred,  stride,    width,     height,    radius};
    blurImage(job, work);
    unsharpMaskOptimized(job, static_cast<int32_t>(amount_q15), threshold);
    for (int32_t y = 0; y < height; ++y)
      memcpyPrefetch(pixels + int64_t{y} * stride, blurred + int64_t{y} * stride, width);
  }
  std::free(work);
  std::free(blurred);
}
