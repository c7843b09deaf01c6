// JPEG 2000 over openjpeg, decoded only: JP2 files and bare codestreams.
// One component is grey, two grey and alpha, three colour (sYCC is turned
// into RGB), four colour and alpha (CMYK is turned into RGB). Subsampled
// components are stretched to the image grid; samples of other precisions
// are scaled to 8 bits. A codestream without its end marker is refused as
// cut short.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// Decodes a JPEG 2000 image held in memory and converts it to the kit's 8-bit pixels. The bytes
// are first checked for their end marker, then served to openjpeg through read, skip and seek
// callbacks that share one position. The image header is checked against the limits before the
// pixel decode, which allocates by it, and again afterwards. Each output pixel is then looked up
// in every component it needs and combined into grey, RGB or RGB with alpha.
constexpr uint8_t kCodestreamMark[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr OPJ_SIZE_T kStreamChunk = 1 << 16;

// Borrows the caller's bytes. The callbacks keep pos at or below size.
struct MemoryInput {
  const uint8_t* bytes;
  size_t size;
  size_t pos;
};

// openjpeg takes -1 as the end of the stream. A short read is normal: with 2 bytes left, a request
// for 4 copies and returns 2.
OPJ_SIZE_T read_memory(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* in = static_cast<MemoryInput*>(user);
  if (in->pos >= in->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t take = std::min(static_cast<size_t>(n), in->size - in->pos);
  std::memcpy(buffer, in->bytes + in->pos, take);
  in->pos += take;
  return take;
}

// Returns the distance really moved. A step back past the start fails, while a step ahead stops at
// the end: from 90 of 100 bytes, skipping 20 moves and returns 10.
OPJ_OFF_T skip_memory(OPJ_OFF_T n, void* user) {
  auto* in = static_cast<MemoryInput*>(user);
  if (n < 0) {
    const auto back = static_cast<size_t>(-n);
    if (back > in->pos) return -1;
    in->pos -= back;
    return n;
  }
  const size_t ahead = std::min(static_cast<size_t>(n), in->size - std::min(in->pos, in->size));
  in->pos += ahead;
  return static_cast<OPJ_OFF_T>(ahead);
}

// An offset equal to size is accepted; the next read then reports the end.
OPJ_BOOL seek_memory(OPJ_OFF_T offset, void* user) {
  auto* in = static_cast<MemoryInput*>(user);
  if (offset < 0 || static_cast<uint64_t>(offset) > in->size) return OPJ_FALSE;
  in->pos = static_cast<size_t>(offset);
  return OPJ_TRUE;
}

// Swallows the library's messages; failures are seen through return values instead.
void quiet(const char*, void*) {}

uint64_t big_endian(const uint8_t* p, uint32_t n) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// end is one past the last byte looked at, so even a single byte after the marker makes this
// false.
bool ends_with_eoc(const uint8_t* bytes, size_t end) {
  return end >= 2 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9;
}

// Whether the codestream ends with its end-of-codestream marker: openjpeg
// decodes a stream cut short as far as it goes, without an error.
// JP2 boxes: u32 length (1: a u64 length follows the type; 0: to the end
// of the file), 4-byte type, contents; the codestream is the "jp2c" box.
bool codestream_complete(const uint8_t* bytes, size_t size, bool bare) {
  if (bare) return ends_with_eoc(bytes, size);
  size_t pos = 0;
  while (size - pos >= 8) {
    uint64_t length = big_endian(bytes + pos, 4);
    uint64_t head = 8;
    if (length == 1) {
      if (size - pos < 16) return false;
      length = big_endian(bytes + pos + 8, 8);
      head = 16;
    } else if (length == 0) {
      length = size - pos;
    }
    // Keeps pos within size, so size - pos cannot wrap, and makes each step at least 8 bytes long,
    // so the walk ends.
    if (length < head || length > size - pos) return false;
    // The first such box decides. The two extra bytes ensure that the marker is looked for in the
    // contents, not in the box header.
    if (std::memcmp(bytes + pos + 4, "jp2c", 4) == 0)
      return length >= head + 2 && ends_with_eoc(bytes, pos + static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
  }
  return false;
}

// Owns the openjpeg objects, so that decode_jpeg2000 can return at any step. The members are
// filled one by one, hence the null checks.
struct Decoder {
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* image = nullptr;
  ~Decoder() {
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
  }
};

bool header_fits(const opj_image_t* image) {
  // Tested before the subtraction, which is unsigned and would wrap.
  if (image->x1 <= image->x0 || image->y1 <= image->y0) return false;
  const uint64_t width = image->x1 - image->x0, height = image->y1 - image->y0;
  if (!ImageLimits::fits(width, height) || width * height > ImageLimits::kMaxJpeg2000Pixels)
    return false;
  if (image->numcomps == 0 || image->numcomps > ImageLimits::kMaxSamplesPerPixel) return false;
  for (uint32_t c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    // sample() relies on these bounds: it divides by dx and dy, and shifts by prec - 1, which
    // needs a precision of at least 1.
    if (comp.prec == 0 || comp.prec > ImageLimits::kMaxBitsPerSample || comp.dx == 0 ||
        comp.dy == 0)
      return false;
  }
  return true;
}

// Sample of component c at image pixel (x, y), scaled to 0-255.
uint8_t sample(const opj_image_t* image, uint32_t c, uint32_t x, uint32_t y) {
  const opj_image_comp_t& comp = image->comps[c];
  if (!comp.data || comp.w == 0 || comp.h == 0) return 0;
  // Maps the pixel to the component's own grid, then clamps it to the samples that exist. With dx
  // 2 and both origins 0, pixels 6 and 7 both read column 3.
  const uint64_t gx = (uint64_t{image->x0} + x) / comp.dx;
  const uint64_t gy = (uint64_t{image->y0} + y) / comp.dy;
  const uint64_t cx = std::min<uint64_t>(gx > comp.x0 ? gx - comp.x0 : 0, comp.w - 1);
  const uint64_t cy = std::min<uint64_t>(gy > comp.y0 ? gy - comp.y0 : 0, comp.h - 1);
  int64_t v = comp.data[cy * comp.w + cx];
  // Moves signed samples to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
  if (comp.sgnd) v += int64_t{1} << (comp.prec - 1);
  const int64_t top = (int64_t{1} << comp.prec) - 1;
  v = std::clamp<int64_t>(v, 0, top);
  if (comp.prec == 8) return static_cast<uint8_t>(v);
  // Rounds to the nearest level: a 4-bit 7 gives (1785 + 7) / 15 = 119, and the top value 15 gives
  // 255.
  return static_cast<uint8_t>((v * 255 + top / 2) / top);
}

uint8_t clamp_byte(double v) {
  // The added 0.5 turns the cast's truncation into rounding; the clamp comes first because the
  // colour conversion can leave 0-255.
  return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

}  // namespace

bool decode_jpeg2000(const uint8_t* bytes, size_t size, ImagePixels& out) {
  out.clear();
  MemoryInput input{bytes, size, 0};
  const bool codestream = size >= sizeof kCodestreamMark &&
                          std::memcmp(bytes, kCodestreamMark, sizeof kCodestreamMark) == 0;
  if (!codestream_complete(bytes, size, codestream)) return false;
  Decoder d;
  d.stream = opj_stream_create(kStreamChunk, OPJ_TRUE);
  if (!d.stream) return false;
  // No free function is given, since input lives on this stack frame. It is declared before d and
  // so outlives the stream that points to it.
  opj_stream_set_user_data(d.stream, &input, nullptr);
  opj_stream_set_user_data_length(d.stream, size);
  opj_stream_set_read_function(d.stream, read_memory);
  opj_stream_set_skip_function(d.stream, skip_memory);
  opj_stream_set_seek_function(d.stream, seek_memory);
  d.codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!d.codec) return false;
  opj_set_info_handler(d.codec, quiet, nullptr);
  opj_set_warning_handler(d.codec, quiet, nullptr);
  opj_set_error_handler(d.codec, quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(d.codec, &parameters)) return false;
  // d.image owns the header's image from here on, so a refused size still frees it.
  if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image || !header_fits(d.image))
    return false;
  if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
    return false;
  // The decoder may change the components (a palette box expands them).
  if (!header_fits(d.image)) return false;

  const opj_image_t* j = d.image;
  ImagePixels image;
  image.width = j->x1 - j->x0;
  image.height = j->y1 - j->y0;
  image.frames = 1;
  const uint64_t n = image.pixel_count();
  const uint32_t comps = j->numcomps;
  // The colour space alone is not enough: the conversions below read four components for CMYK and
  // at least three for sYCC.
  const bool cmyk = j->color_space == OPJ_CLRSPC_CMYK && comps == 4;
  const bool sycc = j->color_space == OPJ_CLRSPC_SYCC && comps >= 3;
  if (comps == 1) {
    image.make_grey_palette();
    image.pixels.resize(n);
  } else {
    image.bpp = 24;
    image.pixels.resize(n * 3);
    // The fourth CMYK component is ink, not alpha, so such an image gets no alpha channel.
    if ((comps == 2 || comps == 4) && !cmyk) image.alpha.resize(n);
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint64_t i = uint64_t{y} * image.width + x;
      if (comps == 1) {
        image.pixels[i] = sample(j, 0, x, y);
        continue;
      }
      uint8_t* p = &image.pixels[i * 3];
      if (comps == 2) {
        p[0] = p[1] = p[2] = sample(j, 0, x, y);
        image.alpha[i] = sample(j, 1, x, y);
        continue;
      }
      const uint8_t a = sample(j, 0, x, y), b = sample(j, 1, x, y), c = sample(j, 2, x, y);
      if (cmyk) {
        // k is the light that the black ink lets through. With a and the black sample both 55, red
        // is (200 * 200 + 127) / 255 = 157.
        const uint32_t k = 255 - sample(j, 3, x, y);
        p[0] = static_cast<uint8_t>(((255 - a) * k + 127) / 255);
        p[1] = static_cast<uint8_t>(((255 - b) * k + 127) / 255);
        p[2] = static_cast<uint8_t>(((255 - c) * k + 127) / 255);
        continue;
      }
      if (sycc) {
        // Chroma is centred on 128, so b = c = 128 leaves grey. With a 100, b 128 and c 178, cr is
        // 50 and red is 170.
        const double cb = b - 128.0, cr = c - 128.0;
        p[0] = clamp_byte(a + 1.402 * cr);
        p[1] = clamp_byte(a - 0.344136 * cb - 0.714136 * cr);
        p[2] = clamp_byte(a + 1.772 * cb);
      } else {
        p[0] = a;
        p[1] = b;
        p[2] = c;
      }
      if (comps == 4) image.alpha[i] = sample(j, 3, x, y);
    }
  }
  // out is filled only here; each earlier return leaves it cleared.
  out = std::move(image);
  return true;
}

}  // namespace platform::kit
