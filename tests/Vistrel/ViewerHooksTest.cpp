// The viewer's build of the layout hooks: its language scripts and the
// render hook's colour substitution as a painted page shows it.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreInit.h"
#include "hooks/LanguageOptions.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ImageBuffer.h"

namespace viewer_hooks_test {
namespace {

using namespace WebCore;

// Paints the same small page with colour substitution on and off, sorts the pixels into counts,
// and compares the two results. Each call of paintColouredPage builds its own view, frame and
// document, sets the hook's colours after parsing and before painting, and reads back every pixel.
// isBlendOfTextAndBackground decides whether a pixel could come from the two substitute colours
// alone. The language test paints nothing: it searches the generated script text for exact
// fragments.
constexpr int kSize = 120;
// From background to text, red falls by 208, green by 160 and blue by 64. Neither value is one of
// the page's own colours.
constexpr uint32_t kText = 0xFF204080, kBackground = 0xFFF0E0C0;

// True when the pixel lies on the line from the background to the text
// colour (an antialiased edge is a blend of the two).
bool isBlendOfTextAndBackground(uint32_t pixel) {
  const int shifts[3] = {16, 8, 0};
  double t = -1;
  int widest = 0;
  // The blend share t is measured on the channel with the widest range, where a rounding step
  // shifts it least. With red at 136, t is (136 - 240) / -208 = 0.5.
  for (int shift : shifts) {
    const int d = int((kText >> shift) & 255) - int((kBackground >> shift) & 255);
    if (std::abs(d) > std::abs(widest)) {
      widest = d;
      t = (int((pixel >> shift) & 255) - int((kBackground >> shift) & 255)) / double(d);
    }
  }
  // The slack of 0.01 is about two steps of red: 242 still passes, 243 does not. The page's own
  // pure colours already fail here, having red at 0 or 255.
  if (t < -0.01 || t > 1.01) return false;
  for (int shift : shifts) {
    const double expected = ((kBackground >> shift) & 255) +
                            t * (int((kText >> shift) & 255) - int((kBackground >> shift) & 255));
    // The other channels must agree with the same t; for t = 0.5, green should be near 144 and
    // blue near 160. Alpha is not compared.
    if (std::abs(expected - ((pixel >> shift) & 255)) > 2.5) return false;
  }
  return true;
}

struct Histogram {
  // red and green count exact matches only, so antialiased edge pixels are left out of them.
  int total = 0, blends = 0, red = 0, green = 0;
};

// A page of coloured text and backgrounds painted through a reader frame
// whose render hook substitutes the colours or not.
Histogram paintColouredPage(bool substitute) {
  initWebCore();
  ReaderView view;
  WebCoreRenderingSettings settings;
  settings.width = settings.height = kSize;
  view.setSettings(settings);
  ReaderFrame frame;
  frame.createFrame(&view, nullptr);
  frame.frame()->loader()->init();
  Document* document = frame.frame()->document();
  (void)document->writeUTF8(
      "<html><body style='margin:0;background:#fff;font:20px \"DejaVu Sans\"'>"
      "<div style='height:30px;background:#0f0'></div>"
      "<p style='color:#f00;margin:0'>Red text</p>"
      "<p style='margin:0;background:#00f;color:#ff0'>Yellow</p></body></html>");
  document->finishParsing();
  // The cast is unchecked: the frame's render helper must really be a RenderHelperImpl.
  auto* hook = static_cast<RenderHelperImpl*>(document->renderHelper()->self());
  hook->setPreprocessedRenderColor(Color(kText), Color(kBackground), substitute);
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(kSize, kSize);
  Histogram h;
  // The all-zero histogram makes the callers' checks fail, as total is then 0 instead of 14400.
  if (!bitmap) return h;
  frame.frame()->view()->paint(bitmap->context(), {0, 0, kSize, kSize});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t pixel = bitmap->pixelAt(x, y);
      ++h.total;
      h.blends += isBlendOfTextAndBackground(pixel);
      h.red += pixel == 0xFFFF0000;
      h.green += pixel == 0xFF00FF00;
    }
  return h;
}

TEST(ViewerHooks, SubstitutionPaintsOnlyTheTextAndBackgroundColours) {
  const Histogram on = paintColouredPage(true);
  EXPECT_EQ(on.total, kSize * kSize);
  EXPECT_EQ(on.blends, on.total) << "every pixel a blend of the two colours";
  EXPECT_EQ(on.red + on.green, 0);

  const Histogram off = paintColouredPage(false);
  // The green block covers 30 rows of 120 pixels, 3600 in all; the bound of 2400 leaves room.
  EXPECT_GT(off.green, kSize * 20) << "the book's backgrounds stay";
  EXPECT_GT(off.red, 0) << "the book's text colour stays";
  EXPECT_LT(off.blends, off.total);
}

TEST(ViewerHooks, LanguageScriptsOfTheViewerBuild) {
  std::unique_ptr<LanguageOptions> japanese(LanguageOptions::getOptionsFor("ja"));
  std::unique_ptr<LanguageOptions> chinese(LanguageOptions::getOptionsFor("zh"));
  std::unique_ptr<LanguageOptions> english(LanguageOptions::getOptionsFor("en"));
  const std::string ja = japanese->lineSpacingScript();
  EXPECT_NE(ja.find("document.body.style.lineHeight = '1.75em'"), std::string::npos) << ja;
  EXPECT_NE(ja.find("computedLineHeight == 'normal'"), std::string::npos);
  // A null pointer would fail here: the script must be an empty text.
  EXPECT_STREQ(chinese->lineSpacingScript(), "");
  EXPECT_STREQ(english->lineSpacingScript(), "");

  char* margin = chinese->marginScript(10, 12, 0);
  ASSERT_NE(margin, nullptr);
  // Copied first, because the returned text belongs to the caller and is released on the next
  // line.
  const std::string zh = margin;
  g_free(margin);
  // The first argument, 10, is written into the script as a literal, and the division is left to
  // the script.
  EXPECT_NE(zh.find("var emMarginLogicalLeft = Math.max(10/fontSizePX, minMarginSize);"),
            std::string::npos)
      << zh;
  EXPECT_NE(zh.find("document.body.style.marginLeft = emMarginLogicalLeft + 'em';"),
            std::string::npos);
  EXPECT_NE(zh.find("document.body.style.marginRight = emMarginLogicalRight + 'em';"),
            std::string::npos);
  EXPECT_EQ(zh.find("paddingLeft"), std::string::npos) << "no grid padding after the margins";
  EXPECT_EQ(zh.find("paddingRight"), std::string::npos);
  EXPECT_EQ(zh.find("gridCount"), std::string::npos);
}

}  // namespace
}  // namespace viewer_hooks_test
