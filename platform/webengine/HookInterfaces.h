// The hook interfaces the engine calls at its layout and paint points, in
// the slot order the hooks are built against. One engine serves the server
// and the viewer library, so each interface holds the slots of both: the
// render hook ends with the viewer's two colour slots, and the collapsing
// slot of the font hook takes the document's language options last (null
// where the host publishes one set of options for all documents).
//
// The engine types in the signatures are those of the layout and paint
// engine; a hook that is handed a pointer does not own it. A paint flag that
// a hook clears keeps the object off the current page.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/webengine/Color.h"
#include "platform/webengine/EngineString.h"
#include "platform/webengine/IntPoint.h"
#include "platform/webengine/IntRect.h"

class LanguageOptions;

namespace WebCore {

class BidiRun;
class Document;
struct FloatPoint;
struct FloatRect;
struct FloatSize;
class Font;
class FontMetrics;
class FontPlatformData;
class GlyphBuffer;
class GraphicsContext;
class InlineBox;
class InlineFlowBox;
class InlineIterator;
class InlineTextBox;
class IntSize;
class RenderBlock;
class RenderBox;
class RenderBoxModelObject;
class RenderCombineText;
class RenderObject;
class RenderStyle;
class RenderTableCell;
class RenderTableRow;
class RootInlineBox;
class SimpleFontData;
class StringImpl;
class TransformState;
class WidthIterator;

enum ETextAlign { TAAUTO, LEFT, RIGHT, CENTER, JUSTIFY, WEBKIT_LEFT, WEBKIT_RIGHT, WEBKIT_CENTER };
enum ETextDecoration { TDNONE = 0, UNDERLINE = 1, OVERLINE = 2, LINE_THROUGH = 4, BLINK = 8 };
enum TextOrientation {
  TextOrientationVerticalRight,
  TextOrientationUpright,
  TextOrientationSideways,
  TextOrientationSidewaysRight
};

// The root of every hook: slots 0 PreProcess, 1 Process, 2 self.
class WebKitExtInf {
 public:
  virtual void PreProcess() = 0;
  virtual void Process() = 0;
  // The hook object itself, as its own class (the host casts it back).
  virtual void* self() = 0;

 protected:
  ~WebKitExtInf() = default;
};

// The document hook: one per document, made through the "DocumentHelper"
// provider; the base answers with no change.
class DocumentHelper : public WebKitExtInf {
 public:
  DocumentHelper() = default;
  void PreProcess() override {}
  void Process() override {}
  void* self() override { return this; }
  virtual ~DocumentHelper() = default;
  virtual void RenderImagePrePaint(RenderObject*, int&, int&, bool& paint) { (void)paint; }
  virtual void RenderLineBoxListPrePaint(InlineFlowBox*, int logicalHeight, int logicalTop,
                                         bool& hasPages, bool& paint) {
    (void)logicalHeight, (void)logicalTop, (void)hasPages, (void)paint;
  }
  virtual void RenderBoxModelObjectPrePaint(RenderObject*, int& x, int& y, int& width, int& height,
                                            bool& top, bool& bottom, bool& left, bool& right,
                                            bool& paint, bool keepEdges) {
    (void)x, (void)y, (void)width, (void)height, (void)top, (void)bottom, (void)left, (void)right,
        (void)paint, (void)keepEdges;
  }

  // Whether the hook's scripts keep the attribute (its name in lower case)
  // on elements for their own bookkeeping, which nothing draws from.
  virtual bool isBookkeepingAttribute(std::u16string_view name) const {
    (void)name;
    return false;
  }

  // The document served; the engine sets it when it makes the hook.
  Document* document() const { return document_; }
  void setDocument(Document* document) { document_ = document; }

 private:
  Document* document_ = nullptr;
};

// The font hook: one static object for the process.
class FontHelper : public WebKitExtInf {
 public:
  virtual bool CJKPreProcess(int character) const = 0;
  virtual bool FontPreProcess(int character) const = 0;
  virtual void ProcessExpansion(const UChar* characters, unsigned index, unsigned length,
                                float expansionPerOpportunity, float& expansionLeft,
                                bool& afterExpansion, float& width, GlyphBuffer*) const = 0;
  virtual void FontGlyphsProcess(cairo_t*, const SimpleFontData*, cairo_glyph_t* glyphs,
                                 int glyphCount) = 0;
  virtual bool FontProcess(const SimpleFontData*, unsigned short glyph, float& centre) = 0;
  virtual void SimpleFontDataPreProcess(const FontPlatformData&, cairo_text_extents_t*,
                                        FontMetrics*) = 0;
  virtual float SimpleFontDataWidth(const SimpleFontData*, int character,
                                    unsigned short glyph) const = 0;
  virtual void SimpleFontDataProcess(SimpleFontData*, cairo_font_extents_t*) = 0;
  virtual void ProcessCollapsing(WidthIterator*, int character, int currentIndex,
                                 unsigned clusterLength, GlyphBuffer*, const SimpleFontData*,
                                 float& width, float& collapsedBefore,
                                 const LanguageOptions* documentOptions) const = 0;
  virtual float PaddingProcess(const SimpleFontData*) const = 0;
  virtual void TextOrientationProcess(int character, TextOrientation&) const = 0;
  virtual ~FontHelper() = default;
};

// The render hook: one per document, made through the "RenderHelper"
// provider.
class RenderHelper : public WebKitExtInf {
 public:
  virtual void RenderBlockFirstLetterProcess(StringImpl*, int, int, RenderStyle*) = 0;
  virtual void RenderBlockLineLayoutPreProcess(const RenderBlock* block, const BidiRun* lastRun,
                                               bool firstLine, float availableWidth,
                                               float& totalWidth, bool& justify) const = 0;
  virtual void RenderBlockLineLayoutProcess(const BidiRun* run, ETextAlign align, bool& extraCases,
                                            std::vector<unsigned>& opportunities,
                                            unsigned& totalOpportunities) = 0;
  virtual bool RenderBlockLineLayoutPostProcess(BidiRun* run, std::vector<unsigned>& opportunities,
                                                unsigned& totalOpportunities, unsigned long& index,
                                                const float& availableWidth, float& totalWidth) = 0;
  virtual void RenderBlockLineLayoutInlinePreProcess(RootInlineBox*, const bool&, BidiRun*,
                                                     RenderStyle*, int&) = 0;
  virtual void PreProcessPunctuation(const UChar& current, const UChar& next, unsigned position,
                                     bool& found, int& foundPosition) const = 0;
  virtual void NextLinePreProcess(float& width, float& pendingWidth, float availableWidth,
                                  bool& force, bool& committed, bool enabled,
                                  InlineIterator* lineBreak, RenderObject* object) = 0;
  virtual void NextLineProcess(UChar c, bool& canStart, bool& canEnd, bool& hanging, bool digitRule,
                               InlineIterator* lineBreak, RenderObject* object, int position,
                               int nextBreakable, float lineWidth, float availableWidth) = 0;
  virtual void NextLinePostProcess(float width, bool enabled, InlineIterator* lineBreak,
                                   RenderObject* object, int position, int nextBreakable) = 0;
  virtual void NextLineCheck(UChar c, bool& result) = 0;
  virtual void NextLineTest(RenderObject* object, float& width, float& pendingWidth,
                            InlineIterator* lineBreak) = 0;
  virtual void InlineTextBoxEmphasisOrigin(const RenderCombineText* combined,
                                           const FloatPoint& textOrigin, const FloatRect& boxRect,
                                           const Font& font, const FloatPoint& emphasisOrigin,
                                           FloatPoint& result) = 0;
  virtual void InlineTextBoxPaint(RenderStyle* style, const Font& font,
                                  FloatPoint& emphasisOrigin) = 0;
  virtual void RenderRubyProcess(const RenderBox* box, RenderBoxModelObject* repaintContainer,
                                 bool fixed, bool useTransforms, TransformState& state) = 0;
  virtual bool RenderLineBoxContainerProcess(std::vector<IntRect>& rects, int tx, int ty,
                                             InlineFlowBox* box, RenderStyle* style) = 0;
  virtual void RenderTableRowOffsetFromContainer(const RenderTableRow* row, RenderObject* container,
                                                 const IntPoint& point, IntSize& offset) const = 0;
  virtual void RenderTableCellOffsetFromContainer(const RenderTableCell* cell,
                                                  IntSize& offset) const = 0;
  virtual bool RenderTextDecorationProcess(const InlineTextBox* box, int& height, float& width,
                                           FloatPoint& origin) = 0;
  virtual bool RenderTextDecorationCheck(const InlineTextBox* box) = 0;
  virtual void RenderImageDecorationProcess(RenderBox* box, GraphicsContext* context,
                                            const FloatPoint& origin) = 0;
  virtual void RenderAlignedDecoration(const InlineBox* box, GraphicsContext* context,
                                       const FloatPoint& start, const FloatSize& size,
                                       ETextDecoration decoration) = 0;
  virtual Document* document() = 0;
  virtual void setDocument(Document*) = 0;
  virtual ~RenderHelper() = default;
  // The viewer's colour slots: the colour to paint a text or a background
  // in, given the book's.
  virtual Color PreprocessTextColor(const Color& color) const = 0;
  virtual Color PreprocessBackgroundColor(const Color& color) const = 0;
};

}  // namespace WebCore
