// Image fixtures made by the tests themselves: synthetic pixels (smooth
// "photographs", flat-colour "drawings", noise), writers that turn them
// into files through the codec libraries directly (independent of the
// kit's encoders), comparisons (exact, PSNR), and ImageMagick as an
// independent decoder and encoder where it is installed.
#pragma once

#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/imagekit/Image.h"
#include "support/RunCommand.h"

namespace imagetest {

// Straight RGBA pixels, rows from the top.
struct Rgba {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> data;

  Rgba() = default;
  Rgba(uint32_t w, uint32_t h) : width(w), height(h), data(size_t{w} * h * 4, 255) {}
  uint8_t* at(uint32_t x, uint32_t y) { return &data[(size_t{y} * width + x) * 4]; }
  const uint8_t* at(uint32_t x, uint32_t y) const { return &data[(size_t{y} * width + x) * 4]; }
  void set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    uint8_t* p = at(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  }
  bool operator==(const Rgba&) const = default;
};

inline uint8_t clamp_byte(double v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
}

// Smooth gradients and waves with a little grain: compresses like a
// photograph (many colours, little flat area).
inline Rgba photo(uint32_t w, uint32_t h, uint32_t seed = 1) {
  Rgba image(w, h);
  std::mt19937 random(seed);
  const double fx = 3.0 + seed % 5, fy = 2.0 + seed % 3;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      const double grain = double(random() % 17) - 8;
      image.set(x, y, clamp_byte(128 + 100 * std::sin(fx * u + 2 * v) + grain),
                clamp_byte(255 * u * v + 40 * std::cos(fy * 6.28 * v) + grain),
                clamp_byte(200 - 150 * u + 50 * std::sin(9 * u * v) + grain));
    }
  }
  return image;
}

// Bands and discs in exactly `colors` flat colours (at most 256; a
// swatch of each sits at the bottom right, so every colour shows).
inline Rgba drawing(uint32_t w, uint32_t h, uint32_t colors, uint32_t seed = 7) {
  Rgba image(w, h);
  std::mt19937 random(seed);
  std::vector<uint32_t> palette(colors);
  for (uint32_t i = 0; i < colors; ++i) palette[i] = (i * 0x9E3779B1u + 0x203040u) & 0xFFFFFF;
  auto put = [&](uint32_t x, uint32_t y, uint32_t c) {
    image.set(x, y, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
              static_cast<uint8_t>(c));
  };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) put(x, y, palette[(x * 4 / w + y * 3 / h) % colors]);
  for (uint32_t i = 0; i < colors; ++i) {
    const int cx = static_cast<int>(random() % w), cy = static_cast<int>(random() % h);
    const int r = 2 + static_cast<int>(random() % (w / 6 + 1));
    for (int y = std::max(0, cy - r); y < static_cast<int>(h) && y <= cy + r; ++y)
      for (int x = std::max(0, cx - r); x < static_cast<int>(w) && x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          put(static_cast<uint32_t>(x), static_cast<uint32_t>(y), palette[i]);
  }
  for (uint32_t i = 0; i < colors && i < uint64_t{w} * h; ++i)
    put(w - 1 - i % w, h - 1 - i / w, palette[i]);
  return image;
}

inline Rgba noise(uint32_t w, uint32_t h, uint32_t seed = 3) {
  Rgba image(w, h);
  std::mt19937 random(seed);
  for (size_t i = 0; i < image.data.size(); i += 4) {
    const uint32_t v = random();
    image.data[i] = static_cast<uint8_t>(v);
    image.data[i + 1] = static_cast<uint8_t>(v >> 8);
    image.data[i + 2] = static_cast<uint8_t>(v >> 16);
  }
  return image;
}

// Grey levels: r = g = b.
inline Rgba grey_ramp(uint32_t w, uint32_t h) {
  Rgba image(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto v = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      image.set(x, y, v, v, v);
    }
  return image;
}

// Gives the image an alpha gradient across its width: 0 at the left edge
// to 255 at the right.
inline Rgba with_alpha_ramp(Rgba image) {
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      image.at(x, y)[3] = static_cast<uint8_t>(image.width > 1 ? x * 255 / (image.width - 1) : 255);
  return image;
}

// The kit's view of an image, as straight RGBA; a transparent index
// counts as alpha 0.
inline Rgba from_image(const platform::Image& source) {
  platform::Image image = source;
  if (image.GetBpp() <= 8 && !image.IsGrayScale() && !image.IncreaseBpp(24)) return Rgba();
  Rgba out(image.GetWidth(), image.GetHeight());
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x) {
      const platform::ImageColor c = image.GetPixelColor(x, y);
      out.set(x, y, c.r, c.g, c.b, c.a);
    }
  return out;
}

// Peak signal-to-noise ratio over the red, green and blue samples, in dB
// (1000 for identical pixels; -1 when the sizes differ).
inline double psnr(const Rgba& a, const Rgba& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < a.data.size(); i += 4)
    for (size_t c = 0; c < 3; ++c, ++n) {
      const double d = double(a.data[i + c]) - double(b.data[i + c]);
      sum += d * d;
    }
  if (sum == 0) return 1000;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// Largest difference of any sample (alpha included); -1 when the sizes
// differ.
inline int max_difference(const Rgba& a, const Rgba& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.data.size(); ++i)
    worst = std::max(worst, std::abs(a.data[i] - b.data[i]));
  return worst;
}

// ---- Writing files with libpng directly ----------------------------------------

// PNG of the pixels: RGB (alpha false) or RGBA; grey (the red samples)
// with grey set; interlaced (seven passes) with interlaced set.
inline std::vector<uint8_t> png_bytes(const Rgba& image, bool alpha, bool grey = false,
                                      bool interlaced = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep bytes, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), bytes, bytes + n);
      },
      [](png_structp) {});
  const int type = grey    ? PNG_COLOR_TYPE_GRAY
                   : alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                           : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, image.width, image.height, 8, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  const uint32_t channels = grey ? 1 : alpha ? 4 : 3;
  std::vector<uint8_t> row(size_t{image.width} * channels);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x)
        for (uint32_t c = 0; c < channels; ++c) row[size_t{x} * channels + c] = image.at(x, y)[c];
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The kit's image of the pixels (through a PNG written by libpng): 24-bit,
// with an alpha channel when alpha is set.
inline platform::Image to_image(const Rgba& pixels, bool alpha = false) {
  const std::vector<uint8_t> png = png_bytes(pixels, alpha);
  platform::Image image;
  (void)image.Decode(png.data(), png.size(), platform::kImagePng);  // else invalid: callers see it
  return image;
}

// A grey image of the red samples.
inline platform::Image to_grey_image(const Rgba& pixels) {
  const std::vector<uint8_t> png = png_bytes(pixels, false, true);
  platform::Image image;
  (void)image.Decode(png.data(), png.size(), platform::kImagePng);  // else invalid: callers see it
  return image;
}

// ---- Files -------------------------------------------------------------------------

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/imagetest-XXXXXX";
    if (mkdtemp(name)) path_ = name;
  }
  ~ScratchDir() {
    if (!path_.empty()) testsupport::run_command("rm -rf " + testsupport::quoted(path_));
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// ---- ImageMagick ------------------------------------------------------------------

inline const char* kConvert = "/usr/bin/convert";
inline const char* kIdentify = "/usr/bin/identify";

inline bool magick_available() {
  return access(kConvert, X_OK) == 0 && access(kIdentify, X_OK) == 0;
}

// identify -format FORMAT of the first frame.
inline std::string magick_identify(const std::string& path, const std::string& format) {
  return testsupport::run_command(std::string(kIdentify) + " -format " +
                                  testsupport::quoted(format) + " " +
                                  testsupport::quoted(path + "[0]") + " 2>/dev/null")
      .out;
}

// The first frame as ImageMagick decodes it, 8-bit straight RGBA.
inline bool magick_decode(const std::string& path, Rgba& out) {
  unsigned w = 0, h = 0;
  if (std::sscanf(magick_identify(path, "%w %h").c_str(), "%u %u", &w, &h) != 2) return false;
  const testsupport::CommandRun run =
      testsupport::run_command(std::string(kConvert) + " " + testsupport::quoted(path + "[0]") +
                               " -depth 8 rgba:- 2>/dev/null");
  if (run.status != 0 || run.out.size() != size_t{w} * h * 4) return false;
  out = Rgba(w, h);
  out.data.assign(run.out.begin(), run.out.end());
  return true;
}

// Writes the pixels with ImageMagick: convert RAW OPTIONS FORMAT:PATH (a
// format prefix such as "PNG8:" chooses the writer's variant).
inline bool magick_encode(const Rgba& image, const std::string& options, const std::string& path,
                          const std::string& format = "") {
  const std::string raw = path + ".rgba";
  if (!write_file(raw, image.data)) return false;
  const testsupport::CommandRun run = testsupport::run_command(
      std::string(kConvert) + " -size " + std::to_string(image.width) + "x" +
      std::to_string(image.height) + " -depth 8 rgba:" + testsupport::quoted(raw) + " " + options +
      " " + testsupport::quoted(format + path) + " 2>/dev/null");
  std::remove(raw.c_str());
  return run.status == 0;
}

}  // namespace imagetest
