// JPEG over libjpeg: grey, colour (YCbCr or RGB) and CMYK/YCCK images are
// read; grey images are written as one-component JPEG, the others as
// YCbCr with the standard tables scaled to the quality (libjpeg's 1-100
// scale) and optimised Huffman codes. Decodes what encode_jpeg writes.
//
// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the setjmp in the function that started the work. The
// functions that call setjmp therefore hold no object with a destructor
// that the jump could skip; buffers they fill belong to their callers.
#include <algorithm>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"
#include "platform/imagekit/JpegMemoryDestination.h"

namespace platform::kit {

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  // Set when the data ended before the image did (libjpeg then pads the
  // rest and carries on).
  bool ended_early;
};

[[noreturn]] void jump_on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorJump*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings are not printed; the one for data that ends early is noted.
void note_message(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorJump*>(cinfo->err);
  if (level < 0 && err->mgr.msg_code == JWRN_JPEG_EOF) err->ended_early = true;
}
void no_output(j_common_ptr) {}

// Ends the decode when a file has more scans than any real image needs.
void limit_scans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor &&
      static_cast<uint32_t>(d->input_scan_number) > ImageLimits::kMaxJpegScans)
    jump_on_error(cinfo);
}

void init_errors(ErrorJump& err) {
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jump_on_error;
  err.mgr.emit_message = note_message;
  err.ended_early = false;
  err.mgr.output_message = no_output;
}

// What the decoder found in the header; pixels are written by read_pixels.
struct JpegShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t components = 0;  // of the output: 1 grey, 3 RGB, 4 CMYK
  bool inverted_cmyk = false;
};

// Reads the header (stage 1) or the pixels into rows (stage 2), each row
// published to shown (when set) once it is written. Returns false on any
// libjpeg error; the decompressor is destroyed either way.
bool run_decoder(const uint8_t* bytes, size_t size, JpegShape& shape, std::vector<uint8_t>* rows,
                 DecodeRows* shown = nullptr) {
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  init_errors(err);
  cinfo.err = &err.mgr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = limit_scans;
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = static_cast<long>(ImageLimits::kMaxCodecAllocation);
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!ImageLimits::fits(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      break;
    default:
      cinfo.out_color_space = JCS_RGB;
  }
  if (!rows) {
    shape.width = cinfo.image_width;
    shape.height = cinfo.image_height;
    shape.components = cinfo.out_color_space == JCS_GRAYSCALE ? 1
                       : cinfo.out_color_space == JCS_CMYK    ? 4
                                                              : 3;
    shape.inverted_cmyk = cinfo.saw_Adobe_marker;
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != shape.width || cinfo.output_height != shape.height ||
      static_cast<uint32_t>(cinfo.output_components) != shape.components) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t stride = size_t{shape.width} * shape.components;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows->data() + size_t{cinfo.output_scanline} * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    if (shown) shown->publish(cinfo.output_scanline);
  }
  // An image whose data ended before its last row is damaged (a missing
  // end marker alone is not).
  const bool complete = !err.ended_early;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return complete;
}

uint8_t cmyk_channel(uint8_t c, uint8_t k, bool inverted) {
  if (!inverted) {
    c = static_cast<uint8_t>(255 - c);
    k = static_cast<uint8_t>(255 - k);
  }
  return static_cast<uint8_t>((c * k + 127) / 255);
}

// Rows an encoder that caught up with a decode waits for at once.
constexpr uint32_t kRowsWaitedFor = 32;

// What the encoder reads: pixels (three bytes each, or one palette index
// or grey level each), alpha or null; rows that the decode still writes
// are waited for through shown.
struct EncoderRows {
  uint32_t width = 0;
  uint32_t height = 0;
  bool grey = false;
  const uint8_t* pixels = nullptr;
  const uint8_t* alpha = nullptr;
  const ImageColor* palette = nullptr;  // palette images (not grey) only
  const DecodeRows* shown = nullptr;

  // Rows [0, end) are written once this returns. An encoder that has
  // caught up with the decode waits for a batch of rows more: one wake-up
  // a batch instead of one a row.
  void wait(uint32_t end) const {
    if (!shown || shown->wait_rows(0) >= end) return;
    (void)shown->wait_rows(std::min(height, end + kRowsWaitedFor - 1));
  }
};

bool run_encoder(const EncoderRows& image, uint32_t quality, const ImageColor* onto,
                 JpegMemoryDestination& dest, std::vector<uint8_t>& row) {
  jpeg_compress_struct cinfo;
  ErrorJump err;
  std::memset(&cinfo, 0, sizeof cinfo);
  init_errors(err);
  cinfo.err = &err.mgr;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  f_jpeg_memory_dest(&cinfo, dest);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = image.grey ? 1 : 3;
  cinfo.in_color_space = image.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, static_cast<int>(quality), TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  if (onto) {
    // Each row blended into row before it is written.
    while (cinfo.next_scanline < cinfo.image_height) {
      const uint64_t first = uint64_t{cinfo.next_scanline} * image.width;
      image.wait(cinfo.next_scanline + 1);
      blend_rgb_onto(&image.pixels[first * 3], &image.alpha[first], image.width, *onto, row.data());
      JSAMPROW line = row.data();
      jpeg_write_scanlines(&cinfo, &line, 1);
    }
  } else if (!image.palette) {
    // The rows as they lie: the compressor only reads them.
    const size_t stride = size_t{image.width} * (image.grey ? 1 : 3);
    constexpr uint32_t kRowsAtOnce = 16;
    JSAMPROW lines[kRowsAtOnce];
    while (cinfo.next_scanline < cinfo.image_height) {
      const uint32_t y = cinfo.next_scanline;
      const uint32_t n = std::min(kRowsAtOnce, cinfo.image_height - y);
      image.wait(y + n);
      for (uint32_t i = 0; i < n; ++i)
        lines[i] = const_cast<JSAMPROW>(&image.pixels[(size_t{y} + i) * stride]);
      jpeg_write_scanlines(&cinfo, lines, n);
    }
  } else {
    // A palette image: each row expanded to colours first.
    while (cinfo.next_scanline < cinfo.image_height) {
      const uint64_t first = uint64_t{cinfo.next_scanline} * image.width;
      for (uint32_t x = 0; x < image.width; ++x) {
        const ImageColor& c = image.palette[image.pixels[first + x]];
        row[3 * x] = c.r;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.b;
      }
      JSAMPROW line = row.data();
      jpeg_write_scanlines(&cinfo, &line, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The JPEG of rows into out (out is empty on failure).
bool encode_rows(const EncoderRows& rows, uint32_t quality, const ImageColor* onto,
                 std::vector<uint8_t>& out) {
  std::vector<uint8_t> row(size_t{rows.width} * (rows.grey ? 1 : 3));
  JpegMemoryDestination dest;
  if (!run_encoder(rows, quality, onto, dest, row)) return false;
  out.assign(dest.buffer, dest.buffer + dest.size);
  return true;
}

}  // namespace

bool decode_jpeg(const uint8_t* bytes, size_t size, ImagePixels& out, DecodeRows* shown) {
  out.clear();
  JpegShape shape;
  if (!run_decoder(bytes, size, shape, nullptr)) return false;
  std::vector<uint8_t> rows(uint64_t{shape.width} * shape.height * shape.components);
  // Colour rows are the image's own pixels: they are shown as they come.
  if (shape.components != 3) shown = nullptr;
  const ShownBuffers kept(shown, &rows, nullptr);
  if (shown) shown->show(ShownRows{shape.width, shape.height, rows.data(), nullptr});
  if (!run_decoder(bytes, size, shape, &rows, shown)) return false;
  ImagePixels image;
  image.width = shape.width;
  image.height = shape.height;
  image.frames = 1;
  if (shape.components == 1) {
    image.make_grey_palette();
    image.pixels = std::move(rows);
  } else if (shape.components == 3) {
    image.bpp = 24;
    image.pixels = std::move(rows);
  } else {
    image.bpp = 24;
    const uint64_t n = image.pixel_count();
    image.pixels.resize(n * 3);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* p = &rows[i * 4];
      for (uint32_t c = 0; c < 3; ++c)
        image.pixels[i * 3 + c] = cmyk_channel(p[c], p[3], shape.inverted_cmyk);
    }
  }
  out = std::move(image);
  return true;
}

bool encode_jpeg(const ImagePixels& image, uint32_t quality, std::vector<uint8_t>& out,
                 const ImageColor* onto) {
  out.clear();
  if (!image.valid() || quality < 1 || quality > 100) return false;
  EncoderRows rows;
  rows.width = image.width;
  rows.height = image.height;
  rows.grey = image.grey();
  rows.pixels = image.pixels.data();
  rows.alpha = image.alpha.empty() ? nullptr : image.alpha.data();
  if (!rows.grey && image.paletted()) rows.palette = image.palette.data();
  if (image.alpha.empty() || image.bpp != 24) onto = nullptr;
  return encode_rows(rows, quality, onto, out);
}

bool encode_shown_jpeg(const DecodeRows& shown, const ShownRows& shape, uint32_t quality,
                       std::vector<uint8_t>& out, const ImageColor* onto) {
  out.clear();
  if (shape.width == 0 || shape.height == 0 || quality < 1 || quality > 100) return false;
  EncoderRows rows;
  rows.width = shape.width;
  rows.height = shape.height;
  rows.pixels = shape.rgb;
  rows.alpha = shape.alpha;
  rows.shown = &shown;
  if (!shape.alpha) onto = nullptr;
  return encode_rows(rows, quality, onto, out);
}

}  // namespace platform::kit
