// The image kit: decode, probe, resample, quantise and encode JPEG, PNG,
// GIF and BMP images, and decode TIFF and JPEG 2000 images. The codecs are
// libjpeg, libpng, giflib, libtiff and openjpeg, and our own BMP reader and
// writer; none of their headers is seen above this seam.
//
// Type numbers (Decode, GetType, Encode): 1 BMP, 2 GIF, 3 JPEG, 4 PNG,
// 5 TIFF, 6 JPEG 2000; 0 none (Decode detects the type from the bytes).
// TIFF and JPEG 2000 are decoded only.
//
// What a decoded image holds: 24-bit true colour, or 1-, 4- or 8-bit
// palette indices; grey images (8-bit grey JPEG, PNG, TIFF and JPEG 2000)
// are 8-bit images whose palette is the grey ramp. An alpha channel comes
// from PNG (alpha, tRNS), TIFF and JPEG 2000 extra samples; a GIF's
// transparent colour is its transparent index. Of a GIF only the first
// frame is decoded, the frames are counted.
//
// Failure: every operation that can fail returns false and leaves the
// image as it was (a failed Decode leaves it empty and not valid). No
// exception leaves the kit; running out of memory is a failed operation.
// Decoders refuse sizes past ImageLimits before they allocate, and reject
// truncated or damaged data.
//
// Ownership: an Image owns its pixels; copies are deep. Encode fills a
// vector that the caller owns.
//
// Thread safety: each Image is used by one thread at a time; different
// Images may be decoded, changed and encoded on different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imagekit/DecodeRows.h"
#include "platform/imagekit/ImageLimits.h"
#include "platform/imagekit/ImagePixels.h"

namespace platform {

enum ImageType : int32_t {
  kImageNone = 0,
  kImageBmp = 1,
  kImageGif = 2,
  kImageJpeg = 3,
  kImagePng = 4,
  kImageTiff = 5,
  kImageJpeg2000 = 6,
};

class Image {
 public:
  // The JPEG quality an image encodes with until SetJpegQuality.
  static constexpr uint32_t kDefaultJpegQuality = 90;

  // An empty image (not valid).
  Image() = default;
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;

  // Decodes the bytes as an image of the given type (0: the type the bytes
  // show). True when the image is valid afterwards. shown: told the rows as
  // they are decoded, when the layout allows (see DecodeRows); the caller
  // ends it.
  [[nodiscard]] bool Decode(const uint8_t* buffer, size_t size, int32_t type,
                            DecodeRows* shown = nullptr);
  // Encodes the image as type 1 BMP, 2 GIF, 3 JPEG or 4 PNG into out
  // (replaced). GIF takes a palette image; a true-colour image is reduced
  // to 8 bits on a copy first. JPEG ignores alpha; BMP and GIF ignore the
  // alpha channel (GIF keeps the transparent index). False for an invalid
  // image, an unknown type or a codec failure (out is then empty).
  [[nodiscard]] bool Encode(std::vector<uint8_t>& out, int32_t type) const;
  // Encode as JPEG at the quality (clamped as SetJpegQuality clamps it),
  // leaving the image's own quality as it is; safe beside other const
  // calls on the same image.
  [[nodiscard]] bool EncodeJpeg(std::vector<uint8_t>& out, uint32_t quality) const;
  // The JPEG that AlphaStrippedCopy(behind) would encode to at the quality,
  // a true-colour image's rows blended as they are written instead of in a
  // copy of the whole image; safe beside other const calls.
  [[nodiscard]] bool EncodeJpegOnto(std::vector<uint8_t>& out, uint32_t quality,
                                    ImageColor behind) const;
  // The JPEG quality Encode uses.
  uint32_t GetJpegQuality() const { return jpeg_quality_; }

  bool IsValid() const { return pixels_.valid(); }
  // The type last decoded (0 when none was).
  int32_t GetType() const { return type_; }
  uint32_t GetWidth() const { return pixels_.width; }
  uint32_t GetHeight() const { return pixels_.height; }
  // 1, 4, 8 or 24; 0 for an invalid image.
  uint32_t GetBpp() const { return pixels_.bpp; }
  // Frames of the decoded file (GIF frames, TIFF directories), 1 for the
  // other types, 0 for an invalid image.
  uint32_t GetNumFrames() const { return pixels_.frames; }
  // An 8-bit image with the grey-ramp palette.
  bool IsGrayScale() const { return pixels_.grey(); }

  // Whether the image has an alpha channel.
  bool AlphaIsValid() const { return !pixels_.alpha.empty(); }
  // Alpha of pixel (x, y): 255 without a channel, 0 outside the image.
  uint8_t AlphaGet(uint32_t x, uint32_t y) const;
  // Blends every pixel onto the transparent colour (SetTransColor; white
  // when none was set) by its alpha and drops the channel. Palette images
  // other than grey ones become 24-bit.
  void AlphaStrip();
  // What a copy of the image would be after SetTransColor(behind) and
  // AlphaStrip(), into out; a true-colour image is blended straight into
  // out's pixels, without copying its own pixels and alpha first. Throws
  // std::bad_alloc as a copy would.
  void AlphaStrippedCopy(ImageColor behind, Image& out) const;

  // Raises a palette image to 24 bits (bits must be 24). A transparent
  // index becomes an alpha channel (0 for that index) so that the image
  // keeps its look. True when the image is 24-bit afterwards.
  [[nodiscard]] bool IncreaseBpp(uint32_t bits);
  // Reduces the image to 8 bits per pixel (bits must be 8) with a palette
  // of at most important_colours colours (0: 256): the image's own colours
  // when it has that few, else a palette fitted to its colours, with
  // Floyd-Steinberg error diffusion when error_diffusion is set. The
  // palette always has 256 entries; those past the used ones are black.
  // The alpha channel is kept. A palette image whose indices already fit
  // is left as it is.
  [[nodiscard]] bool DecreaseBpp(uint32_t bits, bool error_diffusion, uint32_t important_colours);
  // Scales to width x height (both at least 1, within ImageLimits). Mode 0:
  // the average of the covered source pixels for 24-bit images, bilinear
  // interpolation for the others (a grey image stays grey, other palette
  // images become 24-bit). Mode 2: cubic B-spline interpolation, each
  // pixel from the 4 x 4 source pixels around its sample point, edges
  // repeated; the result is 24-bit. The alpha channel is scaled alike.
  // Other modes are refused.
  [[nodiscard]] bool Resample(uint32_t width, uint32_t height, int32_t mode);
  // What a copy of the image would be after Resample(width, height, mode),
  // made without copying the pixels first; out is left alone on failure.
  [[nodiscard]] bool ResampledCopy(uint32_t width, uint32_t height, int32_t mode, Image& out) const;
  // Enlarges the canvas to width x height (each at least the image's), the
  // image centred, the new area in the canvas colour (its nearest palette
  // entry in a palette image; its alpha in the alpha channel).
  [[nodiscard]] bool Expand(uint32_t width, uint32_t height, ImageColor canvas);

  // The palette (null for a 24-bit image) and its number of entries.
  const ImageColor* GetPalette() const;
  uint32_t GetPaletteSize() const;
  // Sets a palette entry; ignored outside the palette.
  void SetPaletteColor(uint8_t index, ImageColor color);
  // The palette entry nearest to the colour (red, green and blue); 0 for a
  // 24-bit image.
  uint8_t GetNearestIndex(ImageColor color) const;
  // The transparent palette index (-1: none); refused outside the palette.
  void SetTransIndex(int32_t index);
  // The colour behind transparent pixels (AlphaStrip).
  void SetTransColor(ImageColor color);
  // Sets the index of pixel (x, y) of a palette image; ignored outside the
  // image or the palette.
  void SetPixelIndex(uint32_t x, uint32_t y, uint8_t index);
  // The colour of pixel (x, y), alpha from the alpha channel (255 without
  // one); all zero outside the image.
  ImageColor GetPixelColor(uint32_t x, uint32_t y) const;
  // The distinct colours (red, green and blue; alpha is not looked at) of
  // the pixels, counted no further than stop + 1: the count when it is at
  // most stop, else stop + 1 (the counting ends there). 0 for an invalid
  // image. A palette image counts the colours of the entries its pixels use.
  uint32_t CountColors(uint32_t stop) const;
  // The JPEG quality Encode uses, 1 (smallest) to 100 (best); clamped.
  void SetJpegQuality(uint32_t quality);

 private:
  // The pixels scaled as Resample scales them; false where it refuses.
  bool scaled_pixels(uint32_t width, uint32_t height, int32_t mode, ImagePixels& scaled) const;

  ImagePixels pixels_;
  int32_t type_ = kImageNone;
  uint32_t jpeg_quality_ = kDefaultJpegQuality;
  ImageColor trans_color_{255, 255, 255, 0};
};

// The type the bytes show by their signature (0 when none is known).
int32_t f_detect_image_type(const uint8_t* bytes, size_t size);

// The width and height of a GIF, PNG or JPEG image read from its header,
// without decoding it: the size Decode gives those bytes when it succeeds
// (a GIF's logical screen widened to hold its first frame). Only the
// header is checked: damaged pixel data further on still passes. False,
// with width and height unchanged, for other types, a header cut short or
// damaged, or a size past ImageLimits (one that Decode refuses).
[[nodiscard]] bool f_read_image_size(const uint8_t* bytes, size_t size, uint32_t& width,
                                     uint32_t& height);

// The JPEG that the image whose decode shows rows (shape from
// rows.wait_shown) encodes to once decoded: its EncodeJpeg at the quality,
// or its EncodeJpegOnto with behind, read from the rows as the decode
// writes them. Its bytes are only that image's when the decode succeeds.
[[nodiscard]] bool f_encode_shown_jpeg(const DecodeRows& rows, const ShownRows& shape,
                                       uint32_t quality, const ImageColor* behind,
                                       std::vector<uint8_t>& out);

}  // namespace platform
