// Checks of rendering settings against a kind of book's limitations, and
// the reset of what that kind does not let the reader change.
//
// Each check that the limitations allow appends its message when it fails
// (the texts are fixed; "Settings:Invalid_BackingScaleFactor" alone has no
// closing semicolon); the geometry checks (margins against the page,
// column space and column width) always run. Settings that pass everything
// give "Settings:OK;". A failed check logs the collected messages once, at
// level 2, through the global logger; nothing else has a side effect.
#pragma once

#include "VLX/Reader/ISettingsLimitations.h"
#include "VLX/Reader/RenderingSettings.h"

namespace VLX {
namespace Reader {

class RenderingSettingsHelper {
 public:
  // Whether the settings pass every check.
  static bool checkSettings(const IRenderingSettings& settings,
                            const ISettingsLimitations& limitations);
  // The collected messages, a new text the caller frees with delete[];
  // null only when no memory is left.
  static char* createSettingsSummary(const IRenderingSettings& settings,
                                     const ISettingsLimitations& limitations);
  // Sets to its default every field that the limitations do not let the
  // reader change (the cache path stays, since its default is empty, and
  // the maximum number of caches is never reset).
  static void applyLimitations(RenderingSettings& settings,
                               const ISettingsLimitations& limitations);
  // Whether the face name may be used on this platform.
  static bool isValidFontFace(const char* name);
};

}  // namespace Reader
}  // namespace VLX
