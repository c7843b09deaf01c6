// Image recognition on crafted headers: each format's signature and size
// fields, the JPEG segment walk, short and damaged bytes, and the SVG
// reader, which is asked last and only for bytes no header test took.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "ZTM/Foundation/Buffer.h"

namespace {

using VLX::GraphicsInternal::ImageBuffer;
using Bytes = std::vector<unsigned char>;

// The fake SVG reader: records the calls, answers "svg" texts with 7 x 9.
struct FakeSVG {
  // The reader is registered as a plain function pointer, so its record has to be static. The
  // count therefore carries over between tests until SetUp or a table row sets it back to 0.
  static inline int calls = 0;
  // Holds the bytes of the latest call and is not cleared by SetUp, so it means something only
  // after a call has been counted.
  static inline Bytes last;
  static bool read(const unsigned char* data, int length, int& width, int& height,
                   const VLX::Reader::IResourceProvider*) {
    // Counted before the text is judged, so a refused text still shows up as a call.
    ++calls;
    last.assign(data, data + length);
    // rfind with position 0 is a prefix test: "svg</>" passes, "abcde" does not.
    if (std::string(data, data + length).rfind("svg", 0) != 0) return false;
    width = 7;
    height = 9;
    return true;
  }
};

class ImageBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSVG::calls = 0;
    VLX::GraphicsInternal::setSVGImagePropertiesReader(&FakeSVG::read);
  }
  // Unregisters the fake so that it does not stay in force for tests outside this fixture.
  void TearDown() override { VLX::GraphicsInternal::setSVGImagePropertiesReader(nullptr); }
};

// Passes no resource provider. The buffer is handed over as a raw pointer and is not deleted here.
std::unique_ptr<ImageBuffer> recognise(const Bytes& bytes) {
  return std::unique_ptr<ImageBuffer>(ImageBuffer::createImageBuffer(
      new ZTM::Foundation::Buffer(bytes.data(), bytes.size()), nullptr));
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The length field counts itself but not the two marker bytes, hence the + 2. kJFIF's 14-byte body
// gives n = 16, written high byte first as 00 10.
Bytes segment(unsigned char marker, Bytes body) {
  const size_t n = body.size() + 2;
  return concat(
      {{0xFF, marker, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)}, body});
}

// A frame header body: precision, height, width, one component.
Bytes frame(int width, int height) {
  // Height comes before width, both high byte first: frame(640, 480) holds 01 E0 for 480 and then
  // 02 80 for 640. The 9 bytes make a segment length of 11.
  return {8,
          static_cast<unsigned char>(height >> 8),
          static_cast<unsigned char>(height),
          static_cast<unsigned char>(width >> 8),
          static_cast<unsigned char>(width),
          1,
          1,
          0x11,
          0};
}

const Bytes kSOI = {0xFF, 0xD8};
const Bytes kJFIF = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});

// Stops right after the height: 16 bytes of signature and chunk head plus two big-endian 32-bit
// sizes make 24 bytes. A width of 300 is written 00 00 01 2C.
Bytes png(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
  return b;
}

// Uses resize, so an n beyond the input's size would pad with zeros instead of cutting.
Bytes prefix(Bytes bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

struct Case {
  const char* name;
  Bytes bytes;
  // As the rows show, 1 is BMP, 2 GIF, 3 JPEG, 4 SVG and 5 PNG. A row of type 0 is checked for a
  // null result, so its width and height are not read.
  int type, width, height;  // type 0: not recognised
  bool svgAsked;
};

// The cut rows sit one byte below what each format needs: 23 of 24 bytes for PNG, 25 of 26 for
// BMP, 9 of 10 for GIF. In the row without resynchronisation the bytes 00 00 00 02 are walked as a
// segment of length 2, although they lack the 0xFF, and the walk lands on the frame behind them.
TEST_F(ImageBufferTest, HeaderTable) {
  Bytes bmp = {'B', 'M'};
  bmp.resize(26, 0);
  // BMP sizes are little-endian: 20 03 at offset 18 is 0x0320.
  bmp[18] = 0x20, bmp[19] = 0x03;                                  // 800
  // 0xFFFFFF9C read as a signed number. The BMP row expects the sign to be kept, so the height is
  // not made positive.
  bmp[22] = 0x9C, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0xFF;  // -100 (top-down)
  Bytes pngNoIHDR = png(5, 6);
  // Damages the chunk name and leaves the signature whole, so the signature alone must not be
  // enough.
  pngNoIHDR[12] = 'X';
  const Case kCases[] = {
      {"PNG", png(300, 200), 5, 300, 200, false},
      {"PNG signature only", prefix(png(1, 1), 8), 0, 0, 0, true},
      {"PNG without IHDR", pngNoIHDR, 0, 0, 0, true},
      {"PNG cut before its height", prefix(png(1, 1), 23), 0, 0, 0, true},
      {"BMP", bmp, 1, 800, -100, false},
      {"BMP cut", prefix(bmp, 25), 0, 0, 0, true},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00}, 2, 320, 240, false},
      {"GIF cut", {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0}, 0, 0, 0, true},
      {"JPEG", concat({kSOI, kJFIF, segment(0xC0, frame(640, 480)), {0xFF, 0xD9}}), 3, 640, 480,
       false},
      {"JPEG progressive", concat({kSOI, kJFIF, segment(0xC2, frame(33, 44))}), 3, 33, 44, false},
      {"JPEG with EXIF first",
       concat({kSOI, segment(0xE1, {'E', 'x', 'i', 'f', 0, 0}), segment(0xC0, frame(5, 6))}), 3, 5,
       6, false},
      {"JPEG DHT before the frame",
       concat({kSOI, kJFIF, segment(0xC4, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}),
               segment(0xDB, Bytes(65, 1)), segment(0xC0, frame(123, 45))}),
       3, 123, 45, false},
      {"JPEG DAC and JPG markers skipped",
       concat({kSOI, kJFIF, segment(0xCC, frame(1, 1)), segment(0xC8, frame(2, 2)),
               segment(0xC1, frame(3, 4))}),
       3, 3, 4, false},
      {"JPEG without APPn", concat({kSOI, segment(0xDB, Bytes(65, 1)), segment(0xC0, frame(9, 9))}),
       0, 0, 0, true},
      {"JPEG scan before a frame",
       concat({kSOI, kJFIF, segment(0xDA, Bytes(10, 0)), segment(0xC0, frame(9, 9))}), 0, 0, 0,
       true},
      {"JPEG frame cut", concat({kSOI, kJFIF, Bytes{0xFF, 0xC0, 0x00, 0x11, 8, 1}}), 0, 0, 0, true},
      {"JPEG short frame length",
       concat({kSOI, kJFIF, Bytes{0xFF, 0xC0, 0x00, 0x07, 8, 0, 1, 0, 1, 1, 1}}), 0, 0, 0, true},
      {"JPEG first segment past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0}, 0, 0, 0, true},
      {"JPEG of 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, 0, 0, 0, true},
      {"JPEG walk without resynchronisation",
       concat({kSOI, kJFIF, Bytes{0x00, 0x00, 0x00, 0x02}, segment(0xC0, frame(8, 8))}), 3, 8, 8,
       false},
      {"three bytes", {'s', 'v', 'g'}, 4, 7, 9, true},
      {"SVG text", {'s', 'v', 'g', ' ', '<', '/', '>'}, 4, 7, 9, true},
      {"nothing known", {'a', 'b', 'c', 'd', 'e'}, 0, 0, 0, true},
  };
  for (const Case& c : kCases) {
    // SetUp runs once for the whole table, so each row has to start its own count.
    FakeSVG::calls = 0;
    const auto image = recognise(c.bytes);
    ASSERT_EQ(image != nullptr, c.type != 0) << c.name;
    if (image) {
      EXPECT_EQ(image->getType(), c.type) << c.name;
      EXPECT_EQ(image->getWidth(), c.width) << c.name;
      EXPECT_EQ(image->getHeight(), c.height) << c.name;
      // The image keeps the whole input, not just the header bytes that were examined.
      EXPECT_EQ(image->getData()->getLength(), c.bytes.size()) << c.name;
    }
    EXPECT_EQ(FakeSVG::calls, c.svgAsked ? 1 : 0) << c.name;
    // Without a call, last would still hold an earlier row's bytes.
    if (c.svgAsked) {
      EXPECT_EQ(FakeSVG::last, c.bytes) << c.name;
    }
  }
}

TEST_F(ImageBufferTest, EmptyAndNullData) {
  EXPECT_EQ(ImageBuffer::createImageBuffer(nullptr, nullptr), nullptr);
  // The empty buffer is freed (the leak checker would say otherwise).
  EXPECT_EQ(ImageBuffer::createImageBuffer(new ZTM::Foundation::Buffer(), nullptr), nullptr);
  // Neither the null nor the empty buffer reaches the SVG reader, unlike other unrecognised bytes.
  EXPECT_EQ(FakeSVG::calls, 0);
  // Goes round createImageBuffer to see a failed read on the object itself: it reports false and
  // the type stays 0.
  ImageBuffer unread(new ZTM::Foundation::Buffer());
  EXPECT_FALSE(unread.readProperties(nullptr));
  EXPECT_EQ(unread.getType(), 0);
}

TEST_F(ImageBufferTest, WithoutAnSVGReaderNothingIsSVG) {
  // Undoes what SetUp registered. A null reader has to be tolerated, and the header formats must
  // go on working without it.
  VLX::GraphicsInternal::setSVGImagePropertiesReader(nullptr);
  EXPECT_EQ(recognise({'s', 'v', 'g', '!'}), nullptr);
  EXPECT_NE(recognise(png(1, 2)), nullptr);
}

}  // namespace
