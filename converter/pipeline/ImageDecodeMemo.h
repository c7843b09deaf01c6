// Decoded images kept for a while, so that an image a build reads several
// times (for its weight, for each version's record, for the cover's size,
// for the resource container) is decoded once. An image is found by its
// bytes; a hit hands back what decoding them gave, a failure included:
// shared and unchangeable, or as a copy of its own.
//
// Memory: inputs and pixels are kept up to kImageDecodeMemoBytes in all;
// past that the oldest images are forgotten (a shared image lives on while
// a caller holds it).
// Thread safety: every function may be called from any thread; a call for
// bytes that another thread is decoding waits for that decode and takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/imagekit/Image.h"

inline constexpr uint64_t kImageDecodeMemoBytes = 64ull << 20;

// The same as image.Decode(bytes, size, 0) on a new image: its result, and
// in image that image, shared with the memo and never changed (never null;
// nothing is copied).
[[nodiscard]] bool f_decoded_image(const uint8_t* bytes, size_t size,
                                   std::shared_ptr<const platform::Image>& image);
// A decode that its caller follows row by row (f_follow_decode).
class FollowedDecode {
 public:
  FollowedDecode() = default;
  ~FollowedDecode();  // waits for the thread the decode runs on, if it started one
  FollowedDecode(const FollowedDecode&) = delete;
  FollowedDecode& operator=(const FollowedDecode&) = delete;

  std::shared_ptr<const platform::Image> image;
  std::shared_ptr<const platform::DecodeRows> rows;
  // The thread the decode runs on (f_follow_decode sets it).
  void set_thread(std::thread thread) { thread_ = std::move(thread); }

 private:
  std::thread thread_;
};

// f_decoded_image for a caller that can start on the rows before the
// decode ends. When another thread decodes the bytes, or when nobody does
// yet and on_thread is true (their decode then starts on a thread of
// decode's own), it returns at once, false, with decode.rows set and
// decode.image the image that decode fills: unchangeable, and whole once
// the rows have ended, with their result (an abandoned decode has none:
// f_decoded_image then decodes again). Otherwise decode.rows is null, and
// the result and decode.image are those of f_decoded_image.
[[nodiscard]] bool f_follow_decode(const uint8_t* bytes, size_t size, bool on_thread,
                                   FollowedDecode& decode);
// The same, into an image of the caller's own (a copy of the shared one).
[[nodiscard]] bool f_decode_image(const uint8_t* bytes, size_t size, platform::Image& image);
// Forgets every kept image.
void f_forget_decoded_images();
