// The version-8 viewer's helpers that its pages share: the book's page
// size with its defaults, colours as CSS texts, and the conversion of the
// framework's rendering settings into the viewer library's settings.
#pragma once

#include "VLX/Graphics/IColor.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "Vistrel/WebCoreRenderingSettings.h"

namespace VLX {
namespace ReaderInternal {

// The page width (height) the book declares, or 800 (1200) below 1.
int getOriginalWidthOrDefault(const Reader::IDocumentInfo& info);
int getOriginalHeightOrDefault(const Reader::IDocumentInfo& info);
// A new "#rrggbb" text (lower-case hexadecimal), released with delete[].
char* createColorString(const Graphics::IColor& color);

class DocumentViewerWebCore {
 public:
  // Fills webCore from settings for the book info describes. False, with a
  // line in the framework's log and only the first fields written, when
  // the page less its margins is empty.
  static bool convertToWebCoreSettings(const Reader::IRenderingSettings& settings,
                                       WebCoreRenderingSettings& webCore,
                                       const Reader::IDocumentInfo& info);
};

}  // namespace ReaderInternal
}  // namespace VLX
