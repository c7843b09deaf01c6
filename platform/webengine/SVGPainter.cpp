#include "platform/webengine/SVGPainter.h"

#include <glib.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/webengine/CSSTokenizer.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/SVGDocumentParser.h"
#include "platform/webengine/SVGPageReferences.h"
#include "platform/webengine/SVGPaintLimits.h"
#include "platform/webengine/SVGSVGElement.h"

namespace WebCore {

namespace {

void appendEscaped(std::string& out, const std::string& text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      default:
        out += c;
    }
  }
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

bool keptAttribute(const String& name) {
  const size_t colon = name.find(u':');
  if (colon == String::npos) return name != u"xmlns";
  const std::u16string_view prefix = std::u16string_view(name).substr(0, colon);
  return prefix == u"xlink" || prefix == u"xml";
}

// The type of image bytes: the one their first bytes show, else the one
// the load named, else SVG. The bytes come first because books name types
// librsvg does not know ("image/jpg" for a JPEG).
std::string imageType(const CachedResource& image) {
  const std::string& d = image.data();
  if (d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (d.compare(0, 3, "\xFF\xD8\xFF") == 0) return "image/jpeg";
  if (d.compare(0, 4, "GIF8") == 0) return "image/gif";
  if (image.response().hasMimeType() && !image.response().mimeType().empty())
    return image.response().mimeType();
  return "image/svg+xml";
}

// The reference as a data: URI, loaded through the document; empty when
// it does not load.
std::string inlinedImage(Document* document, const std::string& href) {
  if (href.compare(0, 5, "data:") == 0 || href.compare(0, 1, "#") == 0) return href;
  // A picture outside any frame and without a host loads nothing.
  if (!document || !document->cachedResourceLoader() || href.empty() ||
      (!document->frame() && document->url().isEmpty()))
    return std::string();
  CachedResource* image =
      document->cachedResourceLoader()->requestImage(document->completeURL(href));
  // An image whose data: URI alone would pass the markup limit is left out
  // before it is encoded.
  if (!image || image->errorOccurred() || image->data().empty() ||
      image->data().size() > kMaxSVGMarkupBytes / 4 * 3)
    return std::string();
  gchar* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(image->data().data()), image->data().size());
  std::string uri = "data:" + imageType(*image) + ";base64," + encoded;
  g_free(encoded);
  return uri;
}

// The octave count of a turbulence filter when it is a number past the
// limit (librsvg reads "1e8" and "99999999999" as counts too): the limit
// instead.
std::optional<std::string> limitedOctaves(const std::string& value) {
  const char* text = value.c_str();
  char* end = nullptr;
  const double octaves = std::strtod(text, &end);
  if (end == text || !(octaves > kMaxSVGTurbulenceOctaves)) return std::nullopt;
  return std::to_string(kMaxSVGTurbulenceOctaves);
}

// The colour and font a page gives an svg element inside it, as
// declarations its picture's root inherits from.
std::string inheritedFromPage(const RenderStyle& style) {
  std::string out = ";color:" + toUTF8(serializeColor(style.color()));
  out += ";font-size:" + number(style.fontSize()) + "px";
  std::string families;
  for (const FontFamilyName& family : style.fontFamily()) {
    if (!families.empty()) families += ',';
    if (family.generic) {
      families += toUTF8(family.name);
      continue;
    }
    families += '"';
    for (char ch : toUTF8(family.name)) {
      if (ch == '"' || ch == '\\') families += '\\';
      if (ch != '\n' && ch != '\r' && ch != '\f') families += ch;
    }
    families += '"';
  }
  if (!families.empty()) out += ";font-family:" + families;
  out += ";font-weight:" + std::to_string(style.fontWeight());
  const EFontStyle slant = style.fontStyle();
  out += slant == EFontStyle::Italic    ? ";font-style:italic"
         : slant == EFontStyle::Oblique ? ";font-style:oblique"
                                        : ";font-style:normal";
  return out;
}

// The root's own style without what the engine paints its box by already
// (its opacity and transforms), which librsvg would apply a second time.
std::string withoutBoxProperties(const String& style) {
  using T = CSSTokenType;
  const std::vector<CSSToken> tokens = tokenizeCSS(style);
  const CSSToken* const end = tokens.data() + tokens.size() - 1;  // the end-of-file token
  String out;
  int depth = 0;
  const CSSToken* start = tokens.data();
  for (const CSSToken* t = start;; ++t) {
    if (t == end || (depth == 0 && t->is(T::Semicolon))) {
      const CSSToken* name = start;
      while (name != t && name->is(T::Whitespace)) ++name;
      const String lower = name != t && name->is(T::Ident) ? asciiLower(name->text) : String();
      if (name != t && lower != u"opacity" && lower != u"transform" &&
          lower != u"transform-origin") {
        if (!out.empty()) out += u';';
        out += writeCSSTokens(start, t);
      }
      if (t == end) break;
      start = t + 1;
      continue;
    }
    if (t->is(T::Function) || t->is(T::LeftParen) || t->is(T::LeftBracket) || t->is(T::LeftBrace))
      ++depth;
    else if ((t->is(T::RightParen) || t->is(T::RightBracket) || t->is(T::RightBrace)) && depth > 0)
      --depth;
  }
  return toUTF8(out);
}

class Serializer {
 public:
  // loads: the document whose loads bring the picture's images in.
  Serializer(const SVGPaintLimits& limits, const RectD* viewport, const RenderStyle* page,
             Document* loads)
      : limits_(limits), viewport_(viewport), page_(page), loads_(loads) {}

  void element(const Element& element, int depth) {
    if (!isPaintedSVGElement(element) || limits_.leavesOut(element, depth)) return;
    const bool root = depth == 0;
    if (out_.size() > kMaxSVGMarkupBytes) return;
    const std::string name = toUTF8(element.localName());
    out_ += '<' + name;
    if (root)
      out_ += " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    // A root painted in a box takes the box's size; its style attribute
    // (an svg inside a page sizes its box with it) is given the same size,
    // which librsvg would otherwise read over the attributes.
    const bool sized = root && viewport_;
    std::string style;
    if (sized) {
      const std::string width = number(viewport_->width) + "px",
                        height = number(viewport_->height) + "px";
      out_ += " width=\"" + width + "\" height=\"" + height + '"';
      style = ";width:" + width + ";height:" + height;
      if (page_) style += inheritedFromPage(*page_);
    }
    const bool image = element.localName() == u"image" || element.localName() == u"feImage";
    const bool turbulence = element.localName() == u"feTurbulence";
    for (const Attribute& attribute : element.attributes()) {
      if (!keptAttribute(attribute.name)) continue;
      if (sized && (attribute.name == u"width" || attribute.name == u"height")) continue;
      if (sized && attribute.name == u"style") {
        // Inside a page the engine paints the root's box; a picture of its
        // own (a document, an img's source) has no box but librsvg's.
        style.insert(0, page_ ? withoutBoxProperties(attribute.value) : toUTF8(attribute.value));
        continue;
      }
      std::string value = toUTF8(attribute.value);
      if (image && (attribute.name == u"href" || attribute.name == u"xlink:href")) {
        value = inlinedImage(loads_, value);
        if (value.empty()) continue;
      }
      if (turbulence && attribute.name == u"numOctaves")
        if (const std::optional<std::string> limited = limitedOctaves(value)) value = *limited;
      out_ += ' ' + toUTF8(attribute.name) + "=\"";
      appendEscaped(out_, value, true);
      out_ += '"';
    }
    if (sized) {
      out_ += " style=\"";
      appendEscaped(out_, style, true);
      out_ += '"';
    }
    out_ += '>';
    for (const Node* child = element.firstChild(); child; child = child->nextSibling()) {
      if (child->isTextNode())
        appendEscaped(out_, toUTF8(static_cast<const CharacterData*>(child)->data()), false);
      else if (child->nodeType() == Node::ELEMENT_NODE)
        this->element(*static_cast<const Element*>(child), depth + 1);
    }
    out_ += "</" + name + '>';
  }
  std::string take() { return std::move(out_); }

 private:
  const SVGPaintLimits& limits_;
  const RectD* viewport_;
  const RenderStyle* page_;
  Document* loads_;
  std::string out_;
};

// The markup of the picture: the svg itself, or its copy with what its
// references name elsewhere in the page.
std::string pictureMarkup(const Element& svg, const RectD* viewport, const RenderStyle* page) {
  const SVGPageCopy copy = svgWithPageReferences(svg);
  const Element& picture = copy.root ? *copy.root : svg;
  const SVGPaintLimits limits(picture);
  Serializer serializer(limits, viewport, page, svg.document());
  serializer.element(picture, 0);
  return serializer.take();
}

RsvgHandle* handleFor(const Element& svg, const RectD& viewport, const RenderStyle* page) {
  const std::string markup = pictureMarkup(svg, &viewport, page);
  if (markup.empty() || markup.size() > kMaxSVGMarkupBytes) return nullptr;
  GError* error = nullptr;
  // No base file: librsvg resolves no relative reference and reads no
  // file; the images are already inside the markup.
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(markup.data()),
                                                 markup.size(), &error);
  if (error) g_error_free(error);
  return handle;
}

}  // namespace

std::string serializeSVGForPainting(const Element& svg, const RectD* viewport) {
  return pictureMarkup(svg, viewport, nullptr);
}

bool paintSVG(GraphicsContext& context, const Element& svg, const RectD& dest,
              const RenderStyle* page) {
  cairo_t* cr = context.platformContext();
  if (!cr || dest.isEmpty() || !SVGSVGElement::isSVGSVGElement(&svg)) return false;
  RsvgHandle* handle = handleFor(svg, dest, page);
  if (!handle) return false;
  const RsvgRectangle viewport{dest.x, dest.y, dest.width, dest.height};
  GError* error = nullptr;
  cairo_save(cr);
  const bool painted = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_restore(cr);
  if (error) g_error_free(error);
  g_object_unref(handle);
  return painted;
}

bool paintSVGDocument(GraphicsContext& context, const Element& root, float zoom) {
  const std::optional<SVGSVGElement> svg = SVGSVGElement::from(&root);
  if (!svg || !(zoom > 0)) return false;
  const SVGLength w = svg->width(), h = svg->height();
  // A frame view is the zoomed page's own size; without one, the view is
  // the picture's natural size, which zooms with it.
  const double viewZoom = svg->frameView() ? zoom : 1;
  const double width = w.value(svg->viewWidth() / viewZoom);
  const double height = h.value(svg->viewHeight() / viewZoom);
  cairo_t* cr = context.platformContext();
  if (!cr || !(width > 0 && height > 0)) return false;
  // The picture's viewport is its own size, the zoom a scale of it.
  cairo_save(cr);
  cairo_scale(cr, zoom, zoom);
  const bool painted = paintSVG(context, root, RectD{0, 0, width, height});
  cairo_restore(cr);
  return painted;
}

namespace {

// The picture's document (outside any frame); null when the bytes are no
// SVG picture. With a host, the document sits at url and loads what it
// names as the host's own images load (through the same resource hook,
// under the host's first party); without one it loads nothing.
RefPtr<Document> parseSVGImage(std::string_view bytes, const Document* host, const KURL& url) {
  if (bytes.empty() || bytes.size() > kMaxSVGMarkupBytes) return nullptr;
  RefPtr<Document> document = Document::create(nullptr, host ? url : KURL());
  if (host) document->setFirstPartyForCookies(host->firstPartyForCookies());
  if (!parseSVGDocument(*document, bytes)) return nullptr;
  if (!SVGSVGElement::rootOf(document.get())) return nullptr;
  return document;
}

// The picture's document and its root's size; null when the bytes are no
// SVG picture or the size is empty or too large for a bitmap.
RefPtr<Document> svgImageDocument(std::string_view bytes, int& width, int& height,
                                  const Document* host = nullptr, const KURL& url = KURL()) {
  RefPtr<Document> document = parseSVGImage(bytes, host, url);
  if (!document) return nullptr;
  const std::optional<SVGSVGElement> svg = SVGSVGElement::rootOf(document.get());
  width = svg->intrinsicWidth(), height = svg->intrinsicHeight();
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels)
    return nullptr;
  return document;
}

// The picture's document and the size an img gives it; null when the bytes
// are no SVG picture or a length of its own is empty, or both are given and
// too large for a bitmap. A percentage is of the img's box, so the size of
// the viewBox does not matter here.
RefPtr<Document> svgImageDocumentForBox(std::string_view bytes, NaturalSize& size,
                                        const Document* host = nullptr, const KURL& url = KURL()) {
  RefPtr<Document> document = parseSVGImage(bytes, host, url);
  if (!document) return nullptr;
  size = SVGSVGElement::rootOf(document.get())->naturalSize();
  if ((size.hasWidth && !(size.width > 0)) || (size.hasHeight && !(size.height > 0)) ||
      (size.hasWidth && size.hasHeight &&
       static_cast<double>(size.width) * size.height > kMaxBitmapPixels))
    return nullptr;
  return document;
}

}  // namespace

bool svgImageSize(std::string_view bytes, int& width, int& height) {
  int w = 0, h = 0;
  if (!svgImageDocument(bytes, w, h)) return false;
  width = w, height = h;
  return true;
}

bool svgImageNaturalSize(std::string_view bytes, NaturalSize& size) {
  NaturalSize natural;
  if (!svgImageDocumentForBox(bytes, natural)) return false;
  size = natural;
  return true;
}

bool paintSVGImage(GraphicsContext& context, std::string_view bytes, const RectD& dest,
                   const Document* host, const KURL& url, bool asDocument) {
  cairo_t* cr = context.platformContext();
  if (!cr || dest.isEmpty()) return false;
  NaturalSize natural;
  RefPtr<Document> document = svgImageDocumentForBox(bytes, natural, host, url);
  if (!document) return false;
  Element& root = *document->documentElement();
  const std::optional<SVGSVGElement> svg = SVGSVGElement::from(&root);
  float box[4];
  if (!asDocument && !svg->viewBox(box)) {
    // The picture is our own parse, so its root may be changed: without a
    // viewBox, the picture's own size (a percentage of the box) is
    // stretched to the box.
    const double width =
        natural.hasWidth ? natural.width : svg->width().valueAsPercentage() * dest.width;
    const double height =
        natural.hasHeight ? natural.height : svg->height().valueAsPercentage() * dest.height;
    if (width > 0 && height > 0) {
      root.setAttribute(u"viewBox", fromUTF8("0 0 " + number(width) + " " + number(height)));
      root.setAttribute(u"preserveAspectRatio", u"none");
    }
  }
  cairo_save(cr);
  cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(cr);
  const bool painted = paintSVG(context, root, dest);
  cairo_restore(cr);
  return painted;
}

cairo_surface_t* renderSVGImage(std::string_view bytes, double width, double height,
                                const Document* host, const KURL& url, double resolution) {
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height) ||
      !(resolution > 0) || !std::isfinite(resolution))
    return nullptr;
  const double scale = std::min(resolution, std::sqrt(kMaxBitmapPixels / (width * height)));
  const int surfaceW = std::max(1, static_cast<int>(std::ceil(width * scale)));
  const int surfaceH = std::max(1, static_cast<int>(std::ceil(height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surfaceW, surfaceH);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, surfaceW / width, surfaceH / height);
  GraphicsContext context(cr);
  const bool painted = paintSVGImage(context, bytes, RectD{0, 0, width, height}, host, url);
  cairo_destroy(cr);
  if (!painted) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace WebCore
