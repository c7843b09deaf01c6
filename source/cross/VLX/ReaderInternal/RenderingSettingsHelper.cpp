/*
 * Tests rendering settings against what a kind of book permits, and resets the fields it does not
 * permit. A table pairs value tests with the limitation that enables them; check walks the table,
 * then tests the page geometry, gathering messages in one text. checkSettings keeps only the
 * verdict and createSettingsSummary only the text, so both run the same tests and log the same
 * failures. applyLimitations works apart from the table. The geometry tests ignore the
 * limitations, so resetting first lets them see defaults instead of values left in locked fields.
 */
#include "VLX/ReaderInternal/RenderingSettingsHelper.h"

#include "VLX/GraphicsInternal/FontRegistry.h"
#include "ZTM/FoundationInternal/FileSystemUtils.h"
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

namespace VLX {
namespace Reader {

namespace {

using Question = bool (ISettingsLimitations::*)() const;

// A check that the limitation `guard` switches off when it answers false.
struct GuardedCheck {
  // Called through a member pointer, so virtual dispatch still reaches the derived limitations
  // class.
  Question guard;
  // Returns true when the value is bad. The rows use lambdas without captures, since only those
  // convert to a plain function pointer.
  bool (*fails)(const IRenderingSettings&, const ISettingsLimitations&);
  const char* message;
};

// A null or empty path counts as no file chosen and passes; the file system is asked only about a
// path with text in it.
bool missingFile(const char* path) {
  return path && *path && !ZTM::FoundationInternal::FileSystemUtils::fileExist(path);
}

using S = const IRenderingSettings&;
using L = const ISettingsLimitations&;
using I = ISettingsLimitations;

// Row order is message order. Column count has two rows under one guard: 0 gives the Invalid text,
// 256 the Exceeding text, and 1 to 255 passes both. A new setting needs a row here and,
// separately, a reset in applyLimitations. Colours, colour mode and audio and video capability
// have no row, so their values are not tested.
const GuardedCheck kGuardedChecks[] = {
    {&I::canChangeTextAlignment,
     [](S s, L) { return s.getTextAlignment() < 0 || s.getTextAlignment() > 4; },
     "Settings:Invalid_TextAlignment;"},
    {&I::canChangeHorizontalMargin, [](S s, L) { return s.getHorizontalMargin() < 0; },
     "Settings:Invalid_HorizontalMargin;"},
    {&I::canChangeVerticalMargin, [](S s, L) { return s.getVerticalMargin() < 0; },
     "Settings:Invalid_VerticalMargin;"},
    {&I::canChangeAdditionalLineSpacing, [](S s, L) { return s.getAdditionalLineSpacing() < 0; },
     "Settings:Invalid_AdditionalLineSpacing;"},
    {&I::canChangeFontSize, [](S s, L) { return !(s.getFontSize() > 0); },
     "Settings:Invalid_FontSize;"},
    {&I::canChangeFontFace, [](S s, L l) { return !l.isValidFontFace(s.getDefaultFontFace()); },
     "Settings:Invalid_DefaultFontFace;"},
    {&I::canChangeSansSerifFontFace,
     [](S s, L l) { return !l.isValidFontFace(s.getDefaultSansSerifFontFace()); },
     "Settings:Invalid_DefaultSansSerifFontFace;"},
    {&I::canChangeMonospaceFontFace,
     [](S s, L l) { return !l.isValidFontFace(s.getDefaultMonospaceFontFace()); },
     "Settings:Invalid_DefaultMonospaceFontFace;"},
    {&I::canChangeFallbackFontFace,
     [](S s, L l) { return !l.isValidFontFace(s.getDefaultFallbackFontFace()); },
     "Settings:Invalid_DefaultFallbackFontFace;"},
    {&I::canChangeWidth, [](S s, L) { return s.getWidth() < 1; }, "Settings:Invalid_Width;"},
    {&I::canChangeHeight, [](S s, L) { return s.getHeight() < 1; }, "Settings:Invalid_Height;"},
    {&I::canChangeColumnCount, [](S s, L) { return s.getColumnCount() < 1; },
     "Settings:Invalid_ColumnCount;"},
    {&I::canChangeColumnCount, [](S s, L) { return s.getColumnCount() > 255; },
     "Settings:Exceeding_ColumnCount;"},
    {&I::canChangeSpaceBetweenColumns, [](S s, L) { return s.getSpaceBetweenColumns() < 0; },
     "Settings:Invalid_SpaceBetweenColumns;"},
    {&I::canChangeAudioControlMinHeight, [](S s, L) { return s.getAudioControlMinHeight() < 0; },
     "Settings:Invalid_AudioControlMinHeight;"},
    {&I::canChangeAudioControlMinWidth, [](S s, L) { return s.getAudioControlMinWidth() < 0; },
     "Settings:Invalid_AudioControlMinWidth;"},
    {&I::canChangeVideoControlMinHeight, [](S s, L) { return s.getVideoControlMinHeight() < 0; },
     "Settings:Invalid_VideoControlMinHeight;"},
    {&I::canChangeVideoControlMinWidth, [](S s, L) { return s.getVideoControlMinWidth() < 0; },
     "Settings:Invalid_VideoControlMinWidth;"},
    {&I::canChangeBackingScaleFactor, [](S s, L) { return !(s.getBackingScaleFactor() > 0); },
     "Settings:Invalid_BackingScaleFactor"},
    {&I::canChangeFontConfigurationFile,
     [](S s, L) { return missingFile(s.getFontConfigurationFile()); },
     "Settings:Invalid_FontConfigurationFile;"},
    {&I::canChangeFallbackFontConfigurationFile,
     [](S s, L) { return missingFile(s.getFallbackFontConfigurationFile()); },
     "Settings:Invalid_FallbackFontConfigurationFile;"},
};

// Runs every check; failing ones append their message when withMessages
// is set. The geometry is computed in 64 bits, so no setting overflows it.
bool check(S settings, ZTM::Foundation::UString& messages, L limitations, bool withMessages) {
  bool ok = true;
  auto fail = [&](const char* message) {
    ok = false;
    if (withMessages) messages.concat(message);
  };
  // The guard is asked first, so a locked field's test, including a file lookup, does not run. The
  // loop goes on after a failure in order to collect all the messages.
  for (const GuardedCheck& c : kGuardedChecks)
    if ((limitations.*c.guard)() && c.fails(settings, limitations)) fail(c.message);

  const long long w = settings.getWidth(), h = settings.getHeight();
  const long long hm = settings.getHorizontalMargin(), vm = settings.getVerticalMargin();
  const long long n = settings.getColumnCount(), s = settings.getSpaceBetweenColumns();
  // The three width tests form a chain, so at most one of them reports. The margins must leave
  // some width, the gaps between columns must leave some of that, and each column needs at least 1
  // unit. With width 300, margin 10, spacing 1 and 255 columns, the gaps take 254 of 280, which
  // passes the second test, but 254 + 20 + 255 = 529 exceeds 300, so there are too many columns.
  if (2 * hm >= w)
    fail("Settings:HorizontalMargins_Greater_Than_Width;");
  else if (s * (n - 1) >= w - 2 * hm)
    fail("Settings:SpaceBetweenColumns_Greater_Than_Horizontal_Space;");
  else if (w < s * (n - 1) + 2 * hm + n)
    fail("Settings:TooManyColumns;");
  // Height is tested apart from the width chain, so both can report. Equality fails too: margins
  // of 50 on a height of 100 leave no room for content.
  if (2 * vm >= h) {
    if (!withMessages) return false;
    fail("Settings:VerticalMargins_Greater_Than_Height;");
  }

  // Added only when nothing failed, so this text stands alone. A changeable width of 0 with margin
  // 0 instead gives the Invalid_Width text followed by the HorizontalMargins one, as 2 * 0 >= 0.
  if (ok) {
    messages.concat("Settings:OK;");
  } else if (withMessages) {
    ZTM::FoundationInternal::Instrumentation::g_globalLogger.log(2, "%s", messages.getData());
  }
  return ok;
}

}  // namespace

bool RenderingSettingsHelper::checkSettings(S settings, L limitations) {
  // The text is dropped on return; a caller that needs the reasons as well should call
  // createSettingsSummary, as calling both logs a failure twice.
  ZTM::Foundation::UString messages;
  return check(settings, messages, limitations, true);
}

char* RenderingSettingsHelper::createSettingsSummary(S settings, L limitations) {
  ZTM::Foundation::UString messages;
  check(settings, messages, limitations, true);
  // Detaching hands the text to the caller, so it outlives the local string.
  return messages.detach();
}

// Each field is decided on its own and nothing is validated here. A permitted field keeps its
// value even when that value is bad, so checkSettings is still needed afterwards.
void RenderingSettingsHelper::applyLimitations(RenderingSettings& s, L l) {
  using R = RenderingSettings;
  if (!l.canChangeTextAlignment()) s.setTextAlignment(R::kDefaultTextAlignment);
  if (!l.canChangeHorizontalMargin()) s.setHorizontalMargin(R::kDefaultHorizontalMargin);
  if (!l.canChangeVerticalMargin()) s.setVerticalMargin(R::kDefaultVerticalMargin);
  if (!l.canChangeAdditionalLineSpacing())
    s.setAdditionalLineSpacing(R::kDefaultAdditionalLineSpacing);
  if (!l.canChangeFontSize()) s.setFontSize(R::kDefaultFontSize);
  if (!l.canChangeFontFace()) s.setDefaultFontFace(R::kDefaultFontFace);
  if (!l.canChangeSansSerifFontFace()) s.setDefaultSansSerifFontFace(R::kDefaultSansSerifFontFace);
  if (!l.canChangeMonospaceFontFace()) s.setDefaultMonospaceFontFace(R::kDefaultMonospaceFontFace);
  if (!l.canChangeFallbackFontFace()) s.setDefaultFallbackFontFace(R::kDefaultFallbackFontFace);
  if (!l.canChangeTextColor()) s.setTextColor(R::kDefaultTextColor);
  if (!l.canChangeBackgroundColor()) s.setBackgroundColor(R::kDefaultBackgroundColor);
  if (!l.canChangeLinkColor()) s.setLinkColor(R::kDefaultLinkColor);
  if (!l.canChangeWidth()) s.setWidth(R::kDefaultWidth);
  if (!l.canChangeHeight()) s.setHeight(R::kDefaultHeight);
  if (!l.canChangeColumnCount()) s.setColumnCount(R::kDefaultColumnCount);
  if (!l.canChangeSpaceBetweenColumns()) s.setSpaceBetweenColumns(R::kDefaultSpaceBetweenColumns);
  if (!l.canChangeAudioControlMinHeight())
    s.setAudioControlMinHeight(R::kDefaultAudioControlMinHeight);
  if (!l.canChangeAudioControlMinWidth())
    s.setAudioControlMinWidth(R::kDefaultAudioControlMinWidth);
  if (!l.canChangeVideoControlMinHeight())
    s.setVideoControlMinHeight(R::kDefaultVideoControlMinHeight);
  if (!l.canChangeVideoControlMinWidth())
    s.setVideoControlMinWidth(R::kDefaultVideoControlMinWidth);
  // The two capabilities depend on whether the book can handle the medium, not on a canChange
  // answer.
  if (!l.canHandleAudioContent()) s.setAudioCapability(R::kDefaultAudioCapability);
  if (!l.canHandleVideoContent()) s.setVideoCapability(R::kDefaultVideoCapability);
  if (!l.canChangeSubpixelRendering()) s.setSubpixelRendering(R::kSubpixelRenderingDefault);
  if (!l.canChangeBackingScaleFactor()) s.setBackingScaleFactor(R::kDefaultBackingScaleFactor);
  if (!l.canChangeFontConfigurationFile())
    s.setFontConfigurationFile(R::kDefaultFontConfigurationFile);
  if (!l.canChangeFallbackFontConfigurationFile())
    s.setFallbackFontConfigurationFile(R::kDefaultFallbackFontConfigurationFile);
  if (!l.canChangeCachePath()) s.setCachePath(R::kDefaultCachePath);
  if (!l.canChangeColorMode()) s.setColorMode(R::kDefaultColorMode);
  if (!l.canChangeEnforcePageAlignment())
    s.setPageAlignmentEnforced(R::kDefaultPageAlignementEnforcement);
}

// Asks the general font registry. The checks above do not use this; they ask the limitations
// object, which may apply a different rule for its kind of book.
bool RenderingSettingsHelper::isValidFontFace(const char* name) {
  return Graphics::FontRegistry::isValidFontFace(name);
}

}  // namespace Reader
}  // namespace VLX
