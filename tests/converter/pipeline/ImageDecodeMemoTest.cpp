// f_decode_image and f_decoded_image: what decoding gives, from the memo or
// not, for images that decode, images that do not, and images alike but for
// a few bytes; the shared image is one object, copies are the callers' own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::from_image;
using platform::Image;

struct Decoded {
  bool valid = false;
  int32_t type = 0;
  imagetest::Rgba pixels;
};

bool same_decode(const Decoded& a, const Decoded& b) {
  return a.valid == b.valid && a.type == b.type && a.pixels == b.pixels;
}

String path_text(const std::string& text) {
  return String(text.c_str(), String::ENC_UTF8);
}

Decoded plain(const std::vector<uint8_t>& bytes) {
  Image image;
  Decoded d;
  d.valid = image.Decode(bytes.data(), bytes.size(), 0);
  d.type = image.GetType();
  if (d.valid) d.pixels = from_image(image);
  return d;
}

Decoded shared(const std::vector<uint8_t>& bytes) {
  std::shared_ptr<const Image> image;
  Decoded d;
  d.valid = f_decoded_image(bytes.data(), bytes.size(), image);
  if (image == nullptr) return Decoded{true, -1, {}};  // never equal to a decode
  d.type = image->GetType();
  if (d.valid) d.pixels = from_image(*image);
  return d;
}

Decoded memo(const std::vector<uint8_t>& bytes) {
  Image image;
  Decoded d;
  d.valid = f_decode_image(bytes.data(), bytes.size(), image);
  d.type = image.GetType();
  if (d.valid) d.pixels = from_image(image);
  return d;
}

TEST(ImageDecodeMemo, EveryCallGivesWhatDecodingGives) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::drawing(40, 30, 12), false);
  // The same size and kind of image with other pixels.
  const std::vector<uint8_t> other =
      imagetest::png_bytes(imagetest::drawing(40, 30, 12, 99), false);
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> damaged = png;
  damaged[damaged.size() / 2] ^= 0x55;
  const std::vector<uint8_t> cases[] = {png, other, cut, damaged, {}, {0x89, 'P', 'N', 'G'}};
  for (int round = 0; round < 3; ++round) {
    for (const std::vector<uint8_t>& bytes : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << bytes.size() << " bytes");
      const Decoded want = plain(bytes);
      for (const Decoded& got : {memo(bytes), shared(bytes)}) {
        EXPECT_EQ(got.valid, want.valid);
        EXPECT_EQ(got.type, want.type);
        EXPECT_TRUE(got.pixels == want.pixels);
      }
    }
  }
  EXPECT_FALSE(plain(png).pixels == plain(other).pixels);
}

TEST(ImageDecodeMemo, ACopyHandedOutIsTheCallersOwn) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(24, 16), false);
  Image first;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), first));
  ASSERT_TRUE(first.Resample(6, 4, 0));
  Image second;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), second));
  EXPECT_EQ(second.GetWidth(), 24u);
  EXPECT_TRUE(from_image(second) == plain(png).pixels);
}

TEST(ImageDecodeMemo, TheSharedImageIsDecodedOnceAndOutlivesTheMemo) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(24, 16), false);
  std::shared_ptr<const Image> first, second;
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), first));
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), second));
  EXPECT_EQ(first.get(), second.get());
  // A copy changed leaves the shared image as it was.
  Image copy;
  ASSERT_TRUE(f_decode_image(png.data(), png.size(), copy));
  ASSERT_TRUE(copy.Resample(6, 4, 0));
  EXPECT_EQ(first->GetWidth(), 24u);
  f_forget_decoded_images();
  EXPECT_TRUE(from_image(*first) == plain(png).pixels);
  std::shared_ptr<const Image> third;
  ASSERT_TRUE(f_decoded_image(png.data(), png.size(), third));
  EXPECT_NE(third.get(), first.get());
}

// Threads asking for the same bytes at once share one decode: the first
// decodes, the others wait for it and get the same image.
TEST(ImageDecodeMemo, ThreadsAskingAtOnceShareOneDecode) {
  f_forget_decoded_images();
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(400, 300), false);
  constexpr int kThreads = 6;
  std::vector<std::shared_ptr<const Image>> images(kThreads);
  std::vector<char> valid(kThreads, 0);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      valid[i] = f_decoded_image(png.data(), png.size(), images[i]);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(valid[i]);
    ASSERT_NE(images[i], nullptr);
    EXPECT_EQ(images[i].get(), images[0].get());
  }
  EXPECT_TRUE(from_image(*images[0]) == plain(png).pixels);
}

// A decode started on a thread of its own is followed by whoever asks for
// the same bytes meanwhile; once its rows end, the memo hands out that
// very image, and a failed decode is what decoding gives too.
TEST(ImageDecodeMemo, DecodesUnderWayAreFollowedAndKept) {
  const std::vector<uint8_t> png =
      imagetest::png_bytes(imagetest::with_alpha_ramp(imagetest::photo(400, 500)), true);
  const std::vector<uint8_t> broken(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  for (const std::vector<uint8_t>* bytes : {&png, &broken}) {
    SCOPED_TRACE(bytes == &png ? "whole" : "broken");
    f_forget_decoded_images();
    FollowedDecode first;
    EXPECT_FALSE(f_follow_decode(bytes->data(), bytes->size(), true, first));
    ASSERT_NE(first.rows, nullptr);
    ASSERT_NE(first.image, nullptr);
    {
      // Under way still, or done: either the same rows or the result.
      FollowedDecode second;
      const bool valid = f_follow_decode(bytes->data(), bytes->size(), false, second);
      if (second.rows) {
        EXPECT_EQ(second.rows.get(), first.rows.get());
        EXPECT_EQ(second.image.get(), first.image.get());
      } else {
        EXPECT_EQ(valid, bytes == &png);
        EXPECT_EQ(second.image.get(), first.image.get());
      }
    }
    const bool valid = first.rows->wait_end();
    EXPECT_EQ(valid, bytes == &png);
    std::shared_ptr<const Image> image;
    EXPECT_EQ(f_decoded_image(bytes->data(), bytes->size(), image), valid);
    EXPECT_EQ(image.get(), first.image.get());
    EXPECT_TRUE(same_decode(shared(*bytes), plain(*bytes)));
  }
  // Nobody decodes bytes that are not there yet, and without a thread
  // asked for the call decodes them itself.
  f_forget_decoded_images();
  FollowedDecode here;
  EXPECT_TRUE(f_follow_decode(png.data(), png.size(), false, here));
  EXPECT_EQ(here.rows, nullptr);
  ASSERT_NE(here.image, nullptr);
  EXPECT_TRUE(from_image(*here.image) == plain(png).pixels);
}

// Files decoded ahead: what is asked for meanwhile or afterwards is what
// decoding gives; files that are missing, empty, broken or folders are
// passed over; a second start waits for the first, and finishing twice
// or with nothing started is harmless.
TEST(ImageDecodeMemo, FilesDecodedAheadGiveWhatDecodingGives) {
  f_forget_decoded_images();
  imagetest::ScratchDir dir;
  const std::vector<uint8_t> big = imagetest::png_bytes(imagetest::photo(300, 200), false);
  const std::vector<uint8_t> small = imagetest::png_bytes(imagetest::drawing(30, 20, 5), false);
  const std::vector<uint8_t> broken(big.begin(), big.begin() + static_cast<long>(big.size() / 3));
  ASSERT_TRUE(imagetest::write_file(dir.file("big.png"), big));
  ASSERT_TRUE(imagetest::write_file(dir.file("small.png"), small));
  ASSERT_TRUE(imagetest::write_file(dir.file("broken.png"), broken));
  ASSERT_TRUE(imagetest::write_file(dir.file("empty.png"), {}));
  ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0700), 0);
  std::vector<String> paths;
  for (const char* name :
       {"small.png", "missing.png", "empty.png", "broken.png", "folder.png", "big.png"})
    paths.push_back(path_text(dir.file(name)));
  f_finish_decodes_ahead();
  f_decode_image_files_ahead(paths);
  EXPECT_TRUE(same_decode(shared(big), plain(big)));  // perhaps while it is being decoded
  f_decode_image_files_ahead(paths);
  f_finish_decodes_ahead();
  f_finish_decodes_ahead();
  for (const std::vector<uint8_t>* bytes : {&big, &small, &broken}) {
    EXPECT_TRUE(same_decode(shared(*bytes), plain(*bytes)));
    EXPECT_TRUE(same_decode(memo(*bytes), plain(*bytes)));
  }
  f_decode_image_files_ahead({});
  f_finish_decodes_ahead();
}

}  // namespace
