// Palette reduction of 24-bit images (Image::DecreaseBpp).
//
// An image with at most max_colors distinct colours gets exactly those
// colours, in the order they first appear, and keeps every pixel. Any
// other gets a palette from Wu's variance-minimising box splitting over a
// 32 x 32 x 32 colour histogram (each box split where the sum of squared
// errors falls most; a colour is its box's mean), and each pixel the
// nearest palette colour, with the error diffused Floyd-Steinberg-wise
// (serpentine rows) when asked. Nearest colours are looked up through a
// table over 6 bits per channel, filled as cells are met.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/imagekit/ColourSet.h"
#include "platform/imagekit/ImageCodecs.h"

namespace platform::kit {

namespace {

constexpr int kSide = 33;  // 32 levels per channel plus the zero plane
constexpr int kCells = kSide * kSide * kSide;

constexpr int at(int r, int g, int b) {
  return (r * kSide + g) * kSide + b;
}

uint32_t rgb_key(const uint8_t* p) {
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// The distinct colours of the image in the order they first appear, and
// every pixel's index among them, when there are at most limit of them.
bool exact_colors(const ImagePixels& image, uint32_t limit, std::vector<uint32_t>& colors,
                  std::vector<uint8_t>& indices) {
  ColourSet seen(limit + 1);
  const uint64_t n = image.pixel_count();
  const uint8_t* p = image.pixels.data();
  // Runs of one colour are common: a pixel like the one before it takes
  // its index without a look-up.
  uint32_t last_key = UINT32_MAX;
  uint32_t number = 0;
  for (uint64_t i = 0; i < n; ++i, p += 3) {
    const uint32_t key = rgb_key(p);
    if (key != last_key) {
      last_key = key;
      if (seen.insert(key, number)) {
        if (number == limit) return false;
        colors.push_back(key);
      }
    }
    indices[i] = static_cast<uint8_t>(number);
  }
  return true;
}

struct Box {
  int r0, r1, g0, g1, b0, b1;  // exclusive lower, inclusive upper plane
};

enum Axis { kRed, kGreen, kBlue };

class WuQuantizer {
 public:
  explicit WuQuantizer(const ImagePixels& image)
      : weight_(kCells, 0),
        red_(kCells, 0),
        green_(kCells, 0),
        blue_(kCells, 0),
        square_(kCells, 0) {
    const uint64_t n = image.pixel_count();
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* p = &image.pixels[i * 3];
      const int c = at((p[0] >> 3) + 1, (p[1] >> 3) + 1, (p[2] >> 3) + 1);
      weight_[c] += 1;
      red_[c] += p[0];
      green_[c] += p[1];
      blue_[c] += p[2];
      square_[c] += static_cast<double>(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    accumulate();
  }

  std::vector<ImageColor> palette(uint32_t max_colors) {
    std::vector<Box> boxes(max_colors);
    std::vector<double> variance(max_colors, 0);
    boxes[0] = Box{0, kSide - 1, 0, kSide - 1, 0, kSide - 1};
    uint32_t count = 1;
    uint32_t next = 0;
    while (count < max_colors) {
      if (cut(boxes[next], boxes[count])) {
        variance[next] = volume(boxes[next]) > 1 ? spread(boxes[next]) : 0;
        variance[count] = volume(boxes[count]) > 1 ? spread(boxes[count]) : 0;
        ++count;
      } else {
        variance[next] = 0;
      }
      next = 0;
      double largest = variance[0];
      for (uint32_t k = 1; k < count; ++k) {
        if (variance[k] > largest) {
          largest = variance[k];
          next = k;
        }
      }
      if (largest <= 0) break;
    }
    std::vector<ImageColor> colors;
    for (uint32_t k = 0; k < count; ++k) {
      const double w = sum(boxes[k], weight_);
      if (w <= 0) continue;
      colors.push_back(ImageColor{to_byte(sum(boxes[k], red_) / w),
                                  to_byte(sum(boxes[k], green_) / w),
                                  to_byte(sum(boxes[k], blue_) / w), 255});
    }
    return colors;
  }

 private:
  static uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

  // Turns the histogram into cumulative moments: entry (r, g, b) holds the
  // sums over every cell at or below it on all three axes.
  void accumulate() {
    for (int r = 1; r < kSide; ++r) {
      std::array<double, kSide> area{}, area_r{}, area_g{}, area_b{}, area_2{};
      for (int g = 1; g < kSide; ++g) {
        double line = 0, line_r = 0, line_g = 0, line_b = 0, line_2 = 0;
        for (int b = 1; b < kSide; ++b) {
          const int c = at(r, g, b);
          line += weight_[c];
          line_r += red_[c];
          line_g += green_[c];
          line_b += blue_[c];
          line_2 += square_[c];
          area[b] += line;
          area_r[b] += line_r;
          area_g[b] += line_g;
          area_b[b] += line_b;
          area_2[b] += line_2;
          const int below = at(r - 1, g, b);
          weight_[c] = weight_[below] + area[b];
          red_[c] = red_[below] + area_r[b];
          green_[c] = green_[below] + area_g[b];
          blue_[c] = blue_[below] + area_b[b];
          square_[c] = square_[below] + area_2[b];
        }
      }
    }
  }

  static double sum(const Box& x, const std::vector<double>& m) {
    return m[at(x.r1, x.g1, x.b1)] - m[at(x.r1, x.g1, x.b0)] - m[at(x.r1, x.g0, x.b1)] +
           m[at(x.r1, x.g0, x.b0)] - m[at(x.r0, x.g1, x.b1)] + m[at(x.r0, x.g1, x.b0)] +
           m[at(x.r0, x.g0, x.b1)] - m[at(x.r0, x.g0, x.b0)];
  }

  // The part of sum() that does not depend on the cut position on axis.
  static double bottom(const Box& x, Axis axis, const std::vector<double>& m) {
    switch (axis) {
      case kRed:
        return -m[at(x.r0, x.g1, x.b1)] + m[at(x.r0, x.g1, x.b0)] + m[at(x.r0, x.g0, x.b1)] -
               m[at(x.r0, x.g0, x.b0)];
      case kGreen:
        return -m[at(x.r1, x.g0, x.b1)] + m[at(x.r1, x.g0, x.b0)] + m[at(x.r0, x.g0, x.b1)] -
               m[at(x.r0, x.g0, x.b0)];
      default:
        return -m[at(x.r1, x.g1, x.b0)] + m[at(x.r1, x.g0, x.b0)] + m[at(x.r0, x.g1, x.b0)] -
               m[at(x.r0, x.g0, x.b0)];
    }
  }

  // The rest of sum() for the lower part when the box is cut at pos.
  static double top(const Box& x, Axis axis, int pos, const std::vector<double>& m) {
    switch (axis) {
      case kRed:
        return m[at(pos, x.g1, x.b1)] - m[at(pos, x.g1, x.b0)] - m[at(pos, x.g0, x.b1)] +
               m[at(pos, x.g0, x.b0)];
      case kGreen:
        return m[at(x.r1, pos, x.b1)] - m[at(x.r1, pos, x.b0)] - m[at(x.r0, pos, x.b1)] +
               m[at(x.r0, pos, x.b0)];
      default:
        return m[at(x.r1, x.g1, pos)] - m[at(x.r1, x.g0, pos)] - m[at(x.r0, x.g1, pos)] +
               m[at(x.r0, x.g0, pos)];
    }
  }

  double volume(const Box& x) const { return sum(x, weight_); }

  // Sum of squared distances of the box's pixels from their mean.
  double spread(const Box& x) const {
    const double r = sum(x, red_), g = sum(x, green_), b = sum(x, blue_);
    return sum(x, square_) - (r * r + g * g + b * b) / sum(x, weight_);
  }

  // The best cut of box along axis between first and last (exclusive):
  // the position where the two halves' between-class term is largest.
  double best_cut(const Box& x, Axis axis, int first, int last, int& position, double whole_r,
                  double whole_g, double whole_b, double whole_w) const {
    const double base_r = bottom(x, axis, red_), base_g = bottom(x, axis, green_),
                 base_b = bottom(x, axis, blue_), base_w = bottom(x, axis, weight_);
    double best = 0;
    position = -1;
    for (int i = first; i < last; ++i) {
      double half_r = base_r + top(x, axis, i, red_);
      double half_g = base_g + top(x, axis, i, green_);
      double half_b = base_b + top(x, axis, i, blue_);
      double half_w = base_w + top(x, axis, i, weight_);
      if (half_w <= 0) continue;
      double gain = (half_r * half_r + half_g * half_g + half_b * half_b) / half_w;
      half_r = whole_r - half_r;
      half_g = whole_g - half_g;
      half_b = whole_b - half_b;
      half_w = whole_w - half_w;
      if (half_w <= 0) continue;
      gain += (half_r * half_r + half_g * half_g + half_b * half_b) / half_w;
      if (gain > best) {
        best = gain;
        position = i;
      }
    }
    return best;
  }

  bool cut(Box& a, Box& b) const {
    const double r = sum(a, red_), g = sum(a, green_), bl = sum(a, blue_), w = sum(a, weight_);
    int cut_r = -1, cut_g = -1, cut_b = -1;
    const double max_r = best_cut(a, kRed, a.r0 + 1, a.r1, cut_r, r, g, bl, w);
    const double max_g = best_cut(a, kGreen, a.g0 + 1, a.g1, cut_g, r, g, bl, w);
    const double max_b = best_cut(a, kBlue, a.b0 + 1, a.b1, cut_b, r, g, bl, w);
    Axis axis = kBlue;
    if (max_r >= max_g && max_r >= max_b) {
      axis = kRed;
      if (cut_r < 0) return false;
    } else if (max_g >= max_r && max_g >= max_b) {
      axis = kGreen;
    }
    b = a;
    switch (axis) {
      case kRed:
        b.r0 = a.r1 = cut_r;
        break;
      case kGreen:
        if (cut_g < 0) return false;
        b.g0 = a.g1 = cut_g;
        break;
      default:
        if (cut_b < 0) return false;
        b.b0 = a.b1 = cut_b;
    }
    return true;
  }

  std::vector<double> weight_, red_, green_, blue_, square_;
};

// Nearest palette entry by squared distance, through a lazily filled table
// over 6 bits per channel.
class NearestColor {
 public:
  explicit NearestColor(const std::vector<ImageColor>& palette)
      : palette_(palette), cache_(size_t{1} << 18, -1) {}

  uint8_t find(int r, int g, int b) {
    const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
    int16_t& slot = cache_[key];
    if (slot < 0) slot = static_cast<int16_t>(search(r, g, b));
    return static_cast<uint8_t>(slot);
  }

 private:
  uint32_t search(int r, int g, int b) const {
    uint32_t best = 0;
    int best_distance = INT32_MAX;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const int dr = palette_[i].r - r, dg = palette_[i].g - g, db = palette_[i].b - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < best_distance) {
        best_distance = d;
        best = static_cast<uint32_t>(i);
      }
    }
    return best;
  }

  const std::vector<ImageColor>& palette_;
  std::vector<int16_t> cache_;
};

void map_pixels(const ImagePixels& image, const std::vector<ImageColor>& palette, bool dither,
                std::vector<uint8_t>& indices) {
  NearestColor nearest(palette);
  const uint32_t w = image.width;
  const uint64_t n = image.pixel_count();
  if (!dither) {
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* p = &image.pixels[i * 3];
      indices[i] = nearest.find(p[0], p[1], p[2]);
    }
    return;
  }
  // Errors in sixteenths, for this row and the next, with a spare column
  // on each side.
  std::vector<int32_t> current((size_t{w} + 2) * 3, 0), below((size_t{w} + 2) * 3, 0);
  for (uint32_t y = 0; y < image.height; ++y) {
    const bool forward = y % 2 == 0;
    std::fill(below.begin(), below.end(), 0);
    for (uint32_t k = 0; k < w; ++k) {
      const uint32_t x = forward ? k : w - 1 - k;
      const uint64_t i = uint64_t{y} * w + x;
      const uint8_t* p = &image.pixels[i * 3];
      int want[3];
      for (int c = 0; c < 3; ++c)
        want[c] = std::clamp(p[c] + (current[(x + 1) * 3 + c] + 8) / 16, 0, 255);
      const uint8_t index = nearest.find(want[0], want[1], want[2]);
      indices[i] = index;
      const ImageColor& got = palette[index];
      const int error[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
      const size_t ahead = forward ? x + 2 : x;
      const size_t behind = forward ? x : x + 2;
      for (int c = 0; c < 3; ++c) {
        current[ahead * 3 + c] += error[c] * 7;
        below[behind * 3 + c] += error[c] * 3;
        below[(x + 1) * 3 + c] += error[c] * 5;
        below[ahead * 3 + c] += error[c];
      }
    }
    std::swap(current, below);
  }
}

}  // namespace

bool quantize(ImagePixels& image, uint32_t max_colors, bool dither) {
  if (!image.valid() || image.paletted() || max_colors == 0 || max_colors > 256) return false;
  const uint64_t n = image.pixel_count();
  std::vector<uint8_t> indices(n);
  std::vector<ImageColor> palette;
  std::vector<uint32_t> colors;
  if (exact_colors(image, max_colors, colors, indices)) {
    for (uint32_t key : colors)
      palette.push_back(ImageColor{static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                                   static_cast<uint8_t>(key), 255});
  } else {
    WuQuantizer wu(image);
    palette = wu.palette(max_colors);
    if (palette.empty()) return false;
    map_pixels(image, palette, dither, indices);
  }
  palette.resize(256, ImageColor{0, 0, 0, 255});
  image.palette = std::move(palette);
  image.pixels = std::move(indices);
  image.bpp = 8;
  image.trans_index = -1;
  return true;
}

}  // namespace platform::kit
