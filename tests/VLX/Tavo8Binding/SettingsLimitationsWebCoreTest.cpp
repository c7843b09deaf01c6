// The version-8 settings limitations: the answers of each slot for the
// kinds of book that change them.
#include <gtest/gtest.h>

#include "VLX/ReaderInternal/SettingsLimitationsWebCore.h"

using VLX::ReaderInternal::SettingsLimitationsWebCore;

// The font-face answers start fontconfig, whose process-wide caches are no
// leaks of the code under test.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this function by its name to get its suppressions, one "leak:" pattern per
  // line. A leak is ignored when its allocation stack matches the pattern, so leaks without a
  // fontconfig frame are still reported. In a build without the sanitizer the function has no
  // effect.
  return "leak:libfontconfig.so\n";
}

namespace {

using Answer = bool (SettingsLimitationsWebCore::*)() const;

// One slot as a pointer to a const member function, with the answer expected for each of three
// books. A new slot needs just a new row.
struct Row {
  const char* name;
  Answer answer;
  // reflowable horizontal, reflowable "vertical-rl", fixed "vertical-rl"
  bool horizontal, vertical, fixedVertical;
};

// Asks each slot of three books. The two column rows show how the rules combine: reflowable
// vertical text refuses column changes, while a fixed book allows them even with "vertical-rl".
TEST(SettingsLimitationsWebCore, AnswersBySlotAndKindOfBook) {
  using S = SettingsLimitationsWebCore;
  const Row rows[] = {
      {"alignment", &S::canChangeTextAlignment, true, true, false},
      {"horizontal margin", &S::canChangeHorizontalMargin, true, true, false},
      {"vertical margin", &S::canChangeVerticalMargin, true, true, false},
      {"line spacing", &S::canChangeAdditionalLineSpacing, true, true, false},
      {"font size", &S::canChangeFontSize, true, true, false},
      {"font face", &S::canChangeFontFace, true, true, false},
      {"sans-serif", &S::canChangeSansSerifFontFace, true, true, false},
      {"monospace", &S::canChangeMonospaceFontFace, true, true, false},
      {"fallback face", &S::canChangeFallbackFontFace, true, true, true},
      {"text colour", &S::canChangeTextColor, true, true, false},
      {"background", &S::canChangeBackgroundColor, true, true, true},
      {"link colour", &S::canChangeLinkColor, true, true, false},
      {"colour mode", &S::canChangeColorMode, true, true, true},
      {"page alignment", &S::canChangeEnforcePageAlignment, true, true, true},
      {"width", &S::canChangeWidth, true, true, true},
      {"height", &S::canChangeHeight, true, true, true},
      {"columns", &S::canChangeColumnCount, true, false, true},
      {"column spacing", &S::canChangeSpaceBetweenColumns, true, false, true},
      {"audio height", &S::canChangeAudioControlMinHeight, false, false, false},
      {"audio width", &S::canChangeAudioControlMinWidth, false, false, false},
      {"video height", &S::canChangeVideoControlMinHeight, false, false, false},
      {"video width", &S::canChangeVideoControlMinWidth, false, false, false},
      {"audio", &S::canHandleAudioContent, false, false, false},
      {"video", &S::canHandleVideoContent, false, false, false},
      {"subpixel", &S::canChangeSubpixelRendering, false, false, false},
      {"backing scale", &S::canChangeBackingScaleFactor, true, true, true},
      {"font configuration", &S::canChangeFontConfigurationFile, false, false, false},
      {"fallback configuration", &S::canChangeFallbackFontConfigurationFile, false, false, false},
      {"cache path", &S::canChangeCachePath, false, false, false},
      {"cache count", &S::canChangeMaxNumCaches, false, false, false},
  };
  // The first argument tells a fixed layout from a reflowable one, the second is the writing mode.
  // The order of the three objects matches the last three fields of a row.
  const S horizontal(false, "horizontal-tb");
  const S vertical(false, "vertical-rl");
  const S fixedVertical(true, "vertical-rl");
  for (const Row& row : rows) {
    // The inner parentheses are needed, because a call binds more tightly than the member-pointer
    // operator. The row's name in the message tells which slot failed.
    EXPECT_EQ(row.horizontal, (horizontal.*row.answer)()) << row.name;
    EXPECT_EQ(row.vertical, (vertical.*row.answer)()) << row.name;
    EXPECT_EQ(row.fixedVertical, (fixedVertical.*row.answer)()) << row.name;
  }
}

// The comparison is exact: other case, a trailing space, an empty text and null all count as not
// vertical.
TEST(SettingsLimitationsWebCore, OnlyTheExactLowerCaseTextIsVerticalRightToLeft) {
  const struct {
    const char* mode;
    bool vertical;
  } cases[] = {{"vertical-rl", true},  {"Vertical-RL", false},  {"VERTICAL-RL", false},
               {"vertical-lr", false}, {"vertical-rl ", false}, {"", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    const SettingsLimitationsWebCore limits(false, c.mode);
    EXPECT_EQ(c.vertical, limits.isVerticalRightToLeft()) << (c.mode ? c.mode : "null");
    // In a reflowable book the column answer is the reverse of the vertical one, so this also
    // checks that the flag is really used.
    EXPECT_EQ(!c.vertical, limits.canChangeColumnCount()) << (c.mode ? c.mode : "null");
  }
}

TEST(SettingsLimitationsWebCore, FontFacesAreCheckedByTheFontRegistry) {
  const SettingsLimitationsWebCore limits(false, nullptr);
  // Empty and null names are accepted as valid; only a name that is given can be refused.
  EXPECT_TRUE(limits.isValidFontFace(""));
  EXPECT_TRUE(limits.isValidFontFace(nullptr));
  // The answer depends on the fonts of the machine, so the name has to be one that none of them
  // carries.
  EXPECT_FALSE(limits.isValidFontFace("No Such Face 8d1f"));
}

}  // namespace
