#include "Vistrel/WebCoreRenderingSettings.h"

#include <cstring>
#include <initializer_list>

namespace {

char* copyString(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

void replaceString(char*& target, const char* source) {
  delete[] target;
  target = copyString(source);
}

}  // namespace

WebCoreRenderingSettings::WebCoreRenderingSettings()
    : width(100),
      height(100),
      originalWidth(100),
      originalHeight(100),
      textAlignment(4),
      additionalLineSpacing(0),
      linkColor(nullptr),
      fontSize(16),
      defaultFontFace(nullptr),
      defaultSansSerifFontFace(nullptr),
      defaultMonospaceFontFace(nullptr),
      defaultFallbackFontFace(nullptr),
      scale(1.0f),
      subpixelRendering(4),
      columnCount(1),
      spaceBetweenColumns(0),
      fontConfigurationFile(nullptr),
      fallbackFontConfigurationFile(nullptr),
      colorMode(2),
      pageAlignmentEnforced(false) {}

WebCoreRenderingSettings::WebCoreRenderingSettings(const WebCoreRenderingSettings& other)
    : WebCoreRenderingSettings() {
  *this = other;
}

WebCoreRenderingSettings& WebCoreRenderingSettings::operator=(
    const WebCoreRenderingSettings& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  originalWidth = other.originalWidth;
  originalHeight = other.originalHeight;
  textAlignment = other.textAlignment;
  additionalLineSpacing = other.additionalLineSpacing;
  fontSize = other.fontSize;
  scale = other.scale;
  subpixelRendering = other.subpixelRendering;
  columnCount = other.columnCount;
  spaceBetweenColumns = other.spaceBetweenColumns;
  colorMode = other.colorMode;
  pageAlignmentEnforced = other.pageAlignmentEnforced;
  replaceString(linkColor, other.linkColor);
  replaceString(defaultFontFace, other.defaultFontFace);
  replaceString(defaultSansSerifFontFace, other.defaultSansSerifFontFace);
  replaceString(defaultMonospaceFontFace, other.defaultMonospaceFontFace);
  replaceString(defaultFallbackFontFace, other.defaultFallbackFontFace);
  replaceString(fontConfigurationFile, other.fontConfigurationFile);
  replaceString(fallbackFontConfigurationFile, other.fallbackFontConfigurationFile);
  textColor = other.textColor;
  backgroundColor = other.backgroundColor;
  return *this;
}

WebCoreRenderingSettings::~WebCoreRenderingSettings() {
  releaseStrings();
}

void WebCoreRenderingSettings::releaseStrings() {
  for (char** text :
       {&linkColor, &defaultFontFace, &defaultSansSerifFontFace, &defaultMonospaceFontFace,
        &defaultFallbackFontFace, &fontConfigurationFile, &fallbackFontConfigurationFile}) {
    delete[] * text;
    *text = nullptr;
  }
}
