// Files written for the kit's decoders by code independent of the kit:
// BMP variants byte by byte from the file layout, TIFF through libtiff's
// writer and JPEG 2000 through openjpeg's encoder.
#pragma once

#include <openjpeg.h>
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/ImageSamples.h"

namespace imagetest {

// ---- BMP ---------------------------------------------------------------------------

inline void le16(std::vector<uint8_t>& out, uint32_t v) {
  // Only the low 16 bits are stored, low byte first, and higher bits drop off silently: 0x12345
  // becomes 45 23.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void le32(std::vector<uint8_t>& out, uint32_t v) {
  le16(out, v & 0xFFFF);
  le16(out, v >> 16);
}

// The fields are written as given, without checks against each other, so a caller can describe odd
// variants but must keep bits, palette and data consistent itself. Rows in data must already be
// padded and in stored order, as bmp_rows24 returns them.
struct BmpLayout {
  uint32_t header_bytes = 40;  // 12 (core), 40, 108 or 124
  int32_t width = 0;
  int32_t height = 0;  // negative: rows from the top
  uint32_t bits = 24;
  uint32_t compression = 0;  // 0, 1 RLE8, 2 RLE4, 3 masks
  // Written as it stands, not taken from palette.size(); the 12-byte header has no field for it.
  uint32_t colors_used = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint32_t> masks;    // with compression 3: red, green, blue
  std::vector<uint8_t> data;      // pixel data as stored
};

inline std::vector<uint8_t> bmp_file(const BmpLayout& s) {
  std::vector<uint8_t> out = {'B', 'M'};
  // Palette entries are three bytes after the core header and four, the last one zero, after the
  // others.
  const uint32_t entry = s.header_bytes == 12 ? 3 : 4;
  // With a 40-byte header the masks stand between header and palette; longer headers hold them
  // inside. The offset counts 12 bytes, so s.masks must then have exactly three entries.
  const uint32_t masks = s.compression == 3 && s.header_bytes == 40 ? 12 : 0;
  // Where the pixel data starts: 14 + 40 = 54 for plain 24-bit, 14 + 12 + 256 * 3 = 794 for a core
  // header with 256 colours.
  const uint32_t offset =
      14 + s.header_bytes + masks + static_cast<uint32_t>(s.palette.size()) * entry;
  le32(out, offset + static_cast<uint32_t>(s.data.size()));
  le32(out, 0);
  le32(out, offset);
  le32(out, s.header_bytes);
  if (s.header_bytes == 12) {
    // Core sizes have 16 bits, so a negative height can't be expressed here: -5 would be stored as
    // 65531.
    le16(out, static_cast<uint32_t>(s.width));
    le16(out, static_cast<uint32_t>(s.height));
    le16(out, 1);
    le16(out, s.bits);
  } else {
    le32(out, static_cast<uint32_t>(s.width));
    le32(out, static_cast<uint32_t>(s.height));
    le16(out, 1);
    le16(out, s.bits);
    le32(out, s.compression);
    le32(out, static_cast<uint32_t>(s.data.size()));
    le32(out, 2835);
    le32(out, 2835);
    le32(out, s.colors_used);
    le32(out, 0);
    // The part of a 108- or 124-byte header past its first 40 bytes, 68 or 84 bytes, zero except
    // for the masks. It is empty for a 40-byte header, which also ends the loop below at once.
    std::vector<uint8_t> rest(s.header_bytes > 40 ? s.header_bytes - 40 : 0, 0);
    for (size_t i = 0; i < s.masks.size() && 4 * i + 4 <= rest.size(); ++i)
      for (size_t k = 0; k < 4; ++k) rest[4 * i + k] = static_cast<uint8_t>(s.masks[i] >> (8 * k));
    out.insert(out.end(), rest.begin(), rest.end());
    if (masks)
      for (uint32_t m : s.masks) le32(out, m);
  }
  // Taking 0xRRGGBB from its low byte up gives the blue, green, red order that BMP stores.
  for (uint32_t c : s.palette) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c >> 16));
    if (entry == 4) out.push_back(0);
  }
  out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

// Uncompressed rows of 24-bit pixels (bottom-up unless top_down), padded.
inline std::vector<uint8_t> bmp_rows24(const Rgba& image, bool top_down) {
  std::vector<uint8_t> data;
  // Rows are rounded up to a multiple of four bytes: width 37 needs 111 and gets 112, so one zero
  // byte is added after each row.
  const size_t stride = (size_t{image.width} * 3 + 3) / 4 * 4;
  for (uint32_t k = 0; k < image.height; ++k) {
    const uint32_t y = top_down ? k : image.height - 1 - k;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      data.push_back(p[2]);
      data.push_back(p[1]);
      data.push_back(p[0]);
    }
    data.resize(data.size() + stride - size_t{image.width} * 3, 0);
  }
  return data;
}

// ---- TIFF through libtiff -----------------------------------------------------------

struct TiffLayout {
  uint16_t samples = 3;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  uint16_t bits = 8;     // 8 or 16
  uint16_t compression = COMPRESSION_NONE;
  // Zero is also TIFF's value for min-is-white, so that photometric can't be requested through
  // this field.
  uint16_t photometric = 0;  // 0: chosen from samples
  bool tiled = false;
  uint32_t directories = 1;  // the image written this many times
};

// Writes the pixels (the alpha sample unassociated) to path.
inline bool write_tiff(const std::string& path, const Rgba& image, const TiffLayout& layout) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  bool ok = true;
  // The tags are set anew on each pass because TIFFWriteDirectory ends the current directory and
  // starts one with default values.
  for (uint32_t d = 0; d < layout.directories && ok; ++d) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    const uint16_t photometric =
        layout.photometric ? layout.photometric
                           : (layout.samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    // Declares the last sample as alpha not multiplied into the colours; readers would otherwise
    // have an extra sample of unstated meaning.
    if (layout.samples == 2 || layout.samples == 4) {
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const uint32_t bytes = layout.bits / 8;
    const size_t row_bytes = size_t{image.width} * layout.samples * bytes;
    auto fill_row = [&](uint32_t y, uint8_t* row) {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = image.at(x, y);
        uint8_t values[4];
        // Grey is the red channel as it is, with no weighting of the three colours, so the source
        // should already be grey. Alpha moves from the fourth place to the second.
        if (layout.samples <= 2) {
          values[0] = p[0];
          values[1] = p[3];
        } else {
          std::memcpy(values, p, 4);
        }
        for (uint32_t s = 0; s < layout.samples; ++s) {
          uint8_t* at = row + (size_t{x} * layout.samples + s) * bytes;
          if (bytes == 1) {
            *at = values[s];
          } else {
            // Multiplying by 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and 255
            // becomes the full 65535. The value stays in host byte order, as libtiff expects from
            // its callers.
            const uint16_t wide = static_cast<uint16_t>(values[s] * 257);
            std::memcpy(at, &wide, 2);
          }
        }
      }
    };
    if (layout.tiled) {
      // TIFF requires tile sides to be multiples of 16.
      const uint32_t tile = 16;
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
      std::vector<uint8_t> row(row_bytes);
      std::vector<uint8_t> block(size_t{tile} * tile * layout.samples * bytes);
      const size_t pixel_bytes = size_t{layout.samples} * bytes;
      for (uint32_t ty = 0; ty < image.height && ok; ty += tile)
        for (uint32_t tx = 0; tx < image.width && ok; tx += tile) {
          // Tiles at the right and bottom edges are only partly covered, yet written whole.
          // Clearing first keeps pixels of the previous tile out of the rest: at width 37 the
          // third tile has 5 used columns and 11 of zeros.
          std::fill(block.begin(), block.end(), 0);
          for (uint32_t y = ty; y < ty + tile && y < image.height; ++y) {
            fill_row(y, row.data());
            for (uint32_t x = tx; x < tx + tile && x < image.width; ++x)
              std::memcpy(&block[(size_t{y - ty} * tile + (x - tx)) * pixel_bytes],
                          &row[size_t{x} * pixel_bytes], pixel_bytes);
          }
          ok = TIFFWriteTile(tif, block.data(), tx, ty, 0, 0) >= 0;
        }
    } else {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8u);
      std::vector<uint8_t> row(row_bytes);
      for (uint32_t y = 0; y < image.height && ok; ++y) {
        fill_row(y, row.data());
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
      }
    }
    // Reached with ok false after a failed tile or scanline, and then the directory is not written
    // and the outer loop ends.
    ok = ok && TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return ok;
}

// ---- JPEG 2000 through openjpeg -------------------------------------------------------

// Lossless (reversible 5/3) JPEG 2000 of the pixels: components 1 grey,
// 3 RGB or 4 RGBA; a JP2 file or a bare codestream.
inline bool write_jpeg2000(const std::string& path, const Rgba& image, uint32_t components,
                           bool jp2) {
  std::vector<opj_image_cmptparm_t> parameters(components);
  for (auto& p : parameters) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = image.width;
    p.h = image.height;
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* j = opj_image_create(components, parameters.data(),
                                    components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!j) return false;
  // The encoder takes the picture's extent from x1 and y1, which opj_image_create does not fill
  // from the component sizes.
  j->x1 = image.width;
  j->y1 = image.height;
  for (uint32_t c = 0; c < components; ++c) {
    if (components == 4 && c == 3) j->comps[c].alpha = 1;
    // Splits interleaved RGBA into one plane per component: i = 2, c = 1 reads data[9], the green
    // of the third pixel. One component takes red alone.
    for (uint32_t i = 0; i < image.width * image.height; ++i)
      j->comps[c].data[i] = image.data[i * 4 + c];
  }
  opj_cparameters_t setup;
  opj_set_default_encoder_parameters(&setup);
  setup.numresolution = 3;  // small images need few resolution levels
  setup.tcp_numlayers = 1;
  setup.tcp_rates[0] = 0;  // lossless
  setup.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  // The chain stops at the first failure, null handles included, and the calls must run in this
  // order.
  bool ok = codec && stream && opj_setup_encoder(codec, &setup, j) &&
            opj_start_compress(codec, j, stream) && opj_encode(codec, stream) &&
            opj_end_compress(codec, stream);
  // Destroying the stream closes the file, so its contents are complete only after this. Cleanup
  // runs on failure too, and a partial file may then remain at path.
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(j);
  return ok;
}

// ---- GIF -----------------------------------------------------------------------------

// A GIF with its one frame repeated `frames` times (the file as the kit
// writes it: header, screen, global colour table, optional control
// extension, then the frame up to the trailer).
inline std::vector<uint8_t> repeat_gif_frame(const std::vector<uint8_t>& gif, uint32_t frames) {
  // The top bit of byte 10 says that a global colour table exists, and its low three bits n give
  // 2^(n+1) entries of three bytes: n = 2 means 8 entries, 24 bytes.
  const size_t table = gif[10] & 0x80 ? 3u << ((gif[10] & 7) + 1) : 0;
  // The signature takes 6 bytes and the screen descriptor 7. The input must be a whole GIF ending
  // in its trailer byte, since nothing here checks its length.
  const size_t first = 13 + table;
  std::vector<uint8_t> out(gif.begin(), gif.end() - 1);
  const std::vector<uint8_t> frame(gif.begin() + static_cast<ptrdiff_t>(first), gif.end() - 1);
  // Starts at 1 because out already holds the first frame; frames of 0 or 1 both give the input
  // back.
  for (uint32_t i = 1; i < frames; ++i) out.insert(out.end(), frame.begin(), frame.end());
  out.push_back(0x3B);
  return out;
}

}  // namespace imagetest
