// The settings value behind IRenderingSettings, with its defaults, its
// comparisons and its stream record.
//
// Setters store what they are given without checks (RenderingSettingsHelper
// checks); text setters copy (null is the empty text), colour setters copy
// red, green and blue. setCachePath ignores an empty path and appends '/'
// to one that lacks it.
//
// Settings record (serialize / deserialize); integers little-endian, floats
// IEEE-754 single precision little-endian, texts a u32 byte length and the
// bytes, one byte for each enumeration and bool:
//
//   order  size      field
//   1      u32       record length, this field included
//   2      u8        layout-only flag (1 or 0)
//   3      u8        text alignment
//   4      u8        page alignment enforced
//   5-7    3 x u32   horizontal margin, vertical margin, additional line
//                    spacing
//   8      f32       font size
//   9-12   4 x text  default, sans-serif, monospace and fallback font faces
//   13-16  4 x u32   width, height, column count, space between columns
//   only when the flag is 0:
//   17     4 x u32   audio control min height, min width, video control min
//                    height, min width
//   18     3 x 4     text, background and link colours: red, green, blue, 0
//   19     u8        subpixel rendering
//   20     u8        colour mode
//   21     3 x u8    audio capability, video capability, HD preferred
//   22     3 x text  font configuration file, fallback font configuration
//                    file, cache path
//   23     u32       maximum number of caches
//   24     f32       backing scale factor
//   25     f32       DPI
//
// The layout-only record of default settings is 55 bytes, the full one 112.
#pragma once

#include <iosfwd>

#include "VLX/Graphics/RGBColor.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace Reader {

class RenderingSettings : public virtual IRenderingSettings {
 public:
  static constexpr ETextAlignment kDefaultTextAlignment = ETextAlignment(4);
  static const int kDefaultHorizontalMargin = 0;
  static const int kDefaultVerticalMargin = 0;
  static const int kDefaultAdditionalLineSpacing = 0;
  static constexpr float kDefaultFontSize = 20.0f;
  static constexpr float kDefaultDPI = 72.0f;
  static constexpr const char* kDefaultFontFace = "";
  static constexpr const char* kDefaultSansSerifFontFace = "";
  static constexpr const char* kDefaultMonospaceFontFace = "";
  static constexpr const char* kDefaultFallbackFontFace = "";
  static inline const Graphics::RGBColor kDefaultTextColor{0, 0, 0};
  static inline const Graphics::RGBColor kDefaultBackgroundColor{255, 255, 255};
  static inline const Graphics::RGBColor kDefaultLinkColor{0x33, 0x11, 0x11};
  static const int kDefaultWidth = 400;
  static const int kDefaultHeight = 600;
  static const int kDefaultColumnCount = 1;
  static const int kDefaultSpaceBetweenColumns = 0;
  static const int kDefaultAudioControlMinHeight = 0;
  static const int kDefaultAudioControlMinWidth = 0;
  static const int kDefaultVideoControlMinHeight = 0;
  static const int kDefaultVideoControlMinWidth = 0;
  static const bool kDefaultAudioCapability = false;
  static const bool kDefaultVideoCapability = false;
  static constexpr float kDefaultBackingScaleFactor = 1.0f;
  static constexpr const char* kDefaultFontConfigurationFile = "";
  static constexpr const char* kDefaultFallbackFontConfigurationFile = "";
  static constexpr const char* kDefaultCachePath = "";
  static const int kDefaultMaxNumCaches = 0;
  static constexpr EColorMode kDefaultColorMode = EColorMode(2);
  // Subpixel rendering has no named default constant.
  static constexpr ESubpixelRendering kSubpixelRenderingDefault = ESubpixelRendering(4);
  static const bool kDefaultPageAlignementEnforcement = false;
  static const bool kDefaultHDPreferred = true;

  RenderingSettings();
  RenderingSettings(const IRenderingSettings& other);  // NOLINT: settings convert implicitly
  RenderingSettings(const RenderingSettings& other);
  // Copies every field through the other's getters; self-assignment does
  // nothing.
  RenderingSettings& operator=(const IRenderingSettings& other);
  RenderingSettings& operator=(const RenderingSettings& other);

  ETextAlignment getTextAlignment() const override { return textAlignment_; }
  int getHorizontalMargin() const override { return horizontalMargin_; }
  int getVerticalMargin() const override { return verticalMargin_; }
  int getAdditionalLineSpacing() const override { return additionalLineSpacing_; }
  float getFontSize() const override { return fontSize_; }
  float getDPI() const override { return dpi_; }
  const char* getDefaultFontFace() const override { return fontFace_.getData(); }
  const char* getDefaultSansSerifFontFace() const override { return sansSerifFontFace_.getData(); }
  const char* getDefaultMonospaceFontFace() const override { return monospaceFontFace_.getData(); }
  const char* getDefaultFallbackFontFace() const override { return fallbackFontFace_.getData(); }
  const Graphics::IColor& getTextColor() const override { return textColor_; }
  const Graphics::IColor& getBackgroundColor() const override { return backgroundColor_; }
  const Graphics::IColor& getLinkColor() const override { return linkColor_; }
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }
  int getColumnCount() const override { return columnCount_; }
  int getSpaceBetweenColumns() const override { return spaceBetweenColumns_; }
  int getAudioControlMinHeight() const override { return audioControlMinHeight_; }
  int getAudioControlMinWidth() const override { return audioControlMinWidth_; }
  int getVideoControlMinHeight() const override { return videoControlMinHeight_; }
  int getVideoControlMinWidth() const override { return videoControlMinWidth_; }
  bool getAudioCapability() const override { return audioCapability_; }
  bool getVideoCapability() const override { return videoCapability_; }
  ESubpixelRendering getSubpixelRendering() const override { return subpixelRendering_; }
  float getBackingScaleFactor() const override { return backingScaleFactor_; }
  const char* getFontConfigurationFile() const override { return fontConfigurationFile_.getData(); }
  const char* getFallbackFontConfigurationFile() const override {
    return fallbackFontConfigurationFile_.getData();
  }
  const char* getCachePath() const override;
  int getMaxNumCaches() const override { return maxNumCaches_; }
  EColorMode getColorMode() const override { return colorMode_; }
  bool isPageAlignmentEnforced() const override { return pageAlignmentEnforced_; }
  bool isHDContentPreferred() const override { return hdContentPreferred_; }

  void setTextAlignment(ETextAlignment value) { textAlignment_ = value; }
  void setHorizontalMargin(int value) { horizontalMargin_ = value; }
  void setVerticalMargin(int value) { verticalMargin_ = value; }
  void setAdditionalLineSpacing(int value) { additionalLineSpacing_ = value; }
  void setFontSize(float value) { fontSize_ = value; }
  void setDPI(float value) { dpi_ = value; }
  void setDefaultFontFace(const char* value) { fontFace_.copyFrom(value); }
  void setDefaultSansSerifFontFace(const char* value) { sansSerifFontFace_.copyFrom(value); }
  void setDefaultMonospaceFontFace(const char* value) { monospaceFontFace_.copyFrom(value); }
  void setDefaultFallbackFontFace(const char* value) { fallbackFontFace_.copyFrom(value); }
  void setTextColor(const Graphics::IColor& value) { textColor_ = value; }
  void setBackgroundColor(const Graphics::IColor& value) { backgroundColor_ = value; }
  void setLinkColor(const Graphics::IColor& value) { linkColor_ = value; }
  void setWidth(int value) { width_ = value; }
  void setHeight(int value) { height_ = value; }
  void setColumnCount(int value) { columnCount_ = value; }
  void setSpaceBetweenColumns(int value) { spaceBetweenColumns_ = value; }
  void setAudioControlMinHeight(int value) { audioControlMinHeight_ = value; }
  void setAudioControlMinWidth(int value) { audioControlMinWidth_ = value; }
  void setVideoControlMinHeight(int value) { videoControlMinHeight_ = value; }
  void setVideoControlMinWidth(int value) { videoControlMinWidth_ = value; }
  void setAudioCapability(bool value) { audioCapability_ = value; }
  void setVideoCapability(bool value) { videoCapability_ = value; }
  void setSubpixelRendering(ESubpixelRendering value) { subpixelRendering_ = value; }
  void setBackingScaleFactor(float value) { backingScaleFactor_ = value; }
  void setFontConfigurationFile(const char* value) { fontConfigurationFile_.copyFrom(value); }
  void setFallbackFontConfigurationFile(const char* value) {
    fallbackFontConfigurationFile_.copyFrom(value);
  }
  void setCachePath(const char* path);
  void setMaxNumCaches(int value) { maxNumCaches_ = value; }
  void setColorMode(EColorMode value) { colorMode_ = value; }
  void setPageAlignmentEnforced(bool value) { pageAlignmentEnforced_ = value; }
  void setHDContentPreferred(bool value) { hdContentPreferred_ = value; }

  // Every field but the cache path and the maximum number of caches;
  // floats are equal only when neither is NaN, texts byte-wise.
  bool operator==(const IRenderingSettings& other) const;
  bool operator!=(const IRenderingSettings& other) const { return !(*this == other); }
  bool operator==(const RenderingSettings& other) const {
    return *this == static_cast<const IRenderingSettings&>(other);
  }
  bool operator!=(const RenderingSettings& other) const { return !(*this == other); }

  // With columnCountOnly, whether the column counts differ; otherwise
  // whether any field that changes the layout differs (font size, text
  // alignment, margins, line spacing, column space, width, height, column
  // count, the four faces and the two font configuration files).
  bool areSettingsDifferentForLayout(const IRenderingSettings& other, bool columnCountOnly) const;

  // Writes the record (the layout part only with layoutOnly); answers
  // whether the stream is still good.
  bool serialize(std::ostream& out, bool layoutOnly) const;
  // Reads a record. False when the stream fails or the record's length
  // does not match what its flag says it holds; the stream is then moved
  // to the record's end, and the fields read so far have changed.
  bool deserialize(std::istream& in);

 private:
  ETextAlignment textAlignment_;
  int horizontalMargin_;
  int verticalMargin_;
  int additionalLineSpacing_;
  float fontSize_;
  float dpi_;
  ZTM::Foundation::UString fontFace_;
  ZTM::Foundation::UString sansSerifFontFace_;
  ZTM::Foundation::UString monospaceFontFace_;
  ZTM::Foundation::UString fallbackFontFace_;
  Graphics::RGBColor textColor_;
  Graphics::RGBColor backgroundColor_;
  Graphics::RGBColor linkColor_;
  int width_;
  int height_;
  int columnCount_;
  int spaceBetweenColumns_;
  int audioControlMinHeight_;
  int audioControlMinWidth_;
  int videoControlMinHeight_;
  int videoControlMinWidth_;
  bool audioCapability_;
  bool videoCapability_;
  ESubpixelRendering subpixelRendering_;
  float backingScaleFactor_;
  ZTM::Foundation::UString fontConfigurationFile_;
  ZTM::Foundation::UString fallbackFontConfigurationFile_;
  // The const getter appends the missing '/', hence mutable.
  mutable ZTM::Foundation::UString cachePath_;
  int maxNumCaches_;
  EColorMode colorMode_;
  bool pageAlignmentEnforced_;
  bool hdContentPreferred_;
};

}  // namespace Reader
}  // namespace VLX
