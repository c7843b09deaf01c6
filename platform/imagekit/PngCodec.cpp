// PNG over libpng. Reading: palette images keep their indices (2-bit ones
// become 4-bit), with per-entry transparency (tRNS) as an alpha channel;
// opaque grey images become 8-bit grey; grey with alpha or a transparent
// grey level, and all colour images, become 24-bit (with an alpha channel
// when the file has alpha or tRNS); 16-bit samples are scaled to 8 bits;
// gamma and colour profiles are not applied. Writing: see encode_png.
// Decodes what encode_png writes.
//
// libpng reports errors by longjmp to the setjmp of the function that
// started the work; those functions hold no object with a destructor that
// the jump could skip (the rows they fill belong to their callers).
#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// Text, profile and other ancillary chunks libpng keeps at most this big.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct MemoryInput {
  const uint8_t* bytes;
  size_t size;
  size_t pos;
};

void read_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (n > in->size - in->pos) png_error(png, "truncated");
  std::memcpy(out, in->bytes + in->pos, n);
  in->pos += n;
}

void write_memory(png_structp png, png_bytep bytes, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), bytes, bytes + n);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

void flush_memory(png_structp) {}
void no_warning(png_structp, png_const_charp) {}
[[noreturn]] void jump_on_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// What the header says and how the rows are laid out after the
// transformations chosen.
struct PngShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;  // per pixel after the transformations
  uint32_t bit_depth = 0;
  int color_type = 0;
  bool palette_alpha = false;  // palette with tRNS
  bool grey_opaque = false;    // grey without alpha or tRNS
  bool interlaced = false;
  std::vector<ImageColor>* palette = nullptr;
};

// Where stage 2 splits the rows of a non-interlaced image of four
// channels, one row at a time through row (width x 4 bytes): the colour
// into colour (width x height x 3 bytes), the alpha into alpha (width x
// height), so that the whole image is never held with its four channels.
struct SplitRows {
  std::vector<uint8_t>* row = nullptr;
  std::vector<uint8_t>* colour = nullptr;
  std::vector<uint8_t>* alpha = nullptr;
  DecodeRows* shown = nullptr;  // told each row once it is split, when set
};

// Stage 1 (rows and split null): reads the header, chooses the
// transformations and fills shape and the palette. Stage 2: reads the
// pixels into rows, or splits them as split says.
bool run_decoder(MemoryInput input, PngShape& shape, std::vector<uint8_t>* rows,
                 std::vector<png_bytep>* pointers, const SplitRows* split = nullptr) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, no_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, read_memory);
  png_set_user_limits(png, ImageLimits::kMaxSide, ImageLimits::kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, &interlace, nullptr, nullptr);
  if (!ImageLimits::fits(width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (depth == 16) png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    if (depth < 8) png_set_packing(png);
  } else if (color_type == PNG_COLOR_TYPE_GRAY && !has_trns) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  } else {
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    if (has_trns) png_set_tRNS_to_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t channels = png_get_channels(png, info);
  if (!rows && !split) {
    shape.interlaced = interlace != PNG_INTERLACE_NONE;
    shape.width = width;
    shape.height = height;
    shape.channels = channels;
    shape.bit_depth = static_cast<uint32_t>(depth);
    shape.color_type = color_type;
    shape.grey_opaque = color_type == PNG_COLOR_TYPE_GRAY && !has_trns;
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
      png_colorp colors = nullptr;
      int count = 0;
      if (!png_get_PLTE(png, info, &colors, &count) || count <= 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
      }
      png_bytep alphas = nullptr;
      int alpha_count = 0;
      if (has_trns) png_get_tRNS(png, info, &alphas, &alpha_count, nullptr);
      auto& palette = *shape.palette;
      for (int i = 0; i < count && i < 256; ++i) {
        const uint8_t a = alphas && i < alpha_count ? alphas[i] : 255;
        palette[static_cast<size_t>(i)] =
            ImageColor{colors[i].red, colors[i].green, colors[i].blue, a};
        if (a != 255) shape.palette_alpha = true;
      }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  if (channels != shape.channels || png_get_rowbytes(png, info) != size_t{width} * channels ||
      (split && (channels != 4 || interlace != PNG_INTERLACE_NONE ||
                 split->row->size() != size_t{width} * 4 ||
                 split->colour->size() != size_t{width} * height * 3 ||
                 split->alpha->size() != size_t{width} * height))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (split) {
    for (uint32_t y = 0; y < height; ++y) {
      png_read_row(png, split->row->data(), nullptr);
      const uint8_t* from = split->row->data();
      uint8_t* colour = split->colour->data() + size_t{y} * width * 3;
      uint8_t* alpha = split->alpha->data() + size_t{y} * width;
      // Four bytes stored for each pixel's three: the fourth lands where
      // the next pixel's colour goes, so the last one is stored apart.
      for (uint32_t x = 0; x + 1 < width; ++x, from += 4) {
        std::memcpy(colour + 3 * size_t{x}, from, 4);
        alpha[x] = from[3];
      }
      std::memcpy(colour + 3 * (size_t{width} - 1), from, 3);
      alpha[width - 1] = from[3];
      if (split->shown) split->shown->publish(y + 1);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  for (uint32_t y = 0; y < height; ++y)
    (*pointers)[y] = rows->data() + size_t{y} * width * channels;
  png_read_image(png, pointers->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Writes the image; rows are filled by the caller in the layout that
// color_type and depth say.
bool run_encoder(const ImagePixels& image, int color_type, int depth,
                 const std::vector<png_color>& colors, const std::vector<png_byte>& alphas,
                 std::vector<png_bytep>& pointers, std::vector<uint8_t>& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, no_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, write_memory, flush_memory);
  png_set_IHDR(png, info, image.width, image.height, depth, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    if (!alphas.empty())
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  if (depth < 8) png_set_packing(png);
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool decode_png(const uint8_t* bytes, size_t size, ImagePixels& out, DecodeRows* shown) {
  out.clear();
  std::vector<ImageColor> palette(256, ImageColor{0, 0, 0, 255});
  PngShape shape;
  shape.palette = &palette;
  if (!run_decoder(MemoryInput{bytes, size, 0}, shape, nullptr, nullptr)) return false;
  const uint64_t n = uint64_t{shape.width} * shape.height;
  if (shape.channels == 4 && !shape.interlaced) {
    // Colour and alpha split as the rows come.
    ImagePixels image;
    image.width = shape.width;
    image.height = shape.height;
    image.frames = 1;
    image.bpp = 24;
    image.pixels.resize(n * 3);
    image.alpha.resize(n);
    std::vector<uint8_t> row(size_t{shape.width} * 4);
    const ShownBuffers kept(shown, &image.pixels, &image.alpha);
    if (shown)
      shown->show(ShownRows{shape.width, shape.height, image.pixels.data(), image.alpha.data()});
    const SplitRows split{&row, &image.pixels, &image.alpha, shown};
    if (!run_decoder(MemoryInput{bytes, size, 0}, shape, nullptr, nullptr, &split)) return false;
    out = std::move(image);
    return true;
  }
  std::vector<uint8_t> rows(n * shape.channels);
  std::vector<png_bytep> pointers(shape.height);
  if (!run_decoder(MemoryInput{bytes, size, 0}, shape, &rows, &pointers)) return false;

  ImagePixels image;
  image.width = shape.width;
  image.height = shape.height;
  image.frames = 1;
  if (shape.color_type == PNG_COLOR_TYPE_PALETTE && shape.channels == 1) {
    image.bpp = shape.bit_depth <= 1 ? 1 : shape.bit_depth <= 4 ? 4 : 8;
    image.palette.assign(palette.begin(), palette.begin() + (ptrdiff_t{1} << image.bpp));
    const uint32_t limit = 1u << image.bpp;
    for (uint8_t& index : rows)
      if (index >= limit) index = 0;
    if (shape.palette_alpha) {
      image.alpha.resize(n);
      for (uint64_t i = 0; i < n; ++i) image.alpha[i] = image.palette[rows[i]].a;
    }
    for (ImageColor& c : image.palette) c.a = 255;
    image.pixels = std::move(rows);
  } else if (shape.grey_opaque && shape.channels == 1) {
    image.make_grey_palette();
    image.pixels = std::move(rows);
  } else if (shape.channels == 3 || shape.channels == 4) {
    image.bpp = 24;
    if (shape.channels == 3) {
      image.pixels = std::move(rows);
    } else {
      image.pixels.resize(n * 3);
      image.alpha.resize(n);
      for (uint64_t i = 0; i < n; ++i) {
        std::memcpy(&image.pixels[i * 3], &rows[i * 4], 3);
        image.alpha[i] = rows[i * 4 + 3];
      }
    }
  } else {
    return false;
  }
  out = std::move(image);
  return true;
}

bool encode_png(const ImagePixels& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!image.valid()) return false;
  const bool has_alpha = !image.alpha.empty();
  const bool grey = image.grey();
  const uint64_t n = image.pixel_count();
  int color_type = 0;
  int depth = 8;
  uint32_t channels = 0;
  std::vector<png_color> colors;
  std::vector<png_byte> alphas;
  std::vector<uint8_t> rows;
  if (image.paletted() && !has_alpha && (!grey || image.trans_index >= 0)) {
    color_type = PNG_COLOR_TYPE_PALETTE;
    depth = static_cast<int>(image.bpp);
    channels = 1;
    uint32_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
    if (image.trans_index > static_cast<int32_t>(highest))
      highest = static_cast<uint32_t>(image.trans_index);
    colors.resize(highest + 1);
    for (uint32_t i = 0; i <= highest; ++i)
      colors[i] = png_color{image.palette[i].r, image.palette[i].g, image.palette[i].b};
    if (image.trans_index >= 0) {
      alphas.assign(static_cast<size_t>(image.trans_index) + 1, 255);
      alphas[static_cast<size_t>(image.trans_index)] = 0;
    }
    rows = image.pixels;
  } else if (grey) {
    color_type = has_alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    channels = has_alpha ? 2 : 1;
    rows.resize(n * channels);
    for (uint64_t i = 0; i < n; ++i) {
      rows[i * channels] = image.pixels[i];
      if (has_alpha) rows[i * 2 + 1] = image.alpha[i];
    }
  } else {
    color_type = has_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    channels = has_alpha ? 4 : 3;
    rows.resize(n * channels);
    for (uint64_t i = 0; i < n; ++i) {
      ImageColor c;
      if (image.paletted()) {
        c = image.palette[image.pixels[i]];
      } else {
        c = ImageColor{image.pixels[i * 3], image.pixels[i * 3 + 1], image.pixels[i * 3 + 2], 255};
      }
      uint8_t* p = &rows[i * channels];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (has_alpha) p[3] = image.alpha[i];
    }
  }
  std::vector<png_bytep> pointers(image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    pointers[y] = rows.data() + uint64_t{y} * image.width * channels;
  if (!run_encoder(image, color_type, depth, colors, alphas, pointers, out)) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace platform::kit
