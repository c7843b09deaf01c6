// The lossless JPEG clean-up: the DCT coefficients copied into a new file
// with optimised Huffman tables and no markers of the source.
//
// libjpeg reports errors by a long jump back into the transcoder; the
// transcoder is plain C between its setjmp and the end of the work, so the
// jump crosses no C++ object.
#include <setjmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "converter/importers/SourceCleaning.h"
#include "platform/imagekit/JpegMemoryDestination.h"

namespace {

// The largest image the cleaner takes on, in pixels: the coefficients of a
// larger one would cost libjpeg hundreds of megabytes, whatever the size
// of the file that declares it.
constexpr unsigned long long kMaxCleanPixels = 36000000ULL;

// Where both libjpeg objects jump back to, with the message of the error.
struct Jumper {
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct ErrorManager {
  jpeg_error_mgr base;  // first: libjpeg sees only this part
  Jumper* jumper;
};

void error_exit(j_common_ptr info) {
  Jumper* jumper = reinterpret_cast<ErrorManager*>(info->err)->jumper;
  jumper->message[0] = 0;
  (*info->err->format_message)(info, jumper->message);
  longjmp(jumper->jump, 1);
}

// A warning (damaged or truncated data) ends the clean-up too: the image is
// kept as it was rather than rewritten from guessed data.
void emit_message(j_common_ptr info, int level) {
  if (level < 0) error_exit(info);
}

enum ETranscode { TRANSCODE_OK, TRANSCODE_FAILED, TRANSCODE_TOO_LARGE };

// Reads the JPEG in input and writes its coefficients to output (the
// caller's, which frees what it holds whatever the result).
// message: libjpeg's message when the image is damaged (else left empty).
ETranscode transcode(const unsigned char* input, unsigned long size,
                     platform::JpegMemoryDestination& output, std::string& message) {
  jpeg_decompress_struct source;
  jpeg_compress_struct target;
  Jumper jumper;
  ErrorManager source_errors;
  ErrorManager target_errors;
  std::memset(&source, 0, sizeof(source));
  std::memset(&target, 0, sizeof(target));
  jumper.message[0] = 0;
  source_errors.jumper = &jumper;
  target_errors.jumper = &jumper;
  source.err = jpeg_std_error(&source_errors.base);
  source_errors.base.error_exit = error_exit;
  source_errors.base.emit_message = emit_message;
  target.err = jpeg_std_error(&target_errors.base);
  target_errors.base.error_exit = error_exit;
  target_errors.base.emit_message = emit_message;
  // volatile: read after a long jump.
  volatile bool source_made = false;
  volatile bool target_made = false;
  volatile ETranscode result = TRANSCODE_FAILED;
  if (setjmp(jumper.jump)) {
    if (jumper.message[0]) message = jumper.message;
    if (target_made) jpeg_destroy_compress(&target);
    if (source_made) jpeg_destroy_decompress(&source);
    return result;
  }
  jpeg_create_decompress(&source);
  source_made = true;
  jpeg_create_compress(&target);
  target_made = true;
  target.err->trace_level = 0;
  source.err->trace_level = target.err->trace_level;
  source.mem->max_memory_to_use = target.mem->max_memory_to_use;
  target.optimize_coding = TRUE;
  jpeg_mem_src(&source, input, size);
  platform::f_jpeg_memory_dest(&target, output);
  jpeg_read_header(&source, TRUE);
  if (static_cast<unsigned long long>(source.image_width) * source.image_height > kMaxCleanPixels) {
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    return TRANSCODE_TOO_LARGE;
  }
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
  jpeg_copy_critical_parameters(&source, &target);
  jpeg_write_coefficients(&target, coefficients);
  jpeg_finish_compress(&target);
  jpeg_finish_decompress(&source);
  jpeg_destroy_compress(&target);
  jpeg_destroy_decompress(&source);
  result = TRANSCODE_OK;
  return result;
}

}  // namespace

uint32_t f_clean_jpeg(uint8_t* bytes, uint32_t length) {
  std::string message;
  const uint32_t result = f_clean_jpeg_quiet(bytes, length, message);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  return result;
}

uint32_t f_clean_jpeg_quiet(uint8_t* bytes, uint32_t length, std::string& message) {
  message.clear();
  if (!bytes || length == 0) return 0;
  platform::JpegMemoryDestination output;
  const ETranscode done = transcode(bytes, length, output, message);
  uint32_t result = 0;
  if (done == TRANSCODE_OK && output.buffer && output.size < length) {
    std::memcpy(bytes, output.buffer, output.size);
    result = static_cast<uint32_t>(output.size);
  }
  return result;
}
