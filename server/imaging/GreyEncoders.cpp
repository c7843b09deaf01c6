// PNG and JPEG encoding into caller memory (see GreyEncoders.h). Both
// libraries report errors by jumping back into the encoding function, so
// these functions hold no object with a destructor across setjmp.
#include "server/imaging/GreyEncoders.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// libpng write callback: appends n bytes at the cursor of the output area.
void png_write_mem_data(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<PNG_OUT_BUF*>(png_get_io_ptr(png));
  if (!out || !out->cursor || !data || n > out->remaining) png_error(png, "Write Error");
  std::memcpy(out->cursor, data, n);
  out->cursor += n;
  out->remaining -= n;
}

// Memory needs no flushing (libpng would otherwise take the output area
// for a stdio stream).
void png_flush_mem_data(png_structp) {}

// libjpeg destination over the caller's buffer: the whole capacity is
// handed out at the start, and needing more is the library's
// buffer-too-small error.
struct MemoryDestination {
  jpeg_destination_mgr pub;
  uint8_t* buffer;
  size_t* size;
};

void init_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = *dest->size;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
  ERREXIT(cinfo, JERR_BUFFER_SIZE);
  return FALSE;
}

// Leaves the size argument holding the bytes written.
void term_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  *dest->size -= dest->pub.free_in_buffer;
}

void jpeg_memory_dest(j_compress_ptr cinfo, MemoryDestination* dest, uint8_t* buffer,
                      size_t* size) {
  dest->pub.init_destination = init_destination;
  dest->pub.empty_output_buffer = empty_output_buffer;
  dest->pub.term_destination = term_destination;
  dest->buffer = buffer;
  dest->size = size;
  cinfo->dest = &dest->pub;
}

struct JCodecError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// Returns to the encoding function instead of ending the program.
void JCodec_error_exit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<JCodecError*>(cinfo->err)->jump, 1);
}

}  // namespace

int folioLensImageUtility_rawToPNG(const uint8_t* pixels, int32_t width, int32_t height,
                                   int32_t bit_depth, int32_t stride, int invert,
                                   PNG_OUT_BUF* out) {
  // One row address per row, each stride bytes after the previous one.
  png_bytep* volatile rows = nullptr;
  if (height > 0) {
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(height)));
    if (!rows) {
      std::fputs("malloc() failed", stderr);
      return 0;
    }
    for (int32_t k = 0; k < height; ++k)
      rows[k] = const_cast<png_bytep>(pixels) + static_cast<ptrdiff_t>(k) * stride;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    std::fputs("png_create_write_struct() failed", stderr);
    std::free(rows);
    return 0;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    std::fputs("png_create_info_struct() failed", stderr);
    png_destroy_write_struct(&png, nullptr);
    std::free(rows);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    std::fputs("setjmp() failed", stderr);
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    return 0;
  }
  if (!pixels) png_error(png, "No image data");
  png_set_write_fn(png, out, png_write_mem_data, png_flush_mem_data);
  if (invert) png_set_invert_mono(png);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bit_depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::free(rows);
  return 1;
}

int folioLensImageUtility_rawToJPEG(const uint8_t* pixels, int32_t width, int32_t height,
                                    uint8_t* out, size_t* size, int colour, int quality) {
  // The library writes a byte before it looks at the room left: with no
  // room at all it would write past the buffer.
  if (!pixels || !out || !size || *size == 0) return 0;
  jpeg_compress_struct cinfo;
  JCodecError error;
  MemoryDestination dest;
  cinfo.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = JCodec_error_exit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_memory_dest(&cinfo, &dest, out, size);
  const int components = colour ? 3 : 1;
  cinfo.image_width = static_cast<JDIMENSION>(width > 0 ? width : 0);
  cinfo.image_height = static_cast<JDIMENSION>(height > 0 ? height : 0);
  cinfo.input_components = components;
  cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t row_bytes = static_cast<size_t>(cinfo.image_width) * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels) + cinfo.next_scanline * row_bytes;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}
