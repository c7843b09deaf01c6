// The base of every kind of book's settings limitations: it allows
// nothing, and accepts no font face. The kinds derive from it and answer
// true where their books honour a setting.
#pragma once

#include "VLX/Reader/ISettingsLimitations.h"

namespace VLX {
namespace ReaderInternal {

// Gives every limitation question the answer false, so a derived kind overrides only what it opens
// up. In RenderingSettingsHelper a false canChange answer has two effects: the value's own check
// is skipped, and applyLimitations puts the default back. The page geometry is still checked.
// Inheritance from the interface is virtual, so a class that also reaches it by another virtual
// path holds a single copy.
class SettingsLimitations : public virtual Reader::ISettingsLimitations {
 public:
  bool canChangeTextAlignment() const override { return false; }
  bool canChangeHorizontalMargin() const override { return false; }
  bool canChangeVerticalMargin() const override { return false; }
  bool canChangeAdditionalLineSpacing() const override { return false; }
  bool canChangeFontSize() const override { return false; }
  bool canChangeFontFace() const override { return false; }
  bool canChangeSansSerifFontFace() const override { return false; }
  bool canChangeMonospaceFontFace() const override { return false; }
  bool canChangeFallbackFontFace() const override { return false; }
  bool canChangeTextColor() const override { return false; }
  bool canChangeBackgroundColor() const override { return false; }
  bool canChangeLinkColor() const override { return false; }
  bool canChangeColorMode() const override { return false; }
  bool canChangeEnforcePageAlignment() const override { return false; }
  bool canChangeWidth() const override { return false; }
  bool canChangeHeight() const override { return false; }
  // Guards both column-count checks, the lower and the upper limit, as well as the reset.
  bool canChangeColumnCount() const override { return false; }
  bool canChangeSpaceBetweenColumns() const override { return false; }
  bool canChangeAudioControlMinHeight() const override { return false; }
  bool canChangeAudioControlMinWidth() const override { return false; }
  bool canChangeVideoControlMinHeight() const override { return false; }
  bool canChangeVideoControlMinWidth() const override { return false; }
  // Read only by the reset of the audio capability; no value check depends on it.
  bool canHandleAudioContent() const override { return false; }
  bool canHandleVideoContent() const override { return false; }
  bool canChangeSubpixelRendering() const override { return false; }
  bool canChangeBackingScaleFactor() const override { return false; }
  bool canChangeFontConfigurationFile() const override { return false; }
  bool canChangeFallbackFontConfigurationFile() const override { return false; }
  bool canChangeCachePath() const override { return false; }
  bool canChangeMaxNumCaches() const override { return false; }
  // A kind that opens up any font face must override this too, or every name for that face fails
  // its check.
  bool isValidFontFace(const char*) const override { return false; }
};

}  // namespace ReaderInternal
}  // namespace VLX
