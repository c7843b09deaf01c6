#include "Vistrel/SVGViewer.h"

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "Vistrel/SVGImageInfo.h"
#include "Vistrel/WebCoreInit.h"
#include "platform/webengine/FrameView.h"

bool readSVGImageProperties(const unsigned char* bytes, int length, int& width, int& height,
                            const VLX::Reader::IResourceProvider* provider) {
  if (!beginsAsValidXML(bytes, length)) return false;
  initWebCore();
  width = -1;
  height = -1;
  SVGImageInfo* info = new SVGImageInfo(bytes, length, provider);
  const bool isSVG = info->getRootElement() != nullptr;
  if (isSVG) {
    width = info->getWidth();
    height = info->getHeight();
  }
  info->deref();
  return isSVG;
}

SVGViewer::SVGViewer(SVGView* svgView, const VLX::Reader::IResourceProvider* resources)
    : view(svgView), provider(resources) {}

SVGViewer::~SVGViewer() {
  delete view;
}

SVGViewer* SVGViewer::create(const unsigned char* bytes, int length,
                             const VLX::Reader::IResourceProvider* provider) {
  if (!beginsAsValidXML(bytes, length)) return nullptr;
  initWebCore();
  SVGImageInfo* info = new SVGImageInfo(bytes, length, provider);
  SVGViewer* viewer = nullptr;
  WebCore::FrameView* frameView = info->frameView();
  if (info->getRootElement() && info->getWidth() >= 0 && info->getHeight() >= 0 && frameView) {
    frameView->resize(info->getWidth(), info->getHeight());
    if (frameView->layoutPending()) frameView->layout();
    viewer = new SVGViewer(new SVGView(info), provider);
  }
  info->deref();
  return viewer;
}

bool SVGViewer::render(unsigned char* buffer, int bufferWidth, int bufferHeight, int sourceX,
                       int sourceY, int referenceWidth, int referenceHeight, int destX, int destY,
                       int targetWidth, int targetHeight, VLX::Graphics::EColorByteOrder& order) {
  return view->render(buffer, bufferWidth, bufferHeight, sourceX, sourceY, referenceWidth,
                      referenceHeight, destX, destY, targetWidth, targetHeight, order);
}

bool SVGViewer::render(VLX::Graphics::NativeGraphicsContext context, int sourceX, int sourceY,
                       int referenceWidth, int referenceHeight, int destX, int destY,
                       int targetWidth, int targetHeight) {
  return view->render(context, sourceX, sourceY, referenceWidth, referenceHeight, destX, destY,
                      targetWidth, targetHeight);
}

namespace {

// When the library is loaded, the framework's image sniffing learns to ask
// it about SVG images.
struct SVGReaderInstaller {
  SVGReaderInstaller() {
    VLX::GraphicsInternal::setSVGImagePropertiesReader(&readSVGImageProperties);
  }
};
const SVGReaderInstaller svgReaderInstaller;

}  // namespace
