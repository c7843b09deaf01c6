// SVG pictures painted by librsvg: an svg subtree (the root of an
// image/svg+xml document, or an svg element inside HTML) is serialised as
// XML and handed to librsvg with no base file, so librsvg itself reads
// nothing. Each image the picture names is loaded through the document's
// loads (the host's resource hook) and written into the markup as a data:
// URI; an image that does not load loses its reference. A picture drawn
// as an image (renderSVGImage, paintSVGImage) loads its images through the
// document that shows it. Elements outside the SVG namespace (editor
// metadata), foreignObject (HTML content librsvg does not draw) and
// attributes of other namespaces than xlink and xml are left out. An svg
// inside a page brings in what its references name elsewhere in the page
// (SVGPageReferences.h).
//
// Failure: a picture librsvg cannot read, or whose markup passes
// kMaxSVGMarkupBytes, paints nothing and the call answers false.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/KURL.h"
#include "platform/webengine/NaturalSize.h"

namespace WebCore {

class Document;
class Element;
class RenderStyle;

// The markup librsvg is given for the svg element's subtree; with a
// viewport, the root's width and height are the viewport's (the box it is
// painted in, whatever its attributes say).
std::string serializeSVGForPainting(const Element& svg, const RectD* viewport = nullptr);

// Paints the picture into dest: its viewport is dest's size (the picture's
// viewBox, if any, maps into it as its preserveAspectRatio says). With a
// page style (an svg element inside a page), its root takes the colour and
// font that style gives it, as its content inherits them from the page.
bool paintSVG(GraphicsContext& context, const Element& svg, const RectD& dest,
              const RenderStyle* page = nullptr);

// Paints the root of an image/svg+xml document at page zoom: the picture
// takes its own size times zoom (a percentage is of the frame view, which
// is already the zoomed page's size, or else of the picture's natural
// size), at the top left corner of the context.
bool paintSVGDocument(GraphicsContext& context, const Element& root, float zoom);

// The size an SVG picture's bytes give their root (intrinsicWidth and
// intrinsicHeight); false when they are no SVG picture or the size is
// empty.
bool svgImageSize(std::string_view bytes, int& width, int& height);

// The size an img gives an SVG picture's bytes (SVGSVGElement::naturalSize:
// percentages give none, the viewBox a ratio); false when the bytes are no
// SVG picture, a length of its own is empty, or both lengths are given and
// their area passes the bitmap limit.
bool svgImageNaturalSize(std::string_view bytes, NaturalSize& size);

// An SVG picture's bytes (an img's source) painted into dest, the image's
// content box, which is the picture's viewport: a viewBox maps into it as
// the root's preserveAspectRatio says; without one, the picture's width and
// height (a percentage of dest's) are stretched to it, unless asDocument
// (a document an object or embed shows: a user unit per pixel). Nothing
// outside dest is painted.
// Images the picture names load as renderSVGImage's do. false (nothing
// painted) when svgImageNaturalSize is, or dest is empty.
bool paintSVGImage(GraphicsContext& context, std::string_view bytes, const RectD& dest,
                   const Document* host = nullptr, const KURL& url = KURL(),
                   bool asDocument = false);

// An SVG picture's bytes (a background or border image) drawn into a new
// ARGB32 surface owned by the caller, as an image box of width x height CSS
// pixels shows it (paintSVGImage), at resolution surface pixels per CSS
// pixel; a surface past the bitmap limit holds it at a lower resolution.
// Null when the bytes are no SVG picture or the size is empty. The images
// the picture names load as host's own images do (through its resource
// hook, under its first party), relative to url, the picture's own address;
// without a host the picture loads nothing. An image that does not load is
// left out of the picture.
cairo_surface_t* renderSVGImage(std::string_view bytes, double width, double height,
                                const Document* host = nullptr, const KURL& url = KURL(),
                                double resolution = 1);

}  // namespace WebCore
