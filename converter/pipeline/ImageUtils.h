// Image conversion for the container: decoding, fitting images into a size
// limit, scaling, and the per-conversion cache of converted images. The
// decoding and encoding are the image kit's (platform/imagekit); no codec
// header is seen here.
//
// Image types, in every function here: 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 0 none
// of these. Size limits are bytes; callers turn a limit of L KB into bytes
// by one rule: 64 gives 64512, 0 no limit (2147483647), any other L x 1024.
//
// Ownership: image bytes travel in vectors the caller owns.
// Thread safety: the quality limits and the cache prefix are process-wide
// and guarded (a conversion reads both qualities together, once); the
// conversions themselves keep no state and may run on several threads.
#pragma once

#include <cstdint>
#include <vector>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

// ---- Limits ------------------------------------------------------------------

// The size limit that means none.
inline constexpr uint32_t kImageNoLimit = 2147483647;
// A PNG up to this size is kept as it is when the keep-small-PNG flag is
// set, whatever the limit.
inline constexpr uint32_t kKeepSmallPngBytes = 819200;
// Bytes a GIF leaves free under the limit.
inline constexpr uint32_t kGifLimitReserve = 266;
// Encodes one JPEG or GIF fit may try before it gives up.
inline constexpr uint32_t kMaxFitEncodes = 12;
// Largest image file read whole.
inline constexpr uint32_t kMaxImageFileBytes = 256u << 20;
// Default JPEG qualities of the fits.
inline constexpr uint32_t kDefaultLowestJpegQuality = 40;
inline constexpr uint32_t kDefaultStartingJpegQuality = 80;

// The byte limit of a limit in KB: 64 gives 64512, 0 gives kImageNoLimit,
// any other L gives L x 1024 (at most kImageNoLimit).
uint32_t f_image_size_limit(uint32_t kb);

// ---- Process-wide settings -----------------------------------------------------

struct ImageQualities {
  uint32_t lowest = kDefaultLowestJpegQuality;
  uint32_t starting = kDefaultStartingJpegQuality;
};

// The JPEG qualities used when images are recompressed (defaults 40 and
// 80). Both change together.
void f_set_image_quality_limits(uint32_t lowest, uint32_t starting);
// Both qualities as one consistent pair.
ImageQualities f_get_image_quality_limits();

// The prefix of the image cache's file names (empty until set).
void f_set_image_temp_dir(const String& prefix);
String f_get_image_temp_dir();
// Unless a prefix is set: makes a private folder for the cache (mode 0700,
// made by mkdtemp under the temporary base, see converter/startup) and
// sets the prefix to a name inside it. True when a prefix is set
// afterwards. The folder belongs to the build, which removes it with
// f_remove_image_temp_dir when its media are written.
[[nodiscard]] bool f_make_image_temp_dir();
// Removes the folder f_make_image_temp_dir made, with the cache files in
// it, and clears the prefix. Does nothing when no folder was made.
void f_remove_image_temp_dir();
// The cache file of media item `item`: prefix + "_Img" + (item + 1) +
// ".tmp"; empty for item -1 or without a prefix.
String f_get_image_cache_path(int32_t item);
// Writes the cache file of item: the bytes, then one byte with the type.
// The file is created anew (never over an existing one, which gives
// false) and appears whole or not at all.
[[nodiscard]] bool f_store_image_cached(int32_t item, const std::vector<uint8_t>& bytes,
                                        int32_t type);

// Reads the whole file; false when the path cannot be converted, the file
// is missing, not a regular file, empty, larger than kMaxImageFileBytes or
// cannot be read.
[[nodiscard]] bool f_read_image_file(const String& path, std::vector<uint8_t>& bytes);

// ---- Recognising, measuring and converting ------------------------------------

// True for the extensions jpeg, jpg, gif, png and bmp (ASCII case ignored);
// the path's selection is kept.
bool f_is_image_extension(FilenameString& path);
// Decodes the bytes; type := the decoded type, mime := "image/bmp",
// "image/gif", "image/jpg" or "image/png" for types 1 to 4. False for any
// other type (type is still set).
[[nodiscard]] bool f_get_image_mime(const uint8_t* bytes, uint32_t length, String& mime,
                                    int32_t& type);
// The size of the image in the file; false when it cannot be read or
// decoded.
[[nodiscard]] bool f_get_image_size(const String& path, uint32_t& width, uint32_t& height);
// The image scaled to fit width x height (not both 0) and encoded as type
// (2 GIF or 3 JPEG) within limit bytes. With both bounds the image keeps
// its proportions; when the other side falls short of its bound the image
// is centred on a canvas of the bounds (palette entry 255 transparent).
// False, with bytes empty, when the file cannot be read or decoded, or the
// encoding is larger than limit.
// Scalings are kept (up to kScaledImagesKept holding kScaledImagesKeptBytes
// of files and results, found by the file's bytes and every argument), so
// that the two versions of a build scale a file once.
[[nodiscard]] bool f_load_image_scaled(const String& path, std::vector<uint8_t>& bytes,
                                       int32_t type, uint32_t limit, uint32_t width,
                                       uint32_t height);
inline constexpr size_t kScaledImagesKept = 8;
inline constexpr uint64_t kScaledImagesKeptBytes = 32ull << 20;
// Starts f_load_image_scaled of the file on a thread of its own, so that a
// later call with the same file bytes and arguments takes that result
// (waiting while it is made). Nothing starts when no thread can be made.
void f_load_image_scaled_ahead(const String& path, int32_t type, uint32_t limit, uint32_t width,
                               uint32_t height);
// Waits for the scalings started ahead and forgets every kept one.
void f_finish_scaled_images();
// Re-encodes bytes (in place) so that they fit limit: kept when they fit
// and the keep rules allow, else JPEG (jpeg set) or GIF at lowered quality
// or scale. type receives the result's type; height and width, when not
// null, the decoded size (both 0xFFFFFFFF when scale is set and the image
// was re-encoded, as the size may have changed). False when the bytes
// cannot be decoded (bytes then still hold the input, type 0) or no
// encoding fits within kMaxFitEncodes tries (bytes then empty). A kept
// PNG (keep_small_png, at most kKeepSmallPngBytes) may exceed limit; every
// other result fits it (a GIF with kGifLimitReserve bytes to spare).
[[nodiscard]] bool f_convert_image_data(std::vector<uint8_t>& bytes, int32_t& type, uint32_t limit,
                                        bool jpeg, bool scale, uint32_t* height, uint32_t* width,
                                        bool keep_transparent_gif, bool keep_small_png,
                                        bool keep_fitting_jpeg);
// The converted image of media item `item` from the cache when it is there
// (item not -1), else f_convert_image_data of the file's bytes. Never
// writes the cache.
[[nodiscard]] bool f_load_image_cached(const String& path, std::vector<uint8_t>& bytes,
                                       int32_t& type, uint32_t limit, bool jpeg, bool scale,
                                       int32_t item, bool keep_transparent_gif, bool keep_small_png,
                                       bool keep_fitting_jpeg);
