// Ruby: an annotation (rt) set over or under its base text.
//
// RenderRuby is the ruby element's inline box; its children are
// RenderRubyRun boxes, each an atomic inline holding one RenderRubyBase
// (an anonymous block of the base content) and at most one RenderRubyText
// (the rt element's block). A run is as wide as its base, or as its
// annotation less what the annotation may hang over its neighbours; the
// annotation sits outside the run's box, against the base text, over it
// (the right side in vertical text) or under it, and the line grows when
// its leading has no room for it.
//
// Coordinates as for every box (WritingMode.h): the annotation's y is
// negative when it lies before the base in the block direction.
#pragma once

#include <limits>
#include <string>

#include "platform/webengine/RenderBlock.h"

namespace WebCore {

class RenderRubyBase;
class RenderRubyText;

class RenderRuby final : public RenderInline {
 public:
  using RenderInline::RenderInline;
  const char* renderName() const override { return "RenderRuby (inline)"; }
  bool isRuby() const override { return true; }
};

class RenderRubyRun final : public RenderBlock {
 public:
  explicit RenderRubyRun(std::shared_ptr<const RenderStyle> style);
  const char* renderName() const override { return "RenderRubyRun (anonymous)"; }
  bool isRubyRun() const override { return true; }
  bool mapsItself() const override { return true; }
  void mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                           bool useTransforms, TransformState& state) const override;
  RenderRubyBase* rubyBase() const;
  RenderRubyText* rubyText() const;

  void layoutBlock(float containingWidth, float containingHeight) override;
  void computePreferredWidths(float& minWidth, float& maxWidth) const override;
  // How far the annotation reaches past the run's box before and after it
  // in the block direction (0 when it stays inside).
  float annotationBefore() const { return before_; }
  float annotationAfter() const { return after_; }
  // The baseline of the base's first line, from the run's top.
  float baselinePosition() const { return baseline_; }
  // Whether the run has an annotation, and how far the edge of the base's
  // text it stands against (its top over it, its bottom under it) lies
  // from the run's baseline.
  bool hasAnnotation() const;
  float annotationEdgeFromBaseline() const { return edge_ - baseline_; }
  // How far the annotation's baseline (the middle of its box on central
  // baselines) lies from the edge of the base's text it stands against:
  // the annotations of a line's row align on one baseline.
  float annotationBaselineDepth() const;
  // How far below and above the run's baseline the em boxes of its base's
  // texts reach (see EmBoxInsets).
  float baseEmBottomFromBaseline() const { return emBottom_ - baseline_; }
  float baseEmTopFromBaseline() const { return baseline_ - emTop_; }
  // Moves the annotation by dy in the block direction: the runs of one
  // line set their annotations of one side in one row.
  void moveAnnotation(float dy);
  // Where a justified line may add space: one between each two of the
  // base's characters (none where a wider annotation spreads the base),
  // and one after the run when something follows it on the line.
  unsigned expansionOpportunityCount(bool followed) const;
  bool isSpreadByAnnotation() const;
  // A justified line's share of space for a run its annotation does not
  // spread (before: one of its opportunities lies before the base's first
  // character): the run and its base widen with it, the base's characters
  // taking their shares as a line's text does, and an annotation as
  // narrow spreads across them.
  void takeExpansion(float expansion, bool followed, bool before);
  // Whether the base starts with an ideograph (which takes a share of a
  // justified line before it after other content).
  bool baseStartsWithIdeograph() const;
  // In a justified line a base its annotation spreads stands flush with
  // the line's edge when it starts or ends the line (its inset at that end
  // goes to the other), as browsers justify it.
  void alignSpreadBaseWithLineEdge(bool atStart);
  // How far the annotation may hang over each side (0 not at all: over
  // another run; half of a text beside it). Set before the run is laid
  // out; no limit by default.
  void setHangLimits(float before, float after) {
    if (before == hangLimitBefore_ && after == hangLimitAfter_) return;
    hangLimitBefore_ = before, hangLimitAfter_ = after;
    preferredWidthsChangedAt(this);
  }
  // The run's preferred width (its base's and annotation's, measured once)
  // and how far its annotation hangs over each side in it.
  void preferredWidthAndHangs(float& width, float& before, float& after) const;
  // The run's narrowest measure, as browsers take it for a run that may
  // part across lines: its base's first piece under its whole annotation,
  // the hangs as over that piece, and no break after the run but at a
  // space (gluesAfter). False, leaving all as they are, where that is the
  // preferred measure (a run that does not part, a base of one piece).
  bool narrowestWidthAndHangs(float& width, float& before, float& after, bool& gluesAfter) const;
  // At the start or the end of a line an annotation cannot hang past the
  // line's edge: the run widens by the hang it gives up there, except at
  // the end of a line that wraps after it, where the room of its hangs
  // stays after it. Returns the room the line gives.
  float keepAnnotationInsideLine(bool atLineStart, bool atLineEnd, bool wrapsAfter);
  // How far the annotation hangs over its neighbours on the line (less
  // once the line's edges settled it): room a justified line does not
  // share.
  float hangOverNeighbours() const;
  // The hang a run at a line's start gives up (widening its box).
  float hangGivenUpAtLineStart() const { return hangBefore_; }
  // The hang over what follows that a run ending a line gives up: the
  // annotation does not reach past the line's end.
  float hangGivenUpAtLineEnd() const { return hangAfter_; }

 private:
  friend RenderRubyRun* partRubyRun(RenderRubyRun& run, unsigned baseCut, unsigned textCut);
  friend void joinPartedRubyRuns(RenderBlock& block);
  // A long run parted across lines (partRubyRun): its first part measures
  // as the whole run, its later parts as nothing, so that the widths of
  // the content around it stay those of the whole run.
  bool parted_ = false;
  float wholeWidth_ = 0, wholeHangBefore_ = 0, wholeHangAfter_ = 0;
  float wholeNarrowest_ = 0, wholeNarrowestBefore_ = 0, wholeNarrowestAfter_ = 0;
  bool wholeGluesAfter_ = false;
  // The texts of the whole run's base and annotation.
  String wholeBase_, wholeText_;
  float before_ = 0, after_ = 0, baseline_ = 0, edge_ = 0, emTop_ = 0, emBottom_ = 0;
  float marksAway_ = 0;  // the annotation's emphasis marks on its far side
  // How far the annotation's em box lies inside its box on its far side:
  // the line reserves room for that box.
  float emInset_ = 0;
  float hangLimitBefore_ = std::numeric_limits<float>::infinity();
  float hangLimitAfter_ = std::numeric_limits<float>::infinity();
  float hangBefore_ = 0, hangAfter_ = 0;  // the hangs taken
  bool baseSpread_ = false;               // the base laid out across its wider annotation
};

class RenderRubyBase final : public RenderBlock {
 public:
  explicit RenderRubyBase(std::shared_ptr<const RenderStyle> style);
  const char* renderName() const override { return "RenderRubyBase (anonymous)"; }
  bool isRubyBase() const override { return true; }
  bool mapsItself() const override { return true; }
  void mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                           bool useTransforms, TransformState& state) const override;
};

class RenderRubyText final : public RenderBlock {
 public:
  using RenderBlock::RenderBlock;
  const char* renderName() const override { return "RenderRubyText"; }
  bool isRubyText() const override { return true; }
  bool mapsItself() const override { return true; }
  void mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                           bool useTransforms, TransformState& state) const override;
};

// The ruby boxes map a point towards an ancestor through the render hook
// (which picks the next box: the containing block under flipped blocks),
// or through their parent without one.
void mapRubyBoxToContainer(const RenderBox& box, const RenderBoxModelObject* repaintContainer,
                           bool fixed, bool useTransforms, TransformState& state);

// Whether the annotations of a ruby of that style lie on the line's over
// side (its right in vertical text), as ruby-position says.
bool rubyAnnotationIsOver(const RenderStyle& rubyStyle);
// Whether the annotations of a ruby of that style lie before its base in
// the block direction (over in horizontal and vertical-rl text, under in
// vertical-lr text).
bool rubyAnnotationIsBefore(const RenderStyle& rubyStyle);

// Groups a ruby's children into runs: the content up to each rt becomes a
// run's base, the rt its annotation. Returns the renderers made.
size_t buildRubyRuns(RenderRuby& ruby);

// The text of the run's base as its lines hold it (an atomic box in it
// standing as U+FFFC), without the white space at its ends: a line breaks
// before and after the run as that text breaks with the text around it.
std::u16string rubyBaseText(const RenderRubyRun& run);

// A run whose base or annotation is long parts across lines, as browsers
// part it: the run keeps the first pieces of both texts, a later part (a
// run of its own after it) the rest. Only a run of one plain text in its
// base (and one in its annotation, if it has one) parts, when its base has
// 5 characters or more or its annotation 9 or more, and its ruby wraps.
bool rubyRunMayPart(const RenderRubyRun& run);
// Where a run that may part does to fit room, in the units of its laid-out
// texts: the wider of its base and annotation at its last break that fits
// room, the other at its last break within the same share of its own width
// (its first at least; a base that would go whole keeps its last piece,
// the annotation then taking the base's share); where the other's piece
// does not fit, the wider's piece before, the other's share with it, even
// where that does not fit (an annotation then reaching past the line) as
// long as the base's piece fits; with firstAtLeast, where none fits, the
// wider's first piece (reaching past the line). False when there is none,
// or when the base would leave nothing to a later part.
bool rubyRunPartition(const RenderRubyRun& run, float room, unsigned& baseCut, unsigned& textCut,
                      bool firstAtLeast);
// Parts the run there; returns the later part, laid out on its own.
RenderRubyRun* partRubyRun(RenderRubyRun& run, unsigned baseCut, unsigned textCut);
// Joins the parted runs among a block's inline content into whole runs
// again, before it lays its lines out anew.
void joinPartedRubyRuns(RenderBlock& block);

// Whether o lies in an annotation's own lines (not in a block of its own
// inside one): there a forced break (a br or a preserved newline) breaks
// nothing and takes the room of a space, since an annotation is one line.
bool isInRubyText(const RenderObject* o);

}  // namespace WebCore
