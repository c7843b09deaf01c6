// The codecs, resampler and quantiser behind Image (internal to the kit).
//
// Decoders: fill out (replaced) from the bytes and return true, or return
// false with out empty. They check sizes against ImageLimits before they
// allocate and never read outside [bytes, bytes + size).
// Encoders: fill out (replaced) and return true, or return false with out
// empty. The image must be valid; its invariants are those of ImagePixels.
//
// Thread safety: no shared state; every call works on its own arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imagekit/DecodeRows.h"
#include "platform/imagekit/ImagePixels.h"

namespace platform::kit {

// The buffers a decoder showed, handed to shown when the decode fails
// (they are empty by then when it succeeded: moved into the image).
class ShownBuffers {
 public:
  ShownBuffers(DecodeRows* shown, std::vector<uint8_t>* rgb, std::vector<uint8_t>* alpha)
      : shown_(shown), rgb_(rgb), alpha_(alpha) {}
  ~ShownBuffers() {
    if (shown_)
      shown_->keep(std::move(*rgb_), alpha_ ? std::move(*alpha_) : std::vector<uint8_t>());
  }
  ShownBuffers(const ShownBuffers&) = delete;
  ShownBuffers& operator=(const ShownBuffers&) = delete;

 private:
  DecodeRows* const shown_;
  std::vector<uint8_t>* const rgb_;
  std::vector<uint8_t>* const alpha_;
};

[[nodiscard]] bool decode_bmp(const uint8_t* bytes, size_t size, ImagePixels& out);
[[nodiscard]] bool decode_gif(const uint8_t* bytes, size_t size, ImagePixels& out);
// shown (JPEG and PNG): told the rows as they are decoded (see DecodeRows),
// for the layouts decoded in place; never ended here.
[[nodiscard]] bool decode_jpeg(const uint8_t* bytes, size_t size, ImagePixels& out,
                               DecodeRows* shown = nullptr);
[[nodiscard]] bool decode_png(const uint8_t* bytes, size_t size, ImagePixels& out,
                              DecodeRows* shown = nullptr);
[[nodiscard]] bool decode_tiff(const uint8_t* bytes, size_t size, ImagePixels& out);
bool decode_jpeg2000(const uint8_t* bytes, size_t size, ImagePixels& out);

// Palette images keep their depth, 24-bit images stay 24-bit; alpha is not
// written.
[[nodiscard]] bool encode_bmp(const ImagePixels& image, std::vector<uint8_t>& out);
// A palette image only; the transparent index is written.
[[nodiscard]] bool encode_gif(const ImagePixels& image, std::vector<uint8_t>& out);
// Grey images as one-component JPEG, the others as colour; quality 1-100.
// onto: a true-colour image's rows blended onto that colour by their
// alpha (blend_rgb_onto) as they are written; ignored without alpha.
[[nodiscard]] bool encode_jpeg(const ImagePixels& image, uint32_t quality,
                               std::vector<uint8_t>& out, const ImageColor* onto = nullptr);
// The same of shown rows (true colour), each row read once the decode has
// written it: what encode_jpeg gives of the decoded image.
[[nodiscard]] bool encode_shown_jpeg(const DecodeRows& rows, const ShownRows& shape,
                                     uint32_t quality, std::vector<uint8_t>& out,
                                     const ImageColor* onto = nullptr);
// Palette images as palette PNG (the transparent index as tRNS), grey as
// grey, 24-bit as RGB; with an alpha channel as grey or RGB with alpha.
[[nodiscard]] bool encode_png(const ImagePixels& image, std::vector<uint8_t>& out);

// Replaces a 24-bit image by an 8-bit one whose palette holds at most
// max_colors (1-256) colours; see Image::DecreaseBpp.
[[nodiscard]] bool quantize(ImagePixels& image, uint32_t max_colors, bool dither);

// Scales src to width x height into out: area average for 24-bit images,
// bilinear interpolation for the others (see Image::Resample).
[[nodiscard]] bool resample(const ImagePixels& src, uint32_t width, uint32_t height,
                            ImagePixels& out);

// Scales src to width x height into out with cubic B-spline interpolation
// (see Image::Resample, mode 2); the result is 24-bit.
[[nodiscard]] bool resample_bspline(const ImagePixels& src, uint32_t width, uint32_t height,
                                    ImagePixels& out);

// A palette image as 24-bit colour; the transparent index becomes alpha.
[[nodiscard]] bool expand_to_rgb(ImagePixels& image);

}  // namespace platform::kit
