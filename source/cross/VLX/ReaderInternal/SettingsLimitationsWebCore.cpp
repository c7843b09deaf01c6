/*
 * Answers the limitation questions of a version-8 book that need more than its two stored flags.
 * The constructor fixes those flags, and the remaining methods pass the question to the graphics
 * layer, so their answers do not depend on the book.
 */
#include "VLX/ReaderInternal/SettingsLimitationsWebCore.h"

#include <cstring>

#include "VLX/GraphicsInternal/FontRegistry.h"
#include "VLX/GraphicsInternal/GraphicTraits.h"
#include "VLX/ReaderInternal/PageSpreadProperties.h"

namespace VLX {
namespace ReaderInternal {

using GraphicsInternal::GraphicTraits;

// The null test must come before strcmp, which may not be given null. Only the result of the
// comparison is kept, not the pointer.
SettingsLimitationsWebCore::SettingsLimitationsWebCore(bool fixedLayout,
                                                       const char* primaryWritingMode)
    : fixedLayout(fixedLayout),
      verticalRightToLeft(primaryWritingMode &&
                          !std::strcmp(primaryWritingMode, Tavo8WritingModes::kVerticalRL)) {}

// Unlike the other faces, this one ignores fixedLayout.
bool SettingsLimitationsWebCore::canChangeFallbackFontFace() const {
  return GraphicTraits::canChangeFallbackFont();
}

bool SettingsLimitationsWebCore::canChangeSubpixelRendering() const {
  return GraphicTraits::canChangeSubpixelRendering();
}

bool SettingsLimitationsWebCore::canChangeBackingScaleFactor() const {
  return GraphicTraits::canChangeBackingScaleFactor();
}

bool SettingsLimitationsWebCore::canChangeFontConfigurationFile() const {
  return GraphicTraits::canChangeFontConfigurationFile();
}

bool SettingsLimitationsWebCore::canChangeFallbackFontConfigurationFile() const {
  return GraphicTraits::canChangeFallbackFontConfigurationFile();
}

// One rule serves the default, sans-serif, monospace and fallback faces alike.
bool SettingsLimitationsWebCore::isValidFontFace(const char* name) const {
  return GraphicsInternal::FontRegistryInternal::isValidFontFaceTavo8(name);
}

}  // namespace ReaderInternal
}  // namespace VLX
