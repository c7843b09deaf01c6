// Converted images kept for a while, and images converted ahead of need on
// worker threads. f_convert_image_data looks here first: a conversion is
// found by its input bytes and every setting that shapes its result (the
// limit, the flags and the JPEG qualities), so a hit hands back exactly
// what converting again would give.
//
// A build names its image files (f_prefetch_image_conversions) before it
// parses; workers convert them meanwhile with the settings the build will
// ask for. A caller that asks for an image a worker is converting waits
// for it; one that asks for an image not yet started converts it itself.
//
// Memory: inputs and results are kept up to kImageConvertMemoBytes in all;
// past that the oldest finished conversions are forgotten.
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "converter/pipeline/ImageUtils.h"

inline constexpr uint64_t kImageConvertMemoBytes = 64ull << 20;
// Files larger than this are not converted ahead.
inline constexpr uint64_t kImagePrefetchMaxFileBytes = 16ull << 20;

// The settings of f_convert_image_data that shape its result.
struct ImageConvertSettings {
  uint32_t limit = 0;
  bool jpeg = false;
  bool scale = false;
  bool keep_transparent_gif = false;
  bool keep_small_png = false;
  bool keep_fitting_jpeg = false;
  ImageQualities qualities;
  bool operator==(const ImageConvertSettings& other) const {
    return limit == other.limit && jpeg == other.jpeg && scale == other.scale &&
           keep_transparent_gif == other.keep_transparent_gif &&
           keep_small_png == other.keep_small_png && keep_fitting_jpeg == other.keep_fitting_jpeg &&
           qualities.lowest == other.qualities.lowest &&
           qualities.starting == other.qualities.starting;
  }
};

// What f_convert_image_data returns and leaves in its arguments (height and
// width as it sets them when they are not null).
struct ImageConvertResult {
  bool ok = false;
  std::vector<uint8_t> bytes;
  int32_t type = 0;
  uint32_t height = 0;
  uint32_t width = 0;
};

// Converts input with the settings, never looking in the memo.
void f_convert_image_now(const std::vector<uint8_t>& input, const ImageConvertSettings& settings,
                         ImageConvertResult& result);
// The kept result of converting input with the settings, else a new one
// (kept for the next caller).
void f_convert_image_memo(const std::vector<uint8_t>& input, const ImageConvertSettings& settings,
                          ImageConvertResult& result);
// Queues input for a worker thread to convert with the settings, unless
// it is kept or queued already or would take the memo past its size.
void f_queue_image_conversion(std::vector<uint8_t> input, const ImageConvertSettings& settings);
// Waits for the workers and forgets every kept conversion.
void f_finish_image_conversions();
// A second conversion of the same files that a later step asks for, with
// settings of its own: only of files of more than larger_than bytes whose
// image sides takes accepts (unreadable sides count as 0 x 0).
struct ImagePrefetchAlso {
  ImageConvertSettings settings;
  uint64_t larger_than = 0;
  std::function<bool(uint32_t width, uint32_t height)> takes;
};
// Reads the image files (up to kImagePrefetchMaxFileBytes each) and queues
// each for f_queue_image_conversion, the largest first, then those that
// also asks for; files that cannot be read are left out. Part of
// converter_images.
void f_prefetch_image_files(const std::vector<String>& paths, const ImageConvertSettings& settings,
                            const ImagePrefetchAlso* also = nullptr);
// Starts decoding the image files (up to kImagePrefetchMaxFileBytes each)
// into the decode memo on a thread of its own, the largest first, so that
// the conversions queued later find their images decoded or under way.
// Waits first for decodes an earlier call started. Part of
// converter_images.
void f_decode_image_files_ahead(std::vector<String> paths);
// Waits for the decodes f_decode_image_files_ahead started; a no-op when
// none runs. Part of converter_images.
void f_finish_decodes_ahead();
