// Boxes of the pieces of one inline text box. The walker gives the pieces
// as character ranges in ascending order (the width iterator only moves
// forward); each advance leaves the piece's box, in absolute page pixels,
// in x, y, width and height. The height across the line comes from the
// font (its descent and true ascent), not from the line box; pieces of
// horizontal text on a vertical page are mirrored.
//
// Kinds: horizontal text, vertical text, and text-combine runs (measured
// as one horizontal block inside a vertical line). Made by create, owned
// by the caller, used for one box; the box, its renderer and the
// characters must outlive it.
#pragma once

#include <memory>

#include "hooks/ContentTransform.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderObject.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

// A text box's line rectangle on the page, each edge rounded to whole
// pixels. Pagination and the walker both place lines by it, so a line
// lies on the same page for both.
IntRect pageRectOfTextBox(const InlineTextBox& box);

class RenderTreeAsBElementImpl::BoundingBoxIterator {
 public:
  virtual ~BoundingBoxIterator();
  virtual int writingMode() const { return bodyWritingMode_; }

  // Always a new iterator: horizontal for a horizontal style, else
  // text-combine for a combined run of a combining style, else vertical.
  static std::unique_ptr<BoundingBoxIterator> create(const InlineTextBox& box,
                                                     LanguageOptions* options);

  // Measures the characters [from, to) of the run; on a horizontal page,
  // as the content's transforms show them (ContentTransform.h).
  void advance(int from, int to);
  int x() const { return shown_.x; }
  int y() const { return shown_.y; }
  int width() const { return shown_.width; }
  int height() const { return shown_.height; }
  const UChar* characters() const { return run_.characters; }
  int length() const { return static_cast<int>(run_.length); }
  // The font's ascent, or (cap height rounded + ascent) / 2 for books laid
  // out as the older readers did.
  int calculateTrueAscent(LanguageOptions* options) const;

 protected:
  BoundingBoxIterator(const InlineTextBox& box, LanguageOptions* options, String characters);
  virtual void prepareBoundingBoxFromComplexSelectionRect(const FloatRect& r) = 0;
  virtual void prepareBoundingBoxFromWidths(float from, float to) = 0;
  virtual void computeBoundingBox(const FloatPoint& absolute, int from, int to) = 0;
  virtual int getLogicalHeight() const = 0;

  // The box's extent along the run and across it.
  float boxLength() const { return box_->logicalWidth(); }
  bool rtl() const { return run_.rtl; }
  // The absolute point step 5 receives for the piece just prepared: the
  // rect's location mapped by the box's renderer.
  virtual FloatPoint absolutePieceOrigin() const;
  // A span along the box (from its start, logical) as a physical absolute
  // rectangle: line boxes are laid out in their block's logical
  // coordinates, so vertical lines need the block's turn.
  LogicalRect physicalSpan(float along, float extent) const;
  int pageWidth() const;
  // The run's width up to offset, moving forward only: the advances the
  // line layout gave the renderer's units (so pieces sit where they are
  // painted) with the box's justification spread over its spaces, or the
  // width iterator's when the renderer has none for the run.
  float widthUpTo(unsigned offset);

  IntRect rect_;  // as laid out
  IntRect shown_;
  Font font_;
  bool complexPath_ = false;
  const InlineTextBox* box_;
  LanguageOptions* options_;
  String characters_;
  TextRun run_;
  std::unique_ptr<WidthIterator> widthIterator_;
  const std::vector<float>* advances_ = nullptr;  // the renderer's, from the box's start
  unsigned measured_ = 0;
  float measuredWidth_ = 0;
  float perSpace_ = 0;
  int lineTop_ = 0;
  int bodyWritingMode_ = 0;
  ContentTransform content_;
};

class RenderTreeAsBElementImpl::HorizontalBoundingBoxIterator : public BoundingBoxIterator {
 public:
  HorizontalBoundingBoxIterator(const InlineTextBox& box, LanguageOptions* options,
                                String characters);

 protected:
  void prepareBoundingBoxFromComplexSelectionRect(const FloatRect& r) override;
  void prepareBoundingBoxFromWidths(float from, float to) override;
  void computeBoundingBox(const FloatPoint& absolute, int from, int to) override;
  int getLogicalHeight() const override { return rect_.height; }

 private:
  bool bodyHorizontal_;
};

// Vertical text. Across the line the piece takes the font's thickness from
// the line box's right edge (where the glyphs' tops face), trimmed by the
// true ascent; mirrored from the page's right edge on a vertical-rl page.
// Along the line it takes the piece's span of the box.
class RenderTreeAsBElementImpl::VerticalBoundingBoxIterator : public BoundingBoxIterator {
 public:
  VerticalBoundingBoxIterator(const InlineTextBox& box, LanguageOptions* options,
                              String characters);

 protected:
  void prepareBoundingBoxFromComplexSelectionRect(const FloatRect& r) override;
  void prepareBoundingBoxFromWidths(float from, float to) override;
  void computeBoundingBox(const FloatPoint& absolute, int from, int to) override;
  int getLogicalHeight() const override { return rect_.width; }
  FloatPoint absolutePieceOrigin() const override;

  // The prepared piece along the box: its start from the box's start and
  // its extent.
  float along_ = 0;
  float alongExtent_ = 0;
};

class RenderTreeAsBElementImpl::TextCombineBoundingBoxIterator
    : public VerticalBoundingBoxIterator {
 public:
  TextCombineBoundingBoxIterator(const InlineTextBox& box, LanguageOptions* options,
                                 String characters);
  int writingMode() const override { return 0; }

 protected:
  void prepareBoundingBoxFromComplexSelectionRect(const FloatRect& r) override;
  void prepareBoundingBoxFromWidths(float from, float to) override;
  void computeBoundingBox(const FloatPoint& absolute, int from, int to) override;

 private:
  int combinedTop_ = 0;
  int combinedWidth_ = 0;
  // Where the painter sets the combined characters: centred across the
  // line box, squeezed into one em when wider.
  float inset_ = 0;
  float scale_ = 1;
  int boxThickness_ = 0;
};

// The writing mode of the document body's renderer (0 without one).
int bodyWritingModeOf(const RenderObject& object);
// The style a text box is laid out and painted with (the first-line style
// on a first line).
const RenderStyle& boxStyle(const InlineTextBox& box);

}  // namespace WebCore
