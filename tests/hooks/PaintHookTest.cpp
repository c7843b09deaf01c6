// The hooks at the engine's paint points, checked on pixels: the document
// hook keeps images, lines and boxes off the page (reader mode only) and is
// handed the edge flags of split inlines; the render hook's colours reach
// the bitmap and its aligned decorations merge the pieces of one line
// (underlines at the lower row, line-throughs at the midpoint, nothing
// merged under a rotation).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/PaintHooks.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webpaint/PaintTestSupport.h"
#include "support/TestPaths.h"

namespace paint_hook_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 200;

// What the document hook was asked, and what it answers.
struct DocumentHookScript {
  std::vector<std::string> images;         // ids
  std::vector<std::pair<int, int>> lines;  // (top, height)
  struct Box {
    std::string id;
    bool top, bottom, left, right, keepEdges;
  };
  std::vector<Box> boxes;
  bool keepImagesOff = false;
  int linesFrom = 1 << 30;  // lines whose top is at or below it stay off
  std::string boxOff;       // the id of a box kept off
  std::string cutBottom;    // the id of a box whose bottom edge is cut at 30 px
};
DocumentHookScript script;

std::string idOf(RenderObject* o) {
  for (; o; o = o->parent())
    if (o->node() && o->node()->isElementNode()) {
      const auto* e = static_cast<const Element*>(o->node());
      if (e->hasAttribute(u"id")) return toUTF8(e->getAttribute(u"id"));
    }
  return "";
}

class ScriptedDocumentHelper : public DocumentHelper {
 public:
  void RenderImagePrePaint(RenderObject* image, int&, int&, bool& paint) override {
    script.images.push_back(idOf(image));
    if (script.keepImagesOff) paint = false;
  }
  void RenderLineBoxListPrePaint(InlineFlowBox*, int height, int top, bool& hasPages,
                                 bool& paint) override {
    script.lines.emplace_back(top, height);
    hasPages = true;
    if (top >= script.linesFrom) paint = false;
  }
  void RenderBoxModelObjectPrePaint(RenderObject* box, int& x, int& y, int& width, int& height,
                                    bool& top, bool& bottom, bool& left, bool& right, bool& paint,
                                    bool keepEdges) override {
    (void)x, (void)width;
    const std::string id = idOf(box);
    script.boxes.push_back({id, top, bottom, left, right, keepEdges});
    if (id == script.boxOff) paint = false;
    if (id == script.cutBottom) {
      height = 30 - y;
      bottom = false;
    }
  }
};

// Colours as a night mode would: every text red, every background blue.
class RecolouringRenderHelper : public RenderHelperImpl {
 public:
  Color PreprocessTextColor(const Color&) const override { return Color(kRed); }
  Color PreprocessBackgroundColor(const Color&) const override { return Color(kBlue); }
};

class HookedPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    WebKitExtensionRegistry::Release();
    script = {};
  }
  void TearDown() override {
    WebKitExtensionRegistry::Release();
    WebKitExtensionProvider<FontHelper, FontHelperImpl>::Instance()->SetStaticExtensionImpl(
        nullptr);
    FontCache::singleton().invalidate();
  }
  static void registerDocumentHook() {
    WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(
        WebKitExtensionProvider<DocumentHelper, ScriptedDocumentHelper>::Instance(),
        "DocumentHelper");
  }

  // The page painted into a white bitmap, in reader mode or not.
  static std::unique_ptr<ImageBuffer> paintPage(const std::string& body, bool readerMode = true,
                                                const std::string& rootStyle = "") {
    ImageHost host({{"brevel:/book/red.png", solidPNG(20, 20, 0xFF0000), "image/png"}});
    PicturePage page("<!DOCTYPE html><html style='" + rootStyle +
                         "'><head><style>body{margin:0;font:16px 'DejaVu Sans'}"
                         "</style></head><body>" +
                         body + "</body></html>",
                     "text/html", kSize, kSize, "brevel:/book/page.html");
    page.frame()->settings()->setReaderMode(readerMode);
    std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(kSize, kSize);
    page.frame()->view()->paint(bitmap->context(), {0, 0, kSize, kSize});
    return bitmap;
  }
};

int inkIn(ImageBuffer& bitmap, const IntRect& rect) {
  return rect.width * rect.height - countPixels(bitmap, kWhite, rect);
}

TEST_F(HookedPaint, ClearedPaintFlagsKeepImagesLinesAndBoxesOffThePage) {
  registerDocumentHook();
  const std::string page =
      "<div id=g style='background:#0f0;height:30px'></div>"
      "<p id=p1 style='margin:0'><img id=i src=red.png width=20 height=20></p>"
      "<p id=p2 style='margin:0'>second line</p><p id=p3 style='margin:0'>third line</p>";
  auto all = paintPage(page);
  EXPECT_EQ(countPixels(*all, kGreen), kSize * 30);
  EXPECT_EQ(countPixels(*all, kRed), 400);
  EXPECT_GT(inkIn(*all, {0, 50, kSize, 60}), 0);
  EXPECT_EQ(script.images, std::vector<std::string>{"i"});
  ASSERT_EQ(script.lines.size(), 3u);
  EXPECT_EQ(script.lines[0].first, 30);  // the line tops, page coordinates
  EXPECT_LT(script.lines[0].first, script.lines[1].first);

  script = {};
  script.keepImagesOff = true;
  script.boxOff = "g";
  auto none = paintPage(page);
  EXPECT_EQ(countPixels(*none, kGreen), 0);
  EXPECT_EQ(countPixels(*none, kRed), 0);
  ASSERT_EQ(script.lines.size(), 3u);
  const int thirdTop = script.lines[2].first;

  script = {};
  script.linesFrom = thirdTop;  // only the last line stays off
  auto two = paintPage(page);
  EXPECT_GT(inkIn(*two, {0, script.lines[1].first, kSize, script.lines[1].second}), 0);
  EXPECT_EQ(inkIn(*two, {0, thirdTop, kSize, kSize - thirdTop}), 0);

  // Outside reader mode the document hook is never asked.
  script = {};
  script.keepImagesOff = true;
  auto outside = paintPage(page, false);
  EXPECT_TRUE(script.images.empty() && script.lines.empty() && script.boxes.empty());
  EXPECT_EQ(countPixels(*outside, kRed), 400);
}

TEST_F(HookedPaint, BoxesGetTheEdgesOfTheirPartAndMayBeCut) {
  registerDocumentHook();
  // An inline split over three lines: its first part holds the start edge,
  // the last its end edge; clone asks the hook to keep edges at page cuts.
  for (const bool clone : {false, true}) {
    script = {};
    paintPage(std::string("<div style='width:70px'><span id=s style='border:2px solid blue") +
              (clone ? ";box-decoration-break:clone" : "") + "'>aaaa bbbb cccc</span></div>");
    std::vector<DocumentHookScript::Box> parts;
    for (const auto& b : script.boxes)
      if (b.id == "s") parts.push_back(b);
    ASSERT_EQ(parts.size(), 3u) << clone;
    EXPECT_TRUE(parts[0].left && !parts[0].right);
    EXPECT_TRUE(!parts[1].left && !parts[1].right);
    EXPECT_TRUE(!parts[2].left && parts[2].right);
    for (const auto& part : parts) EXPECT_TRUE(part.top && part.bottom && part.keepEdges == clone);
  }
  // The hook cuts a bordered box at y = 30 and clears its bottom edge.
  script = {};
  script.cutBottom = "b";
  auto cut = paintPage("<div id=b style='margin:10px;height:60px;border:4px solid red'></div>");
  EXPECT_EQ(countPixels(*cut, kRed, {20, 10, 50, 4}), 200);           // top edge
  EXPECT_EQ(countPixels(*cut, kRed, {10, 26, 4, 4}), 16);             // the side down to the cut
  EXPECT_EQ(countPixels(*cut, kRed, {0, 30, kSize, kSize - 30}), 0);  // nothing below it
}

// An outside marker goes on the page with its item's first line, as the
// hook answers for that line: a bullet, a bullet whose first line lies in
// a nested paragraph and a number, in either writing mode. Each stands in
// its line's rows, before the line's start (in the list's 40 px padding);
// with the lines kept off from one line's top on, no red (the markers'
// colour) shows from there, and the markers above it stay.
TEST_F(HookedPaint, ListMarkersGoOnThePageWithTheirItemsFirstLines) {
  registerDocumentHook();
  const std::string list =
      "<ul style='margin:0;color:red'><li><span style='color:black'>one</span></li>"
      "<li><p style='margin:0'><span style='color:black'>two</span></p></li></ul>"
      "<ol style='margin:0;color:red'><li><span style='color:black'>three</span></li></ol>";
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical-rl" : "horizontal-tb");
    const std::string mode = vertical ? "writing-mode:vertical-rl" : "";
    // The logical rows holding red (from the right edge in vertical text),
    // and the farthest reach of red along the lines.
    int reach = 0;
    auto redRows = [&](ImageBuffer& bitmap) {
      std::set<int> rows;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const uint32_t argb = bitmap.pixelAt(x, y);
          if (((argb >> 16) & 0xFF) < 160 || ((argb >> 8) & 0xFF) > 96 || (argb & 0xFF) > 96)
            continue;
          rows.insert(vertical ? kSize - 1 - x : y);
          reach = std::max(reach, vertical ? y : x);
        }
      return rows;
    };
    script = {};
    auto all = paintPage(list, true, mode);
    // Each first line is asked for twice: for its marker and for itself.
    std::set<int> tops;
    for (const auto& line : script.lines) tops.insert(line.first);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(script.lines.size(), 6u);
    const std::vector<int> lineTops(tops.begin(), tops.end());
    const std::set<int> shown = redRows(*all);
    for (size_t k = 0; k < lineTops.size(); ++k) {
      const int end = k + 1 < lineTops.size() ? lineTops[k + 1] : kSize;
      const auto in = shown.lower_bound(lineTops[k]);
      EXPECT_TRUE(in != shown.end() && *in < end) << "no marker in line " << k;
    }
    EXPECT_GT(reach, 0);
    EXPECT_LT(reach, 40);
    for (size_t k = 0; k < lineTops.size(); ++k) {
      SCOPED_TRACE(k);
      script = {};
      script.linesFrom = lineTops[k];
      auto cut = paintPage(list, true, mode);
      const std::set<int> rows = redRows(*cut);
      EXPECT_TRUE(rows.empty() || *rows.rbegin() < lineTops[k]);
      if (k > 0) {
        EXPECT_TRUE(rows.lower_bound(lineTops[k - 1]) != rows.end());
      }
    }
  }
}

TEST_F(HookedPaint, RenderHookColoursEveryTextAndBackground) {
  WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(
      WebKitExtensionProvider<RenderHelper, RecolouringRenderHelper>::Instance(), "RenderHelper");
  auto bitmap = paintPage(
      "<div style='background:#0f0;height:20px'></div>"
      "<p style='margin:0;color:black;font-size:30px'>Hello</p>",
      false);
  EXPECT_EQ(countPixels(*bitmap, kGreen), 0);
  EXPECT_EQ(countPixels(*bitmap, kBlack), 0);
  EXPECT_GT(countPixels(*bitmap, kBlue, {0, 0, kSize, 20}), kSize * 19);
  EXPECT_GT(countPixels(*bitmap, kRed, {0, 20, kSize, 40}), 20);
}

// The rows holding ink in the columns [from, to) (the text itself is
// white).
std::set<int> redRows(ImageBuffer& bitmap, int from, int to) {
  std::set<int> rows;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = from; x < to; ++x)
      if (bitmap.pixelAt(x, y) != kWhite) rows.insert(y);
  return rows;
}

// Counts the vertical fonts' glyph runs it is asked to turn.
class CountingFontHelper : public FontHelperImpl {
 public:
  void FontGlyphsProcess(cairo_t* cr, const SimpleFontData* font, cairo_glyph_t* glyphs,
                         int count) override {
    ++turned;
    FontHelperImpl::FontGlyphsProcess(cr, font, glyphs, count);
  }
  static inline int turned = 0;
};

TEST_F(HookedPaint, TheFontHookTurnsOnlyVerticalFontsGlyphs) {
  WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(
      WebKitExtensionProvider<FontHelper, CountingFontHelper>::Instance(), "FontHelper");
  CountingFontHelper::turned = 0;
  paintPage("<p style='margin:0'>horizontal</p>", false);
  EXPECT_EQ(CountingFontHelper::turned, 0);
  paintPage("<p style='margin:0;writing-mode:vertical-rl'>\u4EBA\u4EBA</p>", false);
  EXPECT_GT(CountingFontHelper::turned, 0);
  WebKitExtensionProvider<FontHelper, CountingFontHelper>::Instance()->SetStaticExtensionImpl(
      nullptr);
}

// Letters lie sideways in a vertical line: the font hook, which stands a
// vertical font's glyphs upright, is not asked to turn them, and they are
// painted as they are without it (upright, they overlapped each other).
TEST_F(HookedPaint, SidewaysLettersOfAVerticalLineAreNotTurned) {
  const std::string text =
      "<p style='margin:0;writing-mode:vertical-rl'>We look before and after</p>";
  auto plain = paintPage(text, false);
  WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(
      WebKitExtensionProvider<FontHelper, CountingFontHelper>::Instance(), "FontHelper");
  FontCache::singleton().invalidate();
  CountingFontHelper::turned = 0;
  auto hooked = paintPage(text, false);
  EXPECT_EQ(CountingFontHelper::turned, 0);
  int differing = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) differing += plain->pixelAt(x, y) != hooked->pixelAt(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inkIn(*hooked, {0, 0, kSize, kSize}), 0);
  WebKitExtensionProvider<FontHelper, CountingFontHelper>::Instance()->SetStaticExtensionImpl(
      nullptr);
}

TEST_F(HookedPaint, EmphasisOriginsMoveByTheStylesAlignment) {
  ASSERT_TRUE(registerLayoutHooks());
  PicturePage page(
      "<!DOCTYPE html><p id=p style='font:20px \"DejaVu Serif\";-nrvn-text-emphasis-align:half;"
      "text-emphasis-style:dot'>x</p><p id=q style='-nrvn-text-emphasis-align:full'>x</p>"
      "<p id=n>x</p>",
      "text/html", kSize, kSize, "brevel:/book/e.html");
  page.frame()->view()->layout();
  auto styleOf = [&](const char* id) -> const RenderObject* {
    for (RenderObject* o = page.frame()->view()->renderView(); o; o = o->nextInPreOrder())
      if (idOf(o) == id && o->node() && o->node()->isElementNode()) return o;
    return nullptr;
  };
  for (const auto& [id, shift] :
       {std::pair{"p", 0.75f}, std::pair{"q", 1.0f}, std::pair{"n", 0.0f}}) {
    SCOPED_TRACE(id);
    const RenderObject* o = styleOf(id);
    ASSERT_TRUE(o);
    const Font font(FontDescription::fromStyle(o->style()));
    const float xHeight = font.fontMetrics().xHeight;
    ASSERT_GT(xHeight, 0);
    const PaintHooks hooks(*o);
    const FloatPoint at = hooks.emphasisMarkOrigin(nullptr, o->style(), font, {10, 20},
                                                   FloatRect{10, 5, 30, 20}, {12, 3});
    // Half the x-height and a quarter more for a dot; the whole x-height.
    EXPECT_FLOAT_EQ(at.x, 12 + shift * xHeight);
    EXPECT_FLOAT_EQ(at.y, 3);
  }
}

class AlignedDecorations : public HookedPaint {
 protected:
  // Small text, a large span, small text again, decorated in red.
  static std::unique_ptr<ImageBuffer> line(const char* decoration, const char* extra = "") {
    return paintPage(std::string("<p style='margin:0;color:white;text-decoration:") + decoration +
                         ";text-decoration-color:red;" + extra +
                         "'>aaaa<span style='font-size:40px;text-decoration-color:red'>bbb</span>"
                         "aaaa</p>",
                     false);
  }
};

TEST_F(AlignedDecorations, UnderlinesMergeAtTheLowerRowAndLineThroughsAtTheMiddle) {
  auto ownUnder = line("underline");
  auto ownThrough = line("line-through");
  ASSERT_TRUE(registerLayoutHooks());
  auto under = line("underline");
  auto through = line("line-through");
  // The engine alone: the small text's line sits higher than the span's.
  const std::set<int> small = redRows(*ownUnder, 0, 10), large = redRows(*ownUnder, 60, 70);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  ASSERT_LT(*small.rbegin(), *large.begin());
  // Merged: one line across all three boxes, starting at the span's
  // (lower) row, in the thickness of the box that drew it.
  const std::set<int> merged = redRows(*under, 0, kSize);
  ASSERT_FALSE(merged.empty());
  EXPECT_EQ(*merged.begin(), *large.begin());
  EXPECT_EQ(redRows(*under, 0, 10), merged);
  EXPECT_EQ(redRows(*under, 60, 70), merged);
  // Line-through: at the midpoint between the two positions.
  const std::set<int> high = redRows(*ownThrough, 60, 70), low = redRows(*ownThrough, 0, 10);
  ASSERT_FALSE(high.empty());
  ASSERT_FALSE(low.empty());
  const int middle = (*high.begin() + *low.begin()) / 2;
  const std::set<int> mean = redRows(*through, 0, kSize);
  ASSERT_FALSE(mean.empty());
  EXPECT_NEAR(*mean.begin(), middle, 1);
  EXPECT_EQ(mean, redRows(*through, 60, 70));
  EXPECT_EQ(mean, redRows(*through, 0, 10));
}

// An image inside an underlined inline: the hook draws the underline under
// it too, one pixel below its content box, merged with the text's line.
TEST_F(AlignedDecorations, ImagesInsideADecoratedInlineAreUnderlined) {
  const std::string page =
      "<p style='margin:0;color:white;font-size:16px'><span style='text-decoration:underline;"
      "text-decoration-color:#00f'>aa<img id=i src=red.png width=20 height=20 "
      "style='text-decoration-color:#00f'>aa</span></p>";
  auto own = paintPage(page, false);
  ASSERT_TRUE(registerLayoutHooks());
  auto hooked = paintPage(page, false);
  const IntRect image = [&] {
    int x0 = kSize, y1 = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (hooked->pixelAt(x, y) == kRed) x0 = std::min(x0, x), y1 = std::max(y1, y);
    return IntRect{x0, 0, 20, y1 + 1};
  }();
  ASSERT_LT(image.x, kSize);
  // Under the picture: nothing from the engine alone, a blue line with
  // the hook.
  const IntRect below{image.x + 2, image.height, 16, 6};
  EXPECT_EQ(inkIn(*own, below), 0);
  EXPECT_GT(countPixels(*hooked, kBlue, below) + inkIn(*hooked, below), 16);
}

TEST_F(AlignedDecorations, NothingMergesUnderARotation) {
  auto own = line("underline", "transform:rotate(20deg)");
  ASSERT_TRUE(registerLayoutHooks());
  auto rotated = line("underline", "transform:rotate(20deg)");
  ASSERT_GT(countPixels(*own, kRed) + inkIn(*own, {0, 0, kSize, kSize}), 0);
  // Each piece drawn at once where the engine draws it.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      ASSERT_EQ(rotated->pixelAt(x, y), own->pixelAt(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace paint_hook_test
