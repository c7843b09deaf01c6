// Every imaging function against the independent model of
// tests/oracles/greyimage.py on noise images of widths 1, 3, 4, 5, 17 and
// 600, with and without tables, rectangles (inside, empty, negative,
// reaching outside) and bands: the results must be byte-identical. All
// cases go to the model in one run.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Noise.h"
#include "server/imaging/FolioLensImageUtility.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using imagingtest::noise;

// One request to the model and our answer to it. The model's output line must equal result as
// text.
struct Case {
  std::string line;  // operation, seed, arguments as the model reads them
  std::string result;
};

// Writes two lower-case digits a byte, high nibble first, so 0x3C gives 3c. Case and order matter
// because the results are compared as strings.
std::string hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}
std::string hex(const std::vector<uint8_t>& v) {
  return hex(v.data(), v.size());
}

// Puts a space before each value, so the text can follow a seed directly: 17 and 29 give " 17 29".
std::string join(const std::vector<long>& values) {
  std::string out;
  for (long v : values) out += " " + std::to_string(v);
  return out;
}

// Collects the cases in the order the model will answer them. Each case uses up one seed, counted
// from 1, and its line names that seed in place of the input bytes, so noise() and the model must
// make the same bytes from it.
class Cases {
 public:
  // A whole-buffer operation over noise of the given size.
  void add(const std::string& op, const std::vector<long>& args, size_t size,
           const std::function<void(uint8_t*)>& run) {
    const uint32_t seed = next_seed_++;
    std::vector<uint8_t> buf = noise(seed, size);
    // The operation works in place, so buf holds its output by the time it is turned into hex.
    run(buf.data());
    cases_.push_back({op + " " + std::to_string(seed) + join(args), hex(buf)});
  }
  // For operations that take no noise: the seed only fills its place in the line.
  void add_result(const std::string& op, const std::vector<long>& args, const std::string& result) {
    cases_.push_back({op + " " + std::to_string(next_seed_++) + join(args), result});
  }
  // Shows the next seed without using it up. A caller that makes its own noise must put this seed
  // in the line and call add_line before adding any other case, or two cases would share a seed.
  uint32_t seed() const { return next_seed_; }
  const std::vector<Case>& all() const { return cases_; }
  void add_line(const std::string& line, const std::string& result) {
    cases_.push_back({line, result});
    ++next_seed_;
  }

 private:
  std::vector<Case> cases_;
  uint32_t next_seed_ = 1;
};

const int kWidths[] = {1, 3, 4, 5, 17, 600};

// The fewer rows at width 600 give 18000 pixels, which is already 36000 hex digits for each case.
int rows_for(int width) {
  return width == 600 ? 30 : width == 1 ? 7 : 29;
}

void whole_image_cases(Cases& c) {
  using Whole = void (*)(uint8_t*, int32_t, int32_t);
  using Mapped = void (*)(uint8_t*, int32_t, int32_t, GRAYSCALE_LUT);
  const struct {
    const char* op;
    Whole run;
  } plain[] = {
      {"floyd", folioLensImageUtility_ditherFloyd},
      {"sierra", folioLensImageUtility_ditherSierraLite},
      {"simplest", folioLensImageUtility_ditherSimplest},
      {"sierra4", folioLensImageUtility_ditherSierraLite4bit},
      {"bayer", folioLensImageUtility_ditherBayer},
      {"bayer4", folioLensImageUtility_ditherBayer4bit},
  };
  const struct {
    const char* op;
    Mapped run;
  } mapped[] = {
      {"sierra_lut", folioLensImageUtility_ditherSierraLiteWithEinkMapping},
      {"sierra4_lut", folioLensImageUtility_ditherSierraLite4bitWithEinkMapping},
      {"bayer_lut", folioLensImageUtility_ditherBayerWithEinkMapping},
      {"bayer4_lut", folioLensImageUtility_ditherBayer4bitWithEinkMapping},
  };
  for (int w : kWidths) {
    const int h = rows_for(w);
    // The lambdas capture loop variables by reference. That holds because add runs them before it
    // returns and keeps only the resulting text.
    for (const auto& f : plain)
      c.add(f.op, {w, h}, size_t(w) * h, [&](uint8_t* p) { f.run(p, w, h); });
    for (const auto& f : mapped)
      for (int lut : {0, 1, 2})
        c.add(f.op, {w, h, lut}, size_t(w) * h,
              [&](uint8_t* p) { f.run(p, w, h, static_cast<GRAYSCALE_LUT>(lut)); });
  }
  for (int bpp : {3, 4})
    for (int w : kWidths) {
      const uint32_t seed = c.seed();
      const std::vector<uint8_t> rgb = noise(seed, size_t(w) * 3 * bpp);
      std::vector<uint8_t> grey(size_t(w) * 3);
      // The three rows are converted as one run of w * 3 pixels, one grey byte each: width 5 at 4
      // bytes a pixel reads 60 bytes and writes 15.
      folioLensImageUtility_rgb2Grayscale(grey.data(), rgb.data(), w * 3, bpp);
      c.add_line("gray " + std::to_string(seed) + join({w, 3, bpp}), hex(grey));
    }
  // The number 7 is used by no other case here; the model has to agree on what it gives as well.
  for (int lut : {0, 1, 2, 7})
    c.add("eink", {1000, lut}, 1000, [&](uint8_t* p) {
      folioLensImageUtility_EinkMapping(p, 1000, static_cast<GRAYSCALE_LUT>(lut));
    });
}

// Rectangles inside, empty, negative and reaching outside the image.
std::vector<GdkRectangle> rects_for(int w, int h) {
  // For 17 x 29 the second rectangle is 9 x 15 at (5, 7). The sixth starts at (8, 14) with the
  // full image size and so passes the right and bottom edges, the seventh starts left of and above
  // the image, and the last begins just beyond the far corner.
  return {{0, 0, w, h},           {w / 3, h / 4, w - w / 3 - w / 5, h / 2 + 1},
          {1, 2, 0, 5},           {0, 1, w, 0},
          {2, 2, -1, 4},          {w / 2, h / 2, w, h},
          {-3, -5, w / 2 + 4, h}, {w, h, 3, 3}};
}

void rectangle_cases(Cases& c) {
  for (int w : kWidths) {
    const int h = w == 600 ? 40 : rows_for(w);
    const size_t n = size_t(w) * h;
    for (const GdkRectangle& r : rects_for(w, h)) {
      const std::vector<long> rect = {r.x, r.y, r.width, r.height};
      // Builds the arguments as head, rectangle, tail. head is taken by value, so it can grow
      // without touching the caller's list.
      auto with = [&](std::vector<long> head, const std::vector<long>& tail) {
        head.insert(head.end(), rect.begin(), rect.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
      };
      c.add("sub4", with({w, h}, {}), n, [&](uint8_t* p) {
        folioLensImageUtility_ditherSubImageSierraLite4bit(p, w, h, r.x, r.y, r.width, r.height);
      });
      // The table number in the line must name the same table as the constant in the call. Here it
      // follows the rectangle, while the Bayer operations put it before.
      c.add("sub4_lut", with({w, h}, {1}), n, [&](uint8_t* p) {
        folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(
            p, w, h, r.x, r.y, r.width, r.height, GRAYSCALE_LUT_DARKER);
      });
      c.add("bayer4_ex", with({w, h}, {}), n,
            [&](uint8_t* p) { folioLensImageUtility_ditherBayer4bitEx(p, w, h, r); });
      c.add("bayer_lut_ex", with({w, h, 0}, {}), n, [&](uint8_t* p) {
        folioLensImageUtility_ditherBayerWithEinkMappingEx(p, w, h, GRAYSCALE_LUT_CONTRAST, r);
      });
      for (int bottom : {0, 1})
        for (int right : {0, 1}) {
          c.add("bayer_ex", with({w, h}, {bottom, right}), n, [&](uint8_t* p) {
            folioLensImageUtility_ditherBayerEx(p, w, h, r, bottom, right);
          });
          c.add("bayer4_lut_ex", with({w, h, 1}, {bottom, right}), n, [&](uint8_t* p) {
            folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(p, w, h, GRAYSCALE_LUT_DARKER, r,
                                                                   bottom, right);
          });
        }
    }
  }
}

void bmp_cases(Cases& c) {
  for (int w : kWidths) {
    const int h = w == 600 ? 9 : 6;
    // One source is packed and the other has 8 extra bytes a row, which must not reach the image.
    for (int stride : {4 * w, 4 * w + 8}) {
      const uint32_t seed = c.seed();
      const std::vector<uint8_t> surface = noise(seed, size_t(h) * stride);
      uint8_t* bmp = nullptr;
      int32_t length = 0;
      // A failed assertion leaves only this function; the test is marked failed but its caller
      // goes on.
      ASSERT_EQ(
          folioLensImageUtility_raw32bitToBMPGray(surface.data(), w, h, stride, &bmp, &length), 1);
      c.add_line("bmp " + std::to_string(seed) + join({w, h, stride}), hex(bmp, length));
      g_free(bmp);
    }
    uint8_t* blank = nullptr;
    int32_t length = 0;
    ASSERT_EQ(folioLensImageUtility_createBMPGray(w, h, &blank, &length, nullptr, nullptr), 1);
    c.add_result("create", {w, h}, hex(blank, length));
    g_free(blank);
    for (int bits : {4, 1}) {
      const uint32_t seed = c.seed();
      const std::vector<uint8_t> surface = noise(seed, size_t(h) * w * 4);
      uint8_t* bmp = nullptr;
      ASSERT_EQ(folioLensImageUtility_raw32bitToBMPGray(surface.data(), w, h, 4 * w, &bmp, &length),
                1);
      const int32_t reduced = bits == 4 ? folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length)
                                        : folioLensImageUtility_BMPInPlace8BitTo1Bit(bmp, length);
      // The hex covers the original length, not the reduced one, so the bytes left behind the
      // shortened image are compared too. The new length stands in front as a decimal number.
      c.add_line((bits == 4 ? "to4 " : "to1 ") + std::to_string(seed) + join({w, h}),
                 std::to_string(reduced) + " " + hex(bmp, length));
      g_free(bmp);
    }
  }
}

std::string decimal(double v) {
  std::ostringstream out;
  // 17 significant digits bring any double back exactly. The float amounts are widened first, so
  // 0.6f reaches the model as 0.60000002384185791, the value the function really got.
  out.precision(17);
  out << std::showpoint << v;
  return out.str();
}

void sharpen_cases(Cases& c) {
  const struct {
    int w, h, stride, radius;
    float amount;
    int threshold;
  } fixed[] = {
      {1, 7, 1, 1, 1.5f, 4},     {3, 5, 4, 1, 1.0f, 0},     {4, 4, 4, 2, 0.75f, 4},
      {5, 9, 8, 1, 2.0f, 10},    {17, 13, 20, 3, 1.25f, 4}, {600, 12, 600, 1, 1.5f, 4},
      {17, 300, 17, 1, 1.0f, 4}, {5, 700, 5, 4, 1.5f, 2},   {3, 300, 4, 2, 0.6f, 1},
      {2, 4000, 3, 3, 1.0f, 4},
  };
  for (const auto& f : fixed) {
    const uint32_t seed = c.seed();
    // The buffer spans whole strides, so any change to the bytes between the width and the stride
    // shows up as a difference.
    std::vector<uint8_t> buf = noise(seed, size_t(f.h) * f.stride);
    folioLensImageUtility_SharpenOptimized(buf.data(), f.w, f.h, f.stride, f.radius, f.amount,
                                           f.threshold);
    c.add_line("sharpq " + std::to_string(seed) + join({f.w, f.h, f.stride, f.radius}) + " " +
                   decimal(f.amount) + " " + std::to_string(f.threshold),
               hex(buf));
  }
  const struct {
    int w, h;
    double sigma, amount, threshold;
  } dbl[] = {{1, 6, 1.0, 1.5, 4.0},   {3, 4, 1.0, 1.0, 0.0},   {5, 5, 2.7, 0.8, 3.0},
             {17, 9, 1.5, 1.25, 4.0}, {600, 8, 1.0, 1.5, 4.0}, {4, 3, 0.5, 2.0, 1.5}};
  for (const auto& d : dbl) {
    const uint32_t seed = c.seed();
    std::vector<uint8_t> buf = noise(seed, size_t(d.h) * d.w);
    folioLensImageUtility_Sharpen(buf.data(), d.w, d.h, d.w, d.sigma, d.amount, d.threshold);
    c.add_line("sharpd " + std::to_string(seed) + join({d.w, d.h}) + " " + decimal(d.sigma) + " " +
                   decimal(d.amount) + " " + decimal(d.threshold),
               hex(buf));
  }
}

TEST(GreyImageOracle, EveryFunctionMatchesTheModelByteForByte) {
  Cases cases;
  whole_image_cases(cases);
  rectangle_cases(cases);
  bmp_cases(cases);
  sharpen_cases(cases);

  testsupport::ScratchFolder dir("greyimage-oracle");
  {
    // The inner block closes the list, and so flushes it, before the model opens it.
    std::ofstream list(dir.file("cases"));
    for (const Case& c : cases.all()) list << c.line << "\n";
  }
  const testsupport::CommandRun run = testsupport::run_command(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
      testsupport::quoted(std::string(ORACLES_DIR) + "/greyimage.py") + " " +
      testsupport::quoted(dir.file("cases")) + " " + testsupport::quoted(dir.file("out")));
  ASSERT_EQ(run.status, 0);
  std::ifstream out(dir.file("out"));
  std::string line;
  // Answers carry no names and are matched by position alone. A missing line therefore ends the
  // test, whereas a wrong one is reported and the loop moves on to the next case.
  for (const Case& c : cases.all()) {
    ASSERT_TRUE(std::getline(out, line)) << "the model stopped before " << c.line;
    if (line == c.result) continue;
    // Two digits make a byte, so in a plain BMP result digit 2156 is byte 1078, the first pixel.
    // In the to4 and to1 results the leading length and its space count as well.
    size_t at = 0;
    while (at < line.size() && at < c.result.size() && line[at] == c.result[at]) ++at;
    ADD_FAILURE() << c.line << ": first difference at hex digit " << at << " (model "
                  << line.substr(at, 16) << ", ours " << c.result.substr(at, 16) << ")";
  }
}

}  // namespace
