#include "platform/webengine/RenderImage.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/imagekit/Image.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/ImageOrientation.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/SVGPainter.h"

namespace WebCore {

namespace {

// The default object size, and the height of an audio element's controls.
constexpr float kDefaultWidth = 300, kDefaultHeight = 150, kAudioHeight = 54;
constexpr float kBrokenIconSize = kBrokenImageIconSize;

// Empty: the attribute is there but names nothing, which fails to load.
enum class ImageState { NoSource, Empty, Pending, Loaded, Broken };

// The size of a picture's bytes: a raster's pixels, an SVG picture's
// natural size; false for bytes that are neither.
bool pictureSize(std::string_view bytes, NaturalSize& size, bool oriented) {
  if (platform::f_detect_image_type(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ==
      platform::kImageNone)
    return svgImageNaturalSize(bytes, size);
  int width = 0, height = 0;
  if (!imageIntrinsicSize(bytes, width, height, oriented)) return false;
  size = NaturalSize::of(float(width), float(height));
  return true;
}

// The picture an element names in an attribute (img src, object data,
// embed src).
ImageState loadPicture(Element& element, Document& document, std::u16string_view attribute,
                       NaturalSize& size, bool oriented) {
  if (!element.hasAttribute(attribute)) return ImageState::NoSource;
  if (element.getAttribute(attribute).empty()) return ImageState::Empty;
  if (!document.cachedResourceLoader()) return ImageState::Broken;
  const KURL url = document.completeURL(toUTF8(element.getAttribute(attribute)));
  CachedResource* resource = document.cachedResourceLoader()->requestImage(url);
  if (!resource) return ImageState::Broken;
  if (resource->status() == CachedResource::Pending) return ImageState::Pending;
  if (resource->status() != CachedResource::Cached) return ImageState::Broken;
  return pictureSize(resource->data(), size, oriented) ? ImageState::Loaded : ImageState::Broken;
}

// Whether an object element has content to show in its place.
bool hasFallbackContent(const Element& element) {
  for (const Node* c = element.firstChild(); c; c = c->nextSibling()) {
    if (c->isElementNode()) {
      const auto* e = static_cast<const Element*>(c);
      if (!e->hasTagName(u"param")) return true;
    } else if (c->isTextNode()) {
      for (UChar u : static_cast<const CharacterData*>(c)->data())
        if (u != ' ' && u != '\t' && u != '\n' && u != '\r' && u != '\f') return true;
    }
  }
  return false;
}

// The icon of a broken picture before its alt text: at the top of the
// text, as browsers show it, so the line is no taller than its text.
// In a block it floats at the text's start, the text going below it where
// it does not fit beside it.
RenderObject* brokenIconBeforeText(const RenderStyle& style, bool floats = false) {
  auto iconStyle = RenderStyle::createInheriting(style);
  iconStyle->setVerticalAlign(3);
  if (floats) iconStyle->setKeyword(CSSPropertyFloat, static_cast<int>(EFloat::Left));
  auto* icon =
      new RenderImage(nullptr, std::move(iconStyle), kBrokenIconSize, kBrokenIconSize, true, true);
  icon->setInline(!floats);
  return icon;
}

// The picture's style as that of a box of its alt text: an inline block
// (a block when the picture is one) of that overflow.
std::shared_ptr<RenderStyle> altBoxStyle(const RenderStyle& style, bool inlineLevel,
                                         EOverflow overflow) {
  auto boxStyle = std::make_shared<RenderStyle>(style);
  boxStyle->setKeyword(CSSPropertyDisplay,
                       static_cast<int>(inlineLevel ? EDisplay::InlineBlock : EDisplay::Block));
  boxStyle->setKeyword(CSSPropertyOverflowX, static_cast<int>(overflow));
  boxStyle->setKeyword(CSSPropertyOverflowY, static_cast<int>(overflow));
  return boxStyle;
}

// Fills a box of alt text: the icon, then the text in textStyle.
RenderObject* withIconAndText(RenderObject* box, const RenderStyle& style,
                              std::shared_ptr<const RenderStyle> textStyle, const String& alt,
                              size_t& made, bool floatingIcon = false) {
  box->addChild(brokenIconBeforeText(style, floatingIcon));
  box->addChild(new RenderText(nullptr, std::move(textStyle), alt));
  made += 2;
  return box;
}

// A broken picture's alt text: an inline block of the icon and the text
// (sized by them, whatever size the picture is given; it goes to the next
// line whole and wraps inside, as browsers show it), or a block of them
// (a float or a positioned one shrinking to them).
RenderObject* altText(Element& element, const std::shared_ptr<const RenderStyle>& style,
                      const String& alt, bool inlineLevel, size_t& made) {
  if (!inlineLevel)
    return withIconAndText(new RenderBlock(&element, style), *style, style, alt, made, true);
  // It stands on its text's baseline (a picture's box clips its overflow
  // and would stand on its bottom edge).
  auto boxStyle = altBoxStyle(*style, true, EOverflow::Visible);
  boxStyle->setLength(CSSPropertyWidth, Length{Length::Auto});
  boxStyle->setLength(CSSPropertyHeight, Length{Length::Auto});
  return withIconAndText(new RenderBlock(&element, std::move(boxStyle)), *style, style, alt, made);
}

// In quirks mode a broken picture with alt text whose style gives it a
// width and a height keeps that size, as browsers show it: a box framed in
// silver (1 px, 1 px of padding, inside the size) that clips the icon and
// the alt text flowing beside it. Null when the picture's size is not
// given.
RenderObject* sizedAltText(Element& element, const std::shared_ptr<const RenderStyle>& style,
                           const String& alt, bool inlineLevel, size_t& made) {
  const Document* document = element.document();
  if (!document || !document->inQuirksMode() || style->length(CSSPropertyWidth).isAuto() ||
      style->length(CSSPropertyHeight).isAuto())
    return nullptr;
  auto boxStyle = altBoxStyle(*style, inlineLevel, EOverflow::Hidden);
  boxStyle->setKeyword(CSSPropertyBoxSizing, 1);
  for (CSSPropertyID side :
       {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth, CSSPropertyBorderBottomWidth,
        CSSPropertyBorderLeftWidth, CSSPropertyPaddingTop, CSSPropertyPaddingRight,
        CSSPropertyPaddingBottom, CSSPropertyPaddingLeft})
    boxStyle->setLength(side, Length::fixed(1));
  for (CSSPropertyID side : {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle,
                             CSSPropertyBorderBottomStyle, CSSPropertyBorderLeftStyle})
    boxStyle->setKeyword(side, static_cast<int>(EBorderStyle::Solid));
  for (CSSPropertyID side : {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor,
                             CSSPropertyBorderBottomColor, CSSPropertyBorderLeftColor})
    boxStyle->setStyleColor(side, StyleColor{0xFFC0C0C0, false});
  return withIconAndText(new RenderBlock(&element, std::move(boxStyle)), *style,
                         RenderStyle::createInheriting(*style), alt, made);
}

}  // namespace

RenderImage::RenderImage(Node* node, std::shared_ptr<const RenderStyle> style, float intrinsicWidth,
                         float intrinsicHeight, bool broken, bool brokenIcon)
    : RenderReplaced(node, std::move(style), intrinsicWidth, intrinsicHeight, !broken),
      broken_(broken),
      brokenIcon_(broken && brokenIcon) {}

RenderImage::RenderImage(Node* node, std::shared_ptr<const RenderStyle> style,
                         const NaturalSize& natural)
    : RenderReplaced(node, std::move(style), natural), broken_(false), brokenIcon_(false) {}

namespace {

// Whether a picture's style gives it a size: both lengths, or one and a ratio.
bool styleSizesPicture(const RenderStyle& style) {
  const bool width = !style.length(CSSPropertyWidth).isAuto();
  const bool height = !style.length(CSSPropertyHeight).isAuto();
  return (width && height) || ((width || height) && style.aspectRatio() > 0);
}

}  // namespace

bool RenderImage::fillsWhenWidthIsAuto() const {
  if (!broken_ || isInline() || isFloating() || isPositioned() || !node() ||
      !node()->isElementNode())
    return false;
  // (One without a source is no picture that failed to load.)
  return !static_cast<const Element*>(node())->getAttribute(u"src").empty();
}

bool RenderImage::showsEmptyFrame() const {
  return broken_ && !brokenIcon_ && node() && node()->isElementNode() && styleSizesPicture(style());
}

bool brokenPictureSizedByStyle(const RenderObject& o) {
  const auto* image = dynamic_cast<const RenderImage*>(&o);
  return image && image->showsBrokenIcon() && styleSizesPicture(o.style());
}

bool loadUnnamedPicture(Document* document, const String& address, std::string& url,
                        NaturalSize& size, bool oriented) {
  if (!document || !document->cachedResourceLoader() || address.empty()) return false;
  const KURL complete = document->completeURL(toUTF8(address));
  CachedResource* resource = document->cachedResourceLoader()->requestImage(complete);
  if (!resource || resource->status() != CachedResource::Cached ||
      !pictureSize(resource->data(), size, oriented))
    return false;
  url = complete.string();
  return true;
}

bool picturesOriented(const RenderStyle& style) {
  return style.keyword(CSSPropertyImageOrientation) == 0;
}

bool imageIntrinsicSize(std::string_view bytes, int& width, int& height, bool oriented) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t w = 0, h = 0;
  if (!platform::f_read_image_size(data, bytes.size(), w, h)) {
    // Types without a header reader here (BMP, TIFF, JPEG 2000): decoded,
    // within the kit's limits.
    const int32_t type = platform::f_detect_image_type(data, bytes.size());
    if (type != platform::kImageBmp && type != platform::kImageTiff &&
        type != platform::kImageJpeg2000)
      return svgImageSize(bytes, width, height);  // an SVG picture, or nothing
    platform::Image image;
    if (!image.Decode(data, bytes.size(), type)) return false;
    w = image.GetWidth(), h = image.GetHeight();
  }
  if (!platform::ImageLimits::fits(w, h)) return false;
  width = static_cast<int>(w), height = static_cast<int>(h);
  // A picture its EXIF data turns a quarter is shown its height wide.
  if (oriented && orientationSwapsAxes(exifOrientation(bytes))) std::swap(width, height);
  return true;
}

namespace {

// The style a broken picture is laid out in when its style gives it only a
// width or only a height, as browsers size it: in quirks mode a square of
// that length, in standards mode no size of its own (the icon's, or its alt
// text's). A width and a height, or neither, stand as given; so does a
// length that is not fixed, which a square could not copy.
std::shared_ptr<const RenderStyle> brokenPictureStyle(
    const Element& element, const std::shared_ptr<const RenderStyle>& style) {
  const Length width = style->length(CSSPropertyWidth);
  const Length height = style->length(CSSPropertyHeight);
  if (width.isAuto() == height.isAuto()) return style;
  const Length& given = width.isAuto() ? height : width;
  const Document* document = element.document();
  const bool quirks = document && document->inQuirksMode();
  // In standards mode one that is no inline (a block, an inline-block, a
  // float, a positioned box) keeps the length it is given, as the box of
  // its alt text would, and so does one with aspect-ratio, which gives the
  // other length (in quirks mode the square wins).
  if (!quirks && (style->display() != EDisplay::Inline || style->floating() != EFloat::None ||
                  style->position() == EPosition::Absolute ||
                  style->position() == EPosition::Fixed || style->aspectRatio() > 0))
    return style;
  if (quirks && !given.isFixed()) return style;
  auto sized = std::make_shared<RenderStyle>(*style);
  if (quirks)
    sized->setLength(width.isAuto() ? CSSPropertyWidth : CSSPropertyHeight, given);
  else
    sized->setLength(width.isAuto() ? CSSPropertyHeight : CSSPropertyWidth, Length{Length::Auto});
  return sized;
}

// A picture's alt text: its alt, or its title when it has no alt, as
// browsers show it.
String pictureAltText(const Element& element) {
  return element.getAttribute(element.hasAttribute(u"alt") ? u"alt" : u"title");
}

RenderObject* createElementRenderer(Element& element,
                                    const std::shared_ptr<const RenderStyle>& style,
                                    Document& document, bool inlineLevel, bool& hidden,
                                    size_t& made);

}  // namespace

RenderObject* createReplacedRenderer(Element& element,
                                     const std::shared_ptr<const RenderStyle>& given,
                                     Document& document, bool inlineLevel, bool& hidden,
                                     size_t& made) {
  hidden = false;
  if (!element.isHTMLElement()) return nullptr;
  // These boxes are no table parts: a table display is an inline or a block
  // one here, so that only table renderers carry table displays.
  std::shared_ptr<const RenderStyle> style = given;
  const EDisplay display = given->display();
  if (display >= EDisplay::Table && display <= EDisplay::TableCaption) {
    auto plain = std::make_shared<RenderStyle>(*given);
    plain->setKeyword(CSSPropertyDisplay,
                      static_cast<int>(inlineLevel ? EDisplay::Inline : EDisplay::Block));
    style = std::move(plain);
  }
  return createElementRenderer(element, style, document, inlineLevel, hidden, made);
}

namespace {

RenderObject* createElementRenderer(Element& element,
                                    const std::shared_ptr<const RenderStyle>& style,
                                    Document& document, bool inlineLevel, bool& hidden,
                                    size_t& made) {
  if (element.hasTagName(u"img")) {
    NaturalSize size;
    switch (loadPicture(element, document, u"src", size, picturesOriented(*style))) {
      case ImageState::Loaded:
        return new RenderImage(&element, style, size);
      case ImageState::Empty:
        // An empty source shows as a picture that failed to load where its
        // style sizes it; otherwise as one without a source (no icon's box).
        if (!styleSizesPicture(*style)) break;
        [[fallthrough]];
      case ImageState::Broken: {
        const std::shared_ptr<const RenderStyle> brokenStyle = brokenPictureStyle(element, style);
        if (const String alt = pictureAltText(element); !alt.empty()) {
          if (RenderObject* sized = sizedAltText(element, brokenStyle, alt, inlineLevel, made))
            return sized;
          return altText(element, style, alt, inlineLevel, made);
        }
        // An empty alt says the picture is decoration: nothing shows, unless
        // it is given a box of its own, which shows the icon as browsers do.
        if ((element.hasAttribute(u"alt") || element.hasAttribute(u"title")) &&
            !styleSizesPicture(*brokenStyle))
          return new RenderImage(&element, brokenStyle, 0, 0, true);
        return new RenderImage(&element, brokenStyle, kBrokenIconSize, kBrokenIconSize, true, true);
      }
      case ImageState::NoSource:
      case ImageState::Pending:
        break;
    }
    if (const String alt = pictureAltText(element); !alt.empty()) {
      if (RenderObject* sized = sizedAltText(element, style, alt, inlineLevel, made)) return sized;
      return altText(element, style, alt, inlineLevel, made);
    }
    return new RenderImage(&element, style, 0, 0, true);
  }
  if (element.hasTagName(u"video")) {
    return new RenderEmbeddedObject(&element, style, kDefaultWidth, kDefaultHeight, "RenderVideo");
  }
  if (element.hasTagName(u"canvas")) {
    // Its bitmap's size (300 x 150 unless its attributes say), its
    // fallback content not shown.
    float width = kDefaultWidth, height = kDefaultHeight;
    for (auto [name, value] : {std::pair{u"width", &width}, std::pair{u"height", &height}}) {
      const std::string text = toUTF8(element.getAttribute(name));
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (end != text.c_str() && n >= 0) *value = std::min(static_cast<float>(n), kMaxLayoutLength);
    }
    return new RenderEmbeddedObject(&element, style, width, height, "RenderHTMLCanvas", true);
  }
  if (element.hasTagName(u"audio")) {
    if (!element.hasAttribute(u"controls")) {
      hidden = true;
      return nullptr;
    }
    return new RenderEmbeddedObject(&element, style, kDefaultWidth, kAudioHeight, "RenderMedia");
  }
  if (element.hasTagName(u"embed")) {
    if (!element.hasAttribute(u"src")) {
      hidden = true;
      return nullptr;
    }
    // A picture (an SVG one too) shows as an image.
    NaturalSize size;
    if (loadPicture(element, document, u"src", size, picturesOriented(*style)) ==
        ImageState::Loaded)
      return new RenderImage(&element, style, size);
    return new RenderEmbeddedObject(&element, style, kDefaultWidth, kDefaultHeight,
                                    "RenderEmbeddedObject");
  }
  if (element.hasTagName(u"object")) {
    // A picture (an SVG one too) shows as an image, in place of any
    // fallback content.
    NaturalSize size;
    if (loadPicture(element, document, u"data", size, picturesOriented(*style)) ==
        ImageState::Loaded)
      return new RenderImage(&element, style, size);
  }
  if (element.hasTagName(u"object") && !hasFallbackContent(element)) {
    return new RenderEmbeddedObject(&element, style, kDefaultWidth, kDefaultHeight,
                                    "RenderEmbeddedObject");
  }
  return nullptr;
}

}  // namespace

}  // namespace WebCore
