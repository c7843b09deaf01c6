// Double-precision unsharp mask (see Sharpen.h): the reference form of the
// fixed-point sharpener, over whole rows and whole columns.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "server/imaging/RecursiveGaussian.h"
#include "server/imaging/Sharpen.h"

namespace {

// The blur's state: coefficients, sigma, the border length (trunc(sigma))
// and one line with its two borders.
struct IIR_INFO {
  double B, b1, b2, b3, b0;
  double sigma;
  int32_t border;
  std::vector<double> line;
};

void iirInit(IIR_INFO& info, double sigma, int32_t longest) {
  const GaussianCoefficients c = f_gaussian_coefficients(sigma, false);
  info.B = c.B;
  info.b0 = c.b0;
  info.b1 = c.b1;
  info.b2 = c.b2;
  info.b3 = c.b3;
  info.sigma = sigma;
  info.border = static_cast<int32_t>(sigma);
  info.line.assign(static_cast<size_t>(longest) + 2 * static_cast<size_t>(info.border), 0.0);
}

// Forward and then backward over count values, each pass starting as if
// the values before its first one equalled it.
void iirFilter(IIR_INFO& info, int32_t count) {
  double* x = info.line.data();
  double y1 = x[0], y2 = x[0], y3 = x[0];
  for (int32_t i = 0; i < count; ++i) {
    const double v = info.B * x[i] + info.b1 * y1 + info.b2 * y2 + info.b3 * y3;
    x[i] = v;
    y3 = y2;
    y2 = y1;
    y1 = v;
  }
  y1 = y2 = y3 = x[count - 1];
  for (int32_t i = count - 1; i >= 0; --i) {
    const double v = info.B * x[i] + info.b1 * y1 + info.b2 * y2 + info.b3 * y3;
    x[i] = v;
    y3 = y2;
    y2 = y1;
    y1 = v;
  }
}

// Blurs the n pixels of one line (step bytes apart) in place: normalised
// to 0..1, mirrored at both ends, filtered, stored rounded and clamped.
void blurLine(IIR_INFO& info, uint8_t* first, int64_t step, int32_t n) {
  const int32_t r = info.border;
  double* x = info.line.data();
  for (int32_t k = 0; k < n; ++k) x[r + k] = first[k * step] / 255.0;
  for (int32_t i = 1; i <= r; ++i) {
    x[r - i] = x[r + std::min(i, n - 1)];
    x[r + n - 1 + i] = x[r + std::max(n - 1 - i, 0)];
  }
  iirFilter(info, n + 2 * r);
  for (int32_t k = 0; k < n; ++k)
    first[k * step] = static_cast<uint8_t>(std::clamp(0.5 + 255.0 * x[r + k], 0.0, 255.0));
}

void blurRow(IIR_INFO& info, uint8_t* image, int64_t stride, int32_t width, int32_t y) {
  blurLine(info, image + y * stride, 1, width);
}

void blurCol(IIR_INFO& info, uint8_t* image, int64_t stride, int32_t height, int32_t x) {
  blurLine(info, image + x, stride, height);
}

void unsharpMask(uint8_t* pixels, const uint8_t* blurred, int32_t width, int32_t height,
                 int64_t stride, double amount, double threshold) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + y * stride;
    const uint8_t* blur = blurred + y * stride;
    for (int32_t x = 0; x < width; ++x) {
      const double d = static_cast<double>(row[x]) - blur[x];
      double v;
      if (d > threshold)
        v = row[x] + (d - threshold) * amount;
      else if (d < -threshold)
        v = row[x] + (d + threshold) * amount;
      else
        continue;
      row[x] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
}

}  // namespace

void folioLensImageUtility_Sharpen(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                   double sigma, double amount, double threshold) {
  if (!pixels || width <= 0 || height <= 0 || stride < width || !(sigma >= 0) || sigma > 1 << 20 ||
      !std::isfinite(amount))
    return;
  const int64_t row = stride;
  try {
    std::vector<uint8_t> blurred(pixels, pixels + (height - 1) * row + width);
    IIR_INFO info;
    iirInit(info, sigma, std::max(width, height));
    for (int32_t y = 0; y < height; ++y) blurRow(info, blurred.data(), row, width, y);
    for (int32_t x = 0; x < width; ++x) blurCol(info, blurred.data(), row, height, x);
    unsharpMask(pixels, blurred.data(), width, height, row, amount, threshold);
  } catch (const std::bad_alloc&) {
    // Without room for the blurred copy the image stays as it is.
  }
}
