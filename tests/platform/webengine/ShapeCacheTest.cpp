// The shaped texts a document's layouts keep: what a layout takes from the
// cache is what shaping anew gives, a change of the fonts or of the
// language options shapes anew, a changed style lays out as a fresh
// document does, and the memory kept stays within its bound. Fonts are
// pinned by tests/data/webengine/fonts.conf (the environment of
// LayoutTest.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ShapeCache.h"
#include "platform/webengine/TextShaper.h"

namespace shape_cache_test {
namespace {

using namespace WebCore;

FontDescription describe(const char16_t* family, bool generic = true) {
  FontDescription d;
  d.families = {{family, generic}};
  return d;
}

void expectSame(const ShapedText& a, const ShapedText& b, const std::string& what) {
  EXPECT_EQ(a.advances, b.advances) << what;
  EXPECT_EQ(a.fonts, b.fonts) << what;
  EXPECT_EQ(a.levels, b.levels) << what;
  EXPECT_EQ(a.complex, b.complex) << what;
}

TEST(ShapeCache, ALayoutTakesWhatShapingAnewGives) {
  FontDescription spaced = describe(u"serif");
  spaced.letterSpacing = 2;
  spaced.wordSpacing = 3;
  FontDescription caps = describe(u"serif");
  caps.smallCaps = true;
  FontDescription bold = describe(u"sans-serif");
  bold.weight = 700;
  bold.italic = true;
  struct Case {
    const char* what;
    FontDescription description;
    std::u16string text;
    unsigned from, to;
    bool rtl;
  } cases[] = {
      {"kerned Latin", describe(u"serif"), u"AVAWAY To Tea", 0, 13, false},
      {"a range with its context", describe(u"serif"), u"AVAWAY To Tea", 4, 9, false},
      {"spaced", spaced, u"spaced out words", 0, 16, false},
      {"small capitals", caps, u"Small Capitals", 0, 14, false},
      {"bold italic", bold, u"fi ffl office", 0, 13, false},
      {"Arabic joined across the range", describe(u"sans-serif"),
       u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 2, 9, true},
      {"Japanese with fallback", describe(u"serif"), u"\u65E5\u672C\u8A9E\u3001abc\u3002", 0, 8,
       false},
      {"mixed directions", describe(u"serif"), u"ab \u05D0\u05D1\u05D2 cd", 0, 9, false},
  };
  Frame::languageOptions = nullptr;
  ShapeCache cache;
  for (const Case& c : cases) {
    const Font font(c.description);
    const ShapedText fresh = shapeText(font, c.text, c.from, c.to, c.rtl, nullptr);
    ShapeCache::Scope scope(cache);
    expectSame(shapeText(font, c.text, c.from, c.to, c.rtl, nullptr), fresh, c.what);
    ASSERT_NE(cache.find(font, c.text, c.from, c.to, c.rtl, nullptr), nullptr) << c.what;
    expectSame(shapeText(font, c.text, c.from, c.to, c.rtl, nullptr), fresh, c.what);
  }
  // Another font, range or direction is not the same text.
  const Font serif(describe(u"serif"));
  const std::u16string text = u"AVAWAY To Tea";
  EXPECT_EQ(cache.find(Font(describe(u"monospace")), text, 0, 13, false, nullptr), nullptr);
  EXPECT_EQ(cache.find(serif, text, 0, 12, false, nullptr), nullptr);
  EXPECT_EQ(cache.find(serif, text, 0, 13, true, nullptr), nullptr);
  EXPECT_EQ(cache.find(serif, u"AVAWAY To Tee", 0, 13, false, nullptr), nullptr);
  // What the bidi controls change is part of what was shaped: the text
  // parted at a cut, or overridden, is kept apart from the same text
  // shaped whole.
  const std::vector<unsigned> cuts = {1};
  BidiShaping parted;
  parted.cuts = cuts;
  const uint8_t leftToRight[5] = {1, 1, 1, 1, 1};
  BidiShaping overridden;
  overridden.overrides = leftToRight;
  const std::u16string arabic = u"\u0639\u0644\u064a\u0643\u0645";
  const Font sans(describe(u"sans-serif"));
  const ShapedText freshParted = shapeText(serif, text, 0, 13, false, nullptr, &parted);
  const ShapedText freshOverridden = shapeText(sans, arabic, 0, 5, true, nullptr, &overridden);
  ShapeCache::Scope scope(cache);
  // (A and V kern where they are shaped together.)
  EXPECT_NE(shapeText(serif, text, 0, 13, false, nullptr).advances, freshParted.advances);
  for (int twice = 0; twice < 2; ++twice)
    expectSame(shapeText(serif, text, 0, 13, false, nullptr, &parted), freshParted, "parted");
  EXPECT_NE(shapeText(sans, arabic, 0, 5, true, nullptr).advances, freshOverridden.advances);
  for (int twice = 0; twice < 2; ++twice)
    expectSame(shapeText(sans, arabic, 0, 5, true, nullptr, &overridden), freshOverridden,
               "overridden");
}

// A family that a style sheet's face then supplies, published options and
// a document's own options: after each change nothing made before is
// taken.
TEST(ShapeCache, ChangedFontsOrOptionsShapeAnew) {
  Frame::languageOptions = nullptr;
  const std::u16string text = u"Wide words";
  const FontDescription probe = describe(u"Cache Probe Face", false);
  ShapeCache cache;
  ShapeCache::Scope scope(cache);
  const ShapedText before = shapeText(Font(probe), text, false, nullptr);

  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(FontCache::singleton().addCustomFace("book.css#probe", u"Cache Probe Face", bytes,
                                                   FontFaceTraits()));
  const Font face(probe);
  const ShapedText after = shapeText(face, text, false, nullptr);
  EXPECT_NE(after.width(0, 10), before.width(0, 10));
  EXPECT_NE(after.fonts[0], before.fonts[0]);
  // The monospaced face: ten equal advances.
  EXPECT_FLOAT_EQ(after.width(0, 10), after.advances[0] * 10);

  ASSERT_NE(cache.find(face, text, 0, 10, false, nullptr), nullptr);
  int published = 0;
  Frame::languageOptions = reinterpret_cast<LanguageOptions*>(&published);
  EXPECT_EQ(cache.find(face, text, 0, 10, false, nullptr), nullptr);
  Frame::languageOptions = nullptr;

  auto document = webengine_test::parse("<p>Wide words</p>");
  ShapeCache& own = document->shapeCache();
  own.add(face, text, 0, 10, false, nullptr, after);
  ASSERT_FALSE(own.empty());
  document->setLanguageOptions(nullptr);
  EXPECT_TRUE(own.empty());
}

// A document laid out, restyled and laid out again has the boxes of the
// restyled markup laid out fresh.
TEST(ShapeCache, ARestyledDocumentLaysOutAsAFreshOne) {
  const char* styles[] = {
      "letter-spacing:3px",
      "word-spacing:9px",
      "font-variant:small-caps",
      "font-weight:bold",
      "font-style:italic",
      "font-size:23px",
      "font-family:monospace",
      "direction:rtl",
      "font-feature-settings:\"liga\" 0",
      "font-kerning:none",
      "text-transform:uppercase",
      "writing-mode:vertical-rl",
      "font-stretch:condensed",
  };
  const std::string text = "AVAWAY office fiancée \xD7\x90\xD7\x91 To Tea, wave after wave";
  for (const char* style : styles) {
    webengine_test::LaidOut laid = webengine_test::layOut(
        "<!DOCTYPE html><body style='width:300px'><p id=p><span id=s>" + text + "</span></p>");
    laid.document->body()->setAttribute(u"style", fromUTF8(std::string("width:300px;") + style));
    laid.view->layout();
    const webengine_test::LaidOut fresh =
        webengine_test::layOut("<!DOCTYPE html><body style='width:300px;" + std::string(style) +
                               "'><p id=p><span id=s>" + text + "</span></p>");
    EXPECT_EQ(laid.rect("p"), fresh.rect("p")) << style;
    EXPECT_EQ(laid.rect("s"), fresh.rect("s")) << style;
  }
}

TEST(ShapeCache, TheMemoryKeptStaysWithinItsBound) {
  Frame::languageOptions = nullptr;
  const Font font(describe(u"serif"));
  ShapedText shaped;
  const std::u16string base(1000, u'a');
  shaped.advances.assign(base.size(), 1.0f);
  shaped.fonts.assign(base.size(), font.primaryFont());
  shaped.levels.assign(base.size(), 0);
  shaped.complex.assign(base.size(), 0);
  ShapeCache cache;
  std::u16string last;
  for (int i = 0; i < 5000; ++i) {
    last = base + std::u16string(1, static_cast<char16_t>(0x4E00 + i));
    cache.add(font, last, 0, 1000, false, nullptr, shaped);
    ASSERT_LE(cache.bytes(), ShapeCache::kMaxBytes) << i;
  }
  EXPECT_NE(cache.find(font, last, 0, 1000, false, nullptr), nullptr);
  // One text too large for the bound is not kept.
  const std::u16string huge(ShapeCache::kMaxBytes / 2, u'b');
  ShapedText big;
  big.advances.assign(huge.size(), 1.0f);
  big.fonts.assign(huge.size(), font.primaryFont());
  big.levels.assign(huge.size(), 0);
  big.complex.assign(huge.size(), 0);
  cache.add(font, huge, 0, static_cast<unsigned>(huge.size()), false, nullptr, big);
  EXPECT_EQ(cache.find(font, huge, 0, static_cast<unsigned>(huge.size()), false, nullptr), nullptr);
  EXPECT_LE(cache.bytes(), ShapeCache::kMaxBytes);
}

}  // namespace
}  // namespace shape_cache_test
