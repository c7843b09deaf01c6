/*
 * Keeps one function pointer, null until a reader is set; setting again simply replaces it, and
 * nothing here calls it.
 */
#include "VLX/GraphicsInternal/SVGReaderSeam.h"

namespace VLX {
namespace GraphicsInternal {

namespace {
SVGImagePropertiesReader g_installedSVGReader = nullptr;
}

void setSVGImagePropertiesReader(SVGImagePropertiesReader reader) {
  g_installedSVGReader = reader;
}

SVGImagePropertiesReader getSVGImagePropertiesReader() {
  return g_installedSVGReader;
}

}  // namespace GraphicsInternal
}  // namespace VLX
