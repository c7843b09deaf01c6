// What the viewer library offers for SVG images: whether bytes are an SVG
// image and how large (readSVGImageProperties), and drawing one at a scale
// (SVGViewer). Each image is loaded into a private engine page of its own;
// the "brevel:" resources it names come from the caller's provider, which
// must outlive the viewer. The bytes passed in are copied.
//
// Failure is a false or null result, never a message. Engine thread only.
#pragma once

#include "VLX/Graphics/EColorByteOrder.h"
#include "Vistrel/NativeContext.h"

namespace VLX {
namespace Reader {
class IResourceProvider;
}
}  // namespace VLX

class SVGView;

// True when the bytes are an SVG image: width and height then hold its
// size. Bytes that are not well-formed XML at their start give false with
// width and height untouched; XML whose root is no svg element gives false
// with both -1.
bool readSVGImageProperties(const unsigned char* bytes, int length, int& width, int& height,
                            const VLX::Reader::IResourceProvider* provider);

class SVGViewer {
 public:
  // A viewer over the image, owned by the caller; null when the bytes are
  // no SVG image, its size is negative or its page has no view.
  static SVGViewer* create(const unsigned char* bytes, int length,
                           const VLX::Reader::IResourceProvider* provider);
  virtual ~SVGViewer();
  SVGViewer(const SVGViewer&) = delete;
  SVGViewer& operator=(const SVGViewer&) = delete;

  // Draws the image scaled by target / reference in each direction; the
  // window's top-left corner (sourceX, sourceY) is in reference units and
  // goes to (destX, destY). Only pixels inside both the buffer and the
  // painted image are written; the rest keep what the caller had. order
  // becomes 1 (red, green, blue, unused). False (order untouched) for a
  // null buffer or a reference size below 1.
  bool render(unsigned char* buffer, int bufferWidth, int bufferHeight, int sourceX, int sourceY,
              int referenceWidth, int referenceHeight, int destX, int destY, int targetWidth,
              int targetHeight, VLX::Graphics::EColorByteOrder& order);
  // The same onto a cairo context, the window at (destX, destY).
  bool render(VLX::Graphics::NativeGraphicsContext context, int sourceX, int sourceY,
              int referenceWidth, int referenceHeight, int destX, int destY, int targetWidth,
              int targetHeight);

 private:
  SVGViewer(SVGView* view, const VLX::Reader::IResourceProvider* provider);
  SVGView* view;                                   // owned
  const VLX::Reader::IResourceProvider* provider;  // not owned
};
