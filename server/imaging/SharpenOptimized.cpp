// Fixed-point unsharp mask (see Sharpen.h).
//
// Samples are pixels << 7 in 32-bit integers; the filter's coefficients
// are Q15. The blur runs over every row of the source into the working
// image, then over the columns of the working image in place, a strip of
// rows at a time so that a strip stays in the cache.
#include <algorithm>
#include <cmath>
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

// One line of n pixels, step bytes apart from first; it is loaded into the
// working line after lead mirrored values and followed by trail mirrored
// values (position lead - i takes pixel i, position lead + n - 1 + i takes
// pixel n - 1 - i; a border longer than the line repeats its far end).
struct Line {
  const uint8_t* first;
  int64_t step;
  int32_t n;
};

void loadLine(const Line& line, int32_t lead, int32_t trail, int32_t* work) {
  const int32_t n = line.n;
  for (int32_t k = 0; k < n; ++k) work[lead + k] = line.first[k * line.step] << 7;
  for (int32_t i = 1; i <= lead; ++i) work[lead - i] = work[lead + std::min(i, n - 1)];
  for (int32_t i = 1; i <= trail; ++i) work[lead + n - 1 + i] = work[lead + std::max(n - 1 - i, 0)];
}

// The last three outputs of a recursive pass, the latest first.
struct Recursion {
  int32_t y1, y2, y3;
};

int32_t recurse(const UNSHARP_DATA& job, int32_t x, Recursion& r) {
  const int64_t v = (int64_t{job.B} * x + int64_t{job.b1} * r.y1 + int64_t{job.b2} * r.y2 +
                     int64_t{job.b3} * r.y3 + 16384) >>
                    15;
  r.y3 = r.y2;
  r.y2 = r.y1;
  r.y1 = static_cast<int32_t>(v);
  return r.y1;
}

// The forward pass over count values from state, in place; the state once
// x[keep] is done is copied to *kept (when kept is given).
void forwardPass(const UNSHARP_DATA& job, int32_t* x, int32_t count, Recursion state, int32_t keep,
                 Recursion* kept) {
  int32_t i = 0;
  if (kept) {
    for (; i <= keep; ++i) x[i] = recurse(job, x[i], state);
    *kept = state;
  }
  for (; i < count; ++i) x[i] = recurse(job, x[i], state);
}

// The backward pass over count values in place, the three later outputs
// starting as the last value.
void backwardPass(const UNSHARP_DATA& job, int32_t* x, int32_t count) {
  Recursion state{x[count - 1], x[count - 1], x[count - 1]};
  for (int32_t i = count - 1; i >= 0; --i) x[i] = recurse(job, x[i], state);
}

// Forward and then backward, each pass starting as if the values before
// its first one equalled it.
void filterLine(const UNSHARP_DATA& job, int32_t* x, int32_t count) {
  forwardPass(job, x, count, Recursion{x[0], x[0], x[0]}, -1, nullptr);
  backwardPass(job, x, count);
}

void storeLine(const int32_t* work, int32_t from, int32_t count, uint8_t* out, int64_t step) {
  for (int32_t k = 0; k < count; ++k)
    out[k * step] = static_cast<uint8_t>(std::clamp((work[from + k] + 64) >> 7, 0, 255));
}

void blurRows(const UNSHARP_DATA& job, int32_t* work) {
  for (int32_t y = 0; y < job.height; ++y) {
    const Line line{job.source + y * job.stride, 1, job.width};
    loadLine(line, job.radius, job.radius, work);
    filterLine(job, work, job.width + 2 * job.radius);
    storeLine(work, job.radius, job.width, job.destination + y * job.stride, 1);
  }
}

// How many values the backward pass needs before its start (the three
// later outputs taken as the first value) no longer shows in the outputs:
// the steps until the filter's response to a start error of a whole grey
// range falls below half a Q7 step, at least radius, at most height.
int32_t settlingRows(const UNSHARP_DATA& job) {
  const double b1 = job.b1 / 32768.0, b2 = job.b2 / 32768.0, b3 = job.b3 / 32768.0;
  double y1 = 1, y2 = 1, y3 = 1;
  int32_t settled = 0;
  for (int32_t i = 1; i <= job.height; ++i) {
    const double v = b1 * y1 + b2 * y2 + b3 * y3;
    y3 = y2;
    y2 = y1;
    y1 = v;
    if (!(std::fabs(v) < 1.0 / 65536)) settled = i;
  }
  return std::min(std::max(settled, job.radius), job.height);
}

// The vertical pass over the working image, in strips of S rows that
// overlap by D rows; each strip stores all but its last D rows, which the
// next strip starts with, and the last strip runs to the image's last row
// and stores all of it, so every row is filtered once. Each column of a
// strip is filtered as in one pass over the whole column: the forward pass
// goes on from the state the previous strip left at its last stored row
// (the first strip starts on a mirrored border), and runs on below the
// strip over the rows the backward pass needs to settle, as the
// horizontal pass left them (mirrored at the image's last row when they
// reach it), where the backward pass starts.
void blurColumns(const UNSHARP_DATA& job, int32_t* work, Recursion* carried) {
  const int32_t height = job.height;
  const int32_t r = job.radius;
  const int64_t settle = settlingRows(job);
  int32_t S = 65536 / height;
  if (S == 0) S = height;
  int32_t D = r / 2;
  if (S - D <= 0) D = 0;
  for (int64_t s = 0; s < height; s += S - D) {
    const bool first = s == 0;
    int64_t length = std::min<int64_t>(S, height - s);
    const bool last = s + length >= height || (!first && (S - D) + s + r >= height);
    if (last) length = height - s;
    const int32_t stored = static_cast<int32_t>(last ? length : length - D);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(height - s, length + settle));
    const int32_t lead = first ? r : 0;
    const int32_t trail = s + n == height ? r : 0;
    uint8_t* top = job.destination + s * job.stride;
    for (int32_t c = 0; c < job.width; ++c) {
      loadLine(Line{top + c, job.stride, n}, lead, trail, work);
      const Recursion start = first ? Recursion{work[0], work[0], work[0]} : carried[c];
      forwardPass(job, work, lead + n + trail, start, lead + stored - 1,
                  last ? nullptr : &carried[c]);
      backwardPass(job, work, lead + n + trail);
      storeLine(work, lead, stored, top + c, job.stride);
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

void blurImage(const UNSHARP_DATA& job, int32_t* work, Recursion* carried) {
  blurRows(job, work);
  blurColumns(job, work, carried);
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
  auto* carried = static_cast<Recursion*>(std::malloc(size_t(width) * sizeof(Recursion)));
  if (blurred && work && carried) {
    const GaussianCoefficients c = f_gaussian_coefficients(radius, true);
    auto q15 = [](double v) { return static_cast<int32_t>(32768.0f * static_cast<float>(v)); };
    const UNSHARP_DATA job{q15(c.B), q15(c.b1), q15(c.b2), q15(c.b3), pixels,
                           blurred,  stride,    width,     height,    radius};
    blurImage(job, work, carried);
    unsharpMaskOptimized(job, static_cast<int32_t>(amount_q15), threshold);
    for (int32_t y = 0; y < height; ++y)
      memcpyPrefetch(pixels + int64_t{y} * stride, blurred + int64_t{y} * stride, width);
  }
  std::free(carried);
  std::free(work);
  std::free(blurred);
}
