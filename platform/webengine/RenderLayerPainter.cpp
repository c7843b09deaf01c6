#include "platform/webengine/RenderLayerPainter.h"

#include <pango/pangocairo.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/webengine/BackgroundPainter.h"
#include "platform/webengine/BackgroundStyle.h"
#include "platform/webengine/BorderImagePainter.h"
#include "platform/webengine/BorderPainter.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/DecorationPainter.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GradientPainter.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/ImageDecoder.h"
#include "platform/webengine/MultiColumnLayout.h"
#include "platform/webengine/PaintHooks.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderCombineText.h"
#include "platform/webengine/RenderIFrame.h"
#include "platform/webengine/RenderImage.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/ScrollableArea.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/VerticalText.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

namespace {

thread_local const RenderHelper* t_colorHook = nullptr;

}  // namespace

PaintColorScope::PaintColorScope(const RenderHelper* hook) : previous_(t_colorHook) {
  t_colorHook = hook;
}

PaintColorScope::~PaintColorScope() {
  t_colorHook = previous_;
}

Color paintTextColor(const Color& color) {
  return t_colorHook ? t_colorHook->PreprocessTextColor(color) : color;
}

Color paintBackgroundColorOf(const Color& color) {
  // A background the book leaves transparent stays unpainted.
  return t_colorHook && color.isVisible() ? t_colorHook->PreprocessBackgroundColor(color) : color;
}

namespace {

// A place or length in whole pixels for the document hook; one out of the
// int range (a box past huge borders) is the range's edge there.
int hookPixels(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}

// How far the relative offsets of an inline and the inlines around it,
// up to the block that holds their lines, move what it paints.
FloatPoint inlineOffsetsWithin(const RenderObject* inlineObject, const RenderObject& block) {
  FloatPoint moved;
  for (const RenderObject* p = inlineObject; p && p != &block; p = p->parent()) {
    const FloatPoint offset = p->offsetFromContainer();
    moved.x += offset.x, moved.y += offset.y;
  }
  return moved;
}

RectD borderBox(const RenderBox& box) {
  const FloatPoint p = box.localToAbsolute();
  return {p.x, p.y, box.physicalWidth(), box.physicalHeight()};
}

// The box a renderer's borders and background go around: its border box,
// but a table's own box without its captions, which stand outside its
// borders.
RectD decorationBox(const RenderBox& box) {
  RectD rect = borderBox(box);
  if (box.isTable() && box.isHorizontalWritingMode()) {
    const auto& table = static_cast<const RenderTable&>(box);
    rect.y += table.gridTop();
    rect.height = table.gridHeight();
  }
  return rect;
}

Color styleColor(const RenderStyle& style, CSSPropertyID id) {
  return Color(style.resolvedColor(id));
}

BorderRadii radiiFor(const RenderStyle& style, double width, double height) {
  auto corner = [&](CSSPropertyID id) {
    const auto [h, v] = style.borderRadius(id);
    return CornerRadius{valueForLength(h, static_cast<float>(width)),
                        valueForLength(v, static_cast<float>(height))};
  };
  BorderRadii radii{corner(CSSPropertyBorderTopLeftRadius), corner(CSSPropertyBorderTopRightRadius),
                    corner(CSSPropertyBorderBottomLeftRadius),
                    corner(CSSPropertyBorderBottomRightRadius)};
  radii.constrain(width, height);
  return radii;
}

// The padding edge of a border box: inside its borders, its radii shrunk
// by them.
struct RoundedRect {
  RectD rect;
  BorderRadii radii;
};
RoundedRect paddingEdge(const RectD& border, const BoxEdges& b, const BorderRadii& radii) {
  return {{border.x + b.left, border.y + b.top, border.width - b.left - b.right,
           border.height - b.top - b.bottom},
          radii.shrunk(b.top, b.right, b.bottom, b.left)};
}

// The border properties of each side (top, right, bottom, left).
constexpr CSSPropertyID kWidth[4] = {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth,
                                     CSSPropertyBorderBottomWidth, CSSPropertyBorderLeftWidth};
constexpr CSSPropertyID kStyle[4] = {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle,
                                     CSSPropertyBorderBottomStyle, CSSPropertyBorderLeftStyle};
constexpr CSSPropertyID kColor[4] = {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor,
                                     CSSPropertyBorderBottomColor, CSSPropertyBorderLeftColor};

BorderEdges edgesFor(const RenderStyle& style, const PaintEdges& drawn) {
  const bool kept[4] = {drawn.top, drawn.right, drawn.bottom, drawn.left};
  BorderEdges edges;
  for (int side = 0; side < 4; ++side) {
    if (!kept[side]) continue;
    const EBorderStyle borderStyle = style.borderStyle(kStyle[side]);
    edges.side[side] = {style.borderWidth(kWidth[side]), borderStyle,
                        borderPaintColor(style, kColor[side], borderStyle)};
  }
  return edges;
}

// The corners next to an edge that is not drawn are square.
void squareCuts(BorderRadii& radii, const PaintEdges& drawn) {
  if (!drawn.top) radii.topLeft = radii.topRight = {};
  if (!drawn.bottom) radii.bottomLeft = radii.bottomRight = {};
  if (!drawn.left) radii.topLeft = radii.bottomLeft = {};
  if (!drawn.right) radii.topRight = radii.bottomRight = {};
}

// The borders of a box as painted (physical sides).
BoxEdges physicalBordersOf(const RenderObject& box) {
  if (box.isBox()) return static_cast<const RenderBox&>(box).physicalBorders();
  if (!box.isBoxModelObject()) return {};
  return physicalEdges(static_cast<const RenderBoxModelObject&>(box).borders(), box.writingMode());
}

// The padding on the box's physical sides (an inline's percentages of its
// containing block's width).
BoxEdges physicalPaddingOf(const RenderObject& box) {
  if (box.isBox()) return static_cast<const RenderBox&>(box).physicalPadding();
  if (!box.isBoxModelObject()) return {};
  const RenderBlock* block = box.containingBlock();
  return physicalEdges(
      static_cast<const RenderBoxModelObject&>(box).padding(block ? block->contentWidth() : 0),
      box.writingMode());
}

// The border, padding or content box of a box whose border box is border,
// its corners rounded as the border box's are, inside the edges.
enum class BackgroundBox { Border, Padding, Content };
RoundedRect backgroundBox(const RenderObject& box, const RectD& border, const BorderRadii& radii,
                          BackgroundBox which) {
  if (which == BackgroundBox::Border) return {border, radii};
  const RoundedRect padding = paddingEdge(border, physicalBordersOf(box), radii);
  if (which == BackgroundBox::Padding) return padding;
  return paddingEdge(padding.rect, physicalPaddingOf(box), padding.radii);
}

// The box a background-clip or background-origin keyword names (text
// clips as the border box here).
BackgroundBox backgroundBoxOf(const RenderStyle& style, CSSPropertyID id) {
  const std::u16string_view box = keywordAt(id, style.keyword(id));
  return box == u"content-box"   ? BackgroundBox::Content
         : box == u"padding-box" ? BackgroundBox::Padding
                                 : BackgroundBox::Border;
}

// The image resource at url (relative to the document) once it has
// loaded, or null.
CachedResource* loadedImage(Document* document, const std::string& url) {
  if (!document || !document->cachedResourceLoader() || url.empty()) return nullptr;
  CachedResource* resource =
      document->cachedResourceLoader()->requestImage(document->completeURL(url));
  return resource && resource->status() == CachedResource::Cached ? resource : nullptr;
}

Document* documentOf(const RenderObject& o) {
  if (o.node()) return o.node()->document();
  const RenderView* view = o.view();
  return view && view->node() ? view->node()->document() : nullptr;
}

// The box's background images, bottom layer first, placed in the box its
// origin names (the view's rectangle for a fixed one) and cut to the box its
// clip names.
void paintBackgroundImages(GraphicsContext& context, RenderObject& box, const RectD& rect,
                           const BorderRadii& radii) {
  const RenderStyle& style = box.physicalStyle();
  std::vector<BackgroundLayerStyle> layers = backgroundLayers(style);
  if (layers.empty()) return;
  const RectD origin =
      backgroundBox(box, rect, radii, backgroundBoxOf(style, CSSPropertyBackgroundOrigin)).rect;
  const RoundedRect clip =
      backgroundBox(box, rect, radii, backgroundBoxOf(style, CSSPropertyBackgroundClip));
  Document* document = documentOf(box);
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    RectD area = origin;
    if (layer->fixed && box.view() && box.view()->frameView()) {
      const FrameView* view = box.view()->frameView();
      area = RectD{double(view->scrollPosition().x), double(view->scrollPosition().y),
                   double(view->width()), double(view->height())};
    }
    // A gradient or an SVG picture is drawn at the size of the tile that
    // the layer's size makes of its natural size (a gradient has none); the
    // layer keeps that size as the picture's, so that rounded tiles are
    // placed by it as a raster picture's are.
    auto tileFor = [&](const NaturalSize& natural) {
      FillLayer& sized = layer->fill;
      backgroundImageSize(sized, natural, area, sized.naturalWidth, sized.naturalHeight);
      return backgroundGeometry(sized, area).tile;
    };
    cairo_surface_t* image = nullptr;
    NaturalSize natural;
    if (layer->gradient) {
      const RectD tile = tileFor(NaturalSize{});
      image = createGradientImage(*layer->gradient, tile.width, tile.height);
    } else if (CachedResource* resource = loadedImage(document, layer->url)) {
      image = decodeImageSurface(resource->data(), picturesOriented(style));
      if (!image && svgImageNaturalSize(resource->data(), natural)) {
        const RectD tile = tileFor(natural);
        image =
            renderSVGImage(resource->data(), tile.width, tile.height, document, resource->url());
      }
    }
    if (!image) continue;
    layer->fill.image = image;
    paintFillLayer(context, layer->fill, area, clip.rect, clip.radii);
    cairo_surface_destroy(image);
  }
}

// The box's border image in place of its borders, when it names one that
// loads: a gradient as large as the image area, an SVG picture at the size
// the area gives it, a raster at its own. False when it has none.
bool paintBorderImageOf(GraphicsContext& context, RenderObject& box, const RectD& rect,
                        const BorderEdges& edges) {
  const std::optional<BorderImageStyle> style = borderImageOf(box.physicalStyle());
  if (!style) return false;
  const double widths[4] = {edges.side[BSTop].width, edges.side[BSRight].width,
                            edges.side[BSBottom].width, edges.side[BSLeft].width};
  const RectD area = borderImageArea(*style, rect, widths);
  cairo_surface_t* image = nullptr;
  double width = 0, height = 0;
  if (style->gradient) {
    width = area.width, height = area.height;
    image = createGradientImage(*style->gradient, width, height);
  } else if (CachedResource* resource = loadedImage(documentOf(box), style->url)) {
    if ((image = decodeImageSurface(resource->data(), picturesOriented(box.physicalStyle())))) {
      width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    } else if (NaturalSize natural; svgImageNaturalSize(resource->data(), natural)) {
      // Drawn at a whole multiple of the area's scale to the picture (up
      // to eight), so that its slices stay sharp and whole slices start on
      // whole pixels.
      concreteObjectSize(natural, area.width, area.height, width, height);
      const double resolution =
          width > 0 && height > 0
              ? std::clamp(std::ceil(std::max(area.width / width, area.height / height)), 1.0, 8.0)
              : 1;
      image = renderSVGImage(resource->data(), width, height, documentOf(box), resource->url(),
                             resolution);
    }
  }
  if (!image) return false;
  paintBorderImage(context, image, width, height, *style, rect, widths);
  cairo_surface_destroy(image);
  return true;
}

// A rectangle whose edges land on whole pixels, as browsers paint boxes,
// pictures and borders: each edge in 64ths of a pixel, rounded (a ratio's
// float error leaves 87.5 px at 87.4999).
// A rectangle too far out to snap stays as it is.
RectD snappedToPixels(const RectD& r) {
  auto snap = [](double v) { return std::round(std::round(v * 64) / 64); };
  const double x = snap(r.x), y = snap(r.y);
  const RectD out{x, y, snap(r.x + r.width) - x, snap(r.y + r.height) - y};
  if (!std::isfinite(out.width) || !std::isfinite(out.height)) return r;
  return out;
}

// Background and borders of a box whose border box is rect (an inline's
// part of a line leaves out the edges it does not hold), once the document
// hook has put it on the page.
void paintBoxDecorations(GraphicsContext& context, const PaintHooks& hooks, RenderObject& box,
                         RectD rect, PaintEdges drawn = {}) {
  const RenderStyle& style = box.physicalStyle();
  if (rect.isEmpty() || style.visibility() != EVisibility::Visible) return;
  if (!hooks.boxPrePaint(box, rect, drawn) || rect.isEmpty()) return;
  rect = snappedToPixels(rect);
  BorderRadii radii = radiiFor(style, rect.width, rect.height);
  squareCuts(radii, drawn);
  // Outer shadows back to front, then the background and its images.
  const std::vector<ShadowStyle> shadows = shadowsOf(style, CSSPropertyBoxShadow);
  for (auto s = shadows.rbegin(); s != shadows.rend(); ++s)
    if (!s->inset) paintBoxShadow(context, rect, radii, s->shadow);
  const RoundedRect clip =
      backgroundBox(box, rect, radii, backgroundBoxOf(style, CSSPropertyBackgroundClip));
  paintBackgroundColor(context,
                       hooks.backgroundColor(styleColor(style, CSSPropertyBackgroundColor)),
                       clip.rect, clip.radii);
  paintBackgroundImages(context, box, rect, radii);
  // Inner shadows over the background, inside the padding box.
  const RoundedRect padding = paddingEdge(rect, physicalBordersOf(box), radii);
  for (auto s = shadows.rbegin(); s != shadows.rend(); ++s)
    if (s->inset) paintInsetBoxShadow(context, padding.rect, padding.radii, s->shadow);
  const BorderEdges edges = edgesFor(style, drawn);
  if (!paintBorderImageOf(context, box, rect, edges)) paintBorder(context, rect, edges, radii);
}

// The backgrounds a table cell's area shows beneath its own: those of its
// column group, column, row group and row, bottom first. Each fills the
// cell's border box; its images are placed against the part's own box, so
// that they run on across the cells it holds.
void paintCellBackdrop(GraphicsContext& context, const PaintHooks& hooks, RenderTableCell& cell,
                       RectD rect) {
  PaintEdges edges;
  if (rect.isEmpty() || !hooks.boxPrePaint(cell, rect, edges) || rect.isEmpty()) return;
  rect = snappedToPixels(rect);
  // The backgrounds of the cell's columns, group and row show under the
  // cell as it is visible or not, whatever their own visibility says, as
  // browsers paint them (under a hidden cell the table's own shows).
  if (cell.style().visibility() != EVisibility::Visible) return;
  RenderObject* row = cell.parent();
  RenderObject* section = row ? row->parent() : nullptr;
  const RenderObject* table = section ? section->parent() : nullptr;
  if (!table || !table->isTable()) return;
  const RenderTable::ColumnElements columns =
      static_cast<const RenderTable*>(table)->columnElementsAt(cell.column);
  const RenderObject* parts[] = {columns.group, columns.column, section, row};
  for (const RenderObject* part : parts) {
    if (!part || !part->isBox()) continue;
    const RenderStyle& style = part->physicalStyle();
    paintBackgroundColor(context,
                         hooks.backgroundColor(styleColor(style, CSSPropertyBackgroundColor)), rect,
                         BorderRadii{});
    if (backgroundLayers(style).empty()) continue;
    context.save();
    context.clipRoundedRect(rect, BorderRadii{});
    auto& box = const_cast<RenderBox&>(static_cast<const RenderBox&>(*part));
    paintBackgroundImages(context, box, borderBox(box), BorderRadii{});
    context.restore();
  }
}

// The borders of a cell of a table whose borders collapse: each edge as
// wide as the border that won it, in that border's style and colour,
// centred on the cell's edge (half of it lies in the neighbour), its edges
// on whole pixels (an odd width centred on an edge lay across half
// pixels, blurred). A side that several borders won has each drawn along
// its own piece (the first and the last reaching the corners). Both cells
// on an edge draw it, each its whole box with its corners joined.
void paintCollapsedCell(GraphicsContext& context, const RenderTableCell& cell, const RectD& rect) {
  // The borders belong to the table's grid: they show around a hidden cell
  // too, as browsers draw them, unless the table itself is hidden.
  const RenderObject* table =
      cell.parent() && cell.parent()->parent() ? cell.parent()->parent()->parent() : nullptr;
  const RenderStyle& shown = table && table->isTable() ? table->style() : cell.style();
  if (rect.isEmpty() || shown.visibility() != EVisibility::Visible) return;
  const std::vector<RenderTableCell::CollapsedEdge>* won = cell.collapsedEdges();
  const BoxEdges half = cell.borders();
  const RectD outer =
      snappedToPixels({rect.x - half.left, rect.y - half.top, rect.width + half.left + half.right,
                       rect.height + half.top + half.bottom});
  auto edgeOf = [&](const RenderTableCell::CollapsedEdge& piece) -> BorderEdge {
    const RenderStyle& source = piece.source->style();
    const EBorderStyle borderStyle = collapsedBorderStyle(source.borderStyle(kStyle[piece.side]));
    return {piece.width, borderStyle, borderPaintColor(source, kColor[piece.side], borderStyle)};
  };
  auto drawn = [](const RenderTableCell::CollapsedEdge& piece) {
    return piece.source && piece.width > 0;
  };
  BorderEdges edges;
  for (int side = 0; side < 4; ++side)
    if (won[side].size() == 1 && drawn(won[side][0])) edges.side[side] = edgeOf(won[side][0]);
  paintBorder(context, outer, edges, {});
  for (int side = 0; side < 4; ++side) {
    if (won[side].size() < 2) continue;
    const bool across = side == 0 || side == 2;
    for (size_t i = 0; i < won[side].size(); ++i) {
      const RenderTableCell::CollapsedEdge& piece = won[side][i];
      if (!drawn(piece)) continue;
      // Centred on the edge as wide as itself, within its piece of the
      // side.
      const float grow = piece.width / 2 - (side == 0   ? half.top
                                            : side == 1 ? half.right
                                            : side == 2 ? half.bottom
                                                        : half.left);
      RectD box = outer;
      if (side == 0) box.y -= grow;
      if (side == 3) box.x -= grow;
      if (across)
        box.height += grow;
      else
        box.width += grow;
      const double start = across ? rect.x : rect.y;
      const double from = i == 0 ? -1e9 : std::round(start + piece.from);
      const double to = i + 1 == won[side].size() ? 1e9 : std::round(start + piece.to);
      RectD band = box;
      if (across)
        band.x = std::max(box.x, from), band.width = std::min(box.x + box.width, to) - band.x;
      else
        band.y = std::max(box.y, from), band.height = std::min(box.y + box.height, to) - band.y;
      if (band.isEmpty()) continue;
      BorderEdges one;
      one.side[side] = edgeOf(piece);
      context.save();
      context.clipRoundedRect(band, BorderRadii{});
      paintBorder(context, box, one, {});
      context.restore();
    }
  }
}

// A table whose borders collapse draws its own border where no cell
// along its edge does (slots a row leaves without a cell), as browsers
// draw it whole: its own width, style and colour along each such piece.
void paintUncoveredTableBorder(GraphicsContext& context, const RenderTable& table,
                               const RectD& rect) {
  const RenderStyle& style = table.style();
  if (rect.isEmpty() || style.visibility() != EVisibility::Visible) return;
  const std::vector<RenderTableSection*> sections = table.sectionsInOrder();
  // The outer boxes of the cells along each side: their spans there.
  std::vector<std::pair<double, double>> spans[4];
  unsigned columns = 0;
  for (const RenderTableSection* section : sections)
    for (const RenderTableRow* row : section->rows())
      for (const RenderObject* c = row->firstChild(); c; c = c->nextSibling())
        if (c->isTableCell() && static_cast<const RenderTableCell*>(c)->placed)
          columns = std::max(columns, static_cast<const RenderTableCell*>(c)->column +
                                          static_cast<const RenderTableCell*>(c)->usedColSpan);
  if (!columns) return;
  const RenderTableSection* first = nullptr;
  const RenderTableSection* last = nullptr;
  for (const RenderTableSection* section : sections)
    if (!section->rows().empty()) {
      if (!first) first = section;
      last = section;
    }
  for (const RenderTableSection* section : sections) {
    const std::vector<RenderTableRow*> rows = section->rows();
    for (const RenderTableRow* row : rows)
      for (const RenderObject* c = row->firstChild(); c; c = c->nextSibling()) {
        if (!c->isTableCell()) continue;
        const auto& cell = *static_cast<const RenderTableCell*>(c);
        if (!cell.placed || !cell.collapsedEdges()) continue;
        const RectD box = decorationBox(cell);
        const BoxEdges half = cell.borders();
        const double left = box.x - half.left, right = box.x + box.width + half.right;
        const double top = box.y - half.top, bottom = box.y + box.height + half.bottom;
        const bool rtl = style.direction() == EDirection::Rtl;
        if (section == first && cell.rowInSection == 0) spans[0].push_back({left, right});
        if (section == last && cell.rowInSection + cell.usedRowSpan >= rows.size())
          spans[2].push_back({left, right});
        if (cell.column == 0) spans[rtl ? 1 : 3].push_back({top, bottom});
        if (cell.column + cell.usedColSpan == columns) spans[rtl ? 3 : 1].push_back({top, bottom});
      }
  }
  for (int side = 0; side < 4; ++side) {
    const EBorderStyle borderStyle = collapsedBorderStyle(style.borderStyle(kStyle[side]));
    const float width = style.borderWidth(kWidth[side]);
    if (width <= 0 || borderStyle == EBorderStyle::None || borderStyle == EBorderStyle::Hidden)
      continue;
    const bool across = side == 0 || side == 2;
    std::vector<std::pair<double, double>>& covered = spans[side];
    std::sort(covered.begin(), covered.end());
    // The pieces of the side between the covered spans.
    const double begin = across ? rect.x : rect.y;
    const double end = begin + (across ? rect.width : rect.height);
    double at = begin;
    BorderEdges one;
    one.side[side] = {width, borderStyle, borderPaintColor(style, kColor[side], borderStyle)};
    auto paintPiece = [&](double from, double to) {
      from = std::round(from), to = std::round(to);
      if (to <= from) return;
      RectD band = rect;
      if (across)
        band.x = from, band.width = to - from;
      else
        band.y = from, band.height = to - from;
      context.save();
      context.clipRoundedRect(band, BorderRadii{});
      paintBorder(context, rect, one, {});
      context.restore();
    };
    for (const auto& [from, to] : covered) {
      if (from > at) paintPiece(at, from);
      at = std::max(at, to);
    }
    if (at < end) paintPiece(at, end);
  }
}

void paintOutlineOf(GraphicsContext& context, const RenderStyle& style, const RectD& rect) {
  const auto outline = static_cast<EBorderStyle>(style.keyword(CSSPropertyOutlineStyle));
  const float width = style.borderWidth(CSSPropertyOutlineWidth);
  if (width <= 0 || rect.isEmpty() || style.visibility() != EVisibility::Visible) return;
  const float offset = valueForLength(style.length(CSSPropertyOutlineOffset), 0);
  const RectD box = snappedToPixels(rect);
  paintOutline(context, box, width, offset, outline, styleColor(style, CSSPropertyOutlineColor),
               radiiFor(style, box.width, box.height));
}

bool isSVGRoot(const RenderObject& o) {
  const Node* node = o.node();
  if (!node || !node->isElementNode()) return false;
  const auto* element = static_cast<const Element*>(node);
  return !element->isHTMLElement() && element->localName() == u"svg";
}

// Units shaped whole (complex scripts) drawn by Pango at x, the baseline
// at baseline.
// Skia-like synthetic bold: the outline widened by a share of the size
// that falls from 1/24 at 9 px to 1/32 at 36 px.
double syntheticBoldStroke(double size) {
  const double t = std::clamp((size - 9) / 27, 0.0, 1.0);
  return size * (1.0 / 24 + t * (1.0 / 32 - 1.0 / 24));
}

// How glyphs of a face are drawn for a style it lacks, as browsers draw
// them: slanted when the style is italic and the face upright; emboldened
// when the style asks for a weight more than 200 above the face's, or, for
// a fallback face (taken in its regular weight) and a face of an
// @font-face rule (of the rule's weight or its file's, the bolder), a
// weight of 600 or more where the face's is less. The advances stay the
// face's own; font-synthesis may forbid either.
SyntheticStyle syntheticStyle(const FontDescription& description, const SimpleFontData& face,
                              bool fallback) {
  SyntheticStyle synthetic;
  const int weight = face.platformData().drawnWeight();
  if (description.synthesizeBold &&
      (fallback || face.platformData().isCustom() ? description.weight >= 600 && weight < 600
                                                  : description.weight > weight + 200))
    synthetic.bold = syntheticBoldStroke(description.size);
  synthetic.oblique =
      description.synthesizeOblique && description.italic && !face.platformData().drawsSlanted();
  return synthetic;
}

// measured: the face the line layout measured the run with; a fallback
// face is measured in its regular weight, so it is drawn so, emboldened
// when the style is bold.
// Whether a character of a joining script joins with the one after it, or
// with the one before it (in logical order).
bool joinsForward(UChar32 c) {
  const int t = u_getIntPropertyValue(c, UCHAR_JOINING_TYPE);
  return t == U_JT_DUAL_JOINING || t == U_JT_LEFT_JOINING || t == U_JT_JOIN_CAUSING;
}
bool joinsBackward(UChar32 c) {
  const int t = u_getIntPropertyValue(c, UCHAR_JOINING_TYPE);
  return t == U_JT_DUAL_JOINING || t == U_JT_RIGHT_JOINING || t == U_JT_JOIN_CAUSING;
}

// The run's text as it is shaped to draw it, in UTF-8: a zero-width joiner
// stands for the letter before or after it where they join (a word that an
// inline's edge parts keeps its letters' joined forms on both sides).
std::string withJoiningContext(std::u16string_view units, UChar before, UChar after) {
  auto nonTransparent = [&](bool last) -> UChar {
    for (size_t k = 0; k < units.size(); ++k) {
      const UChar c = units[last ? units.size() - 1 - k : k];
      if (u_getIntPropertyValue(c, UCHAR_JOINING_TYPE) != U_JT_TRANSPARENT) return c;
    }
    return 0;
  };
  const bool joinBefore =
      !units.empty() && before && joinsForward(before) && joinsBackward(nonTransparent(false));
  const bool joinAfter =
      !units.empty() && after && joinsBackward(after) && joinsForward(nonTransparent(true));
  if (!joinBefore && !joinAfter) return toUTF8(units);
  String text(units);
  if (joinBefore) text.insert(text.begin(), 0x200D);
  if (joinAfter) text.push_back(0x200D);
  return toUTF8(text);
}

void paintComplexRun(cairo_t* cr, const Font& font, std::u16string_view units, bool rtl, double x,
                     double baseline, const SimpleFontData* measured = nullptr, UChar before = 0,
                     UChar after = 0) {
  std::string utf8 = withJoiningContext(units, before, after);
  // A run the line laid out in one direction is drawn in it: an override
  // keeps the shaper from turning the other direction's characters back
  // (Hebrew in a left-to-right bdo stands in the order it is written).
  if (holdsStrong(units, !rtl)) utf8 = (rtl ? "\u202E" : "\u202D") + utf8 + "\u202C";
  // The font map and settings the line layout measured with, so the run
  // gets the same faces and advances it was given room for.
  FontCache& cache = FontCache::singleton();
  PangoContext* pango = pango_font_map_create_context(cache.fontMap());
  pango_cairo_context_set_resolution(pango, 96);
  pango_cairo_context_set_font_options(pango,
                                       pango_cairo_context_get_font_options(cache.context()));
  pango_context_set_round_glyph_positions(pango, FALSE);
  pango_cairo_update_context(cr, pango);
  PangoLayout* layout = pango_layout_new(pango);
  g_object_unref(pango);
  pango_layout_set_auto_dir(layout, FALSE);
  pango_context_set_base_dir(pango, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  pango_layout_context_changed(layout);
  const FontDescription& description = font.fontDescription();
  PangoFontDescription* face = nullptr;
  if (measured && measured != font.primaryFont() && measured->platformData().font() &&
      (description.weight >= 600 || description.italic)) {
    face = pango_font_describe(measured->platformData().font());
    pango_font_description_set_absolute_size(face, platformFontSize(description.size));
  }
  pango_layout_set_font_description(layout, face ? face : font.pangoDescription());
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  // Characters the primary face draws decomposed stay in it, as the line
  // layout measured them.
  const bool decomposed =
      (!measured || measured == font.primaryFont()) && drawsDecomposedInPrimary(font, units);
  const std::string features = textFontFeatures(description);
  if (!features.empty() || decomposed || !description.language.empty()) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (!features.empty())
      pango_attr_list_insert(attrs, pango_attr_font_features_new(features.c_str()));
    // Drawn in the language it was measured in.
    if (!description.language.empty())
      pango_attr_list_insert(
          attrs, pango_attr_language_new(pango_language_from_string(description.language.c_str())));
    if (decomposed) pango_attr_list_insert(attrs, pango_attr_fallback_new(FALSE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  // Characters no font has: the shapes and advances the line layout
  // measured.
  if (PangoLayoutLine* line = pango_layout_get_line(layout, 0))
    for (GSList* r = line->runs; r; r = r->next)
      if (auto* run = static_cast<PangoLayoutRun*>(r->data); run && run->item)
        useMissingGlyphShape(run->glyphs, run->item->analysis.font);
  const SyntheticStyle synthetic =
      face ? syntheticStyle(description, *measured, true) : SyntheticStyle();
  cairo_save(cr);
  if (synthetic.oblique) shearObliqueAbout(cr, baseline);
  cairo_move_to(cr, x, baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
  if (synthetic.bold > 0) {
    cairo_save(cr);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_width(cr, synthetic.bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else {
    pango_cairo_show_layout(cr, layout);
  }
  cairo_restore(cr);
  if (face) pango_font_description_free(face);
  g_object_unref(layout);
}

bool isSpace(UChar c) {
  return c == ' ' || c == 0xA0 || c == '\t';
}

// How a text box's justification space falls on its units, as the line
// layout shared it: a share before its first unit where the box says so,
// then one after each unit that takes one (none after the last unit where
// the box ends its line's opportunities).
struct BoxExpansion {
  BoxExpansion(const String& units, const InlineTextBox& box, unsigned from, unsigned to)
      : units(units), from(from), to(to), hook(staticFontHelper()), by(box.expansionBy()) {
    if (box.expansion() == 0 || to <= from) return;
    unsigned count = box.expansionBefore() ? 1 : 0;
    for (unsigned i = from; i < to; ++i)
      if (takes(i)) {
        ++count;
        last = i;
      }
    if (!box.expansionAfterLast() && last < to)
      --count;
    else
      last = to;
    if (count) perUnit = box.expansion() / count;
    if (box.expansionBefore()) before = perUnit;
  }
  bool takes(unsigned i) const {
    return takesShareAfter(units.data() + from, i - from, to - from, hook, by);
  }
  // The share after the unit at i.
  double after(unsigned i) const { return perUnit != 0 && i != last && takes(i) ? perUnit : 0; }

  const String& units;
  unsigned from, to;
  const FontHelper* hook;
  JustifyBy by;
  double perUnit = 0, before = 0;
  unsigned last = ~0u;  // the unit whose share the line's end took away
};

bool isDisclosure(MarkerShape shape) {
  return shape == MarkerShape::DisclosureOpen || shape == MarkerShape::DisclosureClosed;
}

// A marker shape's square in a marker box whose left and top are given, as
// the marker's font makes it: a bullet's two thirds of the ascent, halved,
// a pixel in; a disclosure triangle's 0.66 em, standing on the baseline.
RectD markerShapeRect(MarkerShape shape, const RenderStyle& style, const FontMetrics& metrics,
                      double left, double top) {
  const int ascent = metrics.ascent;
  if (isDisclosure(shape)) {
    const double size = disclosureMarkerSize(style.fontSize());
    return {left, top + ascent - size, size, size};
  }
  const int size = (ascent * 2 / 3 + 1) / 2;
  return {left + 1, top + 3 * (ascent - ascent * 2 / 3) / 2, double(size), double(size)};
}

// A line of a block in the page's logical rows (a vertical page's run
// leftwards from its right edge), and its physical extent across them (x
// in vertical text, y otherwise) for the dirty check.
struct LineRows {
  double top, bottom;
  double from, to;
};

LineRows lineRowsOf(const RenderBlock& block, FloatPoint origin, const RootInlineBox& line) {
  if (block.isHorizontalWritingMode()) {
    const double top = origin.y + line.lineTop(), bottom = origin.y + line.lineBottom();
    return {top, bottom, top, bottom};
  }
  const LogicalRect r = block.physicalRectOfContent(
      {0, line.lineTop(), block.width(), line.lineBottom() - line.lineTop()});
  const RenderView* view = block.view();
  const double pageWidth = view ? view->pageWidth() : 0;
  const float from = origin.x + r.x, to = from + r.width;
  const double top = pageWidth - to;
  return {top, top + r.width, from, to};
}

// Whether the document hook lets the line go on the page.
bool lineGoesOnPage(const PaintHooks& hooks, RootInlineBox& line, const LineRows& rows) {
  return hooks.lineBoxPrePaint(line, hookPixels(std::floor(rows.top)),
                               hookPixels(std::ceil(rows.bottom - rows.top)));
}

// Whether the document hook lets the line that an item without lines
// keeps for its marker (top and height: its logical rows in the item) go
// on the page, asked as for a line of text by an empty line of those rows.
bool markerRowGoesOnPage(const PaintHooks& hooks, RenderListItem& item, float top, float height) {
  RootInlineBox kept(&item);
  kept.setLineTopBottom(top, top + height);
  return lineGoesOnPage(hooks, kept, lineRowsOf(item, item.localToAbsolute(), kept));
}

// An outside marker: left of the item's content box (right of it in
// right-to-left items), on the baseline of the item's first line (of the
// line it keeps for the marker when it has none). It goes on the page
// with that first line, or with the line it keeps, or not at all. A
// vertical item's marker is placed so in the item's logical coordinates
// and turned clockwise onto the line's column, as the text of vertical
// lines is: above the column.
void paintOutsideMarker(GraphicsContext& context, const PaintHooks& hooks, RenderListItem& item) {
  const RenderStyle& style = item.markerStyle();
  if (style.visibility() != EVisibility::Visible) return;
  const BoxEdges b = item.borders(), p = item.paddingBox();
  if (RootInlineBox* first = item.firstLineInFlow()) {
    const RenderBlock& holder = *first->block();
    if (!lineGoesOnPage(hooks, *first, lineRowsOf(holder, holder.localToAbsolute(), *first)))
      return;
  } else if (!markerRowGoesOnPage(hooks, item, b.top + p.top, computedLineHeight(style))) {
    return;
  }
  const Font font(FontDescription::fromStyle(style));
  const FontMetrics& metrics = font.fontMetrics();
  const String& text = item.markerText();
  const float baseline = item.firstLineBaseline().value_or(item.emptyLineBaseline());
  const bool vertical = !item.isHorizontalWritingMode();
  const FloatPoint absolute = item.localToAbsolute();
  const FloatPoint origin = vertical ? FloatPoint{} : absolute;
  const double contentLeft = origin.x + b.left + p.left;
  const double contentRight = contentLeft + item.contentWidth();
  const double width = font.width(TextRun{text.data(), static_cast<unsigned>(text.size())});
  MarkerShape shape;
  const bool symbol = markerIsBullet(style, text, shape);
  // A shape stands a little way off the content; a counter ends at it.
  const double offset = !symbol               ? width
                        : isDisclosure(shape) ? disclosureMarkerSize(style.fontSize()) + 8
                                              : metrics.ascent * 2 / 3 + 8;
  const bool rtl = style.direction() == EDirection::Rtl;
  // Right of a right-to-left item a shape mirrors its place left of a
  // left-to-right one; a counter starts the offset away.
  const RectD at0 = symbol ? markerShapeRect(shape, style, metrics, 0, 0) : RectD{};
  const double left = !rtl     ? contentLeft - offset
                      : symbol ? contentRight + offset - 2 * at0.x - at0.width
                               : contentRight + offset - width;
  const double line = origin.y + baseline;
  const Color color = hooks.textColor(styleColor(style, CSSPropertyColor));
  context.save();
  if (vertical) {
    // The marker's logical top left goes to its physical top right.
    const double top = line - metrics.ascent;
    const LogicalRect r = item.physicalRectOfContent(
        {float(left), float(top), float(width), float(metrics.height())});
    context.translate(absolute.x + r.x + r.width + top, absolute.y + r.y - left);
    context.rotate(M_PI / 2);
  }
  if (symbol) {
    paintListMarkerShape(context,
                         markerShapeRect(shape, style, metrics, left, line - metrics.ascent), shape,
                         color, rtl);
  } else {
    cairo_t* cr = context.platformContext();
    cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                          color.alpha() / 255.0);
    paintComplexRun(cr, font, text, rtl, left, line);
  }
  context.restore();
}

// The spans of x that the Han, kana, Hangul and Bopomofo characters of a
// horizontal text box starting at x take (at their measured advances):
// browsers draw underlines through their ink.
std::vector<std::pair<double, double>> ideographSpans(const RenderText& text,
                                                      const InlineTextBox& box, double x) {
  std::vector<std::pair<double, double>> spans;
  const String& units = text.textFor(box);
  const ShapedText& shaped = text.shapedFor(box);
  const unsigned from = box.start();
  const unsigned to = static_cast<unsigned>(std::min<size_t>(from + box.len(), units.size()));
  if (shaped.advances.size() < to) return spans;
  const bool rtl = box.bidiLevel() & 1;
  const BoxExpansion expansion(units, box, from, to);
  double pen = expansion.before;
  for (unsigned i = from; i < to;) {
    UChar32 c = 0;
    unsigned next = i;
    U16_NEXT(units.data(), next, to, c);
    double advance = 0;
    for (unsigned u = i; u < next; ++u) advance += shaped.advances[u] + expansion.after(u);
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (U_SUCCESS(status) && advance > 0 &&
        (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
         script == USCRIPT_HANGUL || script == USCRIPT_BOPOMOFO)) {
      const double left = rtl ? x + box.logicalWidth() - pen - advance : x + pen;
      if (!spans.empty() && std::abs(spans.back().second - left) < 0.01)
        spans.back().second = left + advance;
      else
        spans.push_back({left, left + advance});
    }
    pen += advance;
    i = next;
  }
  return spans;
}

// The glyphs of a text box as decoration lines pass by them: draw paints
// them into a mask (empty: the lines are drawn whole); their ink in the
// ignored spans of x counts for nothing.
struct InkOfText {
  std::function<void(cairo_t*)> draw;
  std::vector<std::pair<double, double>> ignored;
};

// Underline, overline and line-through of a text box. The render hook,
// when there is one, draws them: it may move them to the text's height
// (underline at its bottom, line-through at its middle), widen them over a
// ruby base and merge the pieces of neighbouring boxes into one line.
//
// Without the hook, underlines and overlines pass by the glyphs' ink, as
// browsers draw them (text-decoration-skip-ink: auto): where a descender or
// an accent crosses the line, the line stops a thickness short of it on
// either side (at most 13 px), but the ink of ideographs and kana counts
// for nothing.

void paintTextDecorations(GraphicsContext& context, const PaintHooks& hooks,
                          const InlineTextBox& box, const RenderStyle& style, const Font& font,
                          FloatPoint topLeft, double baseline, const InkOfText& ink) {
  const int decorations = style.textDecorationsInEffect();
  if (!decorations) return;
  const FontMetrics& metrics = font.fontMetrics();
  // A tenth of the font size, in whole pixels; the underline stands half
  // of it (a pixel at least) below the baseline, the overline sits on the
  // ascent, and the line-through is centred two thirds of the ascent down
  // from the text's top, on a whole pixel, as browsers draw them.
  const double tenth = style.fontSize() / 10.0;
  const double thickness = std::max(1.0, std::floor(tenth));
  const double underlineGap = std::max(1.0, std::ceil(tenth / 2));
  const double lineThrough = std::round(baseline - metrics.ascent / 3.0 - tenth / 2);
  // Each line in the style and colour of the element that decorates with
  // it: an ancestor's decorations keep theirs through the text of its
  // descendants.
  const std::vector<AppliedTextDecoration>& applied = style.appliedTextDecorations().list();
  // The glyphs stand on the baseline's pixel row, and so do the lines: a
  // line between two rows is drawn as two grey ones.
  const double row = std::round(baseline);
  // (Where the hook draws them.)
  double offsets[3] = {row + underlineGap - topLeft.y, row - metrics.ascent - thickness - topLeft.y,
                       lineThrough - topLeft.y};
  float width = box.logicalWidth();
  RenderHelper* hook = hooks.renderHelper();
  if (!hook) {
    for (const AppliedTextDecoration& decoration : applied) {
      // A thickness given in pixels, whole ones (one at least); the
      // underline then stands half of it below the baseline, or where
      // text-underline-offset puts its top from the baseline, or that far
      // below the descent under text-underline-position: under.
      // A thickness from the font is its underline's, in whole pixels
      // too (auto where the face gives none); text-underline-position:
      // from-font puts the line's top on the face's underline.
      const bool fromFont =
          decoration.thickness.type == Length::Normal && metrics.underlineThickness > 0;
      const bool given = decoration.thickness.isFixed() || fromFont;
      // (Both cut to the layout's bounds: a hostile thickness or offset
      // stays a drawable one.)
      const double limit = kMaxLayoutLength;
      const double own =
          std::min(limit, fromFont ? std::max(1.0, std::floor(double(metrics.underlineThickness)))
                          : given  ? std::max(1.0, std::round(double(decoration.thickness.value)))
                                   : thickness);
      Length shift = decoration.underlineOffset;
      shift.value = static_cast<float>(std::clamp(double(shift.value), -limit, limit));
      double below = given ? std::max(1.0, std::ceil(own / 2)) : underlineGap;
      if (decoration.underlinePosition == kUnderlineUnder)
        below = metrics.descent + (shift.isFixed() ? std::round(shift.value) : 0.0);
      else if (shift.isFixed())
        below = std::round(shift.value);
      else if (decoration.underlinePosition == kUnderlineFromFont && metrics.underlineThickness > 0)
        below = std::round(metrics.underlinePosition);
      const double half = (given ? own : tenth) / 2;
      const double lineTops[3] = {row + below, row - metrics.ascent - own,
                                  std::round(baseline - metrics.ascent / 3.0 - half)};
      // Where the lines' tops fall before they are put on pixel rows.
      const double exactTops[3] = {baseline + below, baseline - metrics.ascent - own,
                                   baseline - metrics.ascent / 3.0 - half};
      for (int i = 0; i < 3; ++i) {
        if (!(decoration.lines & (1 << i))) continue;
        DecorationLine line{topLeft.x, lineTops[i], std::max(0.0f, width), own};
        line.size = std::max(1.0, tenth);
        line.kind = static_cast<DecorationLineKind>(i);
        line.style = static_cast<ETextDecorationStyle>(decoration.style);
        line.exactY = exactTops[i];
        std::vector<std::pair<double, double>> gaps;
        if (i < 2 && ink.draw) {
          const DecorationBand band = decorationBand(line);
          gaps = inkGapsInBand(line.x, band.top, width, band.height, std::min(own, 13.0), ink.draw,
                               &ink.ignored);
        }
        paintTextDecorationLine(context, line, hooks.textColor(Color(decoration.color)), &gaps);
      }
    }
    return;
  }
  int height = metrics.height();
  if (hook->RenderTextDecorationProcess(&box, height, width, topLeft) &&
      hook->RenderTextDecorationCheck(&box)) {
    offsets[0] = height;
    offsets[1] = 0;
    offsets[2] = height / 2.0;
  }
  context.save();
  context.setStrokeThickness(static_cast<float>(thickness));
  context.setStrokeStyle(SolidStroke);
  for (int i = 0; i < 3; ++i) {
    if (!(decorations & (1 << i))) continue;
    // The hook draws each line once, in the colour of the innermost
    // element that decorates with it.
    Color color = hooks.textColor(styleColor(style, CSSPropertyTextDecorationColor));
    for (const AppliedTextDecoration& decoration : applied)
      if (decoration.lines & (1 << i)) color = hooks.textColor(Color(decoration.color));
    context.setStrokeColor(color);
    const FloatPoint start{topLeft.x, static_cast<float>(topLeft.y + offsets[i])};
    hook->RenderAlignedDecoration(&box, &context, start, FloatSize{width, 0},
                                  static_cast<ETextDecoration>(1 << i));
  }
  context.restore();
}

// Combined text: its characters side by side across the vertical line,
// centred in the box (physical), squeezed into one em when wider.
void paintCombinedText(GraphicsContext& context, const RenderCombineText& text, const Font& font,
                       const LogicalRect& box, const Color& color) {
  const String& units = text.combinedText();
  const float em = font.size();
  const float width = text.combinedWidth();
  const double scale = width > em && width > 0 ? em / width : 1;
  const FontMetrics& m = font.fontMetrics();
  context.save();
  context.setFillColor(color);
  context.translate(box.x + (box.width - width * scale) / 2,
                    box.y + (box.height - m.height()) / 2 + m.ascent);
  context.scale(scale, 1);
  double pen = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const SimpleFontData* data = font.fontDataForCharacter(units[i]);
    if (!data || U16_IS_SURROGATE(units[i])) continue;
    cairo_glyph_t glyph{data->glyphForCharacter(units[i]), 0, 0};
    context.drawGlyphs(data->platformData().scaledFont(), &glyph, 1, pen, 0);
    pen += data->widthForGlyph(glyph.index);
  }
  context.restore();
}

// The emphasis marks of a text box: one over (or under) each character
// that is not a space, centred on it, in the mark font (half the text's
// size). In vertical text the context is turned (the line runs along x
// from the box's top, its over side at negative y) and the marks stand
// upright. The render hook may move the marks' origin.
template <class Advance>
void paintEmphasisMarks(GraphicsContext& context, const PaintHooks& hooks, const RenderText& text,
                        const InlineTextBox& box, const RenderStyle& style, const Font& font,
                        unsigned from, unsigned to, double lead, Advance advanceOf, bool rtl,
                        LogicalRect area, bool vertical) {
  TextEmphasisPosition position;
  if (!box.getEmphasisMarkPosition(style, position)) return;
  const String mark = style.textEmphasisMarkString();
  const Font markFont = font.emphasisMarkFont();
  int c = mark[0];
  if (U16_IS_LEAD(c) && mark.size() > 1 && U16_IS_TRAIL(mark[1]))
    c = U16_GET_SUPPLEMENTARY(c, mark[1]);
  const SimpleFontData* data = markFont.fontDataForCharacter(c);
  if (!data) return;
  const Glyph glyph = vertical ? data->verticalGlyphForCharacter(c) : data->glyphForCharacter(c);
  if (!glyph) return;
  const float markWidth = data->widthForGlyph(glyph);
  const FontMetrics& m = data->fontMetrics();
  const FontMetrics& tm = font.fontMetrics();
  const bool over = position == TextEmphasisPosition::Over;
  // Where the marks' row starts along the line, and its baseline.
  FloatPoint origin{vertical ? 0 : area.x,
                    vertical ? 0 : (over ? area.y - m.descent : area.y + tm.height() + m.ascent)};
  const RenderCombineText* combined =
      text.isCombineText() ? static_cast<const RenderCombineText*>(&text) : nullptr;
  origin = hooks.emphasisMarkOrigin(combined, style, font, origin,
                                    FloatRect{area.x, area.y, area.width, area.height}, origin);
  const Color markColor = hooks.textColor(Color(style.resolvedColor(CSSPropertyTextEmphasisColor)));
  context.save();
  context.setFillColor(markColor);
  const ShapedText& shaped = text.shapedFor(box);
  double pen = lead;  // the share of justification before the first unit
  for (unsigned i = from; i < to; ++i) {
    const double advance = advanceOf(i);
    const UChar u = text.text()[i];
    if (advance > 0 && !isSpace(u) && u != 0x3000 && !U16_IS_TRAIL(u)) {
      // Over the character itself: a share of justification follows it.
      const double own =
          std::min(advance, i < shaped.advances.size() ? double(shaped.advances[i]) : advance);
      const double centre = (rtl ? area.width - pen - own / 2 : pen + own / 2);
      cairo_glyph_t g{glyph, 0, 0};
      if (!vertical) {
        context.drawGlyphs(data->platformData().scaledFont(), &g, 1,
                           origin.x + centre - markWidth / 2, origin.y);
      } else {
        // Upright beside the character: turned back, the column of marks
        // lies right (over) or left (under) of the text's box.
        context.save();
        context.rotate(-M_PI / 2);
        const double across = area.width;
        const double gx = over ? origin.y : -across - m.height() + origin.y;
        context.drawGlyphs(data->platformData().scaledFont(), &g, 1,
                           gx + (m.height() - markWidth) / 2,
                           origin.x + centre - m.height() / 2.0 + m.ascent);
        context.restore();
      }
    }
    pen += advance;
  }
  context.restore();
}

// The glyphs of a text box in one colour (the text's, or a shadow's mask):
// simple runs glyph by glyph at the advances the line layout measured (so
// the paint matches the boxes), complex runs shaped whole; justification
// spreads the box's expansion over its spaces.
// In a vertical line the context is turned (the line runs along x from
// the box's start, its over side at negative y); upright marks the units
// that stand upright, turned back one by one and centred across the
// line's thickness.
void drawTextBox(GraphicsContext& context, const PaintHooks& hooks, const RenderText& text,
                 const InlineTextBox& box, const Font& font, double x, double baseline, Color color,
                 const std::vector<uint8_t>* upright = nullptr, double across = 0) {
  // Small capitals are drawn as they were measured: their lower-case
  // letters as capitals, in the smaller face the shaper gave them.
  const String& shown = text.textFor(box);
  const String capitals = font.fontDescription().smallCaps
                              ? smallCapitals(shown, nullptr, false, font.fontDescription().unicase)
                              : String();
  const String& units = font.fontDescription().smallCaps ? capitals : shown;
  const ShapedText& shaped = text.shapedFor(box);
  const unsigned from = box.start();
  const unsigned to = static_cast<unsigned>(std::min<size_t>(from + box.len(), units.size()));
  const bool rtl = box.bidiLevel() & 1;
  const BoxExpansion expansion(units, box, from, to);
  cairo_t* cr = context.platformContext();
  context.save();
  context.setFillColor(color);
  cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                        color.alpha() / 255.0);
  auto drawUpright = [&](const SimpleFontData* data, int c, double left, double advance) {
    const Glyph g = data->verticalGlyphForCharacter(c);
    if (!g) return;
    // Upright glyphs are emboldened and slanted (in their own frame, about
    // their baseline) as the style asks, as browsers draw them.
    const SyntheticStyle synthetic =
        syntheticStyle(font.fontDescription(), *data, data != font.primaryFont());
    if (hooks.hasFontHook() && data->platformOrientationVertical()) {
      // The font hook turns the glyph upright and places it in the line.
      cairo_glyph_t glyph{g, 0, 0};
      context.drawGlyphs(
          data->platformData().scaledFont(), &glyph, 1, left, baseline,
          [&](cairo_t* on, cairo_glyph_t* placed, int count) {
            hooks.verticalGlyphs(on, data, placed, count);
          },
          synthetic);
      return;
    }
    const FontMetrics& m = data->fontMetrics();
    context.save();
    context.rotate(-M_PI / 2);
    // Now unturned, with the origin at the box's top right corner.
    cairo_glyph_t glyph{g, 0, 0};
    const double gx = -(across + data->widthForGlyph(g)) / 2;
    const double gy = left + (advance - m.height()) / 2 + m.ascent;
    context.drawGlyphs(data->platformData().scaledFont(), &glyph, 1, gx, gy, nullptr, synthetic);
    context.restore();
  };
  MarkerShape shape;
  if (text.isListMarker() && markerIsBullet(text.style(), text.originalText(), shape)) {
    // An inside bullet: its shape flush with the start of its box (its
    // right edge when rtl), as browsers draw it.
    RectD rect = markerShapeRect(shape, text.style(), font.fontMetrics(), x,
                                 baseline - font.fontMetrics().ascent);
    rect.x = rtl ? x + box.logicalWidth() - rect.width : x;
    paintListMarkerShape(context, rect, shape, color, rtl);
    context.restore();
    return;
  }
  const bool measured = shaped.advances.size() >= to && shaped.fonts.size() >= to;
  // The font a run shaped whole is drawn in: for small capitals the units
  // measured in the smaller face are drawn in it too.
  std::optional<Font> smallFont;
  auto fontAt = [&](unsigned k) -> const Font& {
    if (!font.fontDescription().smallCaps || !measured || !shaped.fonts[k] ||
        !(shaped.fonts[k]->size() < font.fontDescription().size - 0.01f))
      return font;
    if (!smallFont) {
      FontDescription small = font.fontDescription();
      small.smallCaps = small.allSmallCaps = small.unicase = false;
      small.size = shaped.fonts[k]->size();
      smallFont.emplace(small);
    }
    return *smallFont;
  };
  // From the box's start edge (its right edge when rtl).
  double pen = expansion.before;
  auto advanceOf = [&](unsigned i) {
    return (measured ? shaped.advances[i] : 0) + expansion.after(i);
  };
  // The units [k, next) as drawn: with the marks of the texts after that
  // stand over the text's last letter.
  String withMarks;
  auto drawn = [&](unsigned k, unsigned next) -> std::u16string_view {
    const std::u16string_view run = std::u16string_view(units).substr(k, next - k);
    if (next != units.size() || shaped.marksAfter.empty()) return run;
    withMarks = String(run) + shaped.marksAfter;
    return withMarks;
  };
  // The marks the text before drew over its last letter (they add no room).
  const unsigned first = std::max(from, std::min(shaped.marksDrawnBefore, to));
  for (unsigned k = from; k < first; ++k) pen += advanceOf(k);
  for (unsigned i = first; i < to;) {
    const bool complex = !measured || (i < shaped.complex.size() && shaped.complex[i]);
    unsigned end = i + 1;
    while (end < to &&
           complex == (!measured || (end < shaped.complex.size() && shaped.complex[end])))
      ++end;
    double width = 0;
    for (unsigned k = i; k < end; ++k) width += advanceOf(k);
    if (complex && measured) {
      // Word by word at the measured advances, so a justified line's
      // widened spaces show (shaping never joins across a space).
      double at = 0;
      for (unsigned k = i; k < end;) {
        unsigned next = k;
        double advance = 0;
        const bool space = isSpace(units[k]);
        while (next < end && isSpace(units[next]) == space) advance += advanceOf(next++);
        if (!space) {
          const double left = rtl ? x + box.logicalWidth() - pen - at - advance : x + pen + at;
          paintComplexRun(cr, fontAt(k), drawn(k, next), rtl, left, baseline, shaped.fonts[k],
                          k > 0 ? units[k - 1] : shaped.before,
                          next < units.size() ? units[next] : shaped.after);
        }
        at += advance;
        k = next;
      }
    } else if (complex) {
      const double left = rtl ? x + box.logicalWidth() - pen - width : x + pen;
      paintComplexRun(cr, font, drawn(i, end), rtl, left, baseline, nullptr,
                      i > 0 ? units[i - 1] : shaped.before,
                      end < units.size() ? units[end] : shaped.after);
    } else {
      double at = 0;
      for (unsigned k = i; k < end;) {
        // A cluster: the unit that carries the advance and the units after
        // it that add none (a ligature, a base and its marks).
        unsigned next = k + 1;
        while (next < end && measured && shaped.advances[next] == 0) ++next;
        // Soft hyphens that end it draw nothing (a unit of small capitals
        // keeps its own face).
        while (next > k + 1 && units[next - 1] == 0xAD) --next;
        double advance = 0;
        for (unsigned u = k; u < next; ++u) advance += advanceOf(u);
        const double left = rtl ? x + box.logicalWidth() - pen - at - advance : x + pen + at;
        int c = units[k];
        const bool pair = U16_IS_LEAD(c) && k + 1 < next && U16_IS_TRAIL(units[k + 1]);
        if (pair) c = U16_GET_SUPPLEMENTARY(c, units[k + 1]);
        const SimpleFontData* data = shaped.fonts[k];
        const bool withMarks = next == units.size() && !shaped.marksAfter.empty();
        if (next - k > (pair ? 2u : 1u) || withMarks) {
          paintComplexRun(cr, fontAt(k), drawn(k, next), rtl, left, baseline);
        } else if (data && !isSpace(units[k]) && c != 0xAD && upright && (*upright)[k - from]) {
          // Centred in its own advance: the share of the expansion follows.
          drawUpright(data, c, left, advance - expansion.after(k));
        } else if (data && !isSpace(units[k]) && c != 0xAD) {
          // Sideways in a vertical line, or horizontal: drawn along the
          // (turned) line as they are, never handed to the font hook,
          // which stands a vertical font's glyphs upright.
          cairo_glyph_t glyph{data->glyphForCharacter(c), 0, 0};
          context.drawGlyphs(
              data->platformData().scaledFont(), &glyph, 1, left, baseline, nullptr,
              syntheticStyle(font.fontDescription(), *data, data != font.primaryFont()));
        }
        at += advance;
        k = next;
      }
    }
    pen += width;
    i = end;
  }
  if (box.hasHyphen()) {
    const double left = rtl ? x + box.logicalWidth() - pen : x + pen;
    const UChar hyphen = font.hyphenCharacter();
    paintComplexRun(cr, font, std::u16string_view(&hyphen, 1), rtl,
                    rtl ? left - font.width({&hyphen, 1}) : left, baseline);
  }
  context.restore();
}

// One piece of text: its shadows, glyphs, decorations and emphasis marks.
// A vertical line is painted as a horizontal one turned clockwise about the
// box's top right corner.
void paintTextBox(GraphicsContext& context, const PaintHooks& hooks, const RenderText& text,
                  const InlineTextBox& box, FloatPoint origin, const RenderBlock& block) {
  const RenderStyle& style = box.isFirstLineStyle() ? text.firstLineStyle() : text.style();
  if (style.visibility() != EVisibility::Visible || !box.len()) return;
  if (box.start() >= text.text().size()) return;
  const Font font(FontDescription::fromStyle(style));
  const Color color = hooks.textColor(styleColor(style, CSSPropertyColor));
  const bool vertical = !block.isHorizontalWritingMode();
  LogicalRect physical;
  if (vertical) {
    physical =
        block.physicalRectOfContent({box.x(), box.y(), box.logicalWidth(), box.logicalHeight()});
    physical.x += origin.x, physical.y += origin.y;
    if (text.isCombineText() && static_cast<const RenderCombineText&>(text).isCombined()) {
      paintCombinedText(context, static_cast<const RenderCombineText&>(text), font, physical,
                        color);
      // One mark beside the combined block, as beside one character.
      context.save();
      context.translate(physical.x + physical.width, physical.y);
      context.rotate(M_PI / 2);
      const unsigned at = box.start();
      const double width = box.logicalWidth();
      paintEmphasisMarks(
          context, hooks, text, box, style, font, at, at + 1, 0,
          [&](unsigned i) { return i == at ? width : 0.0; }, false,
          LogicalRect{0, 0, physical.width, physical.height}, true);
      context.restore();
      return;
    }
  }
  const double x = vertical ? 0 : origin.x + box.x();
  const double top = vertical ? 0 : origin.y + box.y();
  const double baseline = top + font.fontMetrics().ascent;
  const unsigned from = box.start();
  const unsigned to = static_cast<unsigned>(std::min<size_t>(from + box.len(), text.text().size()));
  std::vector<uint8_t> upright;
  context.save();
  if (vertical) {
    upright = uprightUnits(std::u16string_view(text.text()).substr(from, to - from),
                           style.textOrientation());
    context.translate(physical.x + physical.width, physical.y);
    context.rotate(M_PI / 2);
  }
  const std::vector<uint8_t>* uprightUnitsOfBox = vertical ? &upright : nullptr;
  // Shadows back to front, under the text.
  const std::vector<ShadowStyle> shadows = shadowsOf(style, CSSPropertyTextShadow);
  const double reach = style.fontSize();  // ink may overhang the box
  const RectD bounds{x - reach, top - reach, box.logicalWidth() + 2 * reach,
                     box.logicalHeight() + 2 * reach};
  for (auto s = shadows.rbegin(); s != shadows.rend(); ++s)
    paintShadow(context, bounds, s->shadow, [&](cairo_t* mask) {
      GraphicsContext maskContext(mask);
      drawTextBox(maskContext, hooks, text, box, font, x, baseline, Color(0xFF000000),
                  uprightUnitsOfBox, physical.width);
    });
  drawTextBox(context, hooks, text, box, font, x, baseline, color, uprightUnitsOfBox,
              physical.width);
  // Vertical lines are drawn whole.
  InkOfText ink;
  const int underOrOver = (1 << 0) | (1 << 1);
  if (!vertical && (style.textDecorationsInEffect() & underOrOver) && !hooks.renderHelper()) {
    ink.draw = [&](cairo_t* mask) {
      GraphicsContext maskContext(mask);
      drawTextBox(maskContext, hooks, text, box, font, x, baseline, Color(0xFF000000));
    };
    ink.ignored = ideographSpans(text, box, x);
  }
  paintTextDecorations(context, hooks, box, style, font, FloatPoint{float(x), float(top)}, baseline,
                       ink);
  // The marks sit at the advances the line layout measured.
  const String& units = text.text();
  const ShapedText& shaped = text.shapedFor(box);
  const BoxExpansion expansion(units, box, from, to);
  auto advanceOf = [&](unsigned i) {
    return (i < shaped.advances.size() ? shaped.advances[i] : 0) + expansion.after(i);
  };
  paintEmphasisMarks(
      context, hooks, text, box, style, font, from, to, expansion.before, advanceOf,
      box.bidiLevel() & 1,
      vertical ? LogicalRect{0, 0, physical.width, physical.height}
               : LogicalRect{float(x), float(top), box.logicalWidth(), box.logicalHeight()},
      vertical);
  context.restore();
}

// The boxes of inline elements, then the text, of a block's lines; the
// document hook may keep a line off the page.
// The inline with a layer of its own that paints o's pieces of the lines:
// the nearest such inline from o up to the block, or null (the block's
// layer paints them).
const RenderObject* inlineLayerOf(const RenderObject* o, const RenderBlock& block) {
  for (; o && o != &block; o = o->parent())
    if (o->isRenderInline() && o->layer()) return o;
  return nullptr;
}

void paintAtomic(GraphicsContext& context, const PaintHooks& hooks, RenderBox& box,
                 const IntRect& dirtyRect);

// The block's lines, or with owner only the pieces of them that the inline
// owner paints as its layer: an inline with a layer (one positioned or
// translucent) paints its boxes and text in its own layer, so that they
// stack and fade with it.
bool paintsInFlow(const RenderObject& o);

void paintLines(GraphicsContext& context, const PaintHooks& hooks, const RenderBlock& block,
                const IntRect& dirtyRect, const RenderObject* owner = nullptr) {
  const FloatPoint blockOrigin = block.localToAbsolute();
  // In columns each line shows where its column puts it.
  const bool columns = block.hasColumns() || isInsideColumns(block);
  const bool vertical = !block.isHorizontalWritingMode();
  // The boxes of each visible inline with an outline, drawn round them all
  // once the lines are painted (in the order the inlines are met).
  std::vector<std::pair<const RenderObject*, std::vector<RectD>>> outlined;
  std::unordered_map<const RenderObject*, size_t> outlinedAt;
  for (const auto& line : block.lines()) {
    FloatPoint origin = blockOrigin;
    if (columns) {
      const FloatPoint shown = block.localToAbsolute({0, line->lineTop()});
      origin = {shown.x, shown.y - line->lineTop()};
    }
    const LineRows rows = lineRowsOf(block, origin, *line);
    const double dirtyFrom = vertical ? dirtyRect.x : dirtyRect.y;
    const double dirtyTo = dirtyFrom + (vertical ? dirtyRect.width : dirtyRect.height);
    if (rows.to < dirtyFrom || rows.from > dirtyTo) continue;
    if (!lineGoesOnPage(hooks, *line, rows)) continue;
    // Inline boxes in the order of the tree, each before its content.
    std::vector<const InlineFlowBox*> flows{line.get()};
    for (size_t i = 0; i < flows.size(); ++i) {
      const InlineFlowBox* flow = flows[i];
      if (flow != line.get() && inlineLayerOf(flow->renderer(), block) == owner) {
        const FloatPoint relative = inlineOffsetsWithin(flow->renderer(), block);
        // The inline's start and end edges: its top and bottom in vertical
        // text.
        PaintEdges edges;
        (vertical ? edges.top : edges.left) = flow->includeLeftEdge();
        (vertical ? edges.bottom : edges.right) = flow->includeRightEdge();
        const LogicalRect r = block.physicalRectOfContent(
            {flow->x(), flow->y(), flow->logicalWidth(), flow->logicalHeight()});
        const RectD box{origin.x + relative.x + r.x, origin.y + relative.y + r.y, r.width,
                        r.height};
        paintBoxDecorations(context, hooks, *flow->renderer(), box, edges);
        const RenderStyle& own = flow->renderer()->physicalStyle();
        if (own.borderWidth(CSSPropertyOutlineWidth) > 0 &&
            own.visibility() == EVisibility::Visible) {
          const auto [at, added] = outlinedAt.try_emplace(flow->renderer(), outlined.size());
          if (added) outlined.push_back({flow->renderer(), {}});
          outlined[at->second].second.push_back(box);
        }
      }
      for (const InlineBox* child : flow->children())
        if (child->isInlineFlowBox()) flows.push_back(static_cast<const InlineFlowBox*>(child));
    }
    for (const InlineBox* leaf : line->leaves()) {
      // An inline-block, inline table or replaced box paints whole in its
      // place on the line, over the backgrounds of the inlines round it.
      if (!leaf->isInlineTextBox() && leaf->renderer()->isBox() &&
          (!leaf->renderer()->layer() || paintsInFlow(*leaf->renderer())) &&
          (leaf->renderer()->isReplaced() || leaf->renderer()->isRenderBlock())) {
        if (inlineLayerOf(leaf->renderer()->parent(), block) == owner)
          paintAtomic(context, hooks,
                      const_cast<RenderBox&>(static_cast<const RenderBox&>(*leaf->renderer())),
                      dirtyRect);
        continue;
      }
      if (!leaf->isInlineTextBox() || leaf->renderer()->isBR()) continue;
      if (inlineLayerOf(leaf->renderer()->parent(), block) != owner) continue;
      const FloatPoint moved = inlineOffsetsWithin(leaf->renderer()->parent(), block);
      const FloatPoint at{origin.x + moved.x, origin.y + moved.y};
      paintTextBox(context, hooks, static_cast<const RenderText&>(*leaf->renderer()),
                   static_cast<const InlineTextBox&>(*leaf), at, block);
    }
  }
  for (const auto& [inl, boxes] : outlined) {
    const RenderStyle& style = inl->physicalStyle();
    paintOutlineAround(context, boxes, style.borderWidth(CSSPropertyOutlineWidth),
                       valueForLength(style.length(CSSPropertyOutlineOffset), 0),
                       static_cast<EBorderStyle>(style.keyword(CSSPropertyOutlineStyle)),
                       styleColor(style, CSSPropertyOutlineColor));
  }
}

// Whether a box of a flow paints whole in its place, as a stacking context
// of its own would (the painting order of CSS): a float, an inline-block or
// inline table.
IntPoint enterContentClip(GraphicsContext& context, RenderBoxModelObject& renderer);

// A box whose layer only clips its overflow (not positioned, no stacking
// context, no scroll bars) paints in its parent's flow as any box does, its
// content inside its clip, as browsers paint it: a later box's background
// goes under the text inside it.
bool paintsInFlow(const RenderObject& o) {
  const RenderLayer* layer = o.layer();
  if (!layer || !o.isBox() || o.isRenderView() || o.isReplaced()) return false;
  const RenderStyle& s = o.style();
  const IntSize gutter = static_cast<const RenderBox&>(o).scrollbarGutter();
  return s.position() == EPosition::Static && !layer->isStackingContext() &&
         layer->clipsOverflow() && gutter.width == 0 && gutter.height == 0;
}

bool paintsAtomically(const RenderObject& o) {
  return o.isBox() && (!o.layer() || paintsInFlow(o)) &&
         (o.isFloating() || (o.isInline() && o.isRenderBlock()));
}

// The renderers of the layer's own flow, in tree order: not those with
// layers of their own (they paint themselves), nor what lies inside a box
// that paints atomically (it paints that itself). Inside a block that
// paints in the flow and clips, the walk is inside its clip (and so is
// the block itself when clipsSelf: its own lines).
template <class Visit>
void forEachInFlow(GraphicsContext& context, RenderObject& root, bool clipsSelf, Visit visit) {
  std::vector<const RenderObject*> clipEnds;  // where each clip entered ends
  for (RenderObject* o = root.firstChild();;) {
    while (!clipEnds.empty() && o == clipEnds.back()) {
      context.restore();
      clipEnds.pop_back();
    }
    if (!o) break;
    const bool clipped = paintsInFlow(*o) && !paintsAtomically(*o);
    if (!clipped && (o->layer() || isSVGRoot(*o) || paintsAtomically(*o))) {
      if (!o->layer() || paintsInFlow(*o)) visit(*o);
      o = o->nextInPreOrderAfterChildren(&root);
      continue;
    }
    if (clipped) {
      if (!clipsSelf) visit(*o);
      context.save();
      enterContentClip(context, static_cast<RenderBox&>(*o));
      clipEnds.push_back(o->nextInPreOrderAfterChildren(&root));
      if (clipsSelf) visit(*o);
    } else {
      visit(*o);
    }
    o = o->nextInPreOrder(&root);
  }
}

// The icon of a picture that did not load, at (x, y): a page with a
// turned-down corner showing a hill under a sun.
void paintBrokenImageIcon(cairo_t* cr, double x, double y) {
  const double s = kBrokenImageIconSize / 16;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_rectangle(cr, 2.5, 1.5, 11, 13);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 1.5), cairo_line_to(cr, 13.5, 5), cairo_line_to(cr, 10, 5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
  cairo_fill(cr);
  cairo_move_to(cr, 3.5, 13), cairo_line_to(cr, 7, 8.5), cairo_line_to(cr, 10.5, 13);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.45, 0.6, 0.45);
  cairo_fill(cr);
  cairo_arc(cr, 6, 5.5, 1.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.55, 0.6, 0.75);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The silver frame of a picture that shows none, at the content box's
// edges.
void paintEmptyPictureFrame(cairo_t* cr, const RectD& content) {
  cairo_save(cr);
  cairo_rectangle(cr, content.x + 0.5, content.y + 0.5, content.width - 1, content.height - 1);
  cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A broken picture: its icon alone in the box it gives; where its style
// sizes it, a frame at the content box's edges with the icon inside at the
// corner where its lines start (nothing in a box too small for both).
// An img without a source that its style sizes shows the frame alone.
void paintBrokenImage(GraphicsContext& context, const RenderImage& image) {
  if (image.style().visibility() != EVisibility::Visible) return;
  const RectD outer = borderBox(image);
  const BoxEdges b = image.physicalBorders(), p = image.physicalPadding();
  const RectD content{outer.x + b.left + p.left, outer.y + b.top + p.top,
                      outer.width - b.left - b.right - p.left - p.right,
                      outer.height - b.top - b.bottom - p.top - p.bottom};
  cairo_t* cr = context.platformContext();
  if (content.width <= 0 || content.height <= 0) return;
  if (!image.showsBrokenIcon()) {
    paintEmptyPictureFrame(cr, content);
    return;
  }
  const double icon = kBrokenImageIconSize;
  if (!brokenPictureSizedByStyle(image)) {
    if (content.width >= icon && content.height >= icon)
      paintBrokenImageIcon(cr, content.x, content.y);
    return;
  }
  // The frame and a pixel of padding round the icon.
  constexpr double inset = 2;
  if (content.width < icon + inset || content.height < icon + inset) return;
  paintEmptyPictureFrame(cr, content);
  // The corner of the block start and the line start.
  const EWritingMode mode = image.style().writingMode();
  const bool rtl = image.style().direction() == EDirection::Rtl;
  const bool right = isVerticalWritingMode(mode) ? isFlippedBlocksWritingMode(mode) : rtl;
  const bool bottom = isVerticalWritingMode(mode) && rtl;
  paintBrokenImageIcon(cr, right ? content.x + content.width - inset - icon : content.x + inset,
                       bottom ? content.y + content.height - inset - icon : content.y + inset);
}

// An img's (an object's) picture scaled into its content box, an SVG
// picture drawn with the box as its viewport; an image that did not load
// or does not decode paints nothing.
// The box inside a replaced box's borders and padding, where its content
// is shown, on whole pixels.
RectD contentBox(const RenderBox& box) {
  const RectD outer = borderBox(box);
  const BoxEdges b = box.physicalBorders(), p = box.physicalPadding();
  return snappedToPixels({outer.x + b.left + p.left, outer.y + b.top + p.top,
                          outer.width - b.left - b.right - p.left - p.right,
                          outer.height - b.top - b.bottom - p.top - p.bottom});
}

void paintImage(GraphicsContext& context, const RenderBox& box) {
  if (box.style().visibility() != EVisibility::Visible) return;
  Document* document = nullptr;
  std::string url;
  const auto* own = dynamic_cast<const RenderImage*>(&box);
  if (own && !own->sourceURL().empty()) {
    document = documentOf(box), url = own->sourceURL();
  } else {
    const auto* element = static_cast<const Element*>(box.node());
    if (!element || !element->isElementNode()) return;
    const char16_t* source = element->hasTagName(u"object") ? u"data" : u"src";
    if (!element->hasAttribute(source)) return;
    document = element->document(), url = toUTF8(element->getAttribute(source));
  }
  CachedResource* resource = loadedImage(document, url);
  if (!resource) return;
  const RectD content = contentBox(box);
  if (content.isEmpty()) return;
  cairo_surface_t* image = decodeImageSurface(resource->data(), picturesOriented(box.style()));
  const RectD source = image ? RectD{0, 0, double(cairo_image_surface_get_width(image)),
                                     double(cairo_image_surface_get_height(image))}
                             : RectD{};
  // An SVG picture fits by its natural size, or by its ratio alone when it
  // is contained or covers.
  double naturalWidth = source.width, naturalHeight = source.height;
  NaturalSize natural;
  if (!image && svgImageNaturalSize(resource->data(), natural)) {
    if (natural.hasWidth && natural.hasHeight)
      naturalWidth = natural.width, naturalHeight = natural.height;
    else if (const auto fit = static_cast<EObjectFit>(box.style().keyword(CSSPropertyObjectFit));
             natural.ratio > 0 && (fit == EObjectFit::Contain || fit == EObjectFit::Cover))
      naturalWidth = natural.ratio, naturalHeight = 1;
  }
  RectD dest = objectFitRect(box.style(), content, naturalWidth, naturalHeight);
  // A picture placed inside its box lands on whole pixels, as in browsers.
  if (dest.x != content.x || dest.y != content.y || dest.width != content.width ||
      dest.height != content.height) {
    dest = snappedToPixels(dest);
  }
  // A picture larger than the box (cover, none) shows only inside it.
  cairo_t* cr = context.platformContext();
  const bool clip = cr && (dest.x < content.x || dest.y < content.y ||
                           dest.x + dest.width > content.x + content.width ||
                           dest.y + dest.height > content.y + content.height);
  if (clip) {
    cairo_save(cr);
    cairo_rectangle(cr, content.x, content.y, content.width, content.height);
    cairo_clip(cr);
  }
  if (image) {
    context.drawImage(image, dest, source);
    cairo_surface_destroy(image);
  } else if (box.node() && box.node()->isElementNode() &&
             (static_cast<const Element*>(box.node())->hasTagName(u"object") ||
              static_cast<const Element*>(box.node())->hasTagName(u"embed"))) {
    // An object or embed shows the picture as a document in its box.
    paintSVGImage(context, resource->data(), content, document, resource->url(), true);
  } else {
    paintSVGImage(context, resource->data(), dest, document, resource->url());
  }
  if (clip) cairo_restore(cr);
}

// An image's or a child frame's picture, its box decorations and, inside a
// decorated inline, the decorations the render hook draws across it; the
// document hook may keep the image off the page.
void paintReplaced(GraphicsContext& context, const PaintHooks& hooks, RenderBox& box) {
  const RectD rect = borderBox(box);
  if (!hooks.imagePrePaint(box, hookPixels(rect.x), hookPixels(rect.y))) return;
  paintBoxDecorations(context, hooks, box, rect);
  if (const auto* frame = dynamic_cast<const RenderIFrame*>(&box))
    frame->paintContentFrame(context);
  else if (isSVGRoot(box)) {
    if (box.style().visibility() == EVisibility::Visible) {
      // An svg element inside a page clips its picture to its viewport, as
      // browsers draw it (a sliced viewBox reaches past it).
      const RectD viewport = contentBox(box);
      if (cairo_t* cr = context.platformContext()) {
        cairo_save(cr);
        cairo_rectangle(cr, viewport.x, viewport.y, viewport.width, viewport.height);
        cairo_clip(cr);
        paintSVG(context, static_cast<const Element&>(*box.node()), viewport, &box.style());
        cairo_restore(cr);
      }
    }
  } else if (const auto* image = dynamic_cast<const RenderImage*>(&box);
             image && (image->showsBrokenIcon() || image->showsEmptyFrame())) {
    paintBrokenImage(context, *image);
  } else {
    // Rounded corners clip the picture along the inner edge of the borders.
    const BorderRadii radii = radiiFor(box.physicalStyle(), rect.width, rect.height);
    if (!radii.isZero()) {
      const RoundedRect padding = paddingEdge(rect, physicalBordersOf(box), radii);
      context.save();
      context.clipRoundedRect(padding.rect, padding.radii);
    }
    paintImage(context, box);
    if (!radii.isZero()) context.restore();
  }
  RenderHelper* hook = hooks.renderHelper();
  if (!hook || !box.isInline() || !box.style().textDecorationsInEffect()) return;
  const BoxEdges b = box.physicalBorders(), p = box.physicalPadding();
  hook->RenderImageDecorationProcess(&box, &context,
                                     FloatPoint{static_cast<float>(rect.x + b.left + p.left),
                                                static_cast<float>(rect.y + b.top + p.top)});
}

// Paints with paint, once for each piece of the box in the columns it
// lies in when it runs across a break of them (each piece shows its part of
// the box as if the box were whole).
template <class Paint>
void paintInColumnPieces(GraphicsContext& context, const RenderBox& box, Paint paint) {
  std::vector<ColumnPiece> pieces;
  cairo_t* cr = context.platformContext();
  if (!cr || !columnPiecesOf(box, pieces)) {
    paint();
    return;
  }
  for (const ColumnPiece& piece : pieces) {
    context.save();
    cairo_rectangle(cr, piece.clip.x, piece.clip.y, piece.clip.width, piece.clip.height);
    cairo_clip(cr);
    context.translate(piece.dx, piece.dy);
    paint();
    context.restore();
  }
}

// The rules between the columns of a multi-column container whose border
// box is border: in the middle of each gap, as high as the columns, drawn
// as a left border of the rule's width, style and colour.
void paintColumnRules(GraphicsContext& context, const RenderBlock& block, const RectD& border) {
  const ColumnSet* set = block.columnSet();
  if (!set) return;
  const RenderStyle& style = block.physicalStyle();
  const double width = style.borderWidth(CSSPropertyColumnRuleWidth);
  const EBorderStyle ruleStyle = style.borderStyle(CSSPropertyColumnRuleStyle);
  BorderEdges edges;
  edges.side[BSLeft] = {width, ruleStyle,
                        borderPaintColor(style, CSSPropertyColumnRuleColor, ruleStyle)};
  if (!edges.side[BSLeft].isVisible()) return;
  const BoxEdges b = block.physicalBorders(), p = block.physicalPadding();
  const double left = border.x + b.left + p.left + set->flowLeft;
  for (const ColumnSet::Row& row : set->rows) {
    for (size_t c = row.first; c + 1 < row.first + row.count; ++c) {
      const double x = left + std::min(set->dxs[c], set->dxs[c + 1]) + set->width + set->gap / 2;
      paintBorder(context, snappedToPixels({x - width / 2, border.y + row.top, width, row.height}),
                  edges, {});
    }
  }
}

void paintBlockDecorationsWhole(GraphicsContext& context, const PaintHooks& hooks, RenderObject& o);

// A block's decorations: its background and borders (with collapsed
// borders the cells draw the table's borders too), and the rules between
// its columns.
void paintBlockDecorations(GraphicsContext& context, const PaintHooks& hooks, RenderObject& o) {
  paintInColumnPieces(context, static_cast<RenderBox&>(o),
                      [&] { paintBlockDecorationsWhole(context, hooks, o); });
  if (o.hasColumns())
    paintColumnRules(context, static_cast<RenderBlock&>(o), borderBox(static_cast<RenderBox&>(o)));
}

void paintBlockDecorationsWhole(GraphicsContext& context, const PaintHooks& hooks,
                                RenderObject& o) {
  const RectD rect = decorationBox(static_cast<RenderBox&>(o));
  if (o.isTableCell()) paintCellBackdrop(context, hooks, static_cast<RenderTableCell&>(o), rect);
  const bool collapsedCell = o.isTableCell() && static_cast<RenderTableCell&>(o).collapsedEdges();
  if (collapsedCell || (o.isTable() && static_cast<RenderTable&>(o).collapseBorders())) {
    paintBoxDecorations(context, hooks, o, rect, PaintEdges{false, false, false, false});
    if (collapsedCell) paintCollapsedCell(context, static_cast<RenderTableCell&>(o), rect);
    if (o.isTable()) paintUncoveredTableBorder(context, static_cast<RenderTable&>(o), rect);
  } else {
    paintBoxDecorations(context, hooks, o, rect);
  }
}

void paintContents(GraphicsContext& context, const PaintHooks& hooks,
                   RenderBoxModelObject& renderer, const IntRect& dirtyRect) {
  // The painting order of CSS: block backgrounds and borders, then floats,
  // then block-level replaced content and lines (with the inline-blocks
  // and replaced boxes on them), then outlines; a float or an inline-block
  // paints whole in its place.
  forEachInFlow(context, renderer, false, [&](RenderObject& o) {
    if (o.isRenderBlock() && !o.isInline() && !o.isFloating())
      paintBlockDecorations(context, hooks, o);
  });
  forEachInFlow(context, renderer, false, [&](RenderObject& o) {
    if (o.isFloating() && paintsAtomically(o))
      paintAtomic(context, hooks, static_cast<RenderBox&>(o), dirtyRect);
  });
  if (renderer.isRenderBlock()) {
    paintLines(context, hooks, static_cast<RenderBlock&>(renderer), dirtyRect);
  } else if (renderer.isRenderInline()) {
    RenderObject* block = renderer.parent();
    while (block && !block->isRenderBlock()) block = block->parent();
    if (block) paintLines(context, hooks, static_cast<RenderBlock&>(*block), dirtyRect, &renderer);
  }
  auto paintMarker = [&](RenderObject& o) {
    if (o.isListItem() && static_cast<RenderListItem&>(o).hasOutsideMarker())
      paintOutsideMarker(context, hooks, static_cast<RenderListItem&>(o));
  };
  paintMarker(renderer);
  forEachInFlow(context, renderer, true, [&](RenderObject& o) {
    if (paintsAtomically(o)) return;
    if (o.isReplaced() && !o.isInline()) paintReplaced(context, hooks, static_cast<RenderBox&>(o));
    paintMarker(o);
    if (o.isRenderBlock()) paintLines(context, hooks, static_cast<RenderBlock&>(o), dirtyRect);
  });
  forEachInFlow(context, renderer, false, [&](RenderObject& o) {
    if (!o.isBox() || paintsAtomically(o)) return;
    const RectD border = borderBox(static_cast<RenderBox&>(o));
    std::vector<ColumnPiece> pieces;
    if (o.physicalStyle().borderWidth(CSSPropertyOutlineWidth) <= 0 ||
        !columnPiecesOf(static_cast<RenderBox&>(o), pieces)) {
      paintOutlineOf(context, o.physicalStyle(), border);
      return;
    }
    // Across columns each piece is outlined whole.
    for (const ColumnPiece& piece : pieces) {
      const double top = std::max(border.y + piece.dy, piece.clip.y);
      const double bottom =
          std::min(border.y + piece.dy + border.height, piece.clip.y + piece.clip.height);
      paintOutlineOf(context, o.physicalStyle(),
                     {border.x + piece.dx, top, border.width, bottom - top});
    }
  });
}

void paintAtomic(GraphicsContext& context, const PaintHooks& hooks, RenderBox& box,
                 const IntRect& dirtyRect) {
  if (box.isReplaced()) {
    paintReplaced(context, hooks, box);
  } else {
    paintBlockDecorations(context, hooks, box);
    // (One that clips paints its content inside its clip.)
    const bool clips = paintsInFlow(box);
    if (clips) {
      context.save();
      enterContentClip(context, box);
    }
    paintContents(context, hooks, box, dirtyRect);
    if (clips) context.restore();
  }
  paintOutlineOf(context, box.physicalStyle(), borderBox(box));
}

// A scroll bar's track or thumb: its background and borders, in the part's
// rectangle relative to the border box at (origin).
void paintScrollbarPart(GraphicsContext& context, const PaintHooks& hooks,
                        const std::shared_ptr<const RenderStyle>& style, const IntRect& part,
                        const RectD& origin) {
  if (!style || part.width <= 0 || part.height <= 0) return;
  const RectD rect{origin.x + part.x, origin.y + part.y, static_cast<double>(part.width),
                   static_cast<double>(part.height)};
  const BorderRadii radii = radiiFor(*style, rect.width, rect.height);
  paintBackgroundColor(
      context, hooks.backgroundColor(styleColor(*style, CSSPropertyBackgroundColor)), rect, radii);
  paintBorder(context, rect, edgesFor(*style, PaintEdges{}), radii);
}

void paintScrollbars(GraphicsContext& context, const PaintHooks& hooks, const RenderBox& box,
                     const RectD& border) {
  const ScrollbarParts parts = scrollbarPartsOf(box);
  paintScrollbarPart(context, hooks, parts.verticalTrackStyle, parts.verticalTrack, border);
  paintScrollbarPart(context, hooks, parts.verticalThumbStyle, parts.verticalThumb, border);
  paintScrollbarPart(context, hooks, parts.horizontalTrackStyle, parts.horizontalTrack, border);
  paintScrollbarPart(context, hooks, parts.horizontalThumbStyle, parts.horizontalThumb, border);
}

// Clips what is drawn next to the renderer's padding box less the room of
// its scroll bars and shifts it by its scroll offset, which it returns.
IntPoint enterContentClip(GraphicsContext& context, RenderBoxModelObject& renderer) {
  if (!renderer.isBox()) return {};
  auto& box = static_cast<RenderBox&>(renderer);
  const RectD border = borderBox(box);
  const BoxEdges b = physicalBordersOf(renderer);
  const IntSize gutter = box.scrollbarGutter();
  context.clip(
      enclosingIntRect(static_cast<float>(border.x + b.left), static_cast<float>(border.y + b.top),
                       static_cast<float>(border.width - b.left - b.right - gutter.width),
                       static_cast<float>(border.height - b.top - b.bottom - gutter.height)));
  // Rounded corners round the clip too, along the inner edge of the borders.
  const BorderRadii radii = radiiFor(renderer.physicalStyle(), border.width, border.height);
  if (!radii.isZero()) {
    const RoundedRect padding = paddingEdge(border, b, radii);
    context.clipRoundedRect(padding.rect, padding.radii);
  }
  const IntPoint scroll = scrollOffsetOf(renderer);
  context.translate(-scroll.x, -scroll.y);
  return scroll;
}

// Whether the renderer's containing block is container or lies inside it.
bool hasContainingBlockWithin(const RenderObject& renderer, const RenderObject& container) {
  for (const RenderObject* o = renderer.containingBlock(); o; o = o->parent())
    if (o == &container) return true;
  return false;
}

}  // namespace

void paintLayer(GraphicsContext& context, RenderLayer& layer, const IntRect& pageDirtyRect) {
  RenderBoxModelObject& renderer = *layer.renderer();
  // The part to paint, in the coordinates layout gave the layer's content.
  IntRect dirtyRect = pageDirtyRect;
  const RenderStyle& style = renderer.style();
  if (style.opacity() <= 0) return;
  layer.updateZOrderLists();
  context.save();
  const bool translucent = style.opacity() < 1;
  if (translucent) context.beginTransparencyLayer(style.opacity());
  RectD box;
  if (renderer.isBox()) box = borderBox(static_cast<RenderBox&>(renderer));
  if (style.hasTransform() && renderer.isBox()) {
    // Around the box's transform-origin (its centre unless set).
    const AffineTransform transform = AffineTransform::translation(box.x, box.y) *
                                      static_cast<RenderBox&>(renderer).transformOfBox() *
                                      AffineTransform::translation(-box.x, -box.y);
    context.concatCTM(transform);
    // What shows in the dirty rectangle lies, before the transform, in the
    // bounding box of its corners turned back: content laid out elsewhere
    // (below the page, say) that the transform brings into it is painted.
    AffineTransform back;
    if (!transform.inverse(back)) {
      // Flattened to a line or a point: nothing shows.
      if (translucent) context.endTransparencyLayer();
      context.restore();
      return;
    }
    const LogicalRect laidOut = boundsOfMappedRect(
        back,
        {float(dirtyRect.x), float(dirtyRect.y), float(dirtyRect.width), float(dirtyRect.height)});
    dirtyRect = enclosingIntRect(laidOut.x, laidOut.y, laidOut.width, laidOut.height);
  }
  const PaintHooks hooks(renderer);
  if (!renderer.isRenderView() && renderer.isBox() && !renderer.isReplaced()) {
    paintBoxDecorations(context, hooks, renderer, decorationBox(static_cast<RenderBox&>(renderer)));
    if (renderer.hasColumns()) paintColumnRules(context, static_cast<RenderBlock&>(renderer), box);
  }
  // Content inside the overflow clip is shifted by the scroll offset; the
  // dirty rectangle moves with it into the content's coordinates.
  const bool clips = layer.clipsOverflow();
  const IntPoint scroll = clips ? scrollOffsetOf(renderer) : IntPoint{};
  const IntRect contentDirty{dirtyRect.x + scroll.x, dirtyRect.y + scroll.y, dirtyRect.width,
                             dirtyRect.height};
  const IntSize gutter =
      clips && renderer.isBox() ? static_cast<RenderBox&>(renderer).scrollbarGutter() : IntSize{};
  auto enterClip = [&] {
    context.save();
    if (clips) enterContentClip(context, renderer);
  };
  // Stacked layers whose containing block lies inside a box that clips are
  // clipped and scrolled with its content, this one's and those of the
  // layers between (a stacked layer stands in the lists of its stacking
  // context); the others (a fixed box, an absolute box placed by an
  // ancestor of the box) are not.
  auto paintStacked = [&](const std::vector<RenderLayer*>* list) {
    if (!list) return;
    for (RenderLayer* child : *list) {
      std::vector<RenderBoxModelObject*> clippers;
      for (RenderLayer* a = child->parent(); a && a != &layer; a = a->parent())
        if (a->clipsOverflow() && hasContainingBlockWithin(*child->renderer(), *a->renderer()))
          clippers.push_back(a->renderer());
      if (clips && hasContainingBlockWithin(*child->renderer(), renderer))
        clippers.push_back(&renderer);
      if (clippers.empty()) {
        paintLayer(context, *child, dirtyRect);
        continue;
      }
      context.save();
      IntRect dirty = dirtyRect;
      for (auto it = clippers.rbegin(); it != clippers.rend(); ++it) {
        const IntPoint shift = enterContentClip(context, **it);
        dirty.x += shift.x, dirty.y += shift.y;
      }
      paintLayer(context, *child, dirty);
      context.restore();
    }
  };
  paintStacked(layer.negZOrderList());
  // A replaced box paints its own border, so outside its overflow clip; a
  // child frame clips its content to its content box itself.
  if (renderer.isReplaced()) paintReplaced(context, hooks, static_cast<RenderBox&>(renderer));
  enterClip();
  paintContents(context, hooks, renderer, contentDirty);
  // The layers that paint in the flow painted with it; those inside them
  // that do not, inside their clips.
  auto paintNormal = [&](auto&& self, RenderLayer& holder) -> void {
    const std::vector<RenderLayer*>* normal = holder.normalFlowList();
    if (!normal) return;
    for (RenderLayer* child : *normal) {
      if (!paintsInFlow(*child->renderer())) {
        paintLayer(context, *child, contentDirty);
        continue;
      }
      child->updateZOrderLists();
      context.save();
      enterContentClip(context, *child->renderer());
      self(self, *child);
      context.restore();
    }
  };
  paintNormal(paintNormal, layer);
  context.restore();
  if (gutter.width > 0 || gutter.height > 0)
    paintScrollbars(context, hooks, static_cast<RenderBox&>(renderer), box);
  paintStacked(layer.posZOrderList());
  if (!renderer.isRenderView() && renderer.isBox())
    paintOutlineOf(context, renderer.physicalStyle(), box);
  if (translucent) context.endTransparencyLayer();
  context.restore();
}

}  // namespace WebCore
