// The tests use only faces that scripts/install-deps installs (DejaVu Sans
// regular and bold, DejaVu Sans Mono); other installed fonts may or may not
// be there.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/fonts/Font.h"

namespace {

using platform::Font;

// Frees the font service's process-wide state when the program ends.
class FontServiceEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { platform::release_font_service(); }
};
[[maybe_unused]] ::testing::Environment* const kFontService =
    ::testing::AddGlobalTestEnvironment(new FontServiceEnvironment);

// The file of the face with this PostScript name, found independently of
// the code under test.
std::string face_file(const char* postscript_name) {
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME,
                     reinterpret_cast<const FcChar8*>(postscript_name));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::string file;
  FcChar8* value = nullptr;
  if (set && set->nfont > 0 &&
      FcPatternGetString(set->fonts[0], FC_FILE, 0, &value) == FcResultMatch)
    file = reinterpret_cast<const char*>(value);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// Width in points of the characters at size, from the face's own advances.
double reference_width(const char* postscript_name, const std::vector<uint32_t>& chars,
                       double size) {
  const std::string file = face_file(postscript_name);
  EXPECT_FALSE(file.empty()) << postscript_name;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  double units = -1;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    units = 0;
    for (uint32_t c : chars) {
      FT_Fixed advance = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
      units += static_cast<double>(advance);
    }
    units = units * size / face->units_per_EM;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return units;
}

TEST(FontTest, FindsFaceByFamilyOrPostScriptName) {
  struct Case {
    const char* asked;
    const char* name;
    bool bold;
  } const cases[] = {
      {"DejaVu Sans", "DejaVuSans", false},          {"dejavu sans", "DejaVuSans", false},
      {"DejaVuSans", "DejaVuSans", false},           {"DejaVuSans-Bold", "DejaVuSans-Bold", true},
      {"DejaVu Sans Mono", "DejaVuSansMono", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto font = Font::with_name(c.asked, 12.5);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name(), c.name);
    EXPECT_EQ(font->is_bold(), c.bold);
    EXPECT_FALSE(font->is_italic());
    EXPECT_EQ(font->size(), 12.5);
  }
  auto font = Font::with_name("DejaVuSans-Bold", 9);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->family(), "DejaVu Sans");
}

TEST(FontTest, NamesNoInstalledFaceCarriesGiveNull) {
  // Fontconfig would match something for each of these; only real names
  // count.
  for (const char* name : {"No Such Family Xq7", "", "DejaVu", "DejaVu Sans Extra", "sans-serif",
                           "Sans", "monospace", "DejaVuSans-Nope"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Font::with_name(name, 12), nullptr);
  }
}

TEST(FontTest, SizesThatAreNotPositiveGiveNull) {
  for (double size : {0.0, -12.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(Font::with_name("DejaVu Sans", size), nullptr) << size;
  }
}

TEST(FontTest, TraitConversionsStayInTheFamily) {
  auto regular = Font::with_name("DejaVu Sans", 14);
  ASSERT_NE(regular, nullptr);

  auto bold = regular->with_traits(true, false);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->name(), "DejaVuSans-Bold");
  EXPECT_EQ(bold->size(), 14);
  EXPECT_TRUE(bold->is_bold());

  auto back = bold->with_traits(false, false);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->name(), "DejaVuSans");

  // The slanted faces are optional here: either none, or one of the family
  // with exactly the asked traits.
  for (bool b : {false, true}) {
    auto slanted = regular->with_traits(b, true);
    if (!slanted) continue;
    EXPECT_EQ(slanted->family(), "DejaVu Sans");
    EXPECT_TRUE(slanted->is_italic());
    EXPECT_EQ(slanted->is_bold(), b);
    EXPECT_NE(slanted->name(), regular->name());
  }
}

TEST(FontTest, TextWidthsAreTheFaceAdvances) {
  struct Case {
    const char* face;
    std::string text;
    std::vector<uint32_t> chars;
    double size;
  } const cases[] = {
      {"DejaVuSans", "", {}, 12},
      {"DejaVuSans",
       "Hello, world",
       {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'},
       12},
      {"DejaVuSans", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", {0xE9, 't', 0xE9, ' ', 0x20AC}, 17.5},
      {"DejaVuSans-Bold", "Wide MMM", {'W', 'i', 'd', 'e', ' ', 'M', 'M', 'M'}, 30},
      // Bytes that are not UTF-8: a stray continuation, a truncated
      // sequence, an overlong form.
      {"DejaVuSans",
       "a\x80"
       "b\xE2\x82",
       {'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD},
       10},
      {"DejaVuSans", "\xC0\xAF", {0xFFFD, 0xFFFD}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto font = Font::with_name(c.face, c.size);
    ASSERT_NE(font, nullptr);
    EXPECT_NEAR(font->text_width(c.text), reference_width(c.face, c.chars, c.size), 1e-9);
  }
}

TEST(FontTest, WidthsScaleWithSizeAndMonoIsFixed) {
  auto small = Font::with_name("DejaVu Sans", 10);
  auto large = Font::with_name("DejaVu Sans", 40);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  const std::string text = "The quick brown fox";
  EXPECT_GT(small->text_width(text), 0);
  EXPECT_NEAR(large->text_width(text), 4 * small->text_width(text), 1e-9);
  // Bold is wider than regular for the same text.
  auto bold = small->with_traits(true, false);
  ASSERT_NE(bold, nullptr);
  EXPECT_GT(bold->text_width(text), small->text_width(text));

  // Every character of the fixed-width face has the same advance: about
  // 0.6 em.
  auto mono = Font::with_name("DejaVu Sans Mono", 10);
  ASSERT_NE(mono, nullptr);
  const double one = mono->text_width(" ");
  EXPECT_NEAR(one, 6.0, 0.1);
  EXPECT_NEAR(mono->text_width("iWm. "), 5 * one, 1e-9);
  EXPECT_NEAR(mono->text_width(std::string(100, ' ')), 100 * one, 1e-9);
}

}  // namespace
