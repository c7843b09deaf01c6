// How a book is laid out and drawn: page size, margins, columns, spacing,
// fonts, colours, media controls, rendering options and the page-cache
// location. Read-only; RenderingSettings is the value behind it.
//
// Returned texts and colours stay valid until the field changes or the
// object dies.
#pragma once

#include "VLX/Graphics/IColor.h"

namespace VLX {
namespace Reader {

class IRenderingSettings {
 public:
  // Valid values 0 to 4; their meaning belongs to the consumers.
  enum ETextAlignment : int {};
  enum ESubpixelRendering : int {};
  enum EColorMode : int {};

  virtual ETextAlignment getTextAlignment() const = 0;
  virtual int getHorizontalMargin() const = 0;
  virtual int getVerticalMargin() const = 0;
  virtual int getAdditionalLineSpacing() const = 0;
  virtual float getFontSize() const = 0;
  virtual float getDPI() const = 0;
  virtual const char* getDefaultFontFace() const = 0;
  virtual const char* getDefaultSansSerifFontFace() const = 0;
  virtual const char* getDefaultMonospaceFontFace() const = 0;
  virtual const char* getDefaultFallbackFontFace() const = 0;
  virtual const Graphics::IColor& getTextColor() const = 0;
  virtual const Graphics::IColor& getBackgroundColor() const = 0;
  virtual const Graphics::IColor& getLinkColor() const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual int getColumnCount() const = 0;
  virtual int getSpaceBetweenColumns() const = 0;
  virtual int getAudioControlMinHeight() const = 0;
  virtual int getAudioControlMinWidth() const = 0;
  virtual int getVideoControlMinHeight() const = 0;
  virtual int getVideoControlMinWidth() const = 0;
  virtual bool getAudioCapability() const = 0;
  virtual bool getVideoCapability() const = 0;
  virtual ESubpixelRendering getSubpixelRendering() const = 0;
  virtual float getBackingScaleFactor() const = 0;
  virtual const char* getFontConfigurationFile() const = 0;
  virtual const char* getFallbackFontConfigurationFile() const = 0;
  // The cache directory; a path that is not empty always ends with '/'.
  virtual const char* getCachePath() const = 0;
  virtual int getMaxNumCaches() const = 0;
  virtual EColorMode getColorMode() const = 0;
  virtual bool isPageAlignmentEnforced() const = 0;
  virtual bool isHDContentPreferred() const = 0;
  virtual ~IRenderingSettings() = default;
};

}  // namespace Reader
}  // namespace VLX
