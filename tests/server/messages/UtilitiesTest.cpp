// The pre-decode queue over the GLib main context, the dithering of the
// image areas of a page, script files and the history file.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "server/imaging/ErrorDiffusion.h"
#include "server/imaging/GreyBmp.h"
#include "server/messages/DitherImages.h"
#include "server/messages/FolioLensJsUtils.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/HistoryFile.h"
#include "server/messages/PreDecodeImage.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace {

// Shared by both queue tests because the decoder is a plain function with nowhere else to put its
// calls. Each test clears it first, otherwise ids from an earlier test would appear in its
// comparison.
std::vector<std::string> g_decoded;
void recordDecode(const char* id) {
  g_decoded.push_back(id);
}

TEST(PreDecodeImage, QueueDecodesInIdleAndKeepsListedImages) {
  g_decoded.clear();
  // The decoder stays installed after a test ends, so each queue test puts nullptr back as its
  // last step.
  preDecodeImage_setDecoder(recordDecode);
  preDecodeImage_appendImageWithId("img-a");
  preDecodeImage_appendImageWithId("img-a");
  preDecodeImage_prependImageWithId("img-b");
  preDecodeImage_appendImageWithId(nullptr);
  // The prepended id comes first, the repeated id keeps both entries and the null id adds none. A
  // leading "?" marks an entry that still waits; it turns into "#" once the entry is decoded.
  EXPECT_EQ(preDecodeImage_entries(), (std::vector<std::string>{"?img-b", "?img-a", "?img-a"}));
  EXPECT_FALSE(preDecodeImage_isActive());

  // Starting only schedules the work: the queue is active here, but nothing reaches the decoder
  // until the main context is iterated below.
  preDecodeImage_start();
  EXPECT_TRUE(preDecodeImage_isActive());
  // The idle callback decodes every waiting entry, then ends itself.
  for (int i = 0; i < 10 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  // The decoder gets the bare id, without the state mark, in list order and once per entry, so the
  // duplicate is decoded twice.
  EXPECT_EQ(g_decoded, (std::vector<std::string>{"img-b", "img-a", "img-a"}));
  EXPECT_EQ(preDecodeImage_entries(), (std::vector<std::string>{"#img-b", "#img-a", "#img-a"}));
  EXPECT_FALSE(preDecodeImage_isActive());

  // The message level outlives the test, so it is saved here and restored after the last captured
  // output. The texts expected below are checked at level 4.
  const int saved = foliolens_message_get_level();
  foliolens_message_set_level(4);
  const std::string keep = testsupport::captured_stdout(
      [] { EXPECT_FALSE(preDecodeImage_shouldPruneCallBackFunc("img-a")); });
  EXPECT_NE(keep.find("Ask webkit do NOT clear image: img-a"), std::string::npos) << keep;
  // Only a listed id is held back from pruning; an unknown or null id may be pruned.
  EXPECT_TRUE(preDecodeImage_shouldPruneCallBackFunc("img-c"));
  EXPECT_TRUE(preDecodeImage_shouldPruneCallBackFunc(nullptr));
  EXPECT_NE(
      testsupport::captured_stdout(preDecodeImage_clearImages).find("Clear decode image list"),
      std::string::npos);
  // The list is already empty, so a second clear prints nothing.
  EXPECT_EQ(testsupport::captured_stdout(preDecodeImage_clearImages), "");
  foliolens_message_set_level(saved);
  // Clearing ends the protection: the id refused above may now be pruned.
  EXPECT_TRUE(preDecodeImage_shouldPruneCallBackFunc("img-a"));
  preDecodeImage_setDecoder(nullptr);
}

TEST(PreDecodeImage, StopCancelsBeforeTheIdleRuns) {
  g_decoded.clear();
  preDecodeImage_setDecoder(recordDecode);
  preDecodeImage_start();  // an empty list does not start
  EXPECT_FALSE(preDecodeImage_isActive());
  preDecodeImage_appendImageWithId("late");
  preDecodeImage_start();
  preDecodeImage_stop();
  // FALSE keeps the iteration from blocking, and it returns false once nothing was dispatched,
  // which ends the loop. The limit of ten stops a source that stays ready from hanging the test.
  for (int i = 0; i < 10 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  EXPECT_TRUE(g_decoded.empty());
  // Stopping cancels the run but not the entry, which keeps its waiting mark.
  EXPECT_EQ(preDecodeImage_entries(), std::vector<std::string>{"?late"});
  preDecodeImage_clearImages();
  preDecodeImage_setDecoder(nullptr);
}

// A grey page image of width x height with a ramp in its pixels.
std::vector<uint8_t> rampPage(int width, int height, int32_t& stride) {
  // pixels points into the block that bmp owns, so only bmp is freed, after the whole image,
  // header included, has been copied out.
  uint8_t* bmp = nullptr;
  int32_t length = 0;
  uint8_t* pixels = nullptr;
  EXPECT_EQ(folioLensImageUtility_createBMPGray(width, height, &bmp, &length, &pixels, &stride), 1);
  // Runs over the stride, not the width, so the padding bytes hold known values too and a stray
  // write there shows up in a comparison. The cast wraps at 256: x 15, y 8 gives 195 + 56 + 5 =
  // 256, stored as 0.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < stride; ++x)
      pixels[y * stride + x] = static_cast<uint8_t>(x * 13 + y * 7 + 5);
  std::vector<uint8_t> out(bmp, bmp + length);
  g_free(bmp);
  return out;
}

// The page after dithering the rectangles directly at the padded stride.
std::vector<uint8_t> expectedDither(std::vector<uint8_t> page, int32_t stride, int height,
                                    const std::vector<std::array<int, 4>>& rects, bool eink) {
  // page is a by-value copy, so the caller's image stays as it was. The rectangles are applied in
  // list order, which matters where they overlap: {2, 1, 6, 5} and {7, 4, 4, 4} share column 7 in
  // rows 4 and 5.
  uint8_t* pixels = page.data() + kGreyBmpPixelOffset;
  for (const auto& r : rects) {
    if (eink)
      folioLensImageUtility_ditherSubImageSierraLite4bitWithEinkMapping(
          pixels, stride, height, r[0], r[1], r[2], r[3], GRAYSCALE_LUT_CONTRAST);
    else
      folioLensImageUtility_ditherSubImageSierraLite4bit(pixels, stride, height, r[0], r[1], r[2],
                                                         r[3]);
  }
  return page;
}

TEST(DitherImages, ImageRecordsDitherTheirAreasAtThePaddedStride) {
  struct Case {
    int width, height;
    std::string elements;
    std::vector<std::array<int, 4>> rects;  // the areas clipped to the page
    bool eink;
  };
  const std::string head = "Version 1\n";
  const std::string tail = "\nPrePage False NextPage False\n";
  // The third to sixth fields of a record are x, y, width and height. On the 13 x 9 page, 10 6 8 8
  // is cut to 3 x 3, and -3 -2 5 5 ends at column 2 and row 3, leaving {0, 0, 2, 3}. The Word
  // record adds no rectangle.
  const Case cases[] = {
      // Width 13: rows are 16 bytes apart.
      {13, 9, head + "0 0 2 1 6 5 1 --IMAGE-- 1im.png 1|" + tail, {{2, 1, 6, 5}}, false},
      {13,
       9,
       head + "0 0 2 1 6 5 1 --IMAGE--   1|4 5 0 0 3 3 0 Word   1|\n9 9 7 4 4 4 1 --IMAGE--   1|" +
           tail,
       {{2, 1, 6, 5}, {7, 4, 4, 4}},
       true},
      // Reaching past the right and bottom edges, and from negative x.
      {13,
       9,
       head + "1 2 10 6 8 8 1 --IMAGE--   1|3 4 -3 -2 5 5 1 --IMAGE--   0|" + tail,
       {{10, 6, 3, 3}, {0, 0, 2, 3}},
       false},
      // Wholly outside the page, and unreadable numbers.
      {8, 6, head + "0 0 20 20 5 5 1 --IMAGE--   1|0 0 x y 5 5 1 --IMAGE--   1|" + tail, {}, false},
      {8, 6, head + "5 --IMAGE--   1|" + tail, {}, false},
  };
  for (const Case& c : cases) {
    int32_t stride = 0;
    std::vector<uint8_t> page = rampPage(c.width, c.height, stride);
    // Must be computed before the call below, which dithers the page in place.
    const std::vector<uint8_t> want = expectedDither(page, stride, c.height, c.rects, c.eink);
    dither4BitOnImages(page.data(), static_cast<int>(page.size()), c.width, c.height,
                       c.elements.data(), static_cast<int>(c.elements.size()), c.eink);
    EXPECT_EQ(page, want) << c.elements;
    if (c.rects.empty()) {
      EXPECT_EQ(page, rampPage(c.width, c.height, stride));
    }
  }
}

TEST(DitherImages, RefusedInputChangesNothing) {
  int32_t stride = 0;
  const std::vector<uint8_t> original = rampPage(6, 4, stride);
  const std::string text =
      "Version 1\n0 0 0 0 6 4 1 --IMAGE--   1|\nPrePage False NextPage False\n";
  // One buffer goes through all the calls, so a write by any of them fails the final comparison.
  // The record covers the whole 6 x 4 page, so an accepted call would have an area to work on.
  std::vector<uint8_t> page = original;
  dither4BitOnImages(page.data(), static_cast<int>(page.size()), 6, 4, text.data(), 0, false);
  dither4BitOnImages(page.data(), static_cast<int>(page.size()), 6, 4, nullptr, 5, false);
  dither4BitOnImages(page.data(), 0, 6, 4, text.data(), static_cast<int>(text.size()), false);
  dither4BitOnImages(page.data(), static_cast<int>(page.size()), 0, 4, text.data(),
                     static_cast<int>(text.size()), false);
  // A page larger than the buffer holds.
  dither4BitOnImages(page.data(), static_cast<int>(page.size()), 6, 400, text.data(),
                     static_cast<int>(text.size()), false);
  EXPECT_EQ(page, original);
}

TEST(FolioLensJsUtils, LinesAndMissingFiles) {
  testsupport::ScratchFolder folder("jsutils");
  struct Case {
    const char* content;
    const char* expected;
  };
  // The result is the content plus one newline: a last line without an ending gets one, a last
  // line with one is followed by an empty line, and an empty file gives a single newline.
  const Case cases[] = {
      {"a();\nb();\n", "a();\nb();\n\n"},
      {"a();\nb();", "a();\nb();\n"},
      {"", "\n"},
      {"\n", "\n\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = folder.file("s" + std::to_string(n++) + ".js");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back.
    std::ofstream(path) << c.content;
    EXPECT_EQ(FolioLensJsUtils::getJsStringFromFile(path.c_str()), c.expected) << c.content;
  }
  std::string none;
  const std::string missing = testsupport::captured_stdout(
      [&] { none = FolioLensJsUtils::getJsStringFromFile(folder.file("missing.js").c_str()); });
  EXPECT_EQ(none, "");
  EXPECT_EQ(missing, "getJsStringFromFile: \33[31mError, file does not exist\n\33[0m\n");
  // A folder exists but cannot be read as a file, so it gets the second message, not the one for a
  // missing path.
  const std::string folderText = testsupport::captured_stdout(
      [&] { none = FolioLensJsUtils::getJsStringFromFile(folder.path().c_str()); });
  EXPECT_EQ(none, "");
  EXPECT_EQ(folderText, "getJsStringFromFile: \33[31mError , can not open file\n\33[0m\n");
}

TEST(HistoryFile, CreatedPrivateAndNeverThroughALink) {
  testsupport::ScratchFolder folder("history");
  const std::string path = folder.file("foliolens_history.txt");
  FILE* file = openHistoryFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::fputs("delay=0 /command\n", file);
  std::fclose(file);
  // The second opening must append: the text read back below holds both lines in order.
  file = openHistoryFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::fputs("delay=5 /page\n", file);
  std::fclose(file);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "delay=0 /command\ndelay=5 /page\n");

  // A link planted at the history's place is refused; its target stays.
  const std::string target = folder.file("victim");
  std::ofstream(target) << "keep";
  const std::string planted = folder.file("planted.txt");
  ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
  // The target is an ordinary writable file, so the refusal is due to the link itself. Reading the
  // target afterwards shows it was neither emptied nor extended.
  EXPECT_EQ(openHistoryFile(planted.c_str()), nullptr);
  std::ifstream victim(target);
  std::string kept((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep");
  // Nor is a folder.
  EXPECT_EQ(openHistoryFile(folder.path().c_str()), nullptr);
  EXPECT_EQ(openHistoryFile(nullptr), nullptr);
}

}  // namespace
