// The render hook: the book's typography rules at the engine's line
// layout, justification, emphasis, flipped-mode and decoration points.
// Which characters may not start or end a line, which punctuation hangs,
// whether a line is justified at all, how extra space goes to ruby and
// images, and how decorations of neighbouring boxes merge.
//
// The engine asks the provider for one instance per document. Constructing
// one publishes neutral language options while the host has published none
// (see PublishedNeutralOptions). Engine thread only; the pending decoration
// lines are state of one hook shared by the paint calls of a line.
//
// The slots that take only characters and numbers are the engine's as they
// are; the ones over the engine's render objects are given here over the
// values they read.
#pragma once

#include <vector>

#include "hooks/DecorationLine.h"
#include "hooks/HookLanguageOptions.h"
#include "platform/webengine/HookInterfaces.h"

namespace WebCore {

// What the next-line slot decides for one character.
struct NextLineAnswer {
  bool canStart = true;
  bool canEnd = true;
  bool hanging = false;
  // The line break moves to (object, position, next breakable): a pending
  // hanging mark is followed by a character that may start a line.
  bool moveBreakToPosition = false;
};

// Where each decoration of an image starts, and its extent.
struct ImageDecoration {
  DecorationPoint start;
  DecorationSize size;
};

class RenderHelperImpl : public RenderHelper {
 public:
  RenderHelperImpl();
  ~RenderHelperImpl() override = default;
  RenderHelperImpl(const RenderHelperImpl&) = delete;
  RenderHelperImpl& operator=(const RenderHelperImpl&) = delete;

  void PreProcess() override {}
  void Process() override {}
  void* self() override { return this; }
  void RenderBlockFirstLetterProcess(StringImpl*, int, int, RenderStyle*) override {}
  // Whether the line is justified (the last run's hanging mark left out).
  void RenderBlockLineLayoutPreProcess(const RenderBlock* block, const BidiRun* lastRun,
                                       bool firstLine, float availableWidth, float& totalWidth,
                                       bool& justify) const override;
  void RenderBlockLineLayoutProcess(const BidiRun* run, ETextAlign align, bool& extraCases,
                                    std::vector<unsigned>& opportunities,
                                    unsigned& totalOpportunities) override;
  bool RenderBlockLineLayoutPostProcess(BidiRun* run, std::vector<unsigned>& opportunities,
                                        unsigned& totalOpportunities, unsigned long& index,
                                        const float& availableWidth, float& totalWidth) override;
  void RenderBlockLineLayoutInlinePreProcess(RootInlineBox*, const bool&, BidiRun*, RenderStyle*,
                                             int&) override {}
  // In Chinese text, a break position at a character that may not start a
  // line, or before one that may not end it.
  void PreProcessPunctuation(const UChar& current, const UChar& next, unsigned position,
                             bool& found, int& foundPosition) const override;
  void NextLinePreProcess(float& width, float& pendingWidth, float availableWidth, bool& force,
                          bool& committed, bool enabled, InlineIterator* lineBreak,
                          RenderObject* object) override;
  void NextLineProcess(UChar c, bool& canStart, bool& canEnd, bool& hanging, bool digitRule,
                       InlineIterator* lineBreak, RenderObject* object, int position,
                       int nextBreakable, float lineWidth, float availableWidth) override;
  void NextLinePostProcess(float width, bool enabled, InlineIterator* lineBreak,
                           RenderObject* object, int position, int nextBreakable) override;
  // True for '.' and ','.
  void NextLineCheck(UChar c, bool& result) override;
  void NextLineTest(RenderObject* object, float& width, float& pendingWidth,
                    InlineIterator* lineBreak) override;
  // The emphasis origin of a combined text (the engine's otherwise)...
  void InlineTextBoxEmphasisOrigin(const RenderCombineText* combined, const FloatPoint& textOrigin,
                                   const FloatRect& boxRect, const Font& font,
                                   const FloatPoint& emphasisOrigin, FloatPoint& result) override;
  // ...moved by the style's emphasis alignment.
  void InlineTextBoxPaint(RenderStyle* style, const Font& font,
                          FloatPoint& emphasisOrigin) override;
  // Ruby boxes under blocks that stack from the right map on through
  // their containing block; other boxes through their parent.
  void RenderRubyProcess(const RenderBox* box, RenderBoxModelObject* repaintContainer, bool fixed,
                         bool useTransforms, TransformState& state) override;
  // Under blocks that stack from the right: the line box's rectangle, from
  // the block's right edge tx and top ty; false (the engine's own) else.
  bool RenderLineBoxContainerProcess(std::vector<IntRect>& rects, int tx, int ty,
                                     InlineFlowBox* box, RenderStyle* style) override;
  void RenderTableRowOffsetFromContainer(const RenderTableRow*, RenderObject*, const IntPoint&,
                                         IntSize&) const override {}
  void RenderTableCellOffsetFromContainer(const RenderTableCell*, IntSize&) const override {}
  // The decoration height of a text box when the language sets decorations
  // at the text's height (true), else false.
  bool RenderTextDecorationProcess(const InlineTextBox* box, int& height, float& width,
                                   FloatPoint& origin) override;
  bool RenderTextDecorationCheck(const InlineTextBox* box) override;
  // The decorations of an image inside a decorated inline, aligned with the
  // text's around it.
  void RenderImageDecorationProcess(RenderBox* box, GraphicsContext* context,
                                    const FloatPoint& origin) override;
  // Draws one decoration piece of a box, or merges it into the pending
  // line of the neighbouring boxes.
  void RenderAlignedDecoration(const InlineBox* box, GraphicsContext* context,
                               const FloatPoint& start, const FloatSize& size,
                               ETextDecoration decoration) override;
  Document* document() override { return document_; }
  void setDocument(Document* document) override { document_ = document; }
  // The colour every text and every background of the document paints
  // in: the stored one while substitution is on, else the book's.
  Color PreprocessTextColor(const Color& color) const override;
  Color PreprocessBackgroundColor(const Color& color) const override;
  // Stores the substitution flag and both colours (the viewer sets them
  // with every body style it writes); they hold until the next call.
  void setPreprocessedRenderColor(const Color& text, const Color& background, bool substitute);

  // The options of this hook's document (see hookLanguageOptions).
  const LanguageOptions& documentOptions() const;

  // The options the hook applies (see hookLanguageOptions).
  static const LanguageOptions& options() { return hookLanguageOptions(); }

  // Justification threshold: the line's width without a final hanging mark
  // (lastCharacter of lastWidth) when it overflows only by it...
  static float widthBeforeJustifying(const LanguageOptions& options, UChar lastCharacter,
                                     float lastWidth, float availableWidth, float totalWidth);
  // ...and whether a line of that width is justified: its free share is
  // below the language's threshold.
  static bool shouldJustify(const LanguageOptions& options, float availableWidth, float totalWidth);
  // A ruby run or image in a justified line adds one opportunity.
  static void addExtraOpportunity(const LanguageOptions& options, bool rubyOrImage,
                                  ETextAlign align, bool& extraCases,
                                  std::vector<unsigned>& opportunities,
                                  unsigned& totalOpportunities);
  // A ruby run or image takes its share of the free space (share, to grow
  // its box by); false when no opportunities are left after it.
  static bool shareExtraSpace(const LanguageOptions& options, bool rubyOrImage,
                              std::vector<unsigned>& opportunities, unsigned& totalOpportunities,
                              unsigned long& index, float availableWidth, float& totalWidth,
                              float& share);

  // Commits the pending width when the line is enabled and it fits (or is
  // forced); true when the line break then moves to the object's start.
  static bool commitPendingWidth(float& width, float& pendingWidth, float availableWidth,
                                 bool& force, bool& committed, bool enabled);
  static NextLineAnswer nextLineProcess(const LanguageOptions& options, UChar c, bool hanging,
                                        bool digitRule, bool hasBorder, float lineWidth,
                                        float availableWidth);
  // Whether the line break moves past the current position.
  static bool breakAfterPosition(float width, bool enabled) { return width != 0 && enabled; }
  // Before a text whose first character may start a line, the pending width
  // is committed (true: the line break moves to the text's start).
  static bool commitBeforeText(const LanguageOptions& options, const UChar* text, unsigned length,
                               float& width, float& pendingWidth);

  // The emphasis origin of a combined (text-combine) text.
  static DecorationPoint combinedEmphasisOrigin(DecorationPoint textOrigin, float ascent,
                                                float boxWidth, float boxHeight);
  // The emphasis origin moved by the style's emphasis alignment.
  static void alignEmphasisOrigin(int alignment, bool dotMark, bool horizontal, float xHeight,
                                  float& originX);
  // The rectangle of a line box in flipped blocks.
  static IntRect flippedLineBoxRect(int tx, int ty, float boxX, float boxY, float logicalWidth,
                                    float logicalHeight);
  // The decoration height of a text box when the language sets decorations
  // at a height: the font's height, or the CJK width in vertical text.
  static bool decorationHeight(const LanguageOptions& options, bool horizontal, float fontHeight,
                               float cjkWidth, int& height);
  // Where an image of content size (w, h) at origin draws a decoration.
  static ImageDecoration imageDecoration(ETextDecoration decoration, bool horizontal,
                                         DecorationPoint origin, float w, float h);

  // The pending line of the first decoration set (underline, overline,
  // line-through), or null.
  DecorationLine* pendingLine(ETextDecoration decoration);

 private:
  PublishedNeutralOptions defaultOptions_;
  Document* document_ = nullptr;
  DecorationLine underline_{true};
  DecorationLine overline_{true};
  DecorationLine lineThrough_{true};
  bool substituteColors_ = false;
  Color textColor_;        // invalid until set
  Color backgroundColor_;  // invalid until set
};

}  // namespace WebCore
