// libFuzzer target for the image kit's decoders: the input is decoded with
// the type detected and as each type in turn, and a decoded image of
// modest size goes through the pixel operations and every encoder. Any
// crash, leak or sanitizer report is a fault, and so is a size read from
// the header that differs from the decoded size, a colour count that does
// not stop one past its limit, or a decode whose rows are shown that gives
// another result, or whose shown rows encode otherwise than the image.
//
// Run with a memory cap, e.g.
//   image_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/image
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imagekit/DecodeRows.h"
#include "platform/imagekit/Image.h"

namespace {

// Larger images are decoded but not worked on, to keep runs fast.
constexpr uint64_t kWorkedPixels = 1 << 16;

void work_on(platform::Image image) {
  if (uint64_t{image.GetWidth()} * image.GetHeight() > kWorkedPixels) return;
  const uint32_t colours = image.CountColors(UINT32_MAX);
  if (image.CountColors(16) != std::min(colours, 17u)) __builtin_trap();
  std::vector<uint8_t> out;
  for (int32_t type :
       {platform::kImageBmp, platform::kImageGif, platform::kImageJpeg, platform::kImagePng}) {
    // Every operation may refuse what the input became: only crashes count.
    (void)image.Encode(out, type);
    platform::Image back;
    (void)back.Decode(out.data(), out.size(), type);
  }
  platform::Image reduced = image;
  (void)reduced.DecreaseBpp(8, true, 255);
  (void)reduced.Resample(image.GetWidth() / 2 + 1, image.GetHeight() / 3 + 1, 0);
  (void)reduced.Expand(reduced.GetWidth() + 3, reduced.GetHeight() + 2, platform::ImageColor{});
  (void)image.IncreaseBpp(24);
  image.AlphaStrip();
  (void)image.Encode(out, platform::kImageGif);
}

// The decode again with its rows shown: the same result, and shown rows
// that stay readable whatever the result (the encode reads every one).
void decode_shown(const uint8_t* data, size_t size, const platform::Image& image, bool valid) {
  platform::DecodeRows rows(nullptr);
  platform::Image shown_image;
  const bool shown_valid = shown_image.Decode(data, size, platform::kImageNone, &rows);
  rows.end(shown_valid);
  if (shown_valid != valid || shown_image.GetWidth() != image.GetWidth()) __builtin_trap();
  platform::ShownRows shape;
  if (!rows.wait_shown(shape) || uint64_t{shape.width} * shape.height > kWorkedPixels) return;
  const platform::ImageColor white{255, 255, 255, 255};
  std::vector<uint8_t> from_rows;
  std::vector<uint8_t> from_image;
  if (!platform::f_encode_shown_jpeg(rows, shape, 75, &white, from_rows)) __builtin_trap();
  if (valid && (!image.EncodeJpegOnto(from_image, 75, white) || from_rows != from_image))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Image image;
  const bool valid = image.Decode(data, size, platform::kImageNone);
  decode_shown(data, size, image, valid);
  if (valid) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (platform::f_read_image_size(data, size, width, height) &&
        (width != image.GetWidth() || height != image.GetHeight()))
      __builtin_trap();
    work_on(image);
  }
  for (int32_t type = platform::kImageBmp; type <= platform::kImageJpeg2000; ++type) {
    platform::Image forced;
    (void)forced.Decode(data, size, type);
  }
  return 0;
}
