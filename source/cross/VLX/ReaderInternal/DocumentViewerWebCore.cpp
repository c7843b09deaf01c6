#include "VLX/ReaderInternal/DocumentViewerWebCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

namespace VLX {
namespace ReaderInternal {

namespace {

// A new copy of a set, non-empty text; null otherwise.
char* copyOrNull(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

void replace(char*& field, char* value) {
  delete[] field;
  field = value;
}

void fillColor(WebCoreColor& out, const Graphics::IColor& in) {
  out.red = in.getRed();
  out.green = in.getGreen();
  out.blue = in.getBlue();
  out.createColorString();
}

}  // namespace

int getOriginalWidthOrDefault(const Reader::IDocumentInfo& info) {
  const int width = info.getOriginalWidth();
  return width < 1 ? 800 : width;
}

int getOriginalHeightOrDefault(const Reader::IDocumentInfo& info) {
  const int height = info.getOriginalHeight();
  return height < 1 ? 1200 : height;
}

char* createColorString(const Graphics::IColor& color) {
  char* text = new char[8];
  std::snprintf(text, 8, "#%02x%02x%02x", color.getRed(), color.getGreen(), color.getBlue());
  return text;
}

bool DocumentViewerWebCore::convertToWebCoreSettings(const Reader::IRenderingSettings& settings,
                                                     WebCoreRenderingSettings& webCore,
                                                     const Reader::IDocumentInfo& info) {
  webCore.width = settings.getWidth() - 2 * settings.getHorizontalMargin();
  webCore.height = settings.getHeight() - 2 * settings.getVerticalMargin();
  webCore.pageAlignmentEnforced = settings.isPageAlignmentEnforced();
  if (webCore.width < 1 || webCore.height < 1) {
    ZTM::FoundationInternal::Instrumentation::g_globalLogger.log(
        2, "convertToWebCoreSettings - Invalid Height [%d] or Width[%d]", webCore.height,
        webCore.width);
    return false;
  }
  fillColor(webCore.backgroundColor, settings.getBackgroundColor());
  fillColor(webCore.textColor, settings.getTextColor());
  replace(webCore.linkColor, createColorString(settings.getLinkColor()));

  const int colorMode = static_cast<int>(settings.getColorMode());
  webCore.colorMode = colorMode == 1 ? 1 : colorMode == 0 ? 0 : 2;
  webCore.fontSize = static_cast<int>(settings.getFontSize());
  webCore.additionalLineSpacing = settings.getAdditionalLineSpacing();
  const bool fixedLayout = info.isFixedLayout();
  webCore.columnCount = fixedLayout ? 1 : settings.getColumnCount();
  webCore.spaceBetweenColumns = settings.getSpaceBetweenColumns();

  replace(webCore.defaultFontFace, copyOrNull(settings.getDefaultFontFace()));
  replace(webCore.defaultSansSerifFontFace, copyOrNull(settings.getDefaultSansSerifFontFace()));
  replace(webCore.defaultMonospaceFontFace, copyOrNull(settings.getDefaultMonospaceFontFace()));
  replace(webCore.defaultFallbackFontFace, copyOrNull(settings.getDefaultFallbackFontFace()));

  const int alignment = static_cast<int>(settings.getTextAlignment());
  webCore.textAlignment = alignment >= 0 && alignment <= 4 ? alignment : 2;
  webCore.originalWidth = getOriginalWidthOrDefault(info);
  webCore.originalHeight = getOriginalHeightOrDefault(info);
  webCore.scale = fixedLayout
                      ? std::min(static_cast<float>(settings.getWidth()) / webCore.originalWidth,
                                 static_cast<float>(settings.getHeight()) / webCore.originalHeight)
                      : 1.0f;
  static const int kSubpixel[] = {0, 2, 1, 3};
  const int subpixel = static_cast<int>(settings.getSubpixelRendering());
  webCore.subpixelRendering = subpixel >= 0 && subpixel <= 3 ? kSubpixel[subpixel] : 4;
  replace(webCore.fontConfigurationFile, copyOrNull(settings.getFontConfigurationFile()));
  replace(webCore.fallbackFontConfigurationFile,
          copyOrNull(settings.getFallbackFontConfigurationFile()));
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
