// The settings a version-8 book lets the reader change. Two facts fixed at
// construction decide the answers: a fixed-layout book keeps its own text
// settings (alignment, margins, spacing, size, faces, text and link
// colours), and a reflowable book written vertically right to left keeps
// its column count and spacing. Platform-bound settings answer what the
// graphics back end allows; media, cache and font-configuration settings
// never change.
//
// The answers have no side effects; the object may be asked from any thread
// that owns it.
#pragma once

#include "VLX/ReaderInternal/SettingsLimitations.h"

namespace VLX {
namespace ReaderInternal {

class SettingsLimitationsWebCore : public SettingsLimitations {
 public:
  // primaryWritingMode may be null (counts as horizontal); only the exact,
  // case-sensitive text "vertical-rl" counts as vertical right to left.
  SettingsLimitationsWebCore(bool fixedLayout, const char* primaryWritingMode);

  bool canChangeTextAlignment() const override { return !fixedLayout; }
  bool canChangeHorizontalMargin() const override { return !fixedLayout; }
  bool canChangeVerticalMargin() const override { return !fixedLayout; }
  bool canChangeAdditionalLineSpacing() const override { return !fixedLayout; }
  bool canChangeFontSize() const override { return !fixedLayout; }
  bool canChangeFontFace() const override { return !fixedLayout; }
  bool canChangeSansSerifFontFace() const override { return !fixedLayout; }
  bool canChangeMonospaceFontFace() const override { return !fixedLayout; }
  bool canChangeFallbackFontFace() const override;
  bool canChangeTextColor() const override { return !fixedLayout; }
  bool canChangeBackgroundColor() const override { return true; }
  bool canChangeLinkColor() const override { return !fixedLayout; }
  bool canChangeColorMode() const override { return true; }
  bool canChangeEnforcePageAlignment() const override { return true; }
  bool canChangeWidth() const override { return true; }
  bool canChangeHeight() const override { return true; }
  bool canChangeColumnCount() const override { return fixedLayout || !verticalRightToLeft; }
  bool canChangeSpaceBetweenColumns() const override { return fixedLayout || !verticalRightToLeft; }
  bool canChangeSubpixelRendering() const override;
  bool canChangeBackingScaleFactor() const override;
  bool canChangeFontConfigurationFile() const override;
  bool canChangeFallbackFontConfigurationFile() const override;
  bool canChangeCachePath() const override { return false; }
  bool canChangeMaxNumCaches() const override { return false; }
  bool isValidFontFace(const char* name) const override;

  bool isFixedLayout() const { return fixedLayout; }
  bool isVerticalRightToLeft() const { return verticalRightToLeft; }

 private:
  bool fixedLayout;
  bool verticalRightToLeft;
};

}  // namespace ReaderInternal
}  // namespace VLX
