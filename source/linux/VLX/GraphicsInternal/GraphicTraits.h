// What the graphics back end of this platform lets the reader change; the
// settings limitations of the kinds of book answer with these.
#pragma once

namespace VLX {
namespace GraphicsInternal {

class GraphicTraits {
 public:
  static bool canChangeFallbackFont() { return true; }
  static bool canChangeSubpixelRendering() { return false; }
  static bool canChangeFontConfigurationFile() { return false; }
  static bool canChangeFallbackFontConfigurationFile() { return false; }
  static bool isFontConfigurationFileLoaded(const char*) { return true; }
  static bool isFallbackFontConfigurationFileLoaded(const char*) { return true; }
  static bool isDefaultFallBackFontFace(const char*) { return true; }
  static bool canChangeBackingScaleFactor() { return true; }
};

}  // namespace GraphicsInternal
}  // namespace VLX
