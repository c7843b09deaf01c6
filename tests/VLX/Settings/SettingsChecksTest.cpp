// Settings checks: the exact messages, the geometry checks, limitations
// that switch checks off, applyLimitations, and bookview checksettings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "VLX/ReaderInternal/RenderingSettingsHelper.h"
#include "VLX/ReaderInternal/SettingsLimitations.h"
#include "platform/fonts/Font.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using VLX::Graphics::RGBColor;
using VLX::Reader::IRenderingSettings;
using VLX::Reader::RenderingSettings;
using VLX::Reader::RenderingSettingsHelper;

// Checks the summary text produced for a set of settings, the yes-or-no answer that goes with it,
// and the command-line tool that prints it. Tables apply a change to default settings and compare
// the whole summary, so the order of messages matters as much as their wording. The limitations
// passed along decide which checks run: AllowAll switches them on, while a plain
// SettingsLimitations answers false and leaves only the geometry. The font service outlives single
// tests, so its release is tied to a global environment that is torn down after them.
class FontServiceEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { platform::release_font_service(); }
};
// The variable exists so that its initializer registers the environment before the tests run.
// GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kFontService =
    ::testing::AddGlobalTestEnvironment(new FontServiceEnvironment);

// Allows every change; accepts the empty face and "Good".
class AllowAll : public VLX::ReaderInternal::SettingsLimitations {
 public:
  // A true answer makes the matching check run. Questions not overridden below, such as
  // canChangeColorMode, keep the base class's answer, which is false.
  bool canChangeTextAlignment() const override { return true; }
  bool canChangeHorizontalMargin() const override { return true; }
  bool canChangeVerticalMargin() const override { return true; }
  bool canChangeAdditionalLineSpacing() const override { return true; }
  bool canChangeFontSize() const override { return true; }
  bool canChangeFontFace() const override { return true; }
  bool canChangeSansSerifFontFace() const override { return true; }
  bool canChangeMonospaceFontFace() const override { return true; }
  bool canChangeFallbackFontFace() const override { return true; }
  bool canChangeWidth() const override { return true; }
  bool canChangeHeight() const override { return true; }
  bool canChangeColumnCount() const override { return true; }
  bool canChangeSpaceBetweenColumns() const override { return true; }
  bool canChangeAudioControlMinHeight() const override { return true; }
  bool canChangeAudioControlMinWidth() const override { return true; }
  bool canChangeVideoControlMinHeight() const override { return true; }
  bool canChangeVideoControlMinWidth() const override { return true; }
  bool canChangeBackingScaleFactor() const override { return true; }
  bool canChangeFontConfigurationFile() const override { return true; }
  bool canChangeFallbackFontConfigurationFile() const override { return true; }
  // Fixed names make the results independent of the fonts installed on the machine. The name is
  // dereferenced at once, so it must not be null.
  bool isValidFontFace(const char* name) const override {
    return !*name || std::string(name) == "Good";
  }
};

// The summary comes back as an array the caller owns, and unique_ptr<char[]> releases it with
// delete[]. The text is copied into the returned string before that happens. A null result becomes
// "(null)", which matches no expected summary.
std::string summary(const IRenderingSettings& s, const VLX::Reader::ISettingsLimitations& l) {
  std::unique_ptr<char[]> text(RenderingSettingsHelper::createSettingsSummary(s, l));
  return text ? text.get() : "(null)";
}

// A change applied to default settings and the complete summary it must produce, not just a part
// of it.
struct CheckCase {
  const char* name;
  std::function<void(RenderingSettings&)> change;
  const char* summary;
};

TEST(SettingsChecks, MessagesOfEveryCheck) {
  using S = RenderingSettings&;
  // Messages are joined without a separator of their own, in a fixed order. One bad value can
  // yield two: a width of 0 is invalid in itself and also fails the margin check, because twice
  // the default margin of 0 is not less than 0.
  const CheckCase kCases[] = {
      {"defaults", [](S) {}, "Settings:OK;"},
      {"alignment 5", [](S s) { s.setTextAlignment(IRenderingSettings::ETextAlignment(5)); },
       "Settings:Invalid_TextAlignment;"},
      {"alignment -1", [](S s) { s.setTextAlignment(IRenderingSettings::ETextAlignment(-1)); },
       "Settings:Invalid_TextAlignment;"},
      {"margin", [](S s) { s.setHorizontalMargin(-1); }, "Settings:Invalid_HorizontalMargin;"},
      {"vertical margin", [](S s) { s.setVerticalMargin(-1); }, "Settings:Invalid_VerticalMargin;"},
      {"line spacing", [](S s) { s.setAdditionalLineSpacing(-1); },
       "Settings:Invalid_AdditionalLineSpacing;"},
      {"font size 0", [](S s) { s.setFontSize(0); }, "Settings:Invalid_FontSize;"},
      {"font size NaN", [](S s) { s.setFontSize(NAN); }, "Settings:Invalid_FontSize;"},
      {"faces",
       [](S s) {
         // Three bad faces around one good face show that each is judged separately: the monospace
         // face adds no message, and the ones after it are still checked.
         s.setDefaultFontFace("Bad");
         s.setDefaultSansSerifFontFace("Bad");
         s.setDefaultMonospaceFontFace("Good");
         s.setDefaultFallbackFontFace("Bad");
       },
       "Settings:Invalid_DefaultFontFace;Settings:Invalid_DefaultSansSerifFontFace;"
       "Settings:Invalid_DefaultFallbackFontFace;"},
      {"monospace", [](S s) { s.setDefaultMonospaceFontFace("Bad"); },
       "Settings:Invalid_DefaultMonospaceFontFace;"},
      {"width 0", [](S s) { s.setWidth(0); },
       "Settings:Invalid_Width;Settings:HorizontalMargins_Greater_Than_Width;"},
      {"height 0", [](S s) { s.setHeight(0); },
       "Settings:Invalid_Height;Settings:VerticalMargins_Greater_Than_Height;"},
      {"columns 0", [](S s) { s.setColumnCount(0); }, "Settings:Invalid_ColumnCount;"},
      {"columns 256", [](S s) { s.setColumnCount(256); }, "Settings:Exceeding_ColumnCount;"},
      {"column space", [](S s) { s.setSpaceBetweenColumns(-1); },
       "Settings:Invalid_SpaceBetweenColumns;"},
      {"media",
       [](S s) {
         // Audio is reported before video and height before width, whatever order the setters are
         // called in.
         s.setAudioControlMinHeight(-1);
         s.setAudioControlMinWidth(-1);
         s.setVideoControlMinHeight(-1);
         s.setVideoControlMinWidth(-1);
       },
       "Settings:Invalid_AudioControlMinHeight;Settings:Invalid_AudioControlMinWidth;"
       "Settings:Invalid_VideoControlMinHeight;Settings:Invalid_VideoControlMinWidth;"},
      {"scale and font files",
       [](S s) {
         // The scale message has no closing semicolon, so the next message follows it directly.
         // Code that splits a summary at semicolons gets the two as one piece.
         s.setBackingScaleFactor(0);
         s.setFontConfigurationFile("/nonexistent/fonts.conf");
         s.setFallbackFontConfigurationFile("/nonexistent/fallback.conf");
       },
       "Settings:Invalid_BackingScaleFactorSettings:Invalid_FontConfigurationFile;"
       "Settings:Invalid_FallbackFontConfigurationFile;"},
      {"existing font file", [](S s) { s.setFontConfigurationFile("/"); }, "Settings:OK;"},
      {"scale alone", [](S s) { s.setBackingScaleFactor(-1); },
       "Settings:Invalid_BackingScaleFactor"},
      {"margins past the width",
       [](S s) {
         // Twice the margin is 100, equal to the width, and equality already fails. The column
         // gaps would not fit either (49 * 40 = 1960), yet the margin message stands alone, so a
         // margin failure ends the horizontal checks.
         s.setWidth(100);
         s.setHorizontalMargin(50);
         s.setColumnCount(50);
         s.setSpaceBetweenColumns(40);
       },
       "Settings:HorizontalMargins_Greater_Than_Width;"},
      {"column space past the room",
       [](S s) {
         // The margins leave 100 - 20 = 80. Three columns have two gaps, 2 * 40 = 80, which uses
         // up all the room and so fails.
         s.setWidth(100);
         s.setHorizontalMargin(10);
         s.setColumnCount(3);
         s.setSpaceBetweenColumns(40);
       },
       "Settings:SpaceBetweenColumns_Greater_Than_Horizontal_Space;"},
      {"too many columns",
       [](S s) {
         // Of the 80 left by the margins, 49 gaps of 1 take 49. The remaining 31 cannot give 50
         // columns a width of at least 1 each.
         s.setWidth(100);
         s.setHorizontalMargin(10);
         s.setColumnCount(50);
         s.setSpaceBetweenColumns(1);
       },
       "Settings:TooManyColumns;"},
      {"columns just fit",
       [](S s) {
         // The smallest width that passes with these values: 119 - 20 - 49 = 50, exactly 1 for
         // each of the 50 columns.
         s.setWidth(119);
         s.setHorizontalMargin(10);
         s.setColumnCount(50);
         s.setSpaceBetweenColumns(1);
       },
       "Settings:OK;"},
      {"vertical margins", [](S s) { s.setVerticalMargin(300); },
       "Settings:VerticalMargins_Greater_Than_Height;"},
      {"huge values do not overflow",
       [](S s) {
         // 255 is the highest column count accepted. Twice the margin is 0x7FFFFFFE, one less than
         // the width, so the margins pass and leave 1. The 254 gaps then need 254 * 2147483647,
         // far beyond 32 bits; a product that wrapped round could seem to fit.
         s.setColumnCount(255);
         s.setSpaceBetweenColumns(0x7FFFFFFF);
         s.setWidth(0x7FFFFFFF);
         s.setHorizontalMargin(0x3FFFFFFF);
       },
       "Settings:SpaceBetweenColumns_Greater_Than_Horizontal_Space;"},
  };
  const AllowAll allowAll;
  for (const CheckCase& c : kCases) {
    RenderingSettings s;
    c.change(s);
    EXPECT_EQ(summary(s, allowAll), c.summary) << c.name;
    // The boolean form must agree with the text: true exactly when the summary is "Settings:OK;".
    EXPECT_EQ(RenderingSettingsHelper::checkSettings(s, allowAll),
              std::string(c.summary) == "Settings:OK;")
        << c.name;
  }
}

TEST(SettingsChecks, LimitationsSwitchOffAllButTheGeometry) {
  // The base class answers false to each question asked here, so the five bad values set below are
  // not examined. The column count of 0 must also pass through the geometry step without a
  // message.
  const VLX::ReaderInternal::SettingsLimitations nothing;
  RenderingSettings s;
  s.setTextAlignment(IRenderingSettings::ETextAlignment(9));
  s.setFontSize(-1);
  s.setDefaultFontFace("Bad");
  s.setColumnCount(0);
  s.setBackingScaleFactor(0);
  EXPECT_EQ(summary(s, nothing), "Settings:OK;");
  // Twice 300 equals the default height of 600. No limitation guards the geometry, so this is
  // reported even though other checks are off.
  s.setVerticalMargin(300);
  EXPECT_EQ(summary(s, nothing), "Settings:VerticalMargins_Greater_Than_Height;");
}

TEST(SettingsChecks, ApplyLimitationsWithEveryAnswerFalse) {
  // Guarded settings are moved away from their defaults first; a setting left at its default could
  // not show whether applyLimitations resets it.
  RenderingSettings s;
  s.setTextAlignment(IRenderingSettings::ETextAlignment(1));
  s.setHorizontalMargin(5);
  s.setVerticalMargin(6);
  s.setAdditionalLineSpacing(7);
  s.setFontSize(30);
  s.setDPI(96);
  s.setDefaultFontFace("a");
  s.setDefaultSansSerifFontFace("b");
  s.setDefaultMonospaceFontFace("c");
  s.setDefaultFallbackFontFace("d");
  s.setTextColor(RGBColor(9, 9, 9));
  s.setBackgroundColor(RGBColor(9, 9, 9));
  s.setLinkColor(RGBColor(9, 9, 9));
  s.setWidth(800);
  s.setHeight(900);
  s.setColumnCount(3);
  s.setSpaceBetweenColumns(8);
  s.setAudioControlMinHeight(1);
  s.setAudioControlMinWidth(2);
  s.setVideoControlMinHeight(3);
  s.setVideoControlMinWidth(4);
  s.setAudioCapability(true);
  s.setVideoCapability(true);
  s.setSubpixelRendering(IRenderingSettings::ESubpixelRendering(0));
  s.setBackingScaleFactor(2);
  s.setFontConfigurationFile("/f");
  s.setFallbackFontConfigurationFile("/g");
  s.setCachePath("/cache");
  s.setMaxNumCaches(5);
  s.setColorMode(IRenderingSettings::EColorMode(0));
  s.setPageAlignmentEnforced(true);
  // A setting that may not be changed goes back to its default value instead of being rejected.
  RenderingSettingsHelper::applyLimitations(s, VLX::ReaderInternal::SettingsLimitations());

  RenderingSettings expected;
  expected.setDPI(96);                   // no question guards the DPI
  expected.setHDContentPreferred(true);  // nor the HD preference
  EXPECT_TRUE(s == expected);
  // Equality leaves out these two values, so they need checks of their own. Both survive, although
  // the limitations answer false to canChangeCachePath and canChangeMaxNumCaches.
  EXPECT_STREQ(s.getCachePath(), "/cache/");
  EXPECT_EQ(s.getMaxNumCaches(), 5);
}

TEST(SettingsChecks, SettingsLimitationsAllowNothing) {
  const VLX::ReaderInternal::SettingsLimitations l;
  // The calls go through the interface, as they do for code that receives limitations by that
  // type. Since the answers are joined with ||, a single true fails the check.
  const VLX::Reader::ISettingsLimitations& i = l;
  EXPECT_FALSE(i.canChangeTextAlignment() || i.canChangeFontSize() || i.canChangeWidth() ||
               i.canHandleAudioContent() || i.canChangeCachePath() || i.canChangeMaxNumCaches() ||
               i.canChangeEnforcePageAlignment() || i.canChangeColorMode());
  // Even the empty face, which AllowAll accepts, is refused here.
  EXPECT_FALSE(i.isValidFontFace(""));
}

TEST(SettingsChecks, BookviewPrintsTheSummary) {
  const std::string bookview = std::string(TOOLS_BIN_DIR) + "/bookview/bookview";
  struct Case {
    const char* args;
    const char* lastLine;
    int status;
  };
  // The exit status is 0 for good settings and 1 for a failed check. Keys are matched without
  // regard to case, as COLUMNCOUNT shows. In the last row twice 200 reaches the default width of
  // 400, so the margin message follows directly after the scale message.
  const Case kCases[] = {
      {"", "Settings:OK;", 0},
      {"width=100 horizontalMargin=50", "Settings:HorizontalMargins_Greater_Than_Width;", 1},
      {"COLUMNCOUNT=256", "Settings:Exceeding_ColumnCount;", 1},
      {"'defaultFontFace=No Such Face At All'", "Settings:Invalid_DefaultFontFace;", 1},
      {"backingScaleFactor=0 horizontalMargin=200",
       "Settings:Invalid_BackingScaleFactorSettings:"
       "HorizontalMargins_Greater_Than_Width;",
       1},
  };
  for (const Case& c : kCases) {
    const auto run =
        testsupport::run_command(testsupport::quoted(bookview) + " checksettings " + c.args);
    const auto lines = testsupport::split_lines(run.out);
    // This must be an assertion that stops the test, because back() and front() on an empty vector
    // are undefined.
    ASSERT_FALSE(lines.empty()) << c.args;
    EXPECT_EQ(lines.back(), c.lastLine) << c.args;
    EXPECT_EQ(run.status, c.status) << c.args;
    // A failure is logged once, at level 2, before the summary.
    if (c.status == 1) {
      EXPECT_EQ(lines.front(), std::string("[E-0]") + c.lastLine) << c.args;
    }
  }
  // An unreadable number, an unknown key, a missing value and a bad colour give status 2, which
  // sets malformed arguments apart from settings that fail a check. Error output is discarded to
  // keep the test log short.
  for (const char* bad : {"width=wide", "nosuch=1", "width", "textColor=red"})
    EXPECT_EQ(testsupport::run_command(testsupport::quoted(bookview) + " checksettings " + bad +
                                       " 2>/dev/null")
                  .status,
              2)
        << bad;
}

}  // namespace
