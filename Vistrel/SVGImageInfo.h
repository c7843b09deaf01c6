// An SVG image loaded into a private engine page (empty clients, no
// scripts, media or plug-ins), and the view that draws it at a scale.
//
// SVGImageInfo is reference-counted: it starts at 1 and deletes itself
// when the last reference goes. Its provider is registered with the
// library's provider registry exactly while it lives. Engine thread only.
#pragma once

#include <memory>

#include "VLX/Graphics/EColorByteOrder.h"
#include "Vistrel/NativeContext.h"

namespace VLX {
namespace Reader {
class IResourceProvider;
}
}  // namespace VLX

namespace WebCore {
class Element;
class Frame;
class FrameView;
class Page;
}  // namespace WebCore

// Whether the bytes begin as well-formed XML: at least 5 bytes, and a
// libxml2 reader over them (no URL, no encoding, options 0: no DTD load,
// no entity substitution) reads a first node.
bool beginsAsValidXML(const unsigned char* bytes, int length);

class SVGImageInfo {
 public:
  // Loads the bytes (copied) as an image/svg+xml document; provider (may
  // be null) answers the resources it names.
  SVGImageInfo(const unsigned char* bytes, int length,
               const VLX::Reader::IResourceProvider* provider);
  SVGImageInfo(const SVGImageInfo&) = delete;
  SVGImageInfo& operator=(const SVGImageInfo&) = delete;

  void ref() { ++refCount; }
  void deref() {
    if (--refCount == 0) delete this;
  }

  // The root svg element, or null when the data is no SVG document.
  const WebCore::Element* getRootElement() const { return rootElement; }
  WebCore::Page* getPage() const { return page; }
  WebCore::Frame* mainFrame() const;
  WebCore::FrameView* frameView() const;
  // The root's width and height as integers (-1 without a root): the
  // engine's relative value for a percentage, else the user-unit length
  // truncated toward zero. Read when the image is loaded, against the
  // view's first size, so that resizing the view for a scale does not
  // change them.
  int getWidth() const { return width; }
  int getHeight() const { return height; }

 protected:
  virtual ~SVGImageInfo();

 private:
  struct Clients;
  int refCount = 1;
  const WebCore::Element* rootElement = nullptr;
  WebCore::Page* page = nullptr;                             // owned
  const VLX::Reader::IResourceProvider* provider = nullptr;  // not owned
  std::unique_ptr<Clients> clients;                          // outlive the page
  int width = -1, height = -1;
};

class SVGView {
 public:
  // Takes one reference to info (may be null).
  explicit SVGView(SVGImageInfo* info);
  virtual ~SVGView();
  SVGView(const SVGView&) = delete;
  SVGView& operator=(const SVGView&) = delete;

  SVGImageInfo* imageInfo() const { return info; }
  // Sizes the view to the image scaled by target / reference (rounded half
  // away from zero) and zooms by the smaller factor. False for a reference
  // size below 1, a size that does not fit an int, or no view.
  bool resizeView(int referenceWidth, int referenceHeight, int targetWidth, int targetHeight);
  bool render(unsigned char* buffer, int bufferWidth, int bufferHeight, int sourceX, int sourceY,
              int referenceWidth, int referenceHeight, int destX, int destY, int targetWidth,
              int targetHeight, VLX::Graphics::EColorByteOrder& order);
  bool render(VLX::Graphics::NativeGraphicsContext context, int sourceX, int sourceY,
              int referenceWidth, int referenceHeight, int destX, int destY, int targetWidth,
              int targetHeight);

 private:
  SVGImageInfo* info;  // one reference
};
