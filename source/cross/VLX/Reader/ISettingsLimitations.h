// What a kind of book lets the reader change, setting by setting, and
// which font face names it accepts.
#pragma once

namespace VLX {
namespace Reader {

// Each query covers one field of IRenderingSettings, so a caller can ask before changing that
// field. Most pair by name, as canChangeFontSize() does with getFontSize(); getDPI() and
// isHDContentPreferred() have no counterpart here. All are pure virtual, so a query added here
// must be defined by every concrete implementation.
class ISettingsLimitations {
 public:
  virtual bool canChangeTextAlignment() const = 0;
  virtual bool canChangeHorizontalMargin() const = 0;
  virtual bool canChangeVerticalMargin() const = 0;
  virtual bool canChangeAdditionalLineSpacing() const = 0;
  virtual bool canChangeFontSize() const = 0;
  // The four face queries tell whether a face setting may change at all; isValidFontFace() judges
  // one particular name.
  virtual bool canChangeFontFace() const = 0;
  virtual bool canChangeSansSerifFontFace() const = 0;
  virtual bool canChangeMonospaceFontFace() const = 0;
  virtual bool canChangeFallbackFontFace() const = 0;
  virtual bool canChangeTextColor() const = 0;
  virtual bool canChangeBackgroundColor() const = 0;
  virtual bool canChangeLinkColor() const = 0;
  virtual bool canChangeColorMode() const = 0;
  // Pairs with isPageAlignmentEnforced() in the settings.
  virtual bool canChangeEnforcePageAlignment() const = 0;
  virtual bool canChangeWidth() const = 0;
  virtual bool canChangeHeight() const = 0;
  virtual bool canChangeColumnCount() const = 0;
  virtual bool canChangeSpaceBetweenColumns() const = 0;
  virtual bool canChangeAudioControlMinHeight() const = 0;
  virtual bool canChangeAudioControlMinWidth() const = 0;
  virtual bool canChangeVideoControlMinHeight() const = 0;
  virtual bool canChangeVideoControlMinWidth() const = 0;
  // This and the video query pair with getAudioCapability() and getVideoCapability(), and ask
  // about handling content rather than changing a value.
  virtual bool canHandleAudioContent() const = 0;
  virtual bool canHandleVideoContent() const = 0;
  virtual bool canChangeSubpixelRendering() const = 0;
  virtual bool canChangeBackingScaleFactor() const = 0;
  virtual bool canChangeFontConfigurationFile() const = 0;
  virtual bool canChangeFallbackFontConfigurationFile() const = 0;
  virtual bool canChangeCachePath() const = 0;
  virtual bool canChangeMaxNumCaches() const = 0;
  // Whether the face name (UTF-8) may be used.
  virtual bool isValidFontFace(const char* name) const = 0;
  virtual ~ISettingsLimitations() = default;
};

}  // namespace Reader
}  // namespace VLX
