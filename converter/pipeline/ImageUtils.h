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
// and set before the builds start; the conversions themselves keep no
// state and may run on several threads.
#pragma once

#include <cstdint>
#include <vector>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

// The JPEG qualities used when images are recompressed (defaults 40 and
// 80).
void f_set_image_quality_limits(uint32_t lowest, uint32_t starting);
// The prefix of the image cache's file names.
void f_set_image_temp_dir(const String& prefix);
String f_get_image_temp_dir();

// True for the extensions jpeg, jpg, gif, png and bmp (ASCII case ignored);
// the path's selection is kept.
bool f_is_image_extension(FilenameString& path);
// Decodes the bytes; type := the decoded type, mime := "image/bmp",
// "image/gif", "image/jpg" or "image/png" for types 1 to 4. False for any
// other type (type is still set).
bool f_get_image_mime(const uint8_t* bytes, uint32_t length, String& mime, int32_t& type);
// The size of the image in the file; false when it cannot be read or
// decoded.
bool f_get_image_size(const String& path, uint32_t& width, uint32_t& height);
// The image scaled to fit width x height and encoded as type (2 GIF or
// 3 JPEG) within limit bytes.
bool f_load_image_scaled(const String& path, std::vector<uint8_t>& bytes, int32_t type,
                         uint32_t limit, uint32_t width, uint32_t height);
// Re-encodes bytes (in place) so that they fit limit: kept when they fit
// and the keep rules allow, else JPEG (jpeg set) or GIF at lowered quality
// or scale. type receives the result's type; height and width, when not
// null, its size. False when the bytes cannot be decoded or no encoding
// fits.
bool f_convert_image_data(std::vector<uint8_t>& bytes, int32_t& type, uint32_t limit, bool jpeg,
                          bool scale, uint32_t* height, uint32_t* width, bool keep_transparent_gif,
                          bool keep_small_png, bool keep_fitting_jpeg);
// The converted image of media item `item` from the cache when it is there
// (item not -1), else f_convert_image_data of the file's bytes. Never
// writes the cache.
bool f_load_image_cached(const String& path, std::vector<uint8_t>& bytes, int32_t& type,
                         uint32_t limit, bool jpeg, bool scale, int32_t item,
                         bool keep_transparent_gif, bool keep_small_png, bool keep_fitting_jpeg);
