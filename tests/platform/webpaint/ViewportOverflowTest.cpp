// Overflow that belongs to the viewport: the root element's, or the
// body's under a visible root, clips nothing of the page's own boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PaintTestSupport.h"

namespace viewport_overflow_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 100;

std::unique_ptr<ImageBuffer> paintMarkup(const std::string& markup) {
  PicturePage page(markup, "text/html", kSize, kSize, "brevel:/book/text/page.html");
  std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(kSize, kSize);
  page.frame()->view()->paint(bitmap->context(), {0, 0, kSize, kSize});
  return bitmap;
}

TEST(ViewportOverflow, TheRootsAndTheBodysOverflowClipOnlyAtTheViewport) {
  // A red square of 40 x 40 at (10, 10): absolutely placed or floating,
  // so that the root and the body are 0 px high, or in the body's flow.
  const char* placed = "position:absolute;left:10px;top:10px";
  const char* inFlow = "margin:10px";
  const struct {
    const char* root;
    const char* body;
    const char* square;
    int redPixels;
  } cases[] = {
      {"", "", placed, 1600},
      {"overflow:hidden", "", placed, 1600},
      {"overflow:hidden", "overflow:hidden", placed, 1600},
      {"overflow:auto", "", placed, 1600},
      {"overflow:clip", "", placed, 1600},
      {"", "overflow:hidden", placed, 1600},
      {"overflow:hidden", "height:0", inFlow, 1600},
      {"overflow:hidden", "", "float:left;margin:10px", 1600},
      {"", "overflow:hidden;height:20px", inFlow, 1600},
      // Under a root with an overflow of its own the body keeps its own:
      // its 20 px high box, which holds the square from y 10, clips it.
      {"overflow:hidden", "overflow:hidden;height:20px", inFlow, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("root '") + c.root + "', body '" + c.body + "'");
    const std::unique_ptr<ImageBuffer> bitmap =
        paintMarkup(std::string("<!DOCTYPE html><html style='") + c.root +
                    "'><body style='margin:0;" + c.body + "'><div style='" + c.square +
                    ";width:40px;height:40px;background:#f00'></div>" + "</body></html>");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kRed), c.redPixels);
    EXPECT_EQ(countPixels(*bitmap, kRed, {10, 10, 40, 40}), c.redPixels);
  }
}

}  // namespace
}  // namespace viewport_overflow_test
