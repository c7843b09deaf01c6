// bookdump image FILE
//   Decodes an image file with the image kit and prints one line:
//     type T width W height H bpp B frames F grey G alpha A
//   T is the kit's type number (1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 TIFF,
//   6 JPEG 2000), G and A are 1 or 0 (grey-scale image, alpha channel).
//   Exit code 0; 1 when the file cannot be read or decoded.
//
// bookdump imgfit [-gif] [-keep-png] [-keep-jpeg] [-gif-alpha] KB IN OUT
//   Converts IN as the converter converts an image for a book whose image
//   size limit is KB (64 means 64512 bytes, 0 no limit, any other KB x
//   1024): JPEG unless -gif; -keep-png keeps a PNG of at most 800 KB,
//   -keep-jpeg a JPEG within the limit, -gif-alpha lets a PNG with alpha
//   and at most 256 colours become a GIF. Writes the result to OUT and
//   prints:
//     type T bytes N
//   Exit code 0; 1 when IN cannot be read or converted or OUT written;
//   2 on bad usage.
#include "platform/imagekit/Image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ConvSubcommands.h"
#include "converter/pipeline/ImageUtils.h"

namespace {

bool read_file(const char* path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool parse_kb(const char* text, uint32_t& kb) {
  if (!*text) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (value > UINT32_MAX) return false;
  }
  kb = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int bookdump_image(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump image FILE\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!read_file(argv[0], bytes)) {
    std::fprintf(stderr, "bookdump image: %s: cannot be read\n", argv[0]);
    return 1;
  }
  platform::Image image;
  if (!image.Decode(bytes.data(), bytes.size(), platform::kImageNone)) {
    std::fprintf(stderr, "bookdump image: %s: not an image the kit decodes\n", argv[0]);
    return 1;
  }
  std::printf("type %d width %u height %u bpp %u frames %u grey %d alpha %d\n", image.GetType(),
              image.GetWidth(), image.GetHeight(), image.GetBpp(), image.GetNumFrames(),
              image.IsGrayScale() ? 1 : 0, image.AlphaIsValid() ? 1 : 0);
  return 0;
}

int bookdump_imgfit(int argc, char** argv) {
  bool gif = false, keep_png = false, keep_jpeg = false, gif_alpha = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-gif") == 0) {
      gif = true;
    } else if (std::strcmp(argv[i], "-keep-png") == 0) {
      keep_png = true;
    } else if (std::strcmp(argv[i], "-keep-jpeg") == 0) {
      keep_jpeg = true;
    } else if (std::strcmp(argv[i], "-gif-alpha") == 0) {
      gif_alpha = true;
    } else {
      break;
    }
  }
  uint32_t kb = 0;
  if (argc - i != 3 || !parse_kb(argv[i], kb)) {
    std::fprintf(stderr,
                 "usage: bookdump imgfit [-gif] [-keep-png] [-keep-jpeg] [-gif-alpha] KB IN OUT\n");
    return 2;
  }
  const char* in = argv[i + 1];
  const char* out = argv[i + 2];
  std::vector<uint8_t> bytes;
  if (!read_file(in, bytes)) {
    std::fprintf(stderr, "bookdump imgfit: %s: cannot be read\n", in);
    return 1;
  }
  int32_t type = 0;
  if (!f_convert_image_data(bytes, type, f_image_size_limit(kb), !gif, true, nullptr, nullptr,
                            gif_alpha, keep_png, keep_jpeg)) {
    std::fprintf(stderr, "bookdump imgfit: %s: cannot be converted within the limit\n", in);
    return 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "bookdump imgfit: %s: cannot be written\n", out);
    return 1;
  }
  std::printf("type %d bytes %zu\n", type, bytes.size());
  return 0;
}
