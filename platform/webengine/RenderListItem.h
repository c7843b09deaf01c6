// List items: a block with a marker (a bullet shape or a counter text). An
// outside marker stands left of the item's first line and takes no room
// (an item without any line still gets one line's height for it); an
// inside marker is an anonymous inline at the start of the item's content,
// laid out and painted as text (a bullet as its shape).
//
// Ordinals: each list (ol, ul, menu, dir; else the item's parent) counts its
// own items in tree order from its start attribute (1 by default); an
// item's value attribute sets its own ordinal and the next ones follow it.
#pragma once

#include <optional>

#include "platform/webengine/CounterStyle.h"
#include "platform/webengine/DecorationPainter.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

class Element;

// The marker's text for an ordinal in a list-style-type (a keyword of the
// style's list): "• " for a disc, "3. " for decimal, "c. " for
// lower-alpha, "iii. " for lower-roman, "三、" for cjk-ideographic;
// ordinals a style cannot show fall back to decimal; empty for none.
String listMarkerText(int ordinal, int listStyleType);
// The bullet a list-style-type draws (false for counter styles).
bool listMarkerShape(int listStyleType, MarkerShape& shape);
// Whether a marker of that text in that style is drawn as the bullet of
// its list-style-type (not when ::marker or a string gave other text).
bool markerIsBullet(const RenderStyle& style, std::u16string_view text, MarkerShape& shape);
// The side of a disclosure triangle's square in a marker of that font size.
float disclosureMarkerSize(float fontSize);
// The value a list element (ol, ul, menu, dir) resets the list-item
// counter to: for an ol one before its start, or one after it when
// reversed (1 for a reversed list without a start), as browsers count;
// nothing for another element.
std::optional<int> listItemCounterReset(const Element& element);
// The step an li element takes the list-item counter by: -1 in a
// reversed list, else 1.
int listItemCounterStep(const Element& item);

class RenderListItem final : public RenderBlock {
 public:
  using RenderBlock::RenderBlock;
  const char* renderName() const override { return "RenderListItem"; }
  bool isListItem() const override { return true; }
  int ordinal() const { return ordinal_; }
  void setOrdinal(int ordinal) { ordinal_ = ordinal; }
  const String& markerText() const { return markerText_; }
  void setMarkerText(String text) { markerText_ = std::move(text); }
  // The style its marker is drawn in: its ::marker style, else its own.
  const RenderStyle& markerStyle() const { return markerStyle_ ? *markerStyle_ : style(); }
  const std::shared_ptr<const RenderStyle>& markerStylePtr() const {
    return markerStyle_ ? markerStyle_ : stylePtr();
  }
  void setMarkerStyle(std::shared_ptr<const RenderStyle> style) { markerStyle_ = std::move(style); }
  // The text its ::marker's content gives (strings, attributes and
  // counters; empty for none), when it gives one.
  const std::optional<String>& markerContentText() const { return markerContentText_; }
  void setMarkerContentText(String text) { markerContentText_ = std::move(text); }
  bool hasOutsideMarker() const {
    return !markerText_.empty() && style().listStylePosition() == EListStylePosition::Outside;
  }

  // An outside marker whose line reaches above the item's first line
  // pushes the content down by what it reaches above, as browsers lay it
  // out (a large item's marker beside a small first line).
  void layoutBlock(float containingWidth, float containingHeight) override;
  // The baseline, below the border box's top, of the line an outside
  // marker stands on when the content has no line: the item's own line,
  // pushed down as far as the marker's ascent passes the line's.
  float emptyLineBaseline() const;

 protected:
  float emptyContentHeight() const override;
  float contentPushDown() const override { return markerPush_; }

 private:
  // The push of the last layout: a relayout starts from it, so that nested
  // items are not laid out twice each time.
  float markerPush_ = 0;
  // How far the marker's line reaches above the baseline it stands on.
  float markerAscent() const;
  float emptyLinePush() const;
  int ordinal_ = 1;
  String markerText_;
  std::optional<String> markerContentText_;
  std::shared_ptr<const RenderStyle> markerStyle_;
};

// The text of an inside marker (a bullet is painted as its shape).
class RenderListMarker final : public RenderText {
 public:
  RenderListMarker(std::shared_ptr<const RenderStyle> style, String text)
      : RenderText(nullptr, std::move(style), std::move(text)) {}
  const char* renderName() const override { return "RenderListMarker"; }
  bool isListMarker() const override { return true; }
  // The width a bullet takes in its line (its shape, a pixel less on its
  // start side and an em after it; a disclosure triangle and 0.4 em after
  // it); negative for a counter text, which takes its text's width.
  float symbolWidth() const;
};

// Numbers the list items below root and gives the inside ones their marker
// renderers; returns the renderers it made.
size_t prepareListMarkers(RenderObject* root);

}  // namespace WebCore
