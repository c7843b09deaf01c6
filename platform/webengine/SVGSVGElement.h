// The root of an SVG picture: an svg element of the SVG namespace, seen
// through its sizes.
//
// Sizes: width and height come from the attributes of that name; a missing
// or unreadable one reads as 100%. Percentages are of the view the picture
// is shown in: the frame view of its document when it has one, else the
// picture's own size: that of its viewBox, or the default size of a
// replaced element (300 x 150) without one.
#pragma once

#include <optional>

#include "platform/webengine/NaturalSize.h"
#include "platform/webengine/SVGLength.h"

namespace WebCore {

class Document;
class Element;
class FrameView;

// A view over the element; it must outlive the view.
class SVGSVGElement {
 public:
  // Whether the element is an svg element of the SVG namespace.
  static bool isSVGSVGElement(const Element* element);
  // The view over such an element, or none.
  static std::optional<SVGSVGElement> from(const Element* element);
  // The root svg element of the document (none when its document element
  // is no SVG svg element).
  static std::optional<SVGSVGElement> rootOf(const Document* document);

  const Element* element() const { return element_; }
  SVGLength width() const;
  SVGLength height() const;
  // The viewBox attribute's four numbers (x, y, width, height); false when
  // there is none, or it does not read as four numbers with a positive
  // width and height.
  bool viewBox(float box[4]) const;
  // The frame view of the element's document, or null.
  const FrameView* frameView() const;
  // The size of the view percentages refer to.
  float viewWidth() const;
  float viewHeight() const;
  // A percentage width (height) resolved against the view, truncated; 0
  // when the length is no percentage.
  int relativeWidthValue() const;
  int relativeHeightValue() const;
  // The width (height) as an integer size: the relative value for a
  // percentage, the length in user units truncated toward zero otherwise.
  int intrinsicWidth() const;
  int intrinsicHeight() const;
  // The size the picture has of its own when an image shows it: a width
  // (height) that is no percentage, as intrinsicWidth gives it; the ratio
  // of such a width and height when both are positive, else that of the
  // viewBox, else none. A percentage is of the image's box, so it gives no
  // size.
  NaturalSize naturalSize() const;

 private:
  explicit SVGSVGElement(const Element* element) : element_(element) {}
  const Element* element_;
};

}  // namespace WebCore
