// Decoding into DecodeRows: which layouts show their rows, JPEG encodes of
// the shown rows made while the decode runs (equal to encoding the decoded
// image), and damaged files, whose rows end early and stay readable.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/imagekit/DecodeRows.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using platform::DecodeRows;
using platform::Image;
using platform::ImageColor;
using platform::ShownRows;

constexpr ImageColor kWhite{255, 255, 255, 255};
constexpr uint32_t kQualities[] = {40, 80};

std::vector<uint8_t> jpeg_of(const imagetest::Rgba& pixels, bool grey) {
  const Image image = grey ? imagetest::to_grey_image(pixels) : imagetest::to_image(pixels);
  std::vector<uint8_t> out;
  EXPECT_TRUE(image.EncodeJpeg(out, 85));
  return out;
}

// What a reader on another thread made of the rows while they were decoded.
struct Followed {
  bool valid = false;  // the decode's result, as the rows report it too
  bool shown = false;
  ShownRows shape;
  uint32_t rows_at_end = 0;
  std::vector<std::vector<uint8_t>> plain;  // one encode per quality
  std::vector<std::vector<uint8_t>> onto;   // the same on white
};

// Decodes bytes into image while another thread follows the rows and
// encodes them.
Followed decode_followed(const std::vector<uint8_t>& bytes, Image& image) {
  DecodeRows rows(nullptr);
  Followed f;
  std::thread reader([&] {
    f.shown = rows.wait_shown(f.shape);
    if (!f.shown) return;
    for (uint32_t q : kQualities) {
      f.plain.emplace_back();
      f.onto.emplace_back();
      EXPECT_TRUE(platform::f_encode_shown_jpeg(rows, f.shape, q, nullptr, f.plain.back()));
      EXPECT_TRUE(platform::f_encode_shown_jpeg(rows, f.shape, q, &kWhite, f.onto.back()));
    }
    f.rows_at_end = rows.wait_rows(f.shape.height);
  });
  const bool valid = image.Decode(bytes.data(), bytes.size(), 0, &rows);
  rows.end(valid);
  reader.join();
  f.valid = rows.wait_end();
  EXPECT_EQ(f.valid, valid);
  return f;
}

TEST(DecodeRows, ShownRowsEncodeAsTheDecodedImage) {
  const imagetest::Rgba photo = imagetest::photo(320, 410);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool shown;
    bool alpha;
  };
  const Case cases[] = {
      {"colour JPEG", jpeg_of(photo, false), true, false},
      {"PNG with alpha", imagetest::png_bytes(imagetest::with_alpha_ramp(photo), true), true, true},
      {"grey JPEG", jpeg_of(photo, true), false, false},
      {"colour PNG", imagetest::png_bytes(photo, false), false, false},
      {"interlaced PNG with alpha",
       imagetest::png_bytes(imagetest::with_alpha_ramp(photo), true, false, true), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    const Followed f = decode_followed(c.bytes, image);
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(image.AlphaIsValid(), c.alpha);
    ASSERT_EQ(f.shown, c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(f.shape.width, image.GetWidth());
    EXPECT_EQ(f.shape.height, image.GetHeight());
    EXPECT_EQ(f.shape.alpha != nullptr, c.alpha);
    EXPECT_EQ(f.rows_at_end, image.GetHeight());
    for (size_t i = 0; i < std::size(kQualities); ++i) {
      std::vector<uint8_t> plain;
      std::vector<uint8_t> onto;
      ASSERT_TRUE(image.EncodeJpeg(plain, kQualities[i]));
      ASSERT_TRUE(image.EncodeJpegOnto(onto, kQualities[i], kWhite));
      EXPECT_TRUE(f.plain[i] == plain) << kQualities[i];
      EXPECT_TRUE(f.onto[i] == onto) << kQualities[i];
    }
    // Blending on white changes the picture only where there is alpha.
    EXPECT_EQ(f.plain[0] == f.onto[0], !c.alpha);
  }
}

// A file that breaks off or is damaged after its header fails to decode.
// The reader, started before, is never left waiting: its rows end where
// the decode stopped, and reading every row then stays within memory the
// rows still own (the sanitizer builds check that).
TEST(DecodeRows, DamagedFilesEndTheRowsEarlyAndStayReadable) {
  const imagetest::Rgba photo = imagetest::photo(300, 400);
  const std::vector<uint8_t> jpeg = jpeg_of(photo, false);
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::with_alpha_ramp(photo), true);
  std::vector<uint8_t> bad_png = png;
  for (size_t i = bad_png.size() / 2; i < bad_png.size() / 2 + 64; ++i) bad_png[i] ^= 0x5A;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool stops;  // before the last row (libjpeg pads a file cut short instead)
  };
  const Case cases[] = {
      {"JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
       false},
      {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), true},
      {"PNG with damaged data", bad_png, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    const Followed f = decode_followed(c.bytes, image);
    EXPECT_FALSE(f.valid);
    EXPECT_FALSE(image.IsValid());
    ASSERT_TRUE(f.shown);
    EXPECT_EQ(f.shape.height, 400u);
    if (c.stops) {
      EXPECT_LT(f.rows_at_end, f.shape.height);
    }
    EXPECT_EQ(f.plain.size(), std::size(kQualities));
  }
}

// Files whose header is refused never show rows; the rows still end.
TEST(DecodeRows, FilesRefusedAtTheirHeaderShowNothing) {
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(40, 30), true);
  const std::vector<std::vector<uint8_t>> inputs = {
      std::vector<uint8_t>(png.begin(), png.begin() + 20),
      {0xFF, 0xD8, 0xFF},
      {},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    Image image;
    const Followed f = decode_followed(inputs[i], image);
    EXPECT_FALSE(f.valid);
    EXPECT_FALSE(f.shown);
  }
}

}  // namespace
