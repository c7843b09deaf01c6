// The font hook: its character classes, the CJK advance measured from
// U+4EBA, vertical glyph detection, the vertical glyph matrix, justification
// space after the last ideograph, and punctuation collapsing in the glyph
// advances.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/FontCharacterClasses.h"
#include "hooks/FontHelperImpl.h"
#include "platform/webengine/Frame.h"

namespace {

using namespace WebCore;

// Checks the font hook from plain functions up to measurements on real fonts. The class and glyph
// tests pass code points, matrices and advances directly, while the fixture tests find an
// installed font through fontconfig, open it with FreeType and cairo, and are skipped when it is
// absent. Frame::languageOptions is shared static state, which the options test sets and clears
// itself.
TEST(FontHelperClasses, RangesAndTheirEdges) {
  const struct {
    bool (*test)(int);
    const char* name;
    // The values sit on range ends and just beyond them. U+FF60 and U+FF61 are neighbours that
    // appear in opposite lists of the half-width and full-width rows, so a range moved by one
    // fails in one of the two.
    std::vector<int> in, out;
  } cases[] = {
      {isHalfWidthCJK,
       "half-width",
       {0xFF61, 0xFFDC, 0xFFE8, 0xFFEE},
       {0xFF60, 0xFFDD, 0xFFE7, 0xFFEF}},
      {isFullWidthCJK,
       "full-width",
       {0x2FF0, 0x31BF, 0x3200, 0x33FF, 0xFE30, 0xFE4F, 0xFF00, 0xFF60, 0x4EBA, 0x20B9F},
       {0x2FE5, 0xFE2F, 0xFE50, 0xFF61, 'a', 0x00C0}},
      {isExcludedCJK,
       "excluded",
       {0xFF0D, 0xFF1A, 0xFF1E, 0xFF61, 0xFFEE},
       {0xFF0C, 0xFF1F, 0x4EBA}},
      {isFullwidthUprightGlyph,
       "full-width upright",
       {0x203B, 0x2116, 0x2460, 0x2473, 0x24D0, 0x24E9, 0x24EB, 0x24FE, 0x25B2, 0x25C1, 0x2776,
        0x277F},
       {0x203A, 0x2474, 0x24EA, 0x25B4, 0x25B8, 0x2780}},
      {isProportionalUprightChar,
       "proportional upright",
       {0xA2,   0xA3,   0xA7,   0xA8,   0xB6,   0xBC,   0xBE,   0xD7,       0xF7,   0x370,  0x3FF,
        0x401,  0x410,  0x44F,  0x451,  0x2020, 0x2030, 0x203C, 0x2118 - 1, 0x2119, 0x214C, 0x218F,
        0x2194, 0x2203, 0x2207, 0x221A, 0x223D, 0x22A5, 0x2312, 0x25A0,     0x2767},
       {0xA4, 0xB7, 0x400, 0x402, 0x450, 0x2118, 0x2140, 0x214B, 0x2204, 0x221F, 0x2768, 'A'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int cp : c.in) EXPECT_TRUE(c.test(cp)) << std::hex << cp;
    // The code point is streamed in hex so that a failure can be matched to the table.
    for (int cp : c.out) EXPECT_FALSE(c.test(cp)) << std::hex << cp;
  }
}

TEST(FontHelperClasses, PreProcessAnswers) {
  FontHelperImpl hook;
  for (int c : {0x4EBA, 0x3042, 0x30A2, 0x3001, 0xFF10, 0x203B, 0x2460})
    EXPECT_TRUE(hook.CJKPreProcess(c)) << std::hex << c;
  // U+FF0D and U+FF1A lie inside the full-width block FF00 to FF60 but are in the excluded class,
  // and here the exclusion wins. U+FF61 is half-width.
  for (int c : {0x61, 0xFF0D, 0xFF1A, 0xFF61, 0x00E9})
    EXPECT_FALSE(hook.CJKPreProcess(c)) << std::hex << c;
  // The 44 brackets, quotes and stops, and their neighbours.
  const int refused[] = {0x28,   0x29,   0x2C,   0x2E,   0x5B,   0x5D,   0x7B,   0x7D,   0xAB,
                         0xBB,   0x2018, 0x2019, 0x201C, 0x201D, 0x2985, 0x2986, 0x3001, 0x3002,
                         0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, 0x3010,
                         0x3011, 0x3014, 0x3015, 0x3016, 0x3017, 0x3018, 0x3019, 0x301A, 0x301B,
                         0x301D, 0x301F, 0xFF08, 0xFF09, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D};
  // Guards the list itself: an entry lost or doubled in editing would otherwise go unnoticed by
  // the loop below.
  EXPECT_EQ(std::size(refused), 44u);
  for (int c : refused) EXPECT_FALSE(hook.FontPreProcess(c)) << std::hex << c;
  // U+301C and U+301E lie between refused characters, so the refused set cannot be merged into one
  // range there.
  for (int c : {0x27, 0x2A, 0x2D, 0x3000, 0x3003, 0x3012, 0x301C, 0x301E, 0x3020, 0xFF0A, 0x4EBA})
    EXPECT_TRUE(hook.FontPreProcess(c)) << std::hex << c;
  // The orientation is passed by reference and changed only for some characters: 'A' leaves the
  // value it came with, while alpha, in the proportional upright range 370 to 3FF, turns it
  // upright.
  TextOrientation orientation = TextOrientationSideways;
  hook.TextOrientationProcess('A', orientation);
  EXPECT_EQ(orientation, TextOrientationSideways);
  hook.TextOrientationProcess(0x3B1, orientation);  // alpha
  EXPECT_EQ(orientation, TextOrientationUpright);
  EXPECT_FLOAT_EQ(FontHelperImpl::paddingForSize(20), 3.0f);
  // Not a fixed proportion: the 3 for size 20 would scale down to 0.6 at size 4, yet the padding
  // there is 1.
  EXPECT_FLOAT_EQ(FontHelperImpl::paddingForSize(4), 1.0f);
}

// The installed file of a font family, or "" when fontconfig has none.
std::string fontFile(const char* family) {
  // Fontconfig expects both substitutions on the pattern before a match. FcFontMatch then returns
  // the nearest font it has, even one of another family, so the name of the match must be compared
  // with the one asked for.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* name = nullptr;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
      std::string(reinterpret_cast<char*>(name)) == family &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char*>(path);
  // The strings read from the match belong to it, so the path is copied into file before the
  // pattern is destroyed.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// A face of a font file at a pixel size, as the engine's font data holds it.
class ScaledFace {
 public:
  ScaledFace(const std::string& file, double pixels) {
    // On failure font_ stays null, which is why tests assert font() or face() before measuring.
    // The destructor releases only what was created.
    if (FT_Init_FreeType(&library_) || FT_New_Face(library_, file.c_str(), 0, &face_)) return;
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face_, 0);
    cairo_matrix_t matrix, identity;
    cairo_matrix_init_scale(&matrix, pixels, pixels);
    // With an identity transform one user unit is one pixel, so extents come back in pixels at the
    // given size.
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    font_ = cairo_scaled_font_create(fontFace, &matrix, &identity, options);
    cairo_font_options_destroy(options);
    // The scaled font holds its own reference to the font face, so the local one can be dropped
    // here.
    cairo_font_face_destroy(fontFace);
  }
  ~ScaledFace() {
    // The order matters: the scaled font draws on the FreeType face, and the face belongs to the
    // library, so they are released from the outside in.
    if (font_) cairo_scaled_font_destroy(font_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  cairo_scaled_font_t* font() const { return font_; }
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_scaled_font_t* font_ = nullptr;
};

class FontHelperFonts : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can take mincho_ as a
    // valid path.
    mincho_ = fontFile("IPAMincho");
    if (mincho_.empty()) GTEST_SKIP() << "IPA Mincho is not installed";
  }
  std::string mincho_;
};

TEST_F(FontHelperFonts, CJKWidthFromTheReferenceIdeograph) {
  ScaledFace mincho(mincho_, 20);
  ASSERT_TRUE(mincho.font());
  JapaneseLanguageOptions japanese("ja");
  EnglishLanguageOptions english("en");
  const float vertical = FontHelperImpl::cjkWidth(mincho.font(), true, false, japanese);
  // 19.4 is 0.97 of the 20-pixel advance. The reduction appears with vertical text and Japanese
  // options together; the next two lines drop one condition each and get the full 20.
  EXPECT_NEAR(vertical, 19.4f, 1e-4);
  EXPECT_NEAR(FontHelperImpl::cjkWidth(mincho.font(), false, false, japanese), 20.0f, 1e-4);
  EXPECT_NEAR(FontHelperImpl::cjkWidth(mincho.font(), true, false, english), 20.0f, 1e-4);
  // A custom (downloaded) font gets none.
  EXPECT_EQ(FontHelperImpl::cjkWidth(mincho.font(), true, true, japanese), 0.0f);
  // The kana repeat marks measure the unscaled width again in vertical text.
  EXPECT_NEAR(*FontHelperImpl::fullWidthAdvance(0x3033, vertical, true, japanese), 20.0f, 1e-4);
  EXPECT_NEAR(*FontHelperImpl::fullWidthAdvance(0x3034, vertical, true, japanese), 20.0f, 1e-4);
  EXPECT_NEAR(*FontHelperImpl::fullWidthAdvance(0x3033, vertical, false, japanese), 19.4f, 1e-4);
  EXPECT_NEAR(*FontHelperImpl::fullWidthAdvance(0x4EBA, vertical, true, japanese), 19.4f, 1e-4);
  // An empty result means that the character gets no full-width advance: because it is a letter,
  // because the CJK width is 0, or because it is half-width.
  EXPECT_FALSE(FontHelperImpl::fullWidthAdvance('a', vertical, true, japanese));
  EXPECT_FALSE(FontHelperImpl::fullWidthAdvance(0x4EBA, 0, true, japanese));
  EXPECT_FALSE(FontHelperImpl::fullWidthAdvance(0xFF61, vertical, true, japanese));
}

TEST_F(FontHelperFonts, FontWithoutTheIdeographHasNoCJKWidth) {
  const std::string dejavu = fontFile("DejaVu Sans");
  if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  ScaledFace sans(dejavu, 20);
  JapaneseLanguageOptions japanese("ja");
  EXPECT_EQ(FontHelperImpl::cjkWidth(sans.font(), true, false, japanese), 0.0f);
  EXPECT_FALSE(FontHelperImpl::hasVerticalGlyphs(sans.face(), "DejaVu Sans"));
  // The second argument acts as an upper bound: 100 leaves the measured height, between 10 and 20
  // for this 20-pixel font, while 5 cuts it to 5.
  const float cap = FontHelperImpl::capHeight(sans.font(), 100);
  EXPECT_GT(cap, 10.0f);
  EXPECT_LT(cap, 20.0f);
  EXPECT_FLOAT_EQ(FontHelperImpl::capHeight(sans.font(), 5), 5.0f);
}

TEST_F(FontHelperFonts, VerticalGlyphsByGsubAndTheNameRule) {
  ScaledFace mincho(mincho_, 20);
  ASSERT_TRUE(mincho.face());
  EXPECT_TRUE(FontHelperImpl::hasVerticalGlyphs(mincho.face(), "IPAMincho"));
  // The face is the same in these calls and only the name differs, so the refusal comes from the
  // name. "Palatino Linotype" passes, which shows that "Palatino" is not matched as a prefix.
  EXPECT_FALSE(FontHelperImpl::hasVerticalGlyphs(mincho.face(), "Palatino"));
  EXPECT_FALSE(FontHelperImpl::hasVerticalGlyphs(mincho.face(), "Norvan Serif LT"));
  EXPECT_TRUE(FontHelperImpl::hasVerticalGlyphs(mincho.face(), "Palatino Linotype"));
  EXPECT_FALSE(FontHelperImpl::hasVerticalGlyphs(nullptr, "IPAMincho"));
  PangoFont* font = FontHelperImpl::loadPangoFont(mincho.face());
  ASSERT_TRUE(font);
  PangoFontDescription* description = pango_font_describe(font);
  EXPECT_STREQ(pango_font_description_get_family(description), "IPAMincho");
  // The family string belongs to the description, so it is compared before the free. The font is a
  // reference owned by the caller and needs its own unref.
  pango_font_description_free(description);
  g_object_unref(font);
}

TEST_F(FontHelperFonts, VerticalOffsetsCentreTheIdeograph) {
  ScaledFace mincho(mincho_, 20);
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(mincho.font(), cjkChar, &e);
  const VerticalOffsets offsets = FontHelperImpl::verticalOffsets(mincho.font(), 17.6f, 2.4f);
  // The ink box sits centred across the 20-pixel line and the advance.
  EXPECT_NEAR(offsets.x, -2.4 - (e.x_advance - e.width) / 2 + (20 - e.width) / 2, 1e-4);
  // Cairo's y grows downwards and y_bearing is negative above the baseline, so bearing plus half
  // the height is the middle of the ink. The offset must bring it to half the advance.
  EXPECT_NEAR(offsets.y + e.y_bearing + e.height / 2, e.x_advance / 2, 1e-4);
}

TEST(FontHelperGlyphs, VerticalMatrixTurnsThenMoves) {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 20, 20);
  const cairo_matrix_t turned = FontHelperImpl::verticalFontMatrix(m, 0.5, 0);
  double x = 0, y = 0;
  cairo_matrix_transform_point(&turned, &x, &y);
  // The move of 0.5 is in units of the font size, so it becomes 10 pixels, and the quarter turn
  // sends it from x to negative y.
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -10, 1e-9);
  double dx = 1, dy = 0;
  // Transforming a distance ignores the translation, so this shows the turn and scale alone: one
  // unit along x becomes 20 pixels upwards.
  cairo_matrix_transform_distance(&turned, &dx, &dy);
  EXPECT_NEAR(dx, 0, 1e-9);
  EXPECT_NEAR(dy, -20, 1e-9);
  // Without a y advance the padding stands in for the gap.
  cairo_text_extents_t ink{};
  ink.x_bearing = 1, ink.y_bearing = -15, ink.width = 16, ink.height = 14;
  auto [tx, ty] = FontHelperImpl::syntheticTranslation(ink, 4, 20, 3, 20);
  // The result is divided by the size of 20: (-5 + 2) / 20 = -0.15 across, and (15 + 1.5) / 20 =
  // 0.825 along the line.
  EXPECT_DOUBLE_EQ(tx, (-(4 + 1) + (20 - 16) / 2.0) / 20);
  EXPECT_DOUBLE_EQ(ty, -(-15 - 3 / 2.0) / 20);
  ink.y_advance = 18;
  std::tie(tx, ty) = FontHelperImpl::syntheticTranslation(ink, 4, 20, 3, 20);
  // With a y advance of 18 over ink 14 high, half the gap is 2, so the move is 17 / 20 = 0.85
  // instead of 0.825.
  EXPECT_DOUBLE_EQ(ty, -(-15 - (18 - 14) / 2.0) / 20);
}

TEST(FontHelperGlyphs, ExpansionAfterTheLastIdeographOnly) {
  const struct {
    const char* what;
    std::u16string text;
    unsigned index;
    float left;
    bool applied;
  } cases[] = {
      {"last ideograph, enough left", u"\u4EBA\u4EBA", 1, 2.0f, true},
      {"last ideograph, more than enough", u"\u4EBA\u4EBA", 1, 5.0f, true},
      {"last ideograph, short by less than 0.001", u"\u4EBA\u4EBA", 1, 1.9995f, true},
      {"last ideograph, short by 0.01", u"\u4EBA\u4EBA", 1, 1.99f, false},
      {"not the last position", u"\u4EBA\u4EBA", 0, 2.0f, false},
      {"a run of one", u"\u4EBA", 0, 2.0f, false},
      {"last is CJK punctuation", u"\u4EBA\u3002", 1, 2.0f, false},
      {"last is kana", u"\u4EBA\u3042", 1, 2.0f, true},
      {"last is a letter", u"\u4EBAa", 1, 2.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float left = c.left, width = 20, advance = 20;
    bool after = false;
    // The 2.0 is the share for one position, and left is the space still to be given out. The
    // share is added only if left covers it to within 0.001.
    FontHelperImpl::expandAfterLastIdeograph(c.text.data(), c.index,
                                             static_cast<unsigned>(c.text.size()), 2.0f, left,
                                             after, width, &advance);
    EXPECT_EQ(after, c.applied);
    EXPECT_FLOAT_EQ(width, c.applied ? 22 : 20);
    EXPECT_FLOAT_EQ(advance, c.applied ? 22 : 20);
    // The remainder is not clamped at zero: 1.9995 less a share of 2 leaves -0.0005.
    EXPECT_FLOAT_EQ(left, c.applied ? c.left - 2 : c.left);
  }
  float left = 2, width = 0;
  bool after = false;
  // The advance pointer may be null, for a caller that needs only the width.
  FontHelperImpl::expandAfterLastIdeograph(u"\u4EBA\u4EBA", 1, 2, 2, left, after, width, nullptr);
  EXPECT_TRUE(after);
}

// Glyph advances as the engine's glyph buffer holds them.
struct Advances : CollapsingGlyphs {
  std::vector<float> advances;
  bool isEmpty() const override { return advances.empty(); }
  void addIdeographicSpace() override { advances.push_back(0); }
  // back() needs a glyph in the buffer, so a caller must check isEmpty and add the space first.
  void changeLastAdvance(float delta) override { advances.back() += delta; }
};

TEST(FontHelperGlyphs, BracketPairCollapsesIntoThePreviousGlyph) {
  JapaneseLanguageOptions japanese("ja");
  const std::u16string text = u"\u300D\u300C";  // closing, then opening corner bracket
  WidthRun run;
  run.characters = text.data();
  run.length = run.end = 2;
  const auto change = japanese.adjustWidthInRun(0x300C, run, 1, 1, 20.0f);
  // The pair is the change before the character and the change after it. Two brackets back to back
  // lose half of the 20-pixel advance, all of it before the opening one.
  EXPECT_FLOAT_EQ(change.first, -10.0f);
  EXPECT_FLOAT_EQ(change.second, 0.0f);
  Advances glyphs;
  glyphs.advances = {20.0f};
  float width = 20, collapsed = 0;
  FontHelperImpl::applyCollapsing(change, &glyphs, width, collapsed);
  EXPECT_EQ(glyphs.advances, std::vector<float>({10.0f}));
  // The collapsed width counts the removed space as a positive amount, while the change itself is
  // negative.
  EXPECT_FLOAT_EQ(collapsed, 10.0f);
  EXPECT_FLOAT_EQ(width, 10.0f);
  // At the start of a buffer an ideographic space of no advance takes the
  // change.
  Advances empty;
  width = 20, collapsed = 0;
  FontHelperImpl::applyCollapsing(change, &empty, width, collapsed);
  EXPECT_EQ(empty.advances, std::vector<float>({-10.0f}));
  EXPECT_FLOAT_EQ(collapsed, 10.0f);
  // After only: the buffer and the collapsed width stay; the width changes.
  width = 20, collapsed = 0;
  FontHelperImpl::applyCollapsing({0.0f, -10.0f}, &glyphs, width, collapsed);
  EXPECT_EQ(glyphs.advances, std::vector<float>({10.0f}));
  EXPECT_FLOAT_EQ(collapsed, 0.0f);
  EXPECT_FLOAT_EQ(width, 10.0f);
  width = 20;
  // Without a glyph buffer only the width can take the change: 20 - 10 = 10.
  FontHelperImpl::applyCollapsing(change, nullptr, width, collapsed);
  EXPECT_FLOAT_EQ(width, 10.0f);
}

TEST(FontHelperOptions, HookPublishesNeutralOptionsOnlyIntoAnEmptySlot) {
  // The slot is static and outlives a test, so it is emptied first; a pointer left there would
  // keep the hook from publishing its own options.
  Frame::languageOptions = nullptr;
  {
    FontHelperImpl hook;
    ASSERT_TRUE(Frame::languageOptions);
    EXPECT_STREQ(Frame::languageOptions->getLanguage(), "");
  }
  // The hook's destructor takes back what its constructor published.
  EXPECT_EQ(Frame::languageOptions, nullptr);
  JapaneseLanguageOptions reader("ja");
  Frame::languageOptions = &reader;
  { FontHelperImpl hook; }
  // A slot that was already filled is left alone by both the constructor and the destructor.
  EXPECT_EQ(Frame::languageOptions, &reader);
  // reader is a local object, so the static pointer must be cleared before it goes out of scope.
  Frame::languageOptions = nullptr;
}

// Fonts loaded one after another, as every vertical font of a document
// loads one: each is the face's family, and each caller's reference is its
// own (they come from one font map, which keeps fonts it loaded before).
TEST_F(FontHelperFonts, VerticalFontsLoadedOneAfterAnother) {
  ScaledFace mincho(mincho_, 20);
  ASSERT_TRUE(mincho.face());
  // Each turn gives back its reference before the next load. A release too many would damage the
  // font that the font map may hand out again, and a later turn would meet it.
  for (int i = 0; i < 50; ++i) {
    PangoFont* font = FontHelperImpl::loadPangoFont(mincho.face());
    ASSERT_TRUE(font) << i;
    PangoFontDescription* description = pango_font_describe(font);
    EXPECT_STREQ(pango_font_description_get_family(description), "IPAMincho");
    pango_font_description_free(description);
    g_object_unref(font);
  }
}

}  // namespace
