/*
 * Reads the sizes of an svg element from its attributes on every call, so a changed attribute
 * shows at once and nothing is cached. Width and height start as lengths that may be percentages.
 * The integer sizes resolve those against the frame view, the viewBox or the default size, in that
 * order, and then cut them to int. The natural size takes another path: it leaves percentages
 * unresolved and takes from the viewBox at most a ratio.
 */
#include "platform/webengine/SVGSVGElement.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"

namespace WebCore {

namespace {

// Sizes of a replaced element without one of its own.
constexpr float kDefaultViewWidth = 300, kDefaultViewHeight = 150;

SVGLength lengthOf(const Element& element, std::u16string_view name) {
  SVGLength length(100, SVGLength::Percentage);
  if (element.hasAttribute(name)) {
    // Parsed into a separate length, so whatever a failed parse leaves behind never replaces the
    // 100%.
    SVGLength given;
    if (given.setValueAsString(element.getAttribute(name))) length = given;
  }
  return length;
}

int truncated(float value) {
  // The negated test also catches NaN, which ends up as the largest int. The limit as a float
  // rounds up to 2147483648, so every float that passes fits the cast, which would otherwise be
  // undefined.
  if (!(std::fabs(value) < static_cast<float>(std::numeric_limits<int>::max())))
    return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

bool SVGSVGElement::isSVGSVGElement(const Element* element) {
  return element && element->elementNamespace() == Namespace::SVG && element->localName() == u"svg";
}

std::optional<SVGSVGElement> SVGSVGElement::from(const Element* element) {
  if (!isSVGSVGElement(element)) return std::nullopt;
  return SVGSVGElement(element);
}

std::optional<SVGSVGElement> SVGSVGElement::rootOf(const Document* document) {
  return document ? from(document->documentElement()) : std::nullopt;
}

SVGLength SVGSVGElement::width() const {
  return lengthOf(*element(), u"width");
}
SVGLength SVGSVGElement::height() const {
  return lengthOf(*element(), u"height");
}

bool SVGSVGElement::viewBox(float box[4]) const {
  const std::string text = toUTF8(element()->getAttribute(u"viewBox"));
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',') ++p;
    char* end = nullptr;
    box[i] = std::strtof(p, &end);
    // Nothing consumed means a number is missing: "0 0 24" stops here on the fourth. The entries
    // already read stay written, so box holds nothing usable after false.
    if (end == p || !std::isfinite(box[i])) return false;
    p = end;
  }
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  // Anything left over fails the whole attribute, as in "0 0 24 12 5".
  return *p == '\0' && box[2] > 0 && box[3] > 0;
}

const FrameView* SVGSVGElement::frameView() const {
  const Frame* frame = element()->document() ? element()->document()->frame() : nullptr;
  return frame ? frame->view() : nullptr;
}

float SVGSVGElement::viewWidth() const {
  if (const FrameView* view = frameView()) return static_cast<float>(view->width());
  float box[4];
  return viewBox(box) ? box[2] : kDefaultViewWidth;
}

float SVGSVGElement::viewHeight() const {
  if (const FrameView* view = frameView()) return static_cast<float>(view->height());
  float box[4];
  return viewBox(box) ? box[3] : kDefaultViewHeight;
}

int SVGSVGElement::relativeWidthValue() const {
  const SVGLength w = width();
  return w.unitType() == SVGLength::Percentage ? truncated(w.value(viewWidth())) : 0;
}

int SVGSVGElement::relativeHeightValue() const {
  const SVGLength h = height();
  return h.unitType() == SVGLength::Percentage ? truncated(h.value(viewHeight())) : 0;
}

int SVGSVGElement::intrinsicWidth() const {
  const SVGLength w = width();
  // With viewBox "0 0 24 12", no width attribute and no frame view, this is 100% of 24, so 24.
  // Other units do not depend on the view, hence the 0.
  return w.unitType() == SVGLength::Percentage ? relativeWidthValue() : truncated(w.value(0));
}

int SVGSVGElement::intrinsicHeight() const {
  const SVGLength h = height();
  return h.unitType() == SVGLength::Percentage ? relativeHeightValue() : truncated(h.value(0));
}

NaturalSize SVGSVGElement::naturalSize() const {
  NaturalSize size;
  size.hasWidth = width().unitType() != SVGLength::Percentage;
  size.hasHeight = height().unitType() != SVGLength::Percentage;
  if (size.hasWidth) size.width = static_cast<float>(intrinsicWidth());
  if (size.hasHeight) size.height = static_cast<float>(intrinsicHeight());
  float box[4];
  // Sizes are already truncated here: a width of 0.5 counts as given but is 0, so the ratio falls
  // back to the viewBox, which also prevents a division by zero.
  if (size.hasWidth && size.hasHeight && size.width > 0 && size.height > 0)
    size.ratio = size.width / size.height;
  else if (viewBox(box))
    size.ratio = box[2] / box[3];
  return size;
}

}  // namespace WebCore
