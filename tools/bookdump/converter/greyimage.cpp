// bookdump greyimage IN OUT.bmp [-dither NAME] [-lut N] [-rect X,Y,W,H]
//                   [-bands B,R] [-bits 8|4|1] [-sharpen R,AMOUNT,T]
//   Makes the server's grey page image of a picture: IN is decoded by the
//   image kit (transparent pixels on white), packed as 32-bit pixels (blue,
//   green, red, 255) and written as an 8-bit grey BMP; then, in this
//   order, sharpened (radius, amount, threshold), mapped or dithered, and
//   reduced to 4 or 1 bits. Prints:
//     bmp WIDTH HEIGHT BITS STRIDE LENGTH
//   STRIDE is the row stride of the written form, LENGTH its file size.
//
//   Dithering runs over the padded rows (row length = the 8-bit stride).
//   NAME: floyd, simplest, sierra (1 bit), sierra4, bayer (1 bit), bayer4.
//   -lut N (0 contrast, 1 darker, 2 linear) picks the table form (sierra,
//   sierra4, bayer, bayer4), or maps the pixels alone without -dither.
//   -rect picks the rectangle forms: sierra4 dithers only the rectangle,
//   bayer and bayer4 whiten the rest; -bands (0 or 1 each: bottom, right)
//   go to the forms that take them (bayer without -lut, bayer4 with one).
//   Exit code 0; 1 when IN cannot be read or decoded or OUT written; 2 on
//   bad usage.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConvSubcommands.h"
#include "platform/imagekit/Image.h"
#include "server/imaging/FolioLensImageUtility.h"

namespace {

const char kUsage[] =
    "usage: bookdump greyimage IN OUT.bmp [-dither NAME] [-lut N] [-rect X,Y,W,H] [-bands B,R] "
    "[-bits 8|4|1] [-sharpen R,AMOUNT,T]\n";

struct Options {
  std::string dither;
  int lut = -1;
  bool has_rect = false;
  GdkRectangle rect{0, 0, 0, 0};
  bool has_bands = false;
  bool bottom_band = false;
  bool right_band = false;
  int bits = 8;
  bool sharpen = false;
  int radius = 0;
  float amount = 0;
  int threshold = 0;
};

bool parse_int(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

std::vector<std::string> split(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == ',' || !*p) {
      parts.push_back(part);
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  return parts;
}

bool parse_option(const char* name, const char* value, Options& o) {
  const std::vector<std::string> v = split(value);
  if (!std::strcmp(name, "-dither")) {
    o.dither = value;
    return true;
  }
  if (!std::strcmp(name, "-lut")) return parse_int(value, o.lut) && o.lut >= 0 && o.lut <= 2;
  if (!std::strcmp(name, "-rect")) {
    o.has_rect = v.size() == 4 && parse_int(v[0], o.rect.x) && parse_int(v[1], o.rect.y) &&
                 parse_int(v[2], o.rect.width) && parse_int(v[3], o.rect.height);
    return o.has_rect;
  }
  if (!std::strcmp(name, "-bands")) {
    int b = 0, r = 0;
    o.has_bands = v.size() == 2 && parse_int(v[0], b) && parse_int(v[1], r) && (b | r) >= 0 &&
                  b <= 1 && r <= 1;
    o.bottom_band = b == 1;
    o.right_band = r == 1;
    return o.has_bands;
  }
  if (!std::strcmp(name, "-bits"))
    return parse_int(value, o.bits) && (o.bits == 8 || o.bits == 4 || o.bits == 1);
  if (!std::strcmp(name, "-sharpen")) {
    char* end = nullptr;
    o.sharpen =
        v.size() == 3 && parse_int(v[0], o.radius) && o.radius >= 0 && parse_int(v[2], o.threshold);
    if (o.sharpen) o.amount = std::strtof(v[1].c_str(), &end);
    return o.sharpen && !v[1].empty() && !*end;
  }
  return false;
}

// Runs the dithering the options name over the 8-bit pixels; false when
// the combination has no function.
bool dither(const Options& o, uint8_t* p, int32_t length, int32_t rows) {
  const auto lut = static_cast<GRAYSCALE_LUT>(o.lut);
  const bool mapped = o.lut >= 0;
  const std::string& d = o.dither;
  if (o.has_bands && !(o.has_rect && ((d == "bayer" && !mapped) || (d == "bayer4" && mapped))))
    return false;
  if (d.empty()) {
    if (o.has_rect) return false;
    if (mapped) folioLensImageUtility_EinkMapping(p, length * rows, lut);
    return true;
  }
  const GdkRectangle& r = o.rect;
  if (o.has_rect) {
    if (d == "sierra4" && mapped)
      folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(p, length, rows, r.x, r.y,
                                                                        r.width, r.height, lut);
    else if (d == "sierra4")
      folioLensImageUtility_ditherSubImageSierraLite4bit(p, length, rows, r.x, r.y, r.width,
                                                         r.height);
    else if (d == "bayer" && mapped)
      folioLensImageUtility_ditherBayerWithEinkMappingEx(p, length, rows, lut, r);
    else if (d == "bayer")
      folioLensImageUtility_ditherBayerEx(p, length, rows, r, o.bottom_band, o.right_band);
    else if (d == "bayer4" && mapped)
      folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(p, length, rows, lut, r, o.bottom_band,
                                                             o.right_band);
    else if (d == "bayer4")
      folioLensImageUtility_ditherBayer4bitEx(p, length, rows, r);
    else
      return false;
    return true;
  }
  if (d == "floyd" && !mapped)
    folioLensImageUtility_ditherFloyd(p, length, rows);
  else if (d == "simplest" && !mapped)
    folioLensImageUtility_ditherSimplest(p, length, rows);
  else if (d == "sierra")
    mapped ? folioLensImageUtility_ditherSierraLiteWithEinkMapping(p, length, rows, lut)
           : folioLensImageUtility_ditherSierraLite(p, length, rows);
  else if (d == "sierra4")
    mapped ? folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(p, length, rows, lut)
           : folioLensImageUtility_ditherSierraLite4bit(p, length, rows);
  else if (d == "bayer")
    mapped ? folioLensImageUtility_ditherBayerWithEinkMapping(p, length, rows, lut)
           : folioLensImageUtility_ditherBayer(p, length, rows);
  else if (d == "bayer4")
    mapped ? folioLensImageUtility_ditherBayer4bitWithEinkMapping(p, length, rows, lut)
           : folioLensImageUtility_ditherBayer4bit(p, length, rows);
  else
    return false;
  return true;
}

// The picture as a surface of 32-bit pixels: blue, green, red, 255.
std::vector<uint8_t> surface_of(const platform::Image& image) {
  std::vector<uint8_t> out(size_t{image.GetWidth()} * image.GetHeight() * 4);
  uint8_t* p = out.data();
  for (uint32_t y = 0; y < image.GetHeight(); ++y)
    for (uint32_t x = 0; x < image.GetWidth(); ++x, p += 4) {
      const platform::ImageColor c = image.GetPixelColor(x, y);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = 255;
    }
  return out;
}

}  // namespace

int bookdump_greyimage(int argc, char** argv) {
  Options o;
  bool ok = argc >= 2 && (argc - 2) % 2 == 0;
  for (int i = 2; ok && i < argc; i += 2) ok = parse_option(argv[i], argv[i + 1], o);
  if (!ok) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(argv[0], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  platform::Image image;
  if (!in || bytes.empty() || !image.Decode(bytes.data(), bytes.size(), platform::kImageNone) ||
      image.GetWidth() > INT32_MAX / 4) {
    std::fprintf(stderr, "bookdump greyimage: %s: not an image the kit decodes\n", argv[0]);
    return 1;
  }
  image.AlphaStrip();
  const std::vector<uint8_t> surface = surface_of(image);
  const auto width = static_cast<int32_t>(image.GetWidth());
  const auto height = static_cast<int32_t>(image.GetHeight());
  uint8_t* bmp = nullptr;
  int32_t length = 0;
  if (!folioLensImageUtility_raw32bitToBMPGray(surface.data(), width, height, width * 4, &bmp,
                                               &length)) {
    std::fputc('\n', stderr);
    return 1;
  }
  uint8_t* pixels = bmp + kGreyBmpPixelOffset;
  const int32_t stride = (width + 3) & ~3;
  if (o.sharpen)
    folioLensImageUtility_SharpenOptimized(pixels, width, height, stride, o.radius, o.amount,
                                           o.threshold);
  if (!dither(o, pixels, stride, height)) {
    g_free(bmp);
    std::fputs(kUsage, stderr);
    return 2;
  }
  int32_t out_stride = stride;
  if (o.bits == 4) {
    length = folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length);
    out_stride = ((width + 7) >> 3) * 4;
  } else if (o.bits == 1) {
    length = folioLensImageUtility_BMPInPlace8BitTo1Bit(bmp, length);
    out_stride = ((width + 31) >> 5) * 4;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bmp), length);
  out.close();
  g_free(bmp);
  if (!out) {
    std::fprintf(stderr, "bookdump greyimage: %s: cannot be written\n", argv[1]);
    return 1;
  }
  std::printf("bmp %d %d %d %d %d\n", width, height, o.bits, out_stride, length);
  return 0;
}
