// The inline layout of a block: white-space processing, measuring, the
// greedy line breaker, per-line bidi reordering, text-align and
// justification, and vertical alignment in line boxes.
//
// The paragraph: the block's inline content flattened into one UTF-16
// string (texts after white-space processing, U+FFFC for each atomic
// inline, "\n" for each forced break), with items that say which renderer
// each range came from. Lines are ranges of that string.
#include <pango/pango.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/webengine/BreakAll.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/HookPoints.h"
#include "platform/webengine/LayoutUnits.h"
#include "platform/webengine/Node.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderCombineText.h"
#include "platform/webengine/RenderImage.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderRuby.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/VerticalText.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

namespace {

// A line holds what is up to one layout unit (1/64 px) wider than its room,
// as browsers fit it: advances come in those units, so content that fills
// the line to the unit still fits there.
constexpr float kLineSlack = 1.0f / 64;

enum class ItemKind { Text, Open, Close, Atomic, Break, OutOfFlow };

struct Item {
  ItemKind kind;
  RenderObject* object;
  unsigned start, end;  // paragraph range
};

// Whether a style gives a box a margin on any side (auto being none).
bool hasAnyMargin(const RenderStyle& s) {
  for (CSSPropertyID id : {CSSPropertyMarginTop, CSSPropertyMarginRight, CSSPropertyMarginBottom,
                           CSSPropertyMarginLeft})
    if (s.length(id).isNonZero()) return true;
  return false;
}

// Where a box sits against its baseline.
struct Extent {
  float baseline, ascent, descent, top, bottom;
};

// A leaf of one line: a piece of a text, an atomic inline or a break.
struct Leaf {
  const Item* item;
  unsigned start, end;  // paragraph range
  unsigned char level;
  float width;
  InlineBox* box = nullptr;
  BidiRun run = {};
  bool hyphen = false;
  float trailing = 0;  // room kept after an atomic box (in the width, not the box)
  // Preserved spaces that end a wrapped line: they hang past its end, out
  // of its alignment and justification.
  bool hangs = false;
  // Preserved spaces before a forced break or the paragraph's end: they
  // stay on the line but take no share of its justification.
  bool unspread = false;
  float edges = 0;  // the inline edges before its first unit (in the width)
};

// One unit in the case the transform asks for, by the simple case
// mappings (the text keeps its length).
UChar transformUnit(UChar c, ETextTransform t, bool wordStart) {
  switch (t) {
    case ETextTransform::Uppercase:
      return static_cast<UChar>(u_toupper(c));
    case ETextTransform::Lowercase:
      return static_cast<UChar>(u_tolower(c));
    case ETextTransform::Capitalize:
      return wordStart ? static_cast<UChar>(u_totitle(c)) : c;
    default:
      return c;
  }
}

// Whether emphasis marks on that side lie before the text in the block
// direction: the line's over side is the right one in vertical text.
bool emphasisIsBefore(const RenderStyle& style, TextEmphasisPosition position) {
  const bool over = position == TextEmphasisPosition::Over;
  return style.writingMode() == EWritingMode::VerticalLr ? !over : over;
}

// A line height given as a number times the font size lands on the 1/64 px
// grid of layout units, so that long runs of lines add up alike. As in the
// reference engine, the font size is first rounded to the grid, and the
// product (in single precision) is then cut down to it: 1.25 x 18.72 px is
// 1198/64 x 1.25 = 1497.5/64, so 1497/64 px.
static float onLayoutUnitGrid(float number, float size) {
  const float sizeUnits = std::round(size * 64);
  return std::floor(sizeUnits * number) / 64;
}

float lineHeightFor(const RenderStyle& style, const FontMetrics& metrics) {
  const Length& lh = style.lineHeight();
  const float size = std::min(style.fontSize(), kMaxFontSize);
  switch (lh.type) {
    // A length, and a percentage (a length once computed), rounded to
    // the grid.
    case Length::Fixed:
      return clampLength(std::round(lh.value * 64) / 64);
    case Length::Number:
      return clampLength(onLayoutUnitGrid(lh.value, size));
    case Length::Percent:
      return clampLength(std::round((lh.value * size / 100 + lh.offset) * 64) / 64);
    default:
      return static_cast<float>(metrics.lineSpacing());
  }
}

bool takesRoomOfItsOwn(UChar c);

class LineLayout {
 public:
  LineLayout(RenderBlock& block, std::vector<std::unique_ptr<RootInlineBox>>& lines)
      : block_(block), lines_(lines) {
    Document* document = block.node() ? block.node()->document() : nullptr;
    for (RenderObject* o = &block; !document && o; o = o->parent())
      if (o->node()) document = o->node()->document();
    hook_ = document ? document->renderHelper() : nullptr;
    options_ = document ? document->languageOptions() : nullptr;
  }

  const Font& fontFor(const RenderStyle& style) {
    auto it = fonts_.find(&style);
    if (it != fonts_.end()) return it->second;
    return fonts_.emplace(&style, Font(FontDescription::fromStyle(style))).first->second;
  }

  void collect();
  void run(float& height);
  void measure();
  void placeTab(unsigned i, float x, bool firstLine);
  void setRubyHangSides();
  // Lets lines break before and after each atomic inline.
  void breakAroundAtomicInlines();
  // Gives the start edges of the inlines going on past the paragraph's end
  // (around a block they hold) a line of their own after its last one.
  void moveContinuingEdgesToOwnLine();
  void finish(float height, float& y);
  float leadingBelowLastLine() const { return leadingAbove_; }

 private:
  // Whether the line from start, broken at end in width, parts a ruby
  // run (rubyPart_ says which and where).
  bool findRubyPart(unsigned start, unsigned end, float width);
  // The breaks, bidi levels and the paragraph's end state, from its units.
  void prepareBreaks();
  // Takes the paragraph's items anew once the run at unit `at` parted (its
  // later part follows it at at + 1), to go on with the line from start:
  // the lines before keep their boxes, the floats and positioned boxes
  // met so far stay met, and of the atomic boxes only the parts are laid
  // out again.
  void reprepare(unsigned at, unsigned start, std::vector<const RenderObject*> parted);
  void collapseText(RenderText& text);
  bool segmentBreakGoes(const RenderText& text, unsigned at, const String& out) const;
  float widthOf(unsigned from, unsigned to) const;
  // Where the line from start ends (the floats met after that handed on).
  unsigned breakLine(unsigned start, float available, bool& hyphenated);
  // text-wrap: balance: the width each line is broken in for the lines to
  // come out even (empty: none).
  // Floats beside the paragraph count where they narrow every line alike
  // (lines estimated a strut high each).
  std::vector<float> balancedWidths(float contentWidth, float indent, float strut);
  // While set, breakLineAt notes each place where the line could end within
  // its width, with the width it would take there and whether it ends at a
  // soft hyphen.
  struct LineEnd {
    unsigned end;
    float width;
    bool hyphen = false;
  };
  std::vector<LineEnd>* ends_ = nullptr;
  unsigned breakLineAt(unsigned start, float available, bool& hyphenated);
  // Whether a break before unit b cuts a cluster the shaper made of units
  // on both sides of it (a ligature over a soft hyphen, as in "of-fice"),
  // or, with pairs, two letters of simple text it kerned:
  // then [from, to) are the units of the word it cuts, of one text, from
  // the line's start on.
  bool cutsCluster(unsigned b, unsigned lineStart, bool firstLine, bool pairs, unsigned& from,
                   unsigned& to);
  // Whether the shaper gave unit k of simple text another advance than
  // the character takes alone, for the unit after it (a kerning pair).
  bool shapedWithNext(unsigned k, bool firstLine);
  // Units [from, to) of one text shaped alone, as they stand on their side
  // of such a cut, in the style of the first line or not.
  ShapedText shapeCutPiece(unsigned from, unsigned to, bool firstLine);
  // Units [from, to) of texts that shape together (those of items_ from
  // firstItem on), each text that starts inside a cluster of the others
  // shaped apart.
  ShapedText shapeRun(const Font& font, unsigned from, unsigned to, size_t firstItem);
  // The combining marks that begin a text and stand over the last letter
  // of the text before, which draws them (ShapedText::marksAfter).
  void noteMarksAcrossTexts();
  // Whether the cluster of unit i goes on after it: the units after it that
  // take room of their own were given none.
  bool clusterGoesOn(unsigned i) const;
  // How much wider the units [from, to) before a cut are shaped alone
  // (a cut between a pair only where the line may need it: near).
  float cutPieceGrowth(unsigned b, unsigned lineStart, bool firstLine, bool near);
  // The font size of the text of unit i (0 for other units).
  float fontSizeAt(unsigned i) const {
    const Item* item = itemAt_[i];
    return item && item->kind == ItemKind::Text ? item->object->style().fontSize() : 0;
  }
  // Takes the advances of units [from, to) shaped alone, for the line's
  // measures and for its boxes' drawing.
  void reshapeCutPiece(unsigned from, unsigned to, bool firstLine);
  // Where the line being broken starts from its content box's start edge
  // (its text indent), and whether it is the block's first line: tabs reach
  // their stops from there.
  float lineOrigin_ = 0;
  bool breakingFirstLine_ = false;
  // The text indent of the line being laid out.
  float lineIndent_ = 0;
  struct Line;
  void buildLine(unsigned start, unsigned end, bool hyphenated, bool firstLine, float& y);
  bool collectLeaves(Line& line);
  void makeBoxes(Line& line);
  void orderLeaves(Line& line);
  void alignLine(Line& line);
  void justifyLine(Line& line, float available, float& totalWidth);
  float spreadAnnotationLine(Line& line, float available, float& totalWidth);
  struct ContentReach {
    float boxTop = 0, textTop = 0, bottom = 0;
    bool any = false;
    bool marksUnder = false;  // emphasis marks under a text
  };
  ContentReach contentReach(const Line& line, bool firstLine);
  float roomBelowText(const Line& line, bool firstLine);
  float textTop(const Line& line, bool firstLine);
  std::pair<float, float> emInsets(const Leaf& leaf, bool firstLine);
  void measureLine(Line& line);
  void placeBoxes(Line& line, float y, float baselineY);
  void placeFlowBoxes(Line& line, float baselineY);
  // Whether the inline of that box, or one around it, isolates and holds
  // nothing on the line.
  bool inEmptyIsolate(const Line& line, const InlineFlowBox* flow) const;
  // A box's extent and baseline on its line. own: the reach above and below
  // its baseline to align it by, in place of its font's (a quirks-mode
  // inline that counts for nothing aligns by what it holds); unshifted: it
  // stays on its parent's baseline whatever its vertical-align (but top
  // and bottom).
  Extent boxExtent(const InlineBox* box, float parentBaseline, const RenderStyle* parentStyle,
                   bool firstLine, const std::pair<float, float>* own = nullptr,
                   bool unshifted = false);
  bool canBreakBefore(unsigned i, float lineWidth, float available);
  // Whether the white space of the nearest element holding the units
  // before and at i lets a line wrap between them (wrapsAfter: the unit
  // at i's own).
  bool wrapsBetween(unsigned i, bool wrapsAfter) const;
  void addBreakAllOpportunities(std::u16string_view text);
  // Whether the line may break before the collapsible spaces that end at
  // unit i, though they keep their text on one line: the text before them
  // wraps (the spaces after a wrapping inline in a nowrap block), as
  // browsers break.
  bool wrapsBeforeSpaces(unsigned i) const;
  // Whether unit i starts a text that wraps whose own leading white space
  // collapsed into the space before it: the line may break there, after a
  // space of text that does not wrap, as browsers break.
  bool followsCollapsedSpace(unsigned i) const;
  // Whether a line may break before unit i without splitting a character
  // (a surrogate pair, a base and its marks): a letter that a ligature took
  // starts one (the ligature is cut there).
  // (break-all breaks inside conjuncts, by characters and their marks.)
  bool isCharacterStart(unsigned i, bool conjunctsWhole = true) const {
    return i < para_.size() && !U16_IS_TRAIL(para_[i]) && i < graphemeStart_.size() &&
           (graphemeStart_[i] == 1 || (graphemeStart_[i] == 2 && !conjunctsWhole)) &&
           (advance_[i] != 0 || takesRoomOfItsOwn(para_[i]));
  }
  // word-break and overflow-wrap of the text of unit i.
  bool breaksAll(unsigned i) const;
  bool keepsAll(unsigned i) const;
  bool breaksAnywhere(unsigned i) const;
  // Whether a soft hyphen in the text of unit i may break its line.
  bool hyphenates(unsigned i) const;
  // The paragraph's breaks, each text's by its line-break and language (the
  // text before a break decides it).
  std::vector<uint8_t> lineBreakOpportunitiesByMode(std::u16string_view text) const;
  // The breaks before and after each ruby run, as its base's text breaks
  // with the text around it.
  void breakAroundRubyBases(std::u16string_view text);
  bool wrapsAnywhere(unsigned i) const;
  // Whether unit i follows a letter of text that does not wrap, in a block
  // whose overflow-wrap (or word-break: break-word) cuts words.
  bool goesOnFromUnwrapped(unsigned i) const;
  const RenderStyle& styleOf(const RenderObject* o, bool firstLine) const {
    return firstLine ? o->firstLineStyle() : o->style();
  }

  RenderBlock& block_;
  std::vector<std::unique_ptr<RootInlineBox>>& lines_;
  RenderHelper* hook_ = nullptr;
  const LanguageOptions* options_ = nullptr;
  std::map<const RenderStyle*, Font> fonts_;
  // The advance of a character shaped alone, by font.
  std::map<std::pair<const Font*, UChar>, float> aloneAdvances_;
  std::vector<Item> items_;
  String para_;
  std::vector<float> advance_;          // per paragraph unit
  std::vector<uint8_t> graphemeStart_;  // per paragraph unit: 1 where a character starts
  std::vector<float> edgeBefore_;       // inline start edges before each unit
  // The part of edgeBefore_ that ends inlines with content before the
  // unit: it stays on a line that ends there.
  std::vector<float> closeBefore_;
  // The part that empty inlines there put: they stay on a line that ends
  // there too, past its end if need be (they do not count where it may
  // end).
  std::vector<float> emptyBefore_;
  // Per line, the room of the inline edges on each piece's left and right
  // (kept so that each line reuses them).
  std::vector<float> leftRoom_, rightRoom_;
  // Whether unit i is a space that collapses.
  bool collapsibleSpaceAt(unsigned i) const {
    return para_[i] == ' ' && itemAt_[i] &&
           collapsesSpaces(itemAt_[i]->object->style().whiteSpace());
  }
  // The edges before unit i that a line starting at lineStart counts there.
  float edgesOnLine(unsigned i, unsigned lineStart) const {
    return edgeBefore_[i] - (i == lineStart ? closeBefore_[i] + emptyBefore_[i] : 0);
  }
  std::vector<const Item*> itemAt_;  // the text/atomic/break item of each unit
  std::vector<uint8_t> breaks_;      // opportunities (size + 1)
  // An opportunity that white space does not take away (a wbr's).
  static constexpr uint8_t kBreakInAnyWhiteSpace = 3;
  std::vector<uint8_t> wrap_;  // whether the unit's text wraps
  std::vector<uint8_t> levels_;
  // The override each unit stands under (empty where none is): its text is
  // shaped in the override's direction.
  std::vector<uint8_t> overrides_;
  // Where inlines of a unicode-bidi open and close, in order: text is
  // shaped apart on each side (nothing kerns across), and the shaper sees
  // no text across those that isolate (letters do not join there), as in
  // browsers.
  std::vector<unsigned> bidiCuts_, isolationCuts_;
  bool isolationCutAt(unsigned i) const {
    return std::binary_search(isolationCuts_.begin(), isolationCuts_.end(), i);
  }
  // The bidi controls of the paragraph's inlines (and the block's
  // override), and whether they may turn any text.
  BidiControls controls_;
  bool controlsTurn_ = false;
  void collectBidiContexts();
  const uint8_t* overridesFrom(unsigned i) const {
    return i < overrides_.size() ? overrides_.data() + i : nullptr;
  }
  // Units [from, to) of the paragraph shaped in font, with the text around
  // them up to the nearest isolation edges as context.
  ShapedText shapeUnits(const Font& font, unsigned from, unsigned to);
  bool rtl_ = false;  // the base direction of the paragraph (of the line being built)
  // Of a plaintext block with right-to-left text: each bidi paragraph's
  // first unit and direction.
  ParagraphDirections directions_;
  bool lastWasSpace_ = true;
  bool inAnnotation_ = false;  // forced breaks are spaces there
  // A long ruby run that a line leaves for the next (or that is too wide
  // for the line it starts) parts there, as browsers part it: its first
  // part stays on the line, its later part starts the next. Each part
  // takes the paragraph's items anew: past kMostRubyParts in a paragraph,
  // long runs go on whole to the next line (a page of thousands of them
  // is laid out in time).
  struct RubyPart {
    RenderRubyRun* run = nullptr;
    unsigned unit = 0, baseCut = 0, textCut = 0;
  };
  static constexpr unsigned kMostRubyParts = 200;
  unsigned rubyParts_ = 0;
  bool anyRunMayPart_ = false;  // (set by measure())
  RubyPart rubyPart_;
  // While the items are taken anew after a part: the boxes of the lines
  // built stay, texts before remeasureFrom_ keep their shaping, and only
  // the atomic boxes in relayout_ are laid out again.
  bool keepBoxes_ = false;
  unsigned remeasureFrom_ = 0;
  std::vector<const RenderObject*> relayout_;
  bool anyRtl_ = false;
  // Whether an inline of the paragraph is of direction rtl.
  bool rtlInline_ = false;
  // The lowest level of the isolation controls before each unit (255 for
  // none; empty when the paragraph holds no isolation).
  std::vector<uint8_t> controlLevels_;
  // Whether the paragraph ends with a line that holds only the start of an
  // inline with margins, borders or padding along the line (after its last
  // forced break, or as its only content), and from which unit that line's
  // inlines count.
  bool edgeLineAtEnd_ = false;
  // The start edges, at the paragraph's end, of inlines that go on past it
  // around a block they hold, and whether the line breaking last asked to
  // end the paragraph left them no room: they then make a line of their own
  // (where the block would have been), as browsers break before the block.
  float continuingEdgesAtEnd_ = 0;
  bool continuingEdgesWrap_ = false;
  // Per paragraph unit (size + 1, made when first asked): whether an
  // inline that opened before the unit is still open there, so that a line
  // starting there goes on inside that inline's box.
  std::vector<uint8_t> insideInline_;
  bool startsInsideInline(unsigned at);
  std::vector<unsigned> shapingRuns();
  unsigned edgeLineFrom_ = 0;
  bool hasInlineEdges(const RenderObject* inlineObject) const;
  // Whether the inline that opens at item open holds text before unit end
  // (spaces a line ends with too).
  bool holdsTextBefore(const Item& open, unsigned end) const;
  // The edge an open item (margin, border and padding on the start side) or
  // a close item (on the end side) puts before its unit: the left and the
  // right side of a left-to-right inline, the right and the left of a
  // right-to-left one.
  float itemEdge(const Item& item) const;
  bool edgeIsLeft(const Item& item) const;
  // Whether item k's edge stays on the line that ends at its unit: an
  // inline's end after its content, or either edge of an inline empty
  // there, unless a forced break ends the line (an empty inline after it
  // starts the next one) or it lies in an inline that opens there with
  // content (that one starts the next line, and it with it). Found for
  // every item at once by markEdgesStayingBefore.
  bool staysOnLineBefore(size_t k) const { return staysBefore_[k] != kGoesOn; }
  // Whether open item k starts, at the paragraph's end, a part of an inline
  // that goes on past it around a block it holds (its edges held on the
  // paragraph's last line, with the empty inlines there).
  bool continuesPastParagraph(size_t k) const {
    const Item& item = items_[k];
    return item.kind == ItemKind::Open && item.start == para_.size() &&
           item.object->isSplitInlinePart() && item.object->hasNextPart() &&
           staysBefore_[k] == kEmptyHere;
  }
  // Whether item k closes an inline after content of its own (not one
  // empty at its unit).
  bool closesContent(size_t k) const { return staysBefore_[k] == kEndsContent; }
  void markEdgesStayingBefore();
  enum : uint8_t { kGoesOn, kEndsContent, kEmptyHere };
  std::vector<uint8_t> staysBefore_;  // per item
  // The first item that starts at or after unit at (items stand in
  // paragraph order, their starts and ends rising): a line looks only at
  // its own, so that a long paragraph is not laid out in quadratic time.
  size_t firstItemFrom(unsigned at) const {
    return static_cast<size_t>(
        std::lower_bound(items_.begin(), items_.end(), at,
                         [](const Item& item, unsigned u) { return item.start < u; }) -
        items_.begin());
  }
  // The edges at and after the end of a line's last piece that it holds.
  float trailingEdges(const Line& line) const;
  template <typename Visit>
  void forTrailingEdges(const Line& line, Visit&& visit) const;
  // Where the inline edges of a line holding right-to-left content stand:
  // the room on each piece's left and right, and at the line's end.
  void placeEdgesVisually(const Line& line, std::vector<float>& left, std::vector<float>& right,
                          float& lineEnd) const;
  // The inline start and end edges the items before item k at its own
  // unit add there (summed once, by measure).
  float edgesBeforeItem(size_t k) const { return itemEdgesBefore_[k]; }
  std::vector<float> itemEdgesBefore_;  // per item
  // Floats of this paragraph: placed beside the lines they were met on
  // (or below, when they do not fit there) in the block formatting
  // context's list, which narrows these lines and those of later blocks.
  // How far the floats of one side reach into the content box over [y,
  // bottom) (at y when bottom is not below it).
  float floatEdge(float y, float bottom, bool right) const;
  // What the floats of both sides take from the content box over [y, bottom).
  float floatEdges(float y, float bottom) const {
    return floatEdge(y, bottom, false) + floatEdge(y, bottom, true);
  }
  float belowFloats(unsigned start, unsigned end, float y, float bottom, float available) const;
  // The nearest float bottom below y beside [y, bottom) (y when none).
  float nextFloatBottom(float y, float bottom) const;
  void placeFloat(RenderBox* box, float y);
  // Floats met before any content of the line (leading) are placed at
  // once, where they fit at or below its top, as browsers place them.
  // With edges, used leaves out the inline edges at the floats' position,
  // and each float counts those that stand before it and those of the
  // inlines that close right after it (it fits only with them).
  void meetFloats(unsigned at, float used, float& available, bool leading = false,
                  bool edges = false);
  struct EdgesAround {
    float before = 0, after = 0;
  };
  std::unordered_map<const RenderObject*, EdgesAround> edgesAroundFloats(unsigned at) const;
  // The floats a line met after the break that ends it go back to the
  // next line, as browsers hand them on: those past the break, and those
  // at it inside an inline that opens there (only spaces, the ends of
  // inlines and floats trail a line).
  void deferFloatsAfterBreak(unsigned end);
  std::map<unsigned, std::vector<RenderBox*>> floatsAt_;
  std::vector<RenderBox*> pendingFloats_;
  // The floats a line met (at its start and in breakLine), in order: where,
  // and for those placed on the line how many floats the context held
  // before (else pending), and by how much it narrowed the line.
  struct MetFloat {
    unsigned at;
    RenderBox* box;
    size_t floatsBefore;
    bool placed;
    float narrowed = 0;
    // Met after inline edges on the line (an inline's padding before it):
    // it stands on the line, as one met after the line's start does.
    bool afterEdges = false;
  };
  std::vector<MetFloat> metFloats_;
  bool trackFloats_ = false;
  // Puts a float a line met back to be met again (out of the pending ones
  // when it was pending).
  void meetAgain(const MetFloat& met);
  // Whether the line from start placed the float on itself: met after its
  // start or after inline edges there.
  static bool placedOnLine(const MetFloat& met, unsigned start) {
    return met.placed && (met.at > start || met.afterEdges);
  }
  // Takes the floats the line placed on itself out of the context, to be
  // met again (the line goes below the floats that narrowed it).
  void unplaceFloatsAfter(unsigned start);
  // Where the positioned boxes met on the lines would stand in the flow:
  // the inline offset of their place on the line, the line's top, and the
  // line's bottom when content stands before them on it (else its top).
  struct StaticPlace {
    float x, top, below;
    bool atWrap;  // at the end of a line that wraps there
    bool rtl;     // the direction of the place
  };
  std::map<const Item*, StaticPlace> staticPlaces_;
  void placeOutOfFlowOnLine(const Line& line);
  float lineY_ = 0, lineLeft_ = 0, lineAvailable_ = 0;
  // The bottom of the line's strut, over which floats narrow it.
  float lineStrutBottom_ = 0;
  // The leading the line before leaves below its content: an annotation
  // over the next line may reach into it before that line grows.
  float leadingAbove_ = 0;
  // How far the line before's annotations under it reach past its bottom:
  // into this line's room above its content before this line grows.
  float annotationBelow_ = 0;
};

namespace {
bool hangsAtWrap(UChar c, EWhiteSpace whiteSpace);
}  // namespace

// Where a line of [start, end) goes when it is too wide for the band the
// floats leave at y: the next float bottom (y when it fits, or no float
// narrows the band). A block that does not wrap its lines keeps them beside
// the floats, as browsers do: its lines are as wide below them; only where
// floats of both sides overlap over the line's height (one starting below
// its top) is there no band at all, and its line goes below them too.
float LineLayout::belowFloats(unsigned start, unsigned end, float y, float bottom,
                              float available) const {
  if (!wraps(block_.style().whiteSpace())) {
    const float left = floatEdge(y, bottom, false), right = floatEdge(y, bottom, true);
    const bool noBand = left > 0 && right > 0 && left + right > block_.contentWidth() + kLineSlack;
    return noBand ? nextFloatBottom(y, bottom) : y;
  }
  // (A content box of no width is no narrower beside the floats.)
  if (floatEdges(y, bottom) <= 0 || block_.contentWidth() <= 0) return y;
  // (Its trailing spaces hang: those that collapse, and the spaces and tabs
  // that pre-wrap keeps.)
  auto hangs = [&](unsigned i) {
    if (!itemAt_[i] || itemAt_[i]->kind != ItemKind::Text) return false;
    const EWhiteSpace whiteSpace = itemAt_[i]->object->style().whiteSpace();
    return collapsibleSpaceAt(i) || (wraps(whiteSpace) && hangsAtWrap(para_[i], whiteSpace));
  };
  unsigned visibleEnd = end;
  while (visibleEnd > start && (para_[visibleEnd - 1] == '\n' || hangs(visibleEnd - 1)))
    --visibleEnd;
  // The end edges of the inlines that close after the line's last piece
  // stay on it (the edges do not hang).
  float width = widthOf(start, visibleEnd);
  for (unsigned i = std::max(visibleEnd, start + 1); i <= end && i < closeBefore_.size(); ++i)
    width += closeBefore_[i];
  if (width <= available + kLineSlack) return y;
  return nextFloatBottom(y, bottom);
}

float LineLayout::nextFloatBottom(float y, float bottom) const {
  const FloatPoint origin = block_.floatOrigin();
  const float next =
      block_.floatingObjects()->nextBottomBelow(origin.y + y, origin.y + bottom) - origin.y;
  return std::isfinite(next) && next > y ? next : y;
}

float LineLayout::floatEdge(float y, float bottom, bool right) const {
  const FloatingObjects* floats = block_.floatingObjects();
  if (!floats || floats->empty()) return 0;
  const FloatPoint origin = block_.floatOrigin();
  const float left = origin.x + block_.borders().left + block_.paddingBox().left;
  const float at = origin.y + y, below = origin.y + bottom;
  if (right) {
    const float end = left + block_.contentWidth();
    return std::max(0.0f, end - floats->rightOffset(at, below, end));
  }
  return std::max(0.0f, floats->leftOffset(at, below, left) - left);
}

void LineLayout::placeFloat(RenderBox* box, float y) {
  if (!block_.placeFloat(box, y)) {
    box->setX(block_.borders().left + block_.paddingBox().left + box->margins().left);
    box->setY(y + box->margins().top);
  }
}

std::unordered_map<const RenderObject*, LineLayout::EdgesAround> LineLayout::edgesAroundFloats(
    unsigned at) const {
  // One pass each way over the items at the position, however many floats
  // stand there: the edges before each item, and those of the inlines that
  // close right after it (past other floats and positioned boxes, up to an
  // inline's start or content).
  const size_t from = firstItemFrom(at);
  size_t to = from;
  while (to < items_.size() && items_[to].start == at) ++to;
  std::vector<float> before(to - from, 0.0f);
  float sum = 0;
  for (size_t k = from; k < to; ++k) {
    before[k - from] = sum;
    if (items_[k].kind == ItemKind::Open || items_[k].kind == ItemKind::Close)
      sum += itemEdge(items_[k]);
  }
  std::unordered_map<const RenderObject*, EdgesAround> around;
  float after = 0;
  for (size_t k = to; k-- > from;) {
    if (items_[k].kind == ItemKind::OutOfFlow) around[items_[k].object] = {before[k - from], after};
    if (items_[k].kind == ItemKind::Close)
      after += itemEdge(items_[k]);
    else if (items_[k].kind != ItemKind::OutOfFlow)
      after = 0;
  }
  return around;
}

// The floats at a paragraph position: laid out, and placed on the current
// line when they fit beside what it holds (used), else after it.
void LineLayout::meetFloats(unsigned at, float used, float& available, bool leading, bool edges) {
  auto it = floatsAt_.find(at);
  if (it == floatsAt_.end()) return;
  const float cw = block_.contentWidth();
  std::unordered_map<const RenderObject*, EdgesAround> around;
  // (At a line's start they say whether inline edges stand before it.)
  if (edges) around = edgesAroundFloats(at);
  for (RenderBox* box : it->second) {
    if (box->isRenderBlock() && box->hasOtherWritingModeThanHolder())
      static_cast<RenderBlock*>(box)->layoutInOwnWritingMode(cw, block_.percentHeightBase());
    else if (box->isRenderBlock())
      static_cast<RenderBlock*>(box)->layoutBlock(cw, block_.percentHeightBase());
    else if (box->isReplaced())
      static_cast<RenderReplaced*>(box)->layoutReplaced(cw, block_.percentHeightBase());
    const float width = box->width() + box->margins().left + box->margins().right;
    const auto edgesOf = around.find(box);
    const EdgesAround beside = edgesOf != around.end() ? edgesOf->second : EdgesAround{};
    const float room = available - used - beside.before - beside.after;
    // (Inline edges before it are content of the line: at its start a float
    // that does not fit beside them goes below it.)
    const bool first = leading && beside.before <= 0;
    // After content on the line, a float that its clearance would move
    // below the line's top goes below the line, as browsers place it.
    const FloatingObjects* placed = block_.floatingObjects();
    const EClear clear = box->style().clear();
    const bool cleared = !leading && clear != EClear::None && placed && !placed->empty() &&
                         placed->clearance(clear) - block_.floatOrigin().y > lineY_ + 0.01f;
    if (pendingFloats_.empty() && !cleared && (first || width <= room + kLineSlack)) {
      // The line narrows by what the float takes beside it: nothing when
      // it went below the line's top (clearing the float before it).
      const float before = floatEdges(lineY_, lineStrutBottom_);
      const FloatingObjects* floats = block_.floatingObjects();
      if (trackFloats_) metFloats_.push_back({at, box, floats ? floats->size() : 0, true});
      placeFloat(box, lineY_);
      if (trackFloats_ && (!floats || floats->size() == metFloats_.back().floatsBefore))
        metFloats_.back().placed = false;  // the context is full: set in place, not listed
      const float narrowed = floatEdges(lineY_, lineStrutBottom_) - before;
      if (trackFloats_) {
        metFloats_.back().narrowed = narrowed;
        metFloats_.back().afterEdges = beside.before > 0;
      }
      available -= narrowed;
    } else {
      if (trackFloats_) metFloats_.push_back({at, box, 0, false});
      pendingFloats_.push_back(box);
    }
  }
  floatsAt_.erase(it);
}

void LineLayout::deferFloatsAfterBreak(unsigned end) {
  if (end >= para_.size()) return;
  // Whether the float at the break lies in an inline that opens there and
  // goes on past it (one that closes there trails the line, float and all).
  auto opensBefore = [&](const MetFloat& met) {
    std::vector<const RenderObject*> open;
    size_t k = firstItemFrom(met.at);
    for (; k < items_.size() && items_[k].start == met.at && items_[k].object != met.box; ++k) {
      if (items_[k].kind == ItemKind::Open)
        open.push_back(items_[k].object);
      else if (items_[k].kind == ItemKind::Close)
        open.erase(std::remove(open.begin(), open.end(), items_[k].object), open.end());
    }
    for (; k < items_.size() && !open.empty(); ++k) {
      if (items_[k].kind != ItemKind::Close) continue;
      const auto it = std::find(open.begin(), open.end(), items_[k].object);
      if (it == open.end()) continue;
      if (items_[k].start > met.at) return true;
      open.erase(it);
    }
    return false;
  };
  size_t from = 0;
  while (
      from < metFloats_.size() &&
      !(metFloats_[from].at > end || (metFloats_[from].at == end && opensBefore(metFloats_[from]))))
    ++from;
  if (from == metFloats_.size()) return;
  FloatingObjects* floats = block_.floatingObjects();
  for (size_t k = from; k < metFloats_.size(); ++k) {
    const MetFloat& met = metFloats_[k];
    if (met.placed && floats) {
      floats->truncate(met.floatsBefore);
      break;
    }
  }
  for (size_t k = from; k < metFloats_.size(); ++k) meetAgain(metFloats_[k]);
  metFloats_.resize(from);
}

void LineLayout::unplaceFloatsAfter(unsigned start) {
  size_t from = 0;
  while (from < metFloats_.size() && !placedOnLine(metFloats_[from], start)) ++from;
  if (from == metFloats_.size()) return;
  if (FloatingObjects* floats = block_.floatingObjects())
    floats->truncate(metFloats_[from].floatsBefore);
  // (Undoing the break meets them again where the line goes.)
  for (size_t k = from; k < metFloats_.size(); ++k) metFloats_[k].placed = false;
}

void LineLayout::meetAgain(const MetFloat& met) {
  if (!met.placed)
    pendingFloats_.erase(std::remove(pendingFloats_.begin(), pendingFloats_.end(), met.box),
                         pendingFloats_.end());
  floatsAt_[met.at].push_back(met.box);
}

namespace {

bool isCollapsibleSpace(UChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

// Collapsible white space from the unit at of text on that holds a segment
// break (a line feed) goes wholly where a zero width space stands just
// before or after it, as browsers transform segment breaks (what follows is
// looked for across inline edges in the texts after it), and where the line
// so far holds only kept spaces (after the paragraph's start or a line
// break) and the break is in this text: browsers drop it, where one after
// other content becomes a space. out: the text's units collapsed so far.
bool LineLayout::segmentBreakGoes(const RenderText& text, unsigned at, const String& out) const {
  bool newline = false;
  UChar after = 0;
  auto scan = [&](const String& s, unsigned from) {
    for (unsigned j = from; j < s.size(); ++j) {
      if (!isCollapsibleSpace(s[j])) {
        after = s[j];
        return true;
      }
      newline |= s[j] == '\n';
    }
    return false;
  };
  const bool endsInText = scan(text.originalText(), at);
  const bool newlineInText = newline;
  if (!endsInText) {
    for (const RenderObject* o = text.nextInPreOrder(&block_); o; o = o->nextInPreOrder(&block_)) {
      if (o->isRenderInline()) continue;
      if (!o->isText() || o->isBR()) break;
      const auto& next = *static_cast<const RenderText*>(o);
      const EWhiteSpace ws = next.style().whiteSpace();
      if (!collapsesSpaces(ws) || preservesNewlines(ws)) {
        if (!next.originalText().empty()) after = next.originalText()[0];
        if (after) break;
        continue;
      }
      if (scan(next.originalText(), 0)) break;
    }
  }
  if (!newline) return false;
  const UChar before = !out.empty() ? out.back() : para_.empty() ? 0 : para_.back();
  if (before == 0x200B || after == 0x200B) return true;
  if (!newlineInText) return false;
  unsigned spaces = 0;
  for (size_t k = out.size(); k > 0; --k, ++spaces)
    if (out[k - 1] != ' ') return out[k - 1] == '\n' && spaces;
  for (size_t k = para_.size(); k > 0; --k, ++spaces)
    if (para_[k - 1] != ' ') return para_[k - 1] == '\n' && spaces;
  return spaces > 0;
}

void LineLayout::collapseText(RenderText& text) {
  const RenderStyle& style = text.style();
  const EWhiteSpace ws = style.whiteSpace();
  const String& in = text.originalText();
  String out;
  std::vector<unsigned> offsets;
  out.reserve(in.size());
  const ETextTransform tt = style.textTransform();
  const bool smallCaps = style.smallCaps();
  const char* locale =
      tt != ETextTransform::None || smallCaps ? caseLocale(languageOfText(text)) : "";
  // Words to capitalize go on from the text before (across inline edges).
  std::vector<uint8_t> wordStarts;
  if (tt == ETextTransform::Capitalize)
    wordStarts = capitalizedStarts(in, para_.empty() ? UChar(0) : para_.back());
  for (unsigned i = 0; i < in.size(); ++i) {
    UChar c = in[i];
    // A carriage return (only a character reference leaves one in a
    // document) is a space where spaces collapse and shows as nothing where
    // they are kept, as in browsers; it breaks no line.
    const bool isNewline = c == '\n';
    if (c == '\r' && !collapsesSpaces(ws)) continue;
    if (collapsesSpaces(ws)) {
      if (isNewline && preservesNewlines(ws)) {
        // Spaces before a preserved line break go.
        while (!out.empty() && out.back() == ' ') out.pop_back(), offsets.pop_back();
        out.push_back(inAnnotation_ ? ' ' : '\n');
        offsets.push_back(text.domStart() + i);
        lastWasSpace_ = true;
        continue;
      }
      if (isCollapsibleSpace(c)) {
        if (lastWasSpace_) continue;
        if (!preservesNewlines(ws) && segmentBreakGoes(text, i, out)) {
          lastWasSpace_ = true;
          continue;
        }
        c = ' ';
        lastWasSpace_ = true;
      } else {
        lastWasSpace_ = false;
      }
    } else {
      // A kept space lets a collapsible one after it stand (only a
      // collapsible space takes those after it away), as browsers keep it.
      lastWasSpace_ = false;
      if (isNewline) c = inAnnotation_ ? ' ' : '\n';
    }
    const bool starts = !wordStarts.empty() && wordStarts[i];
    // Units that keep the count keep their own places; when the count
    // changes, every unit stands for the character's first.
    const size_t before = out.size();
    const unsigned units = appendTransformed(in, i, c, tt, starts, out, smallCaps, locale);
    const size_t shown = out.size() - before;
    for (size_t k = 0; k < shown; ++k)
      offsets.push_back(text.domStart() + i + (shown == units ? static_cast<unsigned>(k) : 0));
    i += units - 1;
  }
  text.setCollapsedText(std::move(out), std::move(offsets));
}

void LineLayout::collect() {
  rtl_ = block_.style().direction() == EDirection::Rtl;
  inAnnotation_ = isInRubyText(&block_);
  auto here = [&] { return static_cast<unsigned>(para_.size()); };
  // Depth-first over the inline content, without entering atomic inlines;
  // leaving an inline closes it.
  for (RenderObject* o = block_.firstChild(); o;) {
    bool enter = false;
    if (o->isBR() && inAnnotation_) {
      // A space of the br's font: the annotation goes on.
      RenderText& br = *static_cast<RenderText*>(o);
      if (!keepBoxes_) br.clearTextBoxes();
      br.setCollapsedText(u" ", {0});
      items_.push_back({ItemKind::Text, o, here(), here() + 1});
      para_.push_back(' ');
      lastWasSpace_ = true;
    } else if (o->isBR()) {
      if (!keepBoxes_) static_cast<RenderText*>(o)->clearTextBoxes();
      items_.push_back({ItemKind::Break, o, here(), here() + 1});
      para_.push_back('\n');
      static_cast<RenderText*>(o)->setCollapsedText(u"\n", {0});
      lastWasSpace_ = true;
    } else if (o->isText()) {
      RenderText& text = *static_cast<RenderText*>(o);
      if (!keepBoxes_) text.clearTextBoxes();
      collapseText(text);
      if (text.isCombineText()) static_cast<RenderCombineText&>(text).combineText();
      const unsigned start = here();
      para_ += text.text();
      items_.push_back({ItemKind::Text, o, start, here()});
    } else if (o->isPositioned() || o->isFloating()) {
      items_.push_back({ItemKind::OutOfFlow, o, here(), here()});
      if (o->isFloating() && o->isBox()) floatsAt_[here()].push_back(static_cast<RenderBox*>(o));
    } else if (o->isRenderInline()) {
      if (!keepBoxes_) static_cast<RenderInline*>(o)->clearLineBoxes();
      items_.push_back({ItemKind::Open, o, here(), here()});
      enter = o->firstChild() != nullptr;
      if (!enter) items_.push_back({ItemKind::Close, o, here(), here()});
    } else {
      items_.push_back({ItemKind::Atomic, o, here(), here() + 1});
      para_.push_back(0xFFFC);
      lastWasSpace_ = false;
    }
    if (enter) {
      o = o->firstChild();
      continue;
    }
    while (o != &block_ && !o->nextSibling()) {
      o = o->parent();
      if (o != &block_) items_.push_back({ItemKind::Close, o, here(), here()});
    }
    o = o == &block_ ? nullptr : o->nextSibling();
  }
}

// Whether a character that the shaper gave no advance of its own was put in
// the cluster of one before it (a letter that a ligature took), rather than
// being one that takes no room (a mark, a format or control character, a
// space that takes none).
bool takesRoomOfItsOwn(UChar c) {
  if (U16_IS_SURROGATE(c)) return false;
  const int8_t type = u_charType(c);
  return type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK &&
         type != U_COMBINING_SPACING_MARK && type != U_FORMAT_CHAR && type != U_CONTROL_CHAR &&
         !u_isUWhiteSpace(c) && !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isCombiningMark(UChar c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

void LineLayout::noteMarksAcrossTexts() {
  const unsigned n = static_cast<unsigned>(para_.size());
  // At most this many marks go with a letter across texts.
  constexpr unsigned kMaxMarks = 16;
  for (const Item& item : items_) {
    if (item.kind != ItemKind::Text || item.end <= item.start) continue;
    ShapedText& shaped = static_cast<RenderText*>(item.object)->shaped();
    shaped.marksAfter.clear();
    shaped.marksDrawnBefore = 0;
    // (Vertical lines draw their characters one by one.)
    if (!item.object->isHorizontalWritingMode()) continue;
    // Its last letter, past the marks over it.
    unsigned lastLetter = item.end - 1;
    while (lastLetter > item.start && isCombiningMark(para_[lastLetter]) &&
           item.end - lastLetter < kMaxMarks)
      --lastLetter;
    const UChar last = para_[lastLetter];
    if (!isCombiningMark(last) && !u_isUWhiteSpace(last) && u_isgraph(last))
      for (unsigned k = item.end; k < n && shaped.marksAfter.size() < kMaxMarks && itemAt_[k] &&
                                  itemAt_[k]->kind == ItemKind::Text && isCombiningMark(para_[k]);
           ++k)
        shaped.marksAfter.push_back(para_[k]);
    // Its letter joins with what follows the marks.
    if (!shaped.marksAfter.empty()) {
      const unsigned beyond = item.end + static_cast<unsigned>(shaped.marksAfter.size());
      shaped.after = beyond < n ? para_[beyond] : 0;
    }
    // Its first letter joins with what stands before the marks there.
    unsigned marksBefore = item.start;
    while (marksBefore > 0 && isCombiningMark(para_[marksBefore - 1]) &&
           item.start - marksBefore < kMaxMarks)
      --marksBefore;
    if (marksBefore < item.start) shaped.before = marksBefore > 0 ? para_[marksBefore - 1] : 0;
    // Its own first marks, when a text before drew them.
    unsigned base = item.start;
    while (base > 0 && itemAt_[base - 1] && itemAt_[base - 1]->kind == ItemKind::Text &&
           isCombiningMark(para_[base - 1]) && item.start - base < kMaxMarks)
      --base;
    if (base == 0 || !itemAt_[base - 1] || itemAt_[base - 1]->kind != ItemKind::Text ||
        itemAt_[base - 1] == &item)
      continue;
    const UChar letter = para_[base - 1];
    if (isCombiningMark(letter) || u_isUWhiteSpace(letter) || !u_isgraph(letter)) continue;
    unsigned k = item.start;
    while (k < item.end && isCombiningMark(para_[k]) && k - base < kMaxMarks) ++k;
    shaped.marksDrawnBefore = k - item.start;
  }
}

// Appends a piece of size units shaped apart to what was shaped before it
// (false when the shaper gave back another size).
bool appendShaped(ShapedText& whole, const ShapedText& piece, size_t size) {
  if (piece.advances.size() != size || piece.fonts.size() != size || piece.levels.size() != size ||
      piece.complex.size() != size)
    return false;
  whole.advances.insert(whole.advances.end(), piece.advances.begin(), piece.advances.end());
  whole.fonts.insert(whole.fonts.end(), piece.fonts.begin(), piece.fonts.end());
  whole.levels.insert(whole.levels.end(), piece.levels.begin(), piece.levels.end());
  whole.complex.insert(whole.complex.end(), piece.complex.begin(), piece.complex.end());
  return true;
}

bool LineLayout::clusterGoesOn(unsigned i) const {
  const unsigned n = static_cast<unsigned>(para_.size());
  for (unsigned j = i + 1; j < n && advance_[j] == 0 && itemAt_[j] == itemAt_[i]; ++j)
    if (takesRoomOfItsOwn(para_[j])) return true;
  return false;
}

ShapedText LineLayout::shapeUnits(const Font& font, unsigned from, unsigned to) {
  BidiShaping bidi;
  bidi.overrides = overridesFrom(from);
  bidi.cuts = bidiCuts_;
  bidi.isolations = isolationCuts_;
  return shapeText(font, para_, from, to, rtl_, options_, &bidi);
}

ShapedText LineLayout::shapeRun(const Font& font, unsigned from, unsigned to, size_t firstItem) {
  ShapedText run = shapeUnits(font, from, to);
  if (run.advances.size() < to - from) return run;
  // Where a text of the run starts inside a cluster (a ligature over the
  // edge of an empty anchor inside a word, as in "dif<a></a>ficult"), each
  // side is shaped alone: the boxes of each text draw their own glyphs.
  // (Characters that take no room, a soft hyphen, may come first.)
  std::vector<unsigned> cuts;
  for (size_t i = firstItem; i < items_.size() && items_[i].start < to; ++i) {
    const Item& item = items_[i];
    if (item.kind != ItemKind::Text || item.start <= from) continue;
    unsigned k = item.start;
    while (k < item.end && k < to && run.advances[k - from] == 0 && !takesRoomOfItsOwn(para_[k]))
      ++k;
    if (k < item.end && k < to && run.advances[k - from] == 0) cuts.push_back(item.start);
  }
  if (cuts.empty()) return run;
  cuts.push_back(to);
  ShapedText pieces;
  unsigned at = from;
  for (unsigned cut : cuts) {
    if (!appendShaped(pieces, shapeUnits(font, at, cut), cut - at)) return run;
    at = cut;
  }
  return pieces;
}

bool LineLayout::shapedWithNext(unsigned k, bool firstLine) {
  const UChar c = para_[k];
  if (advance_[k] == 0 || U16_IS_SURROGATE(c) || !takesRoomOfItsOwn(c) ||
      !takesRoomOfItsOwn(para_[k + 1]))
    return false;
  // Only kerning of simple text: letters that join keep their joining forms
  // at a break, as browsers shape them there, and the items of complex text
  // would be cut otherwise than the paragraph's.
  const Item& item = *itemAt_[k];
  auto& text = *static_cast<RenderText*>(item.object);
  const std::vector<uint8_t>& complex = firstLine && !text.firstLineShaped().advances.empty()
                                            ? text.firstLineShaped().complex
                                            : text.shaped().complex;
  const size_t at = k - item.start;
  if (at + 1 >= complex.size() || complex[at] || complex[at + 1] ||
      u_getIntPropertyValue(c, UCHAR_JOINING_TYPE) != U_JT_NON_JOINING)
    return false;
  const Font& font = fontFor(firstLine ? text.firstLineStyle() : text.style());
  auto it = aloneAdvances_.find({&font, c});
  if (it == aloneAdvances_.end()) {
    const ShapedText alone = shapeText(font, std::u16string_view(&c, 1), rtl_, options_);
    it = aloneAdvances_.emplace(std::pair{&font, c}, alone.advances.empty() ? 0 : alone.advances[0])
             .first;
  }
  return std::fabs(it->second - advance_[k]) > 0.01f;
}

bool LineLayout::cutsCluster(unsigned b, unsigned lineStart, bool firstLine, bool pairs,
                             unsigned& from, unsigned& to) {
  const unsigned n = static_cast<unsigned>(para_.size());
  if (b == 0 || b >= n || !itemAt_[b] || itemAt_[b] != itemAt_[b - 1] ||
      itemAt_[b]->kind != ItemKind::Text || para_[b] == 0xAD ||
      !itemAt_[b]->object->isHorizontalWritingMode())
    return false;
  const Item* item = itemAt_[b];
  unsigned first = b;
  if (advance_[b] != 0) {
    // Letters kerned across the break: the line ends with the letter
    // before it shaped as it ends a word, as browsers shape it.
    if (!pairs || !shapedWithNext(b - 1, firstLine)) return false;
  } else {
    // A character that takes room of its own but was given none: the shaper
    // put it in the cluster of a character before it.
    if (!takesRoomOfItsOwn(para_[b])) return false;
    while (first > item->start && advance_[first - 1] == 0) --first;
    if (first == item->start) return false;
  }
  // The word around the cut, whose letters kern and join with each other
  // (the line's part of it).
  from = first - 1;
  while (from > std::max(item->start, lineStart) && para_[from - 1] != ' ') --from;
  to = b + 1;
  while (to < item->end && para_[to] != ' ') ++to;
  return true;
}

ShapedText LineLayout::shapeCutPiece(unsigned from, unsigned to, bool firstLine) {
  const RenderObject& text = *itemAt_[from]->object;
  return shapeUnits(fontFor(firstLine ? text.firstLineStyle() : text.style()), from, to);
}

float LineLayout::cutPieceGrowth(unsigned b, unsigned lineStart, bool firstLine, bool near) {
  unsigned from = 0, to = 0;
  if (!cutsCluster(b, lineStart, firstLine, near, from, to)) return 0;
  const ShapedText piece = shapeCutPiece(from, b, firstLine);
  if (piece.advances.size() < b - from) return 0;
  float growth = 0;
  for (unsigned k = from; k < b; ++k)
    if (para_[k] != 0xAD) growth += piece.advances[k - from] - advance_[k];
  return growth;
}

void LineLayout::reshapeCutPiece(unsigned from, unsigned to, bool firstLine) {
  if (from >= to) return;
  const Item& item = *itemAt_[from];
  auto& text = *static_cast<RenderText*>(item.object);
  ShapedText& target = firstLine && !text.firstLineShaped().advances.empty()
                           ? text.firstLineShaped()
                           : text.shaped();
  const ShapedText piece = shapeCutPiece(from, to, firstLine);
  if (piece.advances.size() < to - from || piece.fonts.size() < to - from) return;
  for (unsigned k = from; k < to; ++k) {
    const size_t at = k - item.start, in = k - from;
    if (at < target.advances.size()) target.advances[at] = piece.advances[in];
    if (at < target.fonts.size()) target.fonts[at] = piece.fonts[in];
    if (at < target.complex.size() && in < piece.complex.size())
      target.complex[at] = piece.complex[in];
    advance_[k] = para_[k] == 0xAD ? 0 : piece.advances[in];
  }
}

float LineLayout::widthOf(unsigned from, unsigned to) const {
  float w = 0;
  for (unsigned i = from; i < to; ++i) w += advance_[i] + edgeBefore_[i];
  return w;
}

// text-justify ("auto none inter-word inter-character").
constexpr int kTextJustifyNone = 1;
// unicode-bidi ("normal embed bidi-override isolate isolate-override plaintext").
constexpr int kUnicodeBidiNormal = 0;
constexpr int kUnicodeBidiEmbed = 1;
constexpr int kUnicodeBidiOverride = 2;
constexpr int kUnicodeBidiIsolate = 3;
constexpr int kUnicodeBidiIsolateOverride = 4;
constexpr int kUnicodeBidiPlaintext = 5;

// (Only a text that wraps: the opportunity break-all leaves after the last
// letter of a run that does not wrap is none.)
bool LineLayout::breaksAll(unsigned i) const {
  const Item* item = i < itemAt_.size() ? itemAt_[i] : nullptr;
  return item && item->kind == ItemKind::Text &&
         item->object->style().keyword(CSSPropertyWordBreak) == kWordBreakAll &&
         wraps(item->object->style().whiteSpace());
}

bool LineLayout::breaksAnywhere(unsigned i) const {
  const Item* item = i < itemAt_.size() ? itemAt_[i] : nullptr;
  return item && item->kind == ItemKind::Text &&
         item->object->style().keyword(CSSPropertyLineBreak) == kLineBreakAnywhere;
}

std::vector<uint8_t> LineLayout::lineBreakOpportunitiesByMode(std::u16string_view text) const {
  std::vector<std::pair<const Item*, LineBreakMode>> texts;
  for (const Item& item : items_)
    if (item.kind == ItemKind::Text) texts.push_back({&item, lineBreakModeOf(*item.object)});
  const LineBreakMode first = texts.empty() ? LineBreakMode{} : texts.front().second;
  std::vector<uint8_t> breaks = lineBreakOpportunities(text, first);
  // The breaks of each other mode, found once, for the texts that break by it.
  std::vector<bool> done(texts.size(), false);
  for (size_t k = 1; k < texts.size(); ++k) {
    if (done[k] || texts[k].second == first) continue;
    const std::vector<uint8_t> other = lineBreakOpportunities(text, texts[k].second);
    for (size_t j = k; j < texts.size(); ++j) {
      if (done[j] || !(texts[j].second == texts[k].second)) continue;
      done[j] = true;
      const Item& item = *texts[j].first;
      for (unsigned i = item.start + 1; i <= item.end && i < breaks.size(); ++i)
        breaks[i] = other[i];
    }
  }
  return breaks;
}

void LineLayout::breakAroundAtomicInlines() {
  // Browsers break a line before and after an atomic inline (a picture, an
  // inline-block) whatever punctuation stands beside it: a closing mark or
  // a no-break space after it, an opening one before it. A word joiner or
  // a zero-width space before it keeps it on the line. (Ruby runs break as
  // their bases' texts do.) Only where what stands before wraps: the text
  // before the inline, or the inline itself for the break after it (a
  // picture in a nowrap span keeps the comma after it).
  const unsigned n = static_cast<unsigned>(para_.size());
  auto open = [&](unsigned i) {
    if (i == 0 || i >= n || breaks_[i] == 2 || !wrap_[i - 1]) return;
    const UChar before = para_[i - 1], after = para_[i];
    if (before == '\n' || before == ' ' || before == '\t' || after == ' ' || after == '\t' ||
        after == '\n' || before == 0x2060 || before == 0x200B)
      return;
    breaks_[i] = std::max<uint8_t>(breaks_[i], 1);
  };
  for (const Item& item : items_) {
    if (item.kind != ItemKind::Atomic || item.object->isRubyRun() || item.start >= n) continue;
    open(item.start);
    open(item.start + 1);
  }
}

void LineLayout::breakAroundRubyBases(std::u16string_view text) {
  // Browsers break a line before and after a ruby as its base's text breaks
  // with the text around it: not between a ruby and the letters of its
  // word, nor before a mark that may not start a line.
  const unsigned n = static_cast<unsigned>(para_.size());
  struct Run {
    unsigned unit, at, length;  // in the paragraph; where its base stands in the text
  };
  std::vector<Run> runs;
  std::u16string expanded;
  const RenderObject* first = nullptr;
  unsigned copied = 0;
  for (const Item& item : items_) {
    if (item.kind != ItemKind::Atomic || !item.object->isRubyRun() || item.start >= n) continue;
    const std::u16string base = rubyBaseText(static_cast<const RenderRubyRun&>(*item.object));
    if (base.empty()) continue;
    if (!first) first = item.object;
    expanded.append(text.substr(copied, item.start - copied));
    runs.push_back(
        {item.start, static_cast<unsigned>(expanded.size()), static_cast<unsigned>(base.size())});
    expanded += base;
    copied = item.start + 1;
  }
  if (runs.empty()) return;
  expanded.append(text.substr(copied));
  const std::vector<uint8_t> breaks = lineBreakOpportunities(expanded, lineBreakModeOf(*first));
  auto take = [&](unsigned i, unsigned at) {
    if (i == 0 || i >= n || breaks_[i] == 2 || para_[i - 1] == '\n') return;
    breaks_[i] = breaks[at] ? 1 : 0;
  };
  for (const Run& run : runs) {
    take(run.unit, run.at);
    take(run.unit + 1, run.at + run.length);
  }
}

bool LineLayout::hyphenates(unsigned i) const {
  const Item* item = i < itemAt_.size() ? itemAt_[i] : nullptr;
  return item && item->kind == ItemKind::Text &&
         item->object->style().keyword(CSSPropertyHyphens) != kHyphensNone;
}

bool LineLayout::keepsAll(unsigned i) const {
  const Item* item = i < itemAt_.size() ? itemAt_[i] : nullptr;
  return item && item->kind == ItemKind::Text &&
         item->object->style().keyword(CSSPropertyWordBreak) == kWordBreakKeepAll;
}

namespace {

// Whether a unit hangs past the end of the line it wraps: a collapsible
// space, a space or tab that pre-wrap keeps, an ideographic space where
// spaces collapse or pre-wrap keeps them (as browsers hang it).
bool hangsAtWrap(UChar c, EWhiteSpace whiteSpace) {
  if (c == 0x3000) return whiteSpace == EWhiteSpace::PreWrap || collapsesSpaces(whiteSpace);
  if (c != ' ' && c != '\t') return false;
  return whiteSpace == EWhiteSpace::PreWrap || (c == ' ' && collapsesSpaces(whiteSpace));
}

bool cutsWords(const RenderStyle& style) {
  const int wrap = style.keyword(CSSPropertyOverflowWrap);
  return wrap == kOverflowWrapBreakWord || wrap == kOverflowWrapAnywhere ||
         style.keyword(CSSPropertyWordBreak) == kWordBreakWord;
}

}  // namespace

bool LineLayout::wrapsAnywhere(unsigned i) const {
  const Item* item = i < itemAt_.size() ? itemAt_[i] : nullptr;
  return item && item->kind == ItemKind::Text && wrap_[i] && cutsWords(item->object->style());
}

bool LineLayout::goesOnFromUnwrapped(unsigned i) const {
  const Item* before = i > 0 && i - 1 < itemAt_.size() ? itemAt_[i - 1] : nullptr;
  if (!before || before->kind != ItemKind::Text || wrap_[i - 1] || para_[i - 1] == ' ' ||
      para_[i - 1] == '\t' || !cutsWords(block_.style()))
    return false;
  // The boundary between the two follows the white space of the inline
  // or block that holds both.
  return wraps(
      nearestHolderOfBoth(*before->object, *itemAt_[i]->object, block_).style().whiteSpace());
}

void LineLayout::addBreakAllOpportunities(std::u16string_view text) {
  WebCore::addBreakAllOpportunities(
      text, breaks_, [&](unsigned i) { return breaksAll(i); },
      [&](unsigned i) { return isCharacterStart(i, false); },
      [&](std::u16string_view t) { return lineBreakOpportunitiesByMode(t); });
}

bool LineLayout::followsCollapsedSpace(unsigned i) const {
  // Any text that starts there, one that collapsed away wholly too.
  for (size_t k = firstItemFrom(i); k < items_.size() && items_[k].start == i; ++k) {
    const Item& item = items_[k];
    if (item.kind != ItemKind::Text) continue;
    const auto& text = static_cast<const RenderText&>(*item.object);
    const EWhiteSpace whiteSpace = text.style().whiteSpace();
    const String& source = text.originalText();
    if (wraps(whiteSpace) && collapsesSpaces(whiteSpace) && !source.empty() &&
        (source[0] == ' ' || source[0] == '\t' || source[0] == '\n'))
      return true;
    if (item.end > item.start) break;
  }
  return false;
}

bool LineLayout::wrapsBeforeSpaces(unsigned i) const {
  unsigned j = i;
  while (j > 0 && para_[j - 1] == ' ') --j;
  if (j == 0 || j == i || !wrap_[j - 1] || para_[j - 1] == '\t' || !itemAt_[j] ||
      itemAt_[j]->kind != ItemKind::Text || !itemAt_[j - 1] ||
      itemAt_[j - 1]->kind != ItemKind::Text ||
      !(collapsesSpaces(itemAt_[j]->object->style().whiteSpace()) || wrap_[j]))
    return false;
  // A kept space of text that does not wrap ends the run: the break goes
  // before it.
  for (unsigned k = j; k < i; ++k)
    if (!wrap_[k] && itemAt_[k] && !collapsesSpaces(itemAt_[k]->object->style().whiteSpace()))
      return false;
  // The break lies after the text, or after the first inline that ends
  // with it; an inline that keeps its text on one line opening right there
  // takes it away (after the second inline that ends there, it stays).
  const Item* item = itemAt_[j - 1] + 1;
  const Item* const end = items_.data() + items_.size();
  if (item < end && item->kind == ItemKind::Close) ++item;
  return item >= end || item->kind != ItemKind::Open || wraps(item->object->style().whiteSpace());
}

bool LineLayout::wrapsBetween(unsigned i, bool wrapsAfter) const {
  const Item* before = itemAt_[i - 1];
  const Item* after = i < para_.size() ? itemAt_[i] : nullptr;
  if (!before || !after || before->object == after->object) return wrap_[i - 1] || wrapsAfter;
  return wrap_[i - 1] ||
         wraps(nearestHolderOfBoth(*before->object, *after->object, block_).style().whiteSpace());
}

bool LineLayout::canBreakBefore(unsigned i, float lineWidth, float available) {
  if (!breaks_[i]) return false;
  if (breaks_[i] == 2) return true;
  // After a space, the space's white space says whether the line may
  // break there: after the space before a nowrap span, not after one that
  // ends it. Elsewhere the text before says it where it wraps, and the
  // white space of the nearest element holding the units on both sides
  // where it does not (between ideographs, after a hyphen), as browsers
  // break: pre text does not break from a pre-wrap span after it, two
  // nowrap spans in a paragraph that wraps do, and so does a normal span
  // from the pre text after it.
  if (i > 0 && breaks_[i] != kBreakInAnyWhiteSpace) {
    const bool afterSpace = para_[i - 1] == ' ' || para_[i - 1] == '\t';
    const bool wrapsAfter = i < para_.size() && wrap_[i];
    if (afterSpace ? !wrap_[i - 1] && !wrapsBeforeSpaces(i) && !followsCollapsedSpace(i)
                   : !wrapsBetween(i, wrapsAfter))
      return false;
  }
  if (!hook_ || i == 0 || i >= para_.size()) return true;
  // The hook's say on the characters around the opportunity (an atomic
  // inline, such as a ruby run, may start and end a line).
  const UChar before = para_[i - 1], after = para_[i];
  auto isText = [&](unsigned at) { return itemAt_[at] && itemAt_[at]->kind == ItemKind::Text; };
  InlineIterator lineBreak{&block_, itemAt_[i] ? itemAt_[i]->object : nullptr, i, -1};
  bool canStart = true, canEnd = true, hanging = false;
  if (isText(i))
    hook_->NextLineProcess(after, canStart, canEnd, hanging, false, &lineBreak, lineBreak.object,
                           static_cast<int>(i), static_cast<int>(i), lineWidth, available);
  bool startOk = canStart;
  canStart = canEnd = true;
  if (isText(i - 1))
    hook_->NextLineProcess(before, canStart, canEnd, hanging, false, &lineBreak,
                           isText(i) ? lineBreak.object : itemAt_[i - 1]->object,
                           static_cast<int>(i - 1), static_cast<int>(i), lineWidth, available);
  bool breakAfter = true;
  hook_->NextLineCheck(before, breakAfter);
  bool found = false;
  int foundPosition = -1;
  // A pair the hook finds (a character that may not start or end a line)
  // keeps together.
  hook_->PreProcessPunctuation(before, after, i - 1, found, foundPosition);
  (void)breakAfter;  // asked for the record; the greedy breaker needs no answer
  return startOk && canEnd && !found;
}

unsigned LineLayout::breakLine(unsigned start, float available, bool& hyphenated) {
  hyphenated = false;
  trackFloats_ = true;
  const unsigned end = breakLineAt(start, available, hyphenated);
  trackFloats_ = false;
  deferFloatsAfterBreak(end);
  return end;
}

unsigned LineLayout::breakLineAt(unsigned start, float available, bool& hyphenated) {
  const unsigned n = static_cast<unsigned>(para_.size());
  continuingEdgesWrap_ = false;
  float width = 0, pendingWidth = 0;
  unsigned lastBreak = start;
  float trailing = 0;  // width of the spaces at the end so far that hang
  // The collapsible spaces at the end so far, wrapping or not: a float met
  // after them fits without them (kept spaces count), as browsers fit it,
  // and a line that ends after them leaves them out.
  float collapsibleTrailing = 0;
  // Where a word too long for the line is cut when its text may wrap
  // anywhere: after the last character that fits (the first one at least).
  unsigned lastFit = start;
  const Item* lastObject = nullptr;
  // The white space of the item of the unit last met (asked per unit).
  const Item* whiteSpaceItem = nullptr;
  EWhiteSpace itemWhiteSpace = EWhiteSpace::Normal;
  // The width the line is fitted by, as browsers fit it: each text's piece
  // on the line (its hanging spaces left out) rounded up to a layout unit,
  // edges and atomic boxes cut to the units they take.
  float closed = 0, piece = 0;
  const Item* pieceItem = nullptr;
  auto fitWidth = [&](float hang) {
    return closed + ceilToLayoutUnit(std::max(0.0f, piece - hang)) - std::max(0.0f, hang - piece);
  };
  // Where the line ends at a break opportunity, the spaces that hang there
  // are left out; where it would end at a forced break, the paragraph's end
  // or the unit so far, the collapsible spaces of text that does not wrap
  // too, as browsers fit them (content after them counts them).
  auto breakWidth = [&] { return fitWidth(trailing); };
  auto endWidth = [&] { return fitWidth(std::max(trailing, collapsibleTrailing)); };
  // Where the collapsible spaces that end the paragraph start.
  unsigned trailingSpacesFrom = n;
  while (trailingSpacesFrom > start && collapsibleSpaceAt(trailingSpacesFrom - 1))
    --trailingSpacesFrom;
  // The inline edges after the spaces that hang where the line may end
  // trail them past its end if need be, as browsers keep them (what comes
  // before the spaces has to fit), but for those after collapsible spaces
  // before a forced break, which count.
  auto edgesTrail = [&](bool beforeForcedBreak) {
    return trailing > 0 && (!beforeForcedBreak || collapsibleTrailing == 0);
  };
  for (unsigned i = start; i < n; ++i) {
    if (hook_ && itemAt_[i] && itemAt_[i] != lastObject) {
      lastObject = itemAt_[i];
      InlineIterator lineBreak{&block_, itemAt_[i]->object, i, -1};
      hook_->NextLineTest(itemAt_[i]->object, width, pendingWidth, &lineBreak);
    }
    // A ruby run parted at a line's end ends it (its annotation may reach
    // past the line where it had no break to part at); its later part
    // starts the next.
    if (i > start && itemAt_[i] && itemAt_[i]->kind == ItemKind::Atomic &&
        itemAt_[i]->object->isRubyRun()) {
      if (itemAt_[i]->object->isLaterPart()) return i;
      if (itemAt_[i]->object->hasNextPart()) return i + 1;
    }
    meetFloats(i, width - collapsibleTrailing, available, i == start, true);
    if (para_[i] == '\n') {  // a forced break ends the line, with no hyphen
      // (The inline edges before it count, unless they trail: where they do
      // not fit, the line ends at the break before, as where text does not.)
      const float end =
          endWidth() + (edgesTrail(true) ? 0 : floorToLayoutUnit(edgesOnLine(i, start)));
      if (end > available + kLineSlack) {
        if (lastBreak > start && lastBreak < i) return lastBreak;
        if (lastFit > start && lastFit < i) return hyphenated = false, lastFit;
      }
      hyphenated = false;
      if (ends_) ends_->push_back({i + 1, end});
      return i + 1;
    }
    // Collapsible spaces hang at a wrap, and so do the spaces and tabs that
    // pre-wrap keeps and ideographic spaces: they never push a line past its
    // width.
    if (itemAt_[i] != whiteSpaceItem) {
      whiteSpaceItem = itemAt_[i];
      itemWhiteSpace =
          whiteSpaceItem ? whiteSpaceItem->object->style().whiteSpace() : EWhiteSpace::Normal;
    }
    const EWhiteSpace whiteSpace = itemWhiteSpace;
    // (The spaces of text that does not wrap are measured with it, as
    // browsers fit a nowrap run whole: they do not hang.)
    const bool space = itemAt_[i] && hangsAtWrap(para_[i], whiteSpace) && wraps(whiteSpace);
    // The end edges of inlines that closed where the line starts lie on the
    // line before.
    const float edges = edgesOnLine(i, start);
    // A tab reaches its stop from where this line starts, the text before
    // it taking the layout units it fills, as browsers measure it.
    if (para_[i] == '\t' && itemAt_[i] && itemAt_[i]->kind == ItemKind::Text) {
      closed += ceilToLayoutUnit(piece);
      piece = 0;
      placeTab(i, lineOrigin_ + closed + floorToLayoutUnit(edges), breakingFirstLine_);
    }
    float w = advance_[i] + edges;
    // A ruby run starting the line widens by the hang it gives up there.
    if (i == start && itemAt_[i] && itemAt_[i]->kind == ItemKind::Atomic &&
        itemAt_[i]->object->isRubyRun())
      w += static_cast<const RenderRubyRun*>(itemAt_[i]->object)->hangGivenUpAtLineStart();
    width += w;
    if (itemAt_[i] && itemAt_[i]->kind == ItemKind::Text) {
      if (itemAt_[i] != pieceItem) closed += ceilToLayoutUnit(piece), piece = 0;
      pieceItem = itemAt_[i];
      closed += floorToLayoutUnit(edges);
      piece += w - edges;
    } else {
      closed += ceilToLayoutUnit(piece) + floorToLayoutUnit(edges) + floorToLayoutUnit(w - edges);
      piece = 0;
      pieceItem = nullptr;
    }
    trailing = space ? trailing + advance_[i] : 0;  // edges never hang
    collapsibleTrailing =
        itemAt_[i] && collapsesSpaces(whiteSpace) && hangsAtWrap(para_[i], whiteSpace)
            ? collapsibleTrailing + advance_[i]
            : 0;
    // Text that may wrap anywhere may be cut after its last character that
    // fits (only such text: white space that does not wrap keeps its text
    // whole, and other text its words; letters kerned across the cut end
    // the line shaped apart), the first one at least; in a block whose own
    // overflow-wrap cuts words, before its first one where it goes on from
    // a letter of text that does not wrap and finds no room (but for a
    // space, which hangs), as browsers cut it.
    if (lastFit == start && i > start && !space && wrapsAnywhere(i) && isCharacterStart(i) &&
        goesOnFromUnwrapped(i) && breakWidth() > available + kLineSlack) {
      lastFit = i;
    } else if (i + 1 < trailingSpacesFrom && isCharacterStart(i + 1) && wrapsAnywhere(i)) {
      // (Not before the spaces that end the paragraph: a cut there leaves
      // the line as long, the end edges after them still to go.)
      const float fit = lastFit == start ? 0 : breakWidth();
      if (lastFit == start || fit + cutPieceGrowth(i + 1, start, breakingFirstLine_,
                                                   fit > available + kLineSlack - fontSizeAt(i)) <=
                                  available + kLineSlack)
        lastFit = i + 1;
    }
    if (i + 1 < n && i + 1 > start && canBreakBefore(i + 1, width, available)) {
      // The inlines that close at the break end this line, unless they
      // trail.
      // (Not where a ruby run ends right before the break: browsers let
      // them reach past the line there.)
      const bool afterRun =
          itemAt_[i] && itemAt_[i]->kind == ItemKind::Atomic && itemAt_[i]->object->isRubyRun();
      // (Before a forced break after collapsible spaces the edges of the
      // inlines that open there, empty or holding the break, count too.)
      const bool forced = para_[i + 1] == '\n';
      const float staying =
          forced && collapsibleTrailing > 0 ? edgeBefore_[i + 1] : closeBefore_[i + 1];
      float fits = breakWidth() + (edgesTrail(forced) || afterRun ? 0 : floorToLayoutUnit(staying));
      // A ruby run ending the line (before the spaces that hang there) gives
      // up its hang over what follows.
      unsigned last = i;
      while (last > start && para_[last] == ' ' && itemAt_[last] &&
             itemAt_[last]->kind == ItemKind::Text)
        --last;
      if (itemAt_[last] && itemAt_[last]->kind == ItemKind::Atomic &&
          itemAt_[last]->object->isRubyRun())
        fits += static_cast<const RenderRubyRun*>(itemAt_[last]->object)->hangGivenUpAtLineEnd();
      const bool shy = para_[i] == 0xAD && hyphenates(i);
      const RenderObject* text = itemAt_[i] ? itemAt_[i]->object : nullptr;
      const float hyphen =
          shy && text
              ? fontFor(breakingFirstLine_ ? text->firstLineStyle() : text->style()).hyphenWidth()
              : 0;
      // A cluster the break cuts ends the line shaped alone.
      // (Letters shaped together across the break are shaped apart only
      // where the line's end is near: the growth is a fraction of an em.)
      fits += cutPieceGrowth(i + 1, start, breakingFirstLine_,
                             fits + hyphen > available + kLineSlack - fontSizeAt(i));
      if (fits + hyphen <= available + kLineSlack) {
        if (hook_) {
          bool force = false, committed = false;
          InlineIterator lineBreak{&block_, itemAt_[i] ? itemAt_[i]->object : nullptr, i + 1, -1};
          hook_->NextLinePreProcess(width, pendingWidth, available, force, committed, true,
                                    &lineBreak, lineBreak.object);
          hook_->NextLinePostProcess(width, true, &lineBreak, lineBreak.object, static_cast<int>(i),
                                     static_cast<int>(i + 1));
        }
        lastBreak = i + 1;
        hyphenated = shy;
        if (ends_) ends_->push_back({i + 1, fits + hyphen, shy});
      } else if (shy && lastBreak > start && fits <= available + kLineSlack) {
        // Only its hyphen does not fit: a later break without one, in text
        // that breaks anywhere, may still.
      } else {
        if (lastBreak > start) return lastBreak;
        hyphenated = false;
        // Text that wraps anywhere earlier on the line is cut after its
        // last character that fits, whatever text overflows after it.
        if (lastFit > start && lastFit <= i) return lastFit;
        // Nothing fits: overflow to the first opportunity (with its hyphen
        // at a soft hyphen); a forced break right there (of its own text,
        // or a br after its spaces) ends this line.
        hyphenated = shy;
        const bool forced = i + 1 < n && para_[i + 1] == '\n' && !shy &&
                            (itemAt_[i + 1] == itemAt_[i] ||
                             (itemAt_[i + 1] && itemAt_[i + 1]->kind == ItemKind::Break));
        const unsigned end = forced ? i + 2 : i + 1;
        if (ends_) ends_->push_back({end, fits + hyphen, shy});
        return end;
      }
    } else if (endWidth() > available + kLineSlack && !clusterGoesOn(i)) {
      // (A cluster that goes on may be cut further on, narrower shaped
      // apart: it is measured whole first.)
      if (lastBreak > start) return lastBreak;
      if (lastFit > start && lastFit <= i) {
        hyphenated = false;
        return lastFit;
      }
    }
  }
  meetFloats(n, width - collapsibleTrailing, available, false, true);
  // The inline end edges after the last unit count too, after spaces that
  // hang too (not those of inlines empty there, which go past the end if
  // need be), and so does the hang a ruby run ending the paragraph gives
  // up. Where they do not fit, text that wraps anywhere is cut.
  float last = endWidth() + floorToLayoutUnit(edgeBefore_[n] - emptyBefore_[n]);
  const bool endsInRun = n > start && itemAt_[n - 1] && itemAt_[n - 1]->kind == ItemKind::Atomic &&
                         itemAt_[n - 1]->object->isRubyRun();
  if (endsInRun)
    last += static_cast<const RenderRubyRun*>(itemAt_[n - 1]->object)->hangGivenUpAtLineEnd();
  // (The end edges right after a ruby run may reach past the line, as at
  // a break.)
  if (last - (endsInRun ? floorToLayoutUnit(closeBefore_[n]) : 0) > available + kLineSlack) {
    if (lastBreak > start) return lastBreak;
    if (lastFit > start) return hyphenated = false, lastFit;
  }
  hyphenated = false;
  continuingEdgesWrap_ = continuingEdgesAtEnd_ > 0 &&
                         last + floorToLayoutUnit(continuingEdgesAtEnd_) > available + kLineSlack;
  if (ends_) ends_->push_back({n, last});
  return n;
}

// As browsers balance: the lines up to the first forced break, two to six,
// of a paragraph without floats, tabs or a first-line style of its own,
// keep their number and break where the room they leave, squared and
// summed, is least (the last line's too; of ways alike, the one with the
// longer lines first), at soft hyphens only where a line has no other
// place to end; each line is then broken in the width it
// takes there, keeping its own width for alignment.
std::vector<float> LineLayout::balancedWidths(float contentWidth, float indent, float strut) {
  constexpr unsigned kMaxBalancedLines = 6;
  const unsigned n = static_cast<unsigned>(para_.size());
  if (!n) return {};
  const float beside = floatEdges(lineY_, lineY_ + strut);
  contentWidth -= beside;
  for (const Item& item : items_) {
    if (item.kind == ItemKind::OutOfFlow && item.object->isFloating()) return {};
    if (item.kind == ItemKind::Text && &item.object->firstLineStyle() != &item.object->style())
      return {};
  }
  if (para_.find(u'\t') != String::npos) return {};
  const size_t forced = para_.find(u'\n');
  const unsigned part = forced == String::npos ? n : static_cast<unsigned>(forced) + 1;
  // Each place a line may start is broken from once: the work grows with
  // the places times the length of a line, both bounded (a heading's or a
  // short paragraph's).
  constexpr unsigned kMaxBalancedUnits = 1024, kMaxBalancedBreaks = 200;
  if (part > kMaxBalancedUnits ||
      std::count_if(breaks_.begin(), breaks_.begin() + part, [](uint8_t b) { return b != 0; }) >
          static_cast<long>(kMaxBalancedBreaks))
    return {};
  auto lineStart = [&](unsigned at) {
    while (at < n && collapsibleSpaceAt(at)) ++at;
    return at;
  };
  // The places a line from each start may end, each with its width.
  std::map<unsigned, std::vector<LineEnd>> ends;
  unsigned greedy = 0;  // the lines the paragraph takes unbalanced
  auto endsFrom = [&](unsigned start, bool first) -> const std::vector<LineEnd>& {
    auto found = ends.find(start);
    if (found != ends.end()) return found->second;
    std::vector<LineEnd> list;
    lineOrigin_ = first ? indent : 0;
    breakingFirstLine_ = first;
    ends_ = &list;
    bool hyphenated = false;
    const float room = contentWidth - (first ? indent : 0);
    const unsigned end = breakLineAt(start, room, hyphenated);
    ends_ = nullptr;
    std::erase_if(list, [&](const LineEnd& e) { return e.end <= start || e.end > end; });
    // A word cut where it overflows ends the line there, filling it.
    if (list.empty() || list.back().end != end) list.push_back({end, room, hyphenated});
    std::vector<LineEnd>& kept = ends[start];
    for (const LineEnd& e : list)
      if (!e.hyphen) kept.push_back(e);
    if (kept.empty()) kept.push_back(list.back());
    return kept;
  };
  for (unsigned at = lineStart(0); at < part && greedy <= kMaxBalancedLines; ++greedy) {
    const unsigned before = at;
    lineOrigin_ = greedy == 0 ? indent : 0;
    breakingFirstLine_ = greedy == 0;
    bool hyphenated = false;
    at = lineStart(std::max(
        before + 1, breakLineAt(before, contentWidth - (greedy == 0 ? indent : 0), hyphenated)));
  }
  if (greedy < 2 || greedy > kMaxBalancedLines) return {};
  // A line whose first word is wider than the room beside the floats goes
  // below them, where the room differs.
  if (beside > 0) {
    unsigned line = 0;
    for (unsigned at = lineStart(0); at < part && line < greedy; ++line) {
      const std::vector<LineEnd>& list = endsFrom(at, line == 0);
      if (list.front().width > contentWidth - (line == 0 ? indent : 0) + kLineSlack) return {};
      at = lineStart(list.back().end);
    }
  }
  const float bottom = lineY_ + strut * static_cast<float>(greedy);
  if (beside > 0 &&
      (floatEdges(lineY_, bottom) != beside || floatEdges(bottom - strut, bottom) != beside))
    return {};
  // The least cost of the lines from line on, starting at start.
  std::map<std::pair<unsigned, unsigned>, std::pair<double, unsigned>> best;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::function<double(unsigned, unsigned)> cost = [&](unsigned line, unsigned start) -> double {
    if (start >= part) return line == greedy ? 0 : kNone;
    if (line >= greedy) return kNone;
    const auto key = std::make_pair(line, start);
    auto found = best.find(key);
    if (found != best.end()) return found->second.first;
    const float room = contentWidth - (line == 0 ? indent : 0);
    double least = kNone;
    unsigned chosen = 0;
    for (const LineEnd& e : endsFrom(start, line == 0)) {
      const double slack = room - e.width;
      const double total = slack * slack + cost(line + 1, lineStart(e.end));
      // Of two ways alike the one with the longer line here, as browsers
      // choose.
      if (total <= least * (1 + 1e-9) + 1e-9) least = std::min(least, total), chosen = e.end;
    }
    best[key] = {least, chosen};
    return least;
  };
  if (cost(0, lineStart(0)) == kNone) return {};
  std::vector<float> widths;
  for (unsigned line = 0, at = lineStart(0); at < part && line < greedy; ++line) {
    const unsigned end = best[{line, at}].second;
    for (const LineEnd& e : endsFrom(at, line == 0))
      if (e.end == end) widths.push_back(e.width);
    at = lineStart(end);
  }
  return widths;
}

void LineLayout::prepareBreaks() {
  const unsigned n = static_cast<unsigned>(para_.size());
  // Combined text (tate-chu-yoko) stands in the paragraph as one unit; its
  // breaks are those of its own characters, as browsers break it (two
  // numbers set side by side in a column do not part, a number and the
  // kana after it may).
  std::u16string breakText;
  for (const Item& item : items_) {
    if (item.kind != ItemKind::Text || !item.object->isCombineText()) continue;
    const auto& combined = static_cast<const RenderCombineText&>(*item.object);
    if (!combined.isCombined() || item.start >= n || combined.combinedText().empty() ||
        U16_IS_SURROGATE(combined.combinedText()[0]))
      continue;
    if (breakText.empty()) breakText = para_;
    breakText[item.start] = combined.combinedText()[0];
  }
  graphemeStart_ = graphemeStarts(para_);
  breaks_ =
      lineBreakOpportunitiesByMode(breakText.empty() ? std::u16string_view(para_) : breakText);
  breakAroundRubyBases(breakText.empty() ? std::u16string_view(para_) : breakText);
  breakAroundAtomicInlines();
  // word-break: break-all lets lines break inside its words, its letters
  // and digits breaking as ideographs do: between any two of them, not
  // before closing punctuation or after opening punctuation.
  addBreakAllOpportunities(breakText.empty() ? std::u16string_view(para_) : breakText);
  // hyphens: none takes away the breaks at soft hyphens.
  for (unsigned i = 1; i < n; ++i)
    if (breaks_[i] == 1 && para_[i - 1] == 0xAD && !hyphenates(i - 1)) breaks_[i] = 0;
  // word-break: keep-all takes away the breaks inside its words, between
  // ideographs and kana too: lines break at spaces and punctuation.
  removeKeepAllBreaks(
      para_, breaks_, [&](unsigned i) { return keepsAll(i); },
      [&](unsigned i) { return isCharacterStart(i); });
  // line-break: anywhere breaks between any two characters, punctuation
  // and spaces included, whatever word-break says.
  for (unsigned i = 1; i < n; ++i)
    if (!breaks_[i] && breaksAnywhere(i - 1) && breaksAnywhere(i) && isCharacterStart(i))
      breaks_[i] = 1;
  // A wbr element offers a break where it stands, whatever white space
  // says there, as browsers break.
  for (const Item& item : items_)
    if (item.kind == ItemKind::Open && item.start > 0 && item.start < n &&
        isWordBreakElement(*item.object) && breaks_[item.start] != 2)
      breaks_[item.start] = kBreakInAnyWhiteSpace;
  // break-spaces lets a line break after each space or tab it keeps,
  // between two of them too.
  for (unsigned i = 1; i < n; ++i)
    if (!breaks_[i] && (para_[i - 1] == ' ' || para_[i - 1] == '\t') && itemAt_[i - 1] &&
        itemAt_[i - 1]->kind == ItemKind::Text &&
        itemAt_[i - 1]->object->style().whiteSpace() == EWhiteSpace::BreakSpaces)
      breaks_[i] = 1;
  // Other kept white space goes on through its tabs: a run of spaces and
  // tabs that pre-wrap keeps hangs whole, the line breaking after it, as
  // browsers break (a tab after a space went to the next line).
  for (unsigned i = 1; i < n; ++i)
    if (breaks_[i] == 1 && para_[i] == '\t' && (para_[i - 1] == ' ' || para_[i - 1] == '\t') &&
        itemAt_[i] && itemAt_[i]->kind == ItemKind::Text &&
        itemAt_[i]->object->style().whiteSpace() == EWhiteSpace::PreWrap)
      breaks_[i] = 0;
  // A space that wraps before a kept one that does not (a span of normal
  // white space ending in a space before pre text) lets the line break
  // between them, as browsers break.
  for (unsigned i = 1; i < n; ++i)
    if (!breaks_[i] && para_[i - 1] == ' ' && para_[i] == ' ' && wrap_[i - 1] && !wrap_[i] &&
        itemAt_[i] && itemAt_[i]->kind == ItemKind::Text &&
        !collapsesSpaces(itemAt_[i]->object->style().whiteSpace()))
      breaks_[i] = 1;
  // Bidi levels, resolved over the whole paragraph (with the controls
  // collectBidiContexts put among it): the neutrals at the edges of an
  // element (the spaces around a bold word in English within Arabic) take
  // the direction around them, not the paragraph's.
  // unicode-bidi: plaintext gives each bidi paragraph (each run of lines
  // a forced break ends) the direction of its first strong character, left
  // to right without one, whatever the block's direction.
  const bool plaintext = block_.style().keyword(CSSPropertyUnicodeBidi) == kUnicodeBidiPlaintext;
  if (plaintext) rtl_ = false;
  directions_.clear();
  levels_.assign(n, rtl_ ? 1 : 0);
  anyRtl_ = hasRightToLeft(para_, rtl_) || controlsTurn_;
  controlLevels_.clear();
  if (anyRtl_)
    levels_ = paragraphLevels(para_, rtl_, controls_, &controlLevels_,
                              plaintext ? &directions_ : nullptr);
  // Content after the last forced break (or in the whole paragraph): an
  // inline starting there with edges along the line (or a wbr) still makes
  // a line, as browsers lay it out; one that only ends there does not.
  {
    unsigned tail = n;
    while (tail > 0 && para_[tail - 1] != '\n') --tail;
    bool content = false;
    for (unsigned i = tail; i < n && !content; ++i) content = !collapsibleSpaceAt(i);
    edgeLineFrom_ = tail;
    edgeLineAtEnd_ = false;
    for (const Item& item : items_)
      if (!content && item.kind == ItemKind::Open && item.start >= tail &&
          (hasInlineEdges(item.object) || isWordBreakElement(*item.object)))
        edgeLineAtEnd_ = true;
  }
}

void LineLayout::run(float& height) {
  collect();
  measure();
  prepareBreaks();
  unsigned n = static_cast<unsigned>(para_.size());
  const float cw = block_.contentWidth();
  float y = height;
  unsigned start = 0;
  bool firstLine = true;

  // Over the first line, annotations may reach into the block's top
  // padding and, where no border stands between, into the margins and the
  // leading above it, as browsers let them.
  leadingAbove_ = block_.paddingBox().top + (block_.borders().top > 0 ? 0 : block_.leadingBefore());
  const float indent = block_.textIndentLength(cw);
  // Whether the line starting at a unit takes the indent.
  auto indentFor = [&](unsigned at, bool first) {
    return block_.indentsLine(first, at > 0 && para_[at - 1] == '\n') ? indent : 0.0f;
  };
  // A line is at least as tall as its block's strut: a float that starts
  // beside that height narrows the whole line, as browsers fit a line
  // between floats (it does not reach under the float).
  float struts[2];
  for (bool first : {false, true}) {
    const RenderStyle& s = styleOf(&block_, first);
    struts[first] = lineHeightFor(s, fontFor(s).fontMetrics());
  }
  lineY_ = y;
  const std::vector<float> balanced =
      block_.style().balancesLines()
          ? balancedWidths(cw, block_.firstLineIndent(cw), std::max(struts[0], struts[1]))
          : std::vector<float>();
  // A line whose atomic inlines make it taller than that was broken again
  // in the band beside their height: the height it takes at least.
  float tallerThanStrut = 0;
  auto bottomOf = [&](float at, bool first) {
    return at + std::max(struts[first], tallerThanStrut);
  };
  // The room a line at y has beside the floats.
  auto roomAt = [&](float at, bool first) {
    return cw - lineIndent_ - floatEdges(at, bottomOf(at, first));
  };
  while (start < n && lines_.size() < kMaxLinesPerBlock) {
    lineIndent_ = indentFor(start, firstLine);
    // Collapsible spaces at the start of a line go.
    lineY_ = y;
    lineStrutBottom_ = bottomOf(y, firstLine);
    float available = roomAt(y, firstLine);
    metFloats_.clear();
    trackFloats_ = true;
    while (start < n && collapsibleSpaceAt(start)) meetFloats(start++, 0, available, true);
    trackFloats_ = false;
    if (start >= n) break;
    bool hyphenated = false;
    // The first line measures its texts in their ::first-line style (its
    // case transform too, where the text has none of its own).
    std::vector<std::pair<unsigned, float>> saved;
    std::vector<std::pair<unsigned, UChar>> savedUnits;
    if (firstLine)
      for (const Item& item : items_) {
        if (item.kind != ItemKind::Text) continue;
        const RenderStyle& own = item.object->style();
        const RenderStyle& first = item.object->firstLineStyle();
        auto& text = *static_cast<RenderText*>(item.object);
        ShapedText& shaped = text.firstLineShaped();
        text.firstLineText() = String();
        if (&own == &first) {
          shaped = {};
          continue;
        }
        if (first.textTransform() != own.textTransform() &&
            own.textTransform() == ETextTransform::None &&
            text.text().size() == item.end - item.start) {
          String& shown = text.firstLineText();
          shown = text.text();
          std::vector<uint8_t> wordStarts;
          if (first.textTransform() == ETextTransform::Capitalize)
            wordStarts = capitalizedStarts(shown, item.start ? para_[item.start - 1] : UChar(0));
          for (unsigned k = 0; k < shown.size(); ++k) {
            const UChar c = shown[k];
            shown[k] =
                transformUnit(c, first.textTransform(), !wordStarts.empty() && wordStarts[k]);
            savedUnits.emplace_back(item.start + k, para_[item.start + k]);
            para_[item.start + k] = shown[k];
          }
        }
        shaped = shapeUnits(fontFor(first), item.start, item.end);
        if (!text.isHorizontalWritingMode())
          applyVerticalAdvances(
              std::u16string_view(para_).substr(item.start, item.end - item.start),
              first.textOrientation(), fontFor(first).letterSpacing(), shaped);
        shaped.before = text.shaped().before;
        shaped.after = text.shaped().after;
        shaped.marksAfter = text.shaped().marksAfter;
        shaped.marksDrawnBefore = text.shaped().marksDrawnBefore;
        for (unsigned i = item.start; i < item.end; ++i) {
          saved.emplace_back(i, advance_[i]);
          advance_[i] = para_[i] == 0xAD ? 0 : shaped.advances[i - item.start];
        }
      }
    lineOrigin_ = lineIndent_;
    breakingFirstLine_ = firstLine;
    const size_t lineIndex = lines_.size();
    const float breakWidth =
        lineIndex < balanced.size() ? std::min(available, balanced[lineIndex]) : available;
    const unsigned end = breakLine(start, breakWidth, hyphenated);
    // Breaking the line again elsewhere: its first-line measures go back,
    // and the floats that did not fit beside it are met again where the
    // line goes (they went below the line, past where they fit).
    auto undoBreak = [&] {
      for (const auto& [i, advance] : saved) advance_[i] = advance;
      for (const auto& [i, unit] : savedUnits) para_[i] = unit;
      for (const MetFloat& met : metFloats_)
        if (!met.placed) meetAgain(met);
    };
    // The line is at least as tall as the margin box of each atomic inline
    // on it: a float beside that height narrows it too, and it is broken
    // again in the narrower band (a picture stood over a float that starts
    // below the line's top).
    float tallest = 0;
    for (size_t k = firstItemFrom(start); k < items_.size() && items_[k].start < end; ++k)
      if (items_[k].kind == ItemKind::Atomic) {
        const auto* box = static_cast<const RenderBox*>(items_[k].object);
        tallest = std::max(tallest, box->height() + box->margins().top + box->margins().bottom);
      }
    if (tallest > bottomOf(y, firstLine) - y &&
        floatEdges(y, y + tallest) > floatEdges(y, bottomOf(y, firstLine)) + 0.01f) {
      undoBreak();
      tallerThanStrut = tallest;
      continue;
    }
    // A line whose first piece does not fit beside the floats goes below
    // them, to where the band widens (the floats it met at its start placed
    // beside it too; one met after its first piece takes only the room
    // left, and a word it leaves too little room for overflows beside it).
    const float room = roomAt(y, firstLine);
    // Floats placed on the line (after its start, or after inline edges at
    // its start) narrow it too where floats already narrowed the band it
    // starts in: a first piece too long for what is left takes the line
    // below them, those floats with it. Beside a band that was whole the
    // line stays, overflowing (as in Chromium).
    float narrowedOnLine = 0;
    for (const MetFloat& met : metFloats_)
      if (placedOnLine(met, start)) narrowedOnLine += met.narrowed;
    const bool startNarrowed = floatEdges(y, bottomOf(y, firstLine)) - narrowedOnLine > 0.01f;
    const float below =
        startNarrowed ? belowFloats(start, end, y, bottomOf(y, firstLine), room) : y;
    if (below > y) {
      unplaceFloatsAfter(start);
      undoBreak();
      y = below;
      tallerThanStrut = 0;
      continue;
    }
    if (rubyParts_ < kMostRubyParts && findRubyPart(start, end, breakWidth)) {
      undoBreak();
      RenderRubyRun* later = partRubyRun(*rubyPart_.run, rubyPart_.baseCut, rubyPart_.textCut);
      block_.notePartedRubies();
      ++rubyParts_;
      reprepare(rubyPart_.unit, start, {rubyPart_.run, later});
      n = static_cast<unsigned>(para_.size());
      tallerThanStrut = 0;
      continue;
    }
    lineLeft_ = block_.borders().left + block_.paddingBox().left +
                floatEdge(y, bottomOf(y, firstLine), false);
    lineAvailable_ = roomAt(y, firstLine);
    const float before = y;
    // A cluster the break cuts is shaped alone on each side: its part
    // before the break on this line, its part after on the next.
    unsigned cutFrom = 0, cutTo = 0;
    const bool cut = end < n && cutsCluster(end, start, firstLine, true, cutFrom, cutTo);
    if (cut) reshapeCutPiece(cutFrom, end, firstLine);
    if (end == n && continuingEdgesWrap_ && !edgeLineAtEnd_) moveContinuingEdgesToOwnLine();
    buildLine(start, end, hyphenated, firstLine, y);
    // A br that clears floats puts the next line below them.
    if (end > start && items_.size() && itemAt_[end - 1] &&
        itemAt_[end - 1]->kind == ItemKind::Break) {
      const EClear clear = itemAt_[end - 1]->object->style().clear();
      const FloatingObjects* floats = block_.floatingObjects();
      if (clear != EClear::None && floats && !floats->empty())
        y = std::max(y, floats->clearance(clear) - block_.floatOrigin().y);
    }
    // Floats that did not fit go below the line (a line that made no box
    // leaves them where it was).
    for (RenderBox* box : pendingFloats_) placeFloat(box, y > before ? y : before);
    pendingFloats_.clear();
    for (const auto& [i, advance] : saved) advance_[i] = advance;
    for (const auto& [i, unit] : savedUnits) para_[i] = unit;
    if (cut) reshapeCutPiece(end, cutTo, false);
    firstLine = false;
    start = end;
    tallerThanStrut = 0;
  }
  if (edgeLineAtEnd_ && lines_.size() < kMaxLinesPerBlock) {
    lineIndent_ = indentFor(n, firstLine);
    lineY_ = y;
    lineStrutBottom_ = bottomOf(y, firstLine);
    // The floats at its end stand beside it when they fit there.
    float room = roomAt(y, firstLine);
    meetFloats(n, edgesOnLine(n, edgeLineFrom_), room);
    lineLeft_ =
        block_.borders().left + block_.paddingBox().left + floatEdge(y, lineStrutBottom_, false);
    lineAvailable_ = roomAt(y, firstLine);
    buildLine(n, n, false, firstLine, y);
  }
  finish(height, y);
  height = y;
}

void LineLayout::reprepare(unsigned at, unsigned start, std::vector<const RenderObject*> parted) {
  // The floats not met yet (those at units after the part move on by one)
  // and the places of the positioned boxes met, by box.
  std::map<unsigned, std::vector<RenderBox*>> floats;
  for (auto& [unit, boxes] : floatsAt_) floats[unit > at ? unit + 1 : unit] = std::move(boxes);
  std::map<const RenderObject*, StaticPlace> places;
  for (const auto& [item, place] : staticPlaces_) places[item->object] = place;
  items_.clear();
  para_.clear();
  floatsAt_.clear();
  staticPlaces_.clear();
  lastWasSpace_ = true;
  keepBoxes_ = true;
  remeasureFrom_ = start;
  relayout_ = std::move(parted);
  collect();
  measure();
  keepBoxes_ = false;
  remeasureFrom_ = 0;
  relayout_.clear();
  floatsAt_ = std::move(floats);
  for (const Item& item : items_)
    if (item.kind == ItemKind::OutOfFlow)
      if (auto known = places.find(item.object); known != places.end())
        staticPlaces_[&item] = known->second;
  prepareBreaks();
}

bool LineLayout::findRubyPart(unsigned start, unsigned end, float width) {
  if (!anyRunMayPart_) return false;
  const unsigned n = static_cast<unsigned>(para_.size());
  auto runAt = [&](unsigned i) -> RenderRubyRun* {
    const Item* item = i < n ? itemAt_[i] : nullptr;
    if (!item || item->kind != ItemKind::Atomic || item->start != i || !item->object->isRubyRun())
      return nullptr;
    return static_cast<RenderRubyRun*>(item->object);
  };
  RenderRubyRun* run = nullptr;
  float room = 0;
  unsigned unit = end;
  bool tooWide = false;  // the run is too wide for the line it starts
  // The width of the line's content, the spaces hanging at its end left out.
  unsigned visibleEnd = end;
  while (visibleEnd > start && (para_[visibleEnd - 1] == ' ' || para_[visibleEnd - 1] == '\n'))
    --visibleEnd;
  // The first run that may part on the line that no break parts from its
  // start (what comes before it, other runs too, goes with it).
  constexpr unsigned kMostUnitsBefore = 32;
  auto partingRunAt = [&](unsigned i) {
    RenderRubyRun* r = runAt(i);
    return r && rubyRunMayPart(*r) ? r : nullptr;
  };
  unsigned first = start;
  while (first < n && !partingRunAt(first)) {
    ++first;
    if (first - start > kMostUnitsBefore || para_[first - 1] == '\n' || breaks_[first]) first = n;
  }
  // (A first part ending the line may reach past it: no other run parts
  // for that.)
  // (The end edges of the inlines that close where the line starts stay on
  // the line before.)
  const float staying = start < n ? closeBefore_[start] + emptyBefore_[start] : 0;
  const RenderRubyRun* last = visibleEnd > start ? runAt(visibleEnd - 1) : nullptr;
  const bool overflows =
      widthOf(start, visibleEnd) - staying > width + 0.01f && !(last && last->hasNextPart());
  if (first < n && (widthOf(start, first + 1) - staying > width + 0.01f || overflows)) {
    // The run too wide for the line it starts (with what comes before it
    // there), or that what no break parts from it makes too wide.
    run = partingRunAt(first);
    room = width - widthOf(start, first) - edgeBefore_[first] + staying;
    unit = first;
    tooWide = true;
  } else if (end > start && end < n && para_[end - 1] != '\n') {
    // The run the line leaves for the next, or the first after what it
    // leaves that no break parts from it (an opening bracket, the end of a
    // word): its first part takes the room left. (A later part starts its
    // line already.)
    unit = end;
    while (!(run = partingRunAt(unit))) {
      ++unit;
      if (unit >= n || unit - end > kMostUnitsBefore || para_[unit - 1] == '\n' || breaks_[unit])
        return false;
    }
    if (run->isLaterPart()) return false;
    room = width - widthOf(start, unit) - edgeBefore_[unit] + staying;
    // (A run starting the line takes the room of the hang it gives up.)
    if (RenderRubyRun* starting = runAt(start)) room -= starting->hangGivenUpAtLineStart();
  } else {
    return false;
  }
  // (A run too wide for the line it starts parts there even where no piece
  // of it fits.)
  unsigned baseCut = 0, textCut = 0;
  if ((room <= 0 && !tooWide) || !rubyRunPartition(*run, room, baseCut, textCut, tooWide))
    return false;
  rubyPart_ = {run, unit, baseCut, textCut};
  return true;
}

bool LineLayout::hasInlineEdges(const RenderObject* inlineObject) const {
  const auto* inl = static_cast<const RenderInline*>(inlineObject);
  const float cw = block_.contentWidth();
  const BoxEdges b = inl->borders(), p = inl->padding(cw);
  const BoxEdges m = inl->margins();
  return m.left != 0 || m.right != 0 || b.left + p.left != 0 || b.right + p.right != 0;
}

bool LineLayout::holdsTextBefore(const Item& open, unsigned end) const {
  for (size_t k = static_cast<size_t>(&open - items_.data()) + 1;
       k < items_.size() && items_[k].start < end; ++k) {
    const Item& item = items_[k];
    if (item.kind == ItemKind::Close && item.object == open.object) return false;
    if (item.kind == ItemKind::Text && item.end > item.start) return true;
  }
  return false;
}

bool LineLayout::startsInsideInline(unsigned at) {
  if (insideInline_.empty()) {
    // Each inline's units after its open item up to its close item.
    const size_t n = para_.size();
    std::vector<int> change(n + 2, 0);
    std::vector<unsigned> opened;
    for (const Item& item : items_) {
      if (item.kind == ItemKind::Open) {
        opened.push_back(item.start);
      } else if (item.kind == ItemKind::Close && !opened.empty()) {
        if (item.start > opened.back() + 1) ++change[opened.back() + 1], --change[item.start];
        opened.pop_back();
      }
    }
    for (unsigned from : opened) ++change[std::min<size_t>(from + 1, n + 1)];
    insideInline_.assign(n + 1, 0);
    int depth = 0;
    for (size_t i = 0; i <= n; ++i) insideInline_[i] = (depth += change[i]) > 0;
  }
  return at < insideInline_.size() && insideInline_[at];
}

bool LineLayout::edgeIsLeft(const Item& item) const {
  const bool rtl = item.object->style().direction() == EDirection::Rtl;
  return (item.kind == ItemKind::Open) != rtl;
}

void LineLayout::markEdgesStayingBefore() {
  const size_t count = items_.size();
  constexpr size_t kNone = static_cast<size_t>(-1);
  staysBefore_.assign(count, kGoesOn);
  // Each open item's close (the items of one inline nest as its boxes do;
  // one that closes in another paragraph has none here).
  std::vector<size_t> closeOf(count, kNone), open;
  for (size_t k = 0; k < count; ++k) {
    if (items_[k].kind == ItemKind::Open) open.push_back(k);
    if (items_[k].kind != ItemKind::Close) continue;
    const auto it = std::find_if(open.rbegin(), open.rend(),
                                 [&](size_t o) { return items_[o].object == items_[k].object; });
    if (it == open.rend()) {
      staysBefore_[k] = kEndsContent;  // of content before this paragraph
      continue;
    }
    closeOf[*it] = k;
    open.erase(std::next(it).base(), open.end());
  }
  auto emptyAt = [&](size_t o) {
    return closeOf[o] != kNone && items_[closeOf[o]].start == items_[o].start;
  };
  // Whether an open item lies in one that opens at its unit with content
  // (or in one that lies so).
  std::vector<uint8_t> inContentOpeningHere(count, 0);
  open.clear();
  for (size_t k = 0; k < count; ++k) {
    const Item& item = items_[k];
    if (item.kind == ItemKind::Open) {
      if (!open.empty()) {
        const size_t parent = open.back();
        inContentOpeningHere[k] = items_[parent].start == item.start &&
                                  (!emptyAt(parent) || inContentOpeningHere[parent]);
      }
      open.push_back(k);
    } else if (item.kind == ItemKind::Close && staysBefore_[k] == kGoesOn) {
      while (!open.empty() && closeOf[open.back()] != k) open.pop_back();
      if (open.empty()) continue;
      const size_t o = open.back();
      open.pop_back();
      if (!emptyAt(o))
        staysBefore_[k] = kEndsContent;
      else if (item.start > 0 && para_[item.start - 1] != '\n' && !inContentOpeningHere[o])
        staysBefore_[o] = staysBefore_[k] = kEmptyHere;
    }
  }
}

void LineLayout::moveContinuingEdgesToOwnLine() {
  const unsigned n = static_cast<unsigned>(para_.size());
  edgeLineAtEnd_ = true;
  edgeLineFrom_ = n;
  for (size_t k = firstItemFrom(n); k < items_.size(); ++k) {
    if (!continuesPastParagraph(k)) continue;
    const Item& item = items_[k];
    staysBefore_[k] = kGoesOn;
    emptyBefore_[n] -= itemEdge(item);
    for (size_t c = k + 1; c < items_.size(); ++c)
      if (items_[c].kind == ItemKind::Close && items_[c].object == item.object) {
        staysBefore_[c] = kGoesOn;
        break;
      }
  }
}

float LineLayout::itemEdge(const Item& item) const {
  const auto* inl = static_cast<const RenderInline*>(item.object);
  const BoxEdges m = inl->margins(), b = inl->borders(), p = inl->padding(block_.contentWidth());
  return edgeIsLeft(item) ? m.left + b.left + p.left : m.right + b.right + p.right;
}

// An annotation hangs only over text beside its run, as large as the
// run's at most and without emphasis marks on the annotation's side, by
// half that text's width at most: never over another run or an atomic
// inline.
void LineLayout::setRubyHangSides() {
  auto hangsOver = [](const Item* neighbour, const RenderObject& run) {
    if (!neighbour) return true;  // a paragraph's edge: the line's edge rules
    if (neighbour->kind != ItemKind::Text) return false;
    const RenderStyle& text = neighbour->object->style();
    if (text.textEmphasisMark().shape != TextEmphasisMark::None &&
        !text.textEmphasisMarkString().empty() &&
        rubyAnnotationIsOver(run.style()) == !text.textEmphasisUnder())
      return false;
    // Combined text stands in its line as a box of its own, as a picture
    // does.
    if (neighbour->object->isCombineText() &&
        static_cast<const RenderCombineText*>(neighbour->object)->isCombined())
      return false;
    return neighbour->object->style().fontSize() <= run.style().fontSize();
  };
  // Over a text, at most half its width, as browsers let it hang: the
  // text is measured character by character as far as the hang can
  // reach (half the annotation's font size).
  auto hangLimit = [&](const Item* neighbour, const RenderRubyRun& run) {
    if (!neighbour) return std::numeric_limits<float>::infinity();
    if (!hangsOver(neighbour, run)) return 0.0f;
    const RenderRubyText* annotation = run.rubyText();
    const float reach = annotation ? annotation->style().fontSize() : 0;
    const Font& font = fontFor(neighbour->object->style());
    float width = 0;
    for (unsigned i = neighbour->start; i < neighbour->end && width < reach;) {
      UChar32 c;
      U16_NEXT(para_.data(), i, neighbour->end, c);
      if (const SimpleFontData* data = font.fontDataForCharacter(c))
        width += data->widthForGlyph(data->glyphForCharacter(c));
    }
    return width / 2;
  };
  const Item* previous = nullptr;
  for (size_t k = 0; k < items_.size(); ++k) {
    const Item& item = items_[k];
    const bool content = item.kind == ItemKind::Text || item.kind == ItemKind::Atomic ||
                         item.kind == ItemKind::Break;
    if (!content || item.end <= item.start) continue;
    if (item.kind == ItemKind::Atomic && item.object->isRubyRun()) {
      const Item* next = nullptr;
      for (size_t j = k + 1; j < items_.size() && !next; ++j) {
        const Item& n = items_[j];
        if ((n.kind == ItemKind::Text || n.kind == ItemKind::Atomic || n.kind == ItemKind::Break) &&
            n.end > n.start)
          next = &n;
      }
      auto* run = static_cast<RenderRubyRun*>(item.object);
      run->setHangLimits(hangLimit(previous, *run), hangLimit(next, *run));
    }
    previous = &item;
  }
}

// Measures: texts through the shaper, atomic inlines laid out, inline edges
// at the unit they precede.
void LineLayout::collectBidiContexts() {
  // An inline's unicode-bidi (the dir attribute isolates, bdo overrides)
  // embeds, overrides or isolates its content in the direction it gives; a
  // block's bidi-override overrides all its content. The controls stand
  // among the text for the bidi algorithm; the shaper parts the text where
  // they stand and shapes what an override holds (not what nests in it) in
  // its direction.
  const unsigned n = static_cast<unsigned>(para_.size());
  controls_.clear();
  controlsTurn_ = false;
  rtlInline_ = false;
  overrides_.clear();
  isolationCuts_.clear();
  bidiCuts_.clear();
  struct BidiContext {
    std::u16string enter, exit;
    uint8_t override = 0;  // 1 left to right, 2 right to left
  };
  std::vector<BidiContext> open;
  unsigned filled = 0;  // the units whose override is known
  auto fill = [&](unsigned to) {
    to = std::min(to, n);
    const uint8_t o = open.empty() ? 0 : open.back().override;
    if (o && overrides_.empty()) overrides_.assign(n, 0);
    for (; filled < to; ++filled)
      if (o) overrides_[filled] = o;
  };
  auto enter = [&](unsigned at, BidiContext context) {
    fill(at);
    controls_.emplace_back(std::min(at, n), context.enter);
    open.push_back(std::move(context));
  };
  // Contexts open at a forced break (a br, a kept newline) close before it
  // and open again after it, so that they go on in the next bidi paragraph
  // (the algorithm ends them all there), as browsers do.
  auto forcedBreak = [&](unsigned at) {
    if (open.empty()) return;
    std::u16string exits, enters;
    for (auto c = open.rbegin(); c != open.rend(); ++c) exits += c->exit;
    for (const BidiContext& c : open) enters += c.enter;
    controls_.emplace_back(at, std::move(exits));
    controls_.emplace_back(at + 1, std::move(enters));
  };
  auto cut = [](std::vector<unsigned>& cuts, unsigned at) {
    if (cuts.empty() || cuts.back() != at) cuts.push_back(at);
  };
  const int blockBidi = block_.style().keyword(CSSPropertyUnicodeBidi);
  if (blockBidi == kUnicodeBidiOverride || blockBidi == kUnicodeBidiIsolateOverride) {
    enter(0, {rtl_ ? u"\u202E" : u"\u202D", u"\u202C", uint8_t(rtl_ ? 2 : 1)});  // RLO or LRO, PDF
    controlsTurn_ = true;
  }
  for (const Item& item : items_) {
    if (item.kind == ItemKind::Break && item.start < n && para_[item.start] == '\n') {
      forcedBreak(item.start);
      continue;
    }
    if (item.kind == ItemKind::Text && !open.empty()) {
      for (unsigned i = item.start; i < item.end && i < n; ++i)
        if (para_[i] == '\n') forcedBreak(i);
      continue;
    }
    if ((item.kind != ItemKind::Open && item.kind != ItemKind::Close) ||
        !item.object->isRenderInline())
      continue;
    const RenderStyle& style = item.object->style();
    const int bidi = style.keyword(CSSPropertyUnicodeBidi);
    const bool inlineRtl = style.direction() == EDirection::Rtl;
    rtlInline_ = rtlInline_ || inlineRtl;
    if (bidi <= kUnicodeBidiNormal || bidi > kUnicodeBidiPlaintext) continue;
    const bool overrides = bidi == kUnicodeBidiOverride || bidi == kUnicodeBidiIsolateOverride;
    const bool isolates = bidi >= kUnicodeBidiIsolate;
    controlsTurn_ = controlsTurn_ || inlineRtl || overrides;
    const unsigned at = std::min(item.start, n);
    cut(bidiCuts_, at);
    if (isolates) cut(isolationCuts_, at);
    if (item.kind == ItemKind::Open) {
      BidiContext context;
      if (bidi == kUnicodeBidiIsolate || bidi == kUnicodeBidiIsolateOverride)
        context.enter += inlineRtl ? u'\u2067' : u'\u2066';           // RLI, LRI
      if (bidi == kUnicodeBidiPlaintext) context.enter += u'\u2068';  // FSI
      if (bidi == kUnicodeBidiEmbed)
        context.enter += inlineRtl ? u'\u202B' : u'\u202A';                   // RLE, LRE
      if (overrides) context.enter += inlineRtl ? u'\u202E' : u'\u202D';      // RLO, LRO
      if (bidi == kUnicodeBidiEmbed || overrides) context.exit += u'\u202C';  // PDF
      if (isolates) context.exit += u'\u2069';                                // PDI
      if (overrides) context.override = inlineRtl ? 2 : 1;
      enter(at, std::move(context));
    } else if (!open.empty()) {
      fill(at);
      controls_.emplace_back(at, std::move(open.back().exit));
      open.pop_back();
    }
  }
  fill(n);
}

void LineLayout::measure() {
  const unsigned n = static_cast<unsigned>(para_.size());
  anyRunMayPart_ = false;
  advance_.assign(n, 0.0f);
  edgeBefore_.assign(n + 1, 0.0f);
  closeBefore_.assign(n + 1, 0.0f);
  emptyBefore_.assign(n + 1, 0.0f);
  itemAt_.assign(n + 1, nullptr);
  wrap_.assign(n + 1, 1);
  const float cw = block_.contentWidth();
  setRubyHangSides();
  markEdgesStayingBefore();
  collectBidiContexts();
  // The inlines' margins first, and the edges before each unit (which of
  // them end an inline with content): where shaping runs end reads them.
  itemEdgesBefore_.assign(items_.size(), 0.0f);
  continuingEdgesAtEnd_ = 0;
  float atUnit = 0;  // the edges of the items so far at item k's unit
  for (size_t k = 0; k < items_.size(); ++k) {
    const Item& item = items_[k];
    if (k > 0 && items_[k - 1].start != item.start) atUnit = 0;
    itemEdgesBefore_[k] = atUnit;
    if (item.kind != ItemKind::Open && item.kind != ItemKind::Close) continue;
    RenderInline* inl = static_cast<RenderInline*>(item.object);
    inl->setMargins({0, valueForLength(inl->style().length(CSSPropertyMarginRight), cw), 0,
                     valueForLength(inl->style().length(CSSPropertyMarginLeft), cw)});
    const float edge = itemEdge(item);
    atUnit += edge;
    edgeBefore_[item.start] += edge;
    if (closesContent(k))
      closeBefore_[item.start] += edge;
    else if (staysOnLineBefore(k))
      emptyBefore_[item.start] += edge;
    if (continuesPastParagraph(k)) continuingEdgesAtEnd_ += edge;
  }
  const std::vector<unsigned> shapingEnd = shapingRuns();
  ShapedText run;  // the shaping run the current text lies in
  unsigned runFrom = 0, runTo = 0;
  for (const Item& item : items_) {
    switch (item.kind) {
      case ItemKind::Text: {
        RenderText& text = *static_cast<RenderText*>(item.object);
        const Font& font = fontFor(text.style());
        if (text.isCombineText() && static_cast<RenderCombineText&>(text).isCombined()) {
          // One em down the line, drawn across it.
          ShapedText one;
          one.advances = {font.size()};
          one.fonts = {font.primaryFont()};
          one.levels = {0};
          one.complex = {0};
          text.shaped() = std::move(one);
          preferredWidthsChangedAt(&text);
          advance_[item.start] = font.size();
          itemAt_[item.start] = &item;
          wrap_[item.start] = wraps(text.style().whiteSpace());
          break;
        }
        // (Taken anew after a part, a text of the lines built keeps the
        // shaping its boxes show.)
        const bool keepsShaping = keepBoxes_ && item.end <= remeasureFrom_ &&
                                  text.shaped().advances.size() == item.end - item.start;
        const size_t k = static_cast<size_t>(&item - items_.data());
        if (keepsShaping) {
          // (its shaping stands)
        } else if (shapingEnd[k] == item.end) {
          text.shaped() = shapeUnits(font, item.start, item.end);
        } else {
          // Texts of one font shape together, so that kerning and
          // ligatures reach across the inlines between them.
          if (item.start < runFrom || item.start >= runTo) {
            runFrom = item.start, runTo = shapingEnd[k];
            run = shapeRun(font, runFrom, runTo, k);
          }
          ShapedText own;
          const auto from = static_cast<long>(item.start - runFrom);
          const auto to = static_cast<long>(item.end - runFrom);
          own.advances.assign(run.advances.begin() + from, run.advances.begin() + to);
          own.fonts.assign(run.fonts.begin() + from, run.fonts.begin() + to);
          own.levels.assign(run.levels.begin() + from, run.levels.begin() + to);
          own.complex.assign(run.complex.begin() + from, run.complex.begin() + to);
          text.shaped() = std::move(own);
        }
        text.shaped().before =
            item.start > 0 && !isolationCutAt(item.start) ? para_[item.start - 1] : 0;
        text.shaped().after = item.end < n && !isolationCutAt(item.end) ? para_[item.end] : 0;
        if (!text.isHorizontalWritingMode() && !keepsShaping)
          applyVerticalAdvances(
              std::u16string_view(para_).substr(item.start, item.end - item.start),
              text.style().textOrientation(), fontFor(text.style()).letterSpacing(), text.shaped());
        // (Only a negative spacing takes a text below nothing.)
        if (font.wordSpacing() < 0 || font.letterSpacing() < 0)
          clampBelowNothing(text.shaped(),
                            std::u16string_view(para_).substr(item.start, item.end - item.start));
        preferredWidthsChangedAt(&text);
        const bool wrapping = wraps(text.style().whiteSpace());
        for (unsigned i = item.start; i < item.end; ++i) {
          advance_[i] = para_[i] == 0xAD ? 0 : text.shaped().advances[i - item.start];
          itemAt_[i] = &item;
          wrap_[i] = wrapping;
        }
        // A bullet takes the room of its shape, not of its text.
        const float symbol =
            text.isListMarker() ? static_cast<RenderListMarker&>(text).symbolWidth() : -1;
        if (symbol >= 0 && item.end > item.start) {
          std::fill(advance_.begin() + item.start, advance_.begin() + item.end, 0.0f);
          advance_[item.start] = symbol;
        }
        break;
      }
      case ItemKind::Atomic: {
        RenderBox* box = static_cast<RenderBox*>(item.object);
        // (One of another writing mode lays its lines out its own way.)
        // (Taken anew after a part, only the parts are laid out again.)
        const bool laidOut =
            keepBoxes_ && std::find(relayout_.begin(), relayout_.end(), box) == relayout_.end();
        if (!laidOut) {
          if (box->isRenderBlock() && box->hasOtherWritingModeThanHolder())
            static_cast<RenderBlock*>(box)->layoutInOwnWritingMode(cw, block_.percentHeightBase());
          else if (box->isRenderBlock())
            static_cast<RenderBlock*>(box)->layoutBlock(cw, block_.percentHeightBase());
          else
            static_cast<RenderReplaced*>(box)->layoutReplaced(cw, block_.percentHeightBase());
        }
        advance_[item.start] = box->width() + box->margins().left + box->margins().right;
        itemAt_[item.start] = &item;
        anyRunMayPart_ = anyRunMayPart_ ||
                         (box->isRubyRun() && rubyRunMayPart(static_cast<RenderRubyRun&>(*box)));
        // Whether the line may break beside it is its inline's white space
        // (its own is its content's): nowrap keeps pictures and
        // inline-blocks together.
        wrap_[item.start] =
            wraps((box->parent() ? box->parent()->style() : block_.style()).whiteSpace());
        break;
      }
      case ItemKind::Break:
        itemAt_[item.start] = &item;
        break;
      case ItemKind::Open:
      case ItemKind::Close:
        break;
      case ItemKind::OutOfFlow:
        break;
    }
  }
  noteMarksAcrossTexts();
}

// Where each text item's shaping run ends: texts of one font shape as one
// run across the inlines between them, as browsers shape them, unless an
// inline there has edges along the line or leaves the baseline, or
// something else (an atomic box, a break, a wbr, a float) stands between.
std::vector<unsigned> LineLayout::shapingRuns() {
  std::vector<unsigned> end(items_.size(), 0);
  auto shapesOn = [&](const RenderText& text) {
    return !text.isListMarker() &&
           !(text.isCombineText() && static_cast<const RenderCombineText&>(text).isCombined());
  };
  // An inline's edge on the side the run meets: its start side where it
  // opens, its end side where it closes.
  auto endsRun = [&](const Item& inlineItem) {
    return inlineItem.object->style().verticalAlign() != 0 || itemEdge(inlineItem) != 0 ||
           isWordBreakElement(*inlineItem.object);
  };
  for (size_t k = items_.size(); k-- > 0;) {
    const Item& item = items_[k];
    if (item.kind != ItemKind::Text) continue;
    end[k] = item.end;
    const auto& text = static_cast<const RenderText&>(*item.object);
    if (!shapesOn(text) || item.end <= item.start) continue;
    const FontDescription& font = fontFor(text.style()).fontDescription();
    for (size_t j = k + 1; j < items_.size(); ++j) {
      const Item& next = items_[j];
      if (next.kind == ItemKind::Open || next.kind == ItemKind::Close) {
        if (endsRun(next)) break;
        continue;
      }
      if (next.kind != ItemKind::Text) break;
      if (next.end <= next.start) continue;
      const auto& other = static_cast<const RenderText&>(*next.object);
      if (!shapesOn(other) || !(fontFor(other.style()).fontDescription() == font)) break;
      end[k] = end[j];
      break;
    }
  }
  return end;
}

// The tab at unit i (if any) x from its line's start reaches the next tab
// stop of the block's font: its advance for breaking and for its box.
void LineLayout::placeTab(unsigned i, float x, bool firstLine) {
  const Item* item = itemAt_[i];
  if (para_[i] != '\t' || !item || item->kind != ItemKind::Text) return;
  auto& text = *static_cast<RenderText*>(item->object);
  const float advance = tabStopAdvance(text.style(), fontFor(styleOf(&block_, firstLine)), x);
  if (advance < 0) return;
  advance_[i] = advance;
  for (ShapedText* shaped : {&text.shaped(), &text.firstLineShaped()})
    if (i - item->start < shaped->advances.size()) shaped->advances[i - item->start] = advance;
}

// What follows the lines: the floats left, the floats' share of the
// height, and the positioned boxes.
void LineLayout::finish(float height, float& y) {
  // Floats after all content go below it.
  lineY_ = y;
  while (!floatsAt_.empty()) {
    float room = 0;  // nothing is beside them
    meetFloats(floatsAt_.begin()->first, 0, room);
  }
  for (RenderBox* box : pendingFloats_) placeFloat(box, y);
  pendingFloats_.clear();
  // A block that holds its floats grows to their bottom.
  if (block_.createsBlockFormattingContext() && block_.floatingObjects())
    y = std::max(y, block_.floatingObjects()->lowestBottom());
  // A positioned box stands where it was met: an inline-level one at its
  // place on its line, a block-level one at the start of the line below
  // (of its own line, when nothing stands before it there). One met on no
  // line stands at the content's top.
  for (const Item& item : items_)
    if (item.kind == ItemKind::OutOfFlow && !item.object->isFloating()) {
      RenderBox* box = static_cast<RenderBox*>(item.object);
      auto place = staticPlaces_.find(&item);
      box->setStaticPlaceDirection(-1);
      if (place == staticPlaces_.end()) {
        box->setY(lines_.empty() ? height : lines_.front()->lineTop());
        box->setX(block_.staticPositionX(*box, box->y()));
      } else if (box->style().originalDisplayInline()) {
        box->setX(place->second.x);
        box->setY(place->second.top);
        box->setStaticPlaceDirection(place->second.rtl);
      } else {
        box->setY(place->second.below);
        box->setX(block_.staticPositionX(*box, box->y()));
      }
      block_.addPositioned(box);
    }
}

// The leading above a font's ascent: half of what the line height adds,
// in whole pixels (an odd pixel goes below), as browsers place text. Lines
// that stack left to right (vertical-lr) have their over side at the
// logical bottom: that half goes there, the rest on the logical top.
static float halfLeadingAbove(float lineHeight, const FontMetrics& m, bool overIsBelow = false) {
  const float leading = lineHeight - (m.ascent + m.descent);
  const float over = std::floor(leading / 2);
  return overIsBelow ? leading - over : over;
}

// Whether a line of that style has its over side at the logical bottom.
static bool overIsBelowIn(const RenderStyle& s) {
  return s.usesCentralBaseline() && s.writingMode() == EWritingMode::VerticalLr;
}

// Text set in lines of normal height takes the room of every font it is
// drawn in, each with its own half-leading: a fallback font of other
// metrics (Hebrew in a Japanese face) makes its line as tall, a vertical
// line as wide, as that font needs, as browsers set it. (The text's own
// box keeps its primary font's ascent and descent, as browsers measure it.)
// On central baselines each font stands on its own central baseline, so a
// fallback font reaches as far from the primary's as its own does.
static void uniteUsedFonts(const InlineTextBox& box, const SimpleFontData* primary, bool central,
                           bool overIsBelow, Extent& e) {
  const auto& text = static_cast<const RenderText&>(*box.renderer());
  const ShapedText& shaped = text.shapedFor(box);
  const SimpleFontData* last = primary;
  const size_t end = std::min<size_t>(box.start() + box.len(), shaped.fonts.size());
  for (size_t i = box.start(); i < end; ++i) {
    const SimpleFontData* font = shaped.fonts[i];
    if (!font || font == last || font == primary) continue;
    last = font;
    const FontMetrics& m = font->fontMetrics();
    const float lineHeight = static_cast<float>(m.lineSpacing());
    const float raise =
        central ? m.centralRaise(overIsBelow) - primary->fontMetrics().centralRaise(overIsBelow)
                : 0.0f;
    const float top = m.ascent + halfLeadingAbove(lineHeight, m, overIsBelow) - raise;
    e.top = std::max(e.top, top);
    e.bottom = std::max(e.bottom, lineHeight - top);
  }
}

// A box's extent: its font's ascent and descent with half-leading (a
// replaced or inline-block box: its margin box), and its baseline shifted
// from its parent's as vertical-align says.
Extent LineLayout::boxExtent(const InlineBox* box, float parentBaseline,
                             const RenderStyle* parentStyle, bool firstLine,
                             const std::pair<float, float>* own, bool unshifted) {
  auto metricsOf = [&](const RenderObject* o) -> const FontMetrics& {
    return fontFor(styleOf(o, firstLine)).fontMetrics();
  };
  const RenderObject* o = box->renderer();
  const RenderStyle& s = styleOf(o, firstLine);
  Extent e{};
  float shift = 0;
  int va = o->isText() ? 0 : s.verticalAlign();
  if (unshifted && va != 6 && va != 7) va = 0;
  const float parentSize = parentStyle ? parentStyle->fontSize() : s.fontSize();
  const FontMetrics* pm = parentStyle ? &fontFor(*parentStyle).fontMetrics() : nullptr;
  const bool central = pm && parentStyle->usesCentralBaseline();
  // How far the parent's central baseline lies above its alphabetic one.
  // Lines stack left to right in vertical-lr, so the line's over side, where
  // the shifts of vertical-align point, is the bottom of the logical line.
  const bool overIsBelow = central && parentStyle->writingMode() == EWritingMode::VerticalLr;
  const float centralRaise = central ? pm->centralRaise(overIsBelow) : 0;
  if (box->isInlineFlowBox() || box->isInlineTextBox() || o->isBR()) {
    const FontMetrics& m = metricsOf(o);
    const float lh = lineHeightFor(s, m);
    e.ascent = m.ascent;
    e.descent = m.descent;
    e.top = m.ascent + halfLeadingAbove(lh, m, overIsBelow);
    e.bottom = lh - e.top;
    if (box->isInlineTextBox() && s.lineHeight().type == Length::Normal)
      uniteUsedFonts(static_cast<const InlineTextBox&>(*box),
                     fontFor(styleOf(o, firstLine)).primaryFont(), central, overIsBelow, e);
    // An inline of another font joins its parent on central baselines.
    if (central && box->isInlineFlowBox()) shift = m.centralRaise(overIsBelow) - centralRaise;
    // Text of an inline set sideways among vertical text on central
    // baselines stands its alphabetic baseline on the inline's central one:
    // the line holds its leading where it stood, and of a normal line
    // height the glyphs so raised too.
    if (box->isInlineTextBox() && pm && !central && !parentStyle->isHorizontalWritingMode()) {
      const InlineBox* outer = box->parent() ? box->parent()->parent() : nullptr;
      if (outer && styleOf(outer->renderer(), firstLine).usesCentralBaseline()) {
        const float raise =
            pm->centralRaise(parentStyle->writingMode() == EWritingMode::VerticalLr);
        const bool normal = s.lineHeight().type == Length::Normal;
        shift = -raise;
        e.top = normal ? std::max(e.top - raise, e.ascent) : e.top - raise;
        e.bottom = normal ? std::max(e.bottom + raise, e.descent) : e.bottom + raise;
      }
    }
  } else if (o->isRubyRun()) {
    // A ruby run stands on its base's baseline.
    const auto* run = static_cast<const RenderRubyRun*>(o);
    e.ascent = e.top = run->baselinePosition();
    e.descent = e.bottom = run->height() - e.top;
  } else {
    const RenderBox* rb = static_cast<const RenderBox*>(o);
    const float h = rb->height() + rb->margins().top + rb->margins().bottom;
    // An inline-block sits on its last line's baseline (an inline table on
    // its first row's), also where that line reaches below the box; anything
    // else on its bottom margin edge.
    bool edge = false;
    std::optional<float> b = o->isRenderBlock()
                                 ? static_cast<const RenderBlock*>(o)->inlineBlockBaseline(&edge)
                                 : std::nullopt;
    // A broken picture its style sizes shows a frame of its alt text in its
    // content box, which clips it: it stands on that box's bottom edge, as
    // browsers show it (unsized, the icon's box stands on its bottom margin
    // edge).
    if (!b && brokenPictureSizedByStyle(*o)) {
      b = rb->height() - rb->borders().bottom - rb->paddingBox().bottom;
      edge = true;
    }
    e.top = b ? rb->margins().top + *b : h;
    // In vertical text set upright the line aligns on central baselines:
    // a box without a baseline of its own is centred on its parent's, which
    // lies halfway between the parent font's ascent and descent; one that
    // sits on a clipping child's edge stands that edge there.
    if (!b && central) e.top = h / 2 + centralRaise;
    if (b && edge && central) e.top += centralRaise;
    // One with lines of its own set upright too meets it on their central
    // baseline (its own font's), as an inline of another font does.
    if (b && !edge && central && s.usesCentralBaseline())
      shift = metricsOf(o).centralRaise(overIsBelow) - centralRaise;
    e.bottom = h - e.top;
    e.ascent = e.top;
    e.descent = e.bottom;
  }
  if (own) e.top = own->first, e.bottom = own->second;
  const float towardsOver = overIsBelow ? -1 : 1;
  switch (va) {
    // Cut down to the layout units they take, as browsers shift them.
    case 1:  // sub
      shift += towardsOver * floorToLayoutUnit(parentSize / 5 + 1);
      break;
    case 2:  // super
      shift -= towardsOver * floorToLayoutUnit(parentSize / 3 + 1);
      break;
    case 3:  // text-top
    case 4:  // text-bottom
      // The edge of the parent's text on the over side, or on the other,
      // wherever the box's own baseline lies.
      if (pm) shift = (va == 3) != overIsBelow ? -pm->ascent + e.top : pm->descent - e.bottom;
      break;
    case 5:  // middle
      if (pm) shift = -towardsOver * (pm->xHeight / 2) - centralRaise + (e.top - e.bottom) / 2;
      break;
    case 8:  // -webkit-baseline-middle: the box's middle on the parent's baseline
      shift += towardsOver * (e.top - e.bottom) / 2;
      break;
    case 9: {
      const Length& l = s.verticalAlignLength();
      shift -= towardsOver * valueForLength(l, lineHeightFor(s, metricsOf(o)));
      break;
    }
    default:
      break;
  }
  e.baseline = parentBaseline + shift;
  return e;
}

// One line in the making: what each step hands to the next.
struct LineLayout::Line {
  unsigned start = 0, end = 0;
  bool hyphenated = false, firstLine = false, endsWithBreak = false;
  float indent = 0;  // its text indent
  std::unique_ptr<RootInlineBox> root;
  std::vector<Leaf> leaves;  // in logical order
  std::vector<Leaf*> order;  // in visual order
  std::map<RenderObject*, InlineFlowBox*> flows;
  std::map<InlineFlowBox*, size_t> emptyAt;  // inlines without content here: their open item
  // Those of them here only for the spaces the line ends with: browsers
  // give them their font's height but do not align them.
  std::set<const InlineFlowBox*> spacesOnly;
  // Where the isolation controls between two leaves (or before the first,
  // after the last) stand once the line is reordered: the units they lie
  // among, their level and the leaves to their left and right (null at the
  // line's ends). An isolating inline without content stands there.
  struct IsolationMark {
    unsigned from = 0, to = 0;
    uint8_t level = 0;
    const Leaf *left = nullptr, *right = nullptr;
  };
  std::vector<IsolationMark> isolationMarks;
  bool edgesOnly = false;            // the paragraph's last line, of inline edges alone
  float offset = 0, totalWidth = 0;  // where the content starts, its width
  std::map<const InlineBox*, Extent> ext;
  float lineTop = 0, lineBottom = 0;  // relative to the root's baseline
};

// Records where the positioned boxes met on the line would stand.
void LineLayout::placeOutOfFlowOnLine(const Line& line) {
  for (size_t k = firstItemFrom(line.start); k < items_.size(); ++k) {
    const Item& item = items_[k];
    const unsigned at = item.start;
    // A box at the line's end belongs to the next line when that one starts
    // there (a later line overwrites the place), but for an inline-level one
    // where the line wraps: it stays after the line's content.
    if (at > line.end) break;
    if (item.kind != ItemKind::OutOfFlow || item.object->isFloating()) continue;
    if (auto known = staticPlaces_.find(&item); known != staticPlaces_.end() &&
                                                known->second.atWrap &&
                                                item.object->style().originalDisplayInline())
      continue;
    float x = line.root->x();
    bool before = false;  // content before it on the line
    // The edges of the inlines opened or closed right before it (margins,
    // borders and padding) stand before it too, in left-to-right text.
    const float edges = edgesBeforeItem(k);
    bool afterLeaf = true, inside = false, placeRtl = rtl_;
    size_t prev = line.leaves.size(), next = line.leaves.size();
    for (size_t j = 0; j < line.leaves.size(); ++j) {
      const Leaf& leaf = line.leaves[j];
      const InlineBox* box = leaf.box;
      if (!box) continue;
      const bool rtl = leaf.level & 1;
      if (leaf.start < at && at < leaf.end && box->isInlineTextBox()) {
        float into = 0;
        for (unsigned i = leaf.start; i < at; ++i) into += advance_[i];
        x = rtl ? box->x() + box->logicalWidth() - into : box->x() + into;
        before = true;
        afterLeaf = false;
        inside = true;
        placeRtl = rtl;
        break;
      }
      if (leaf.start >= at) {
        // The first content after it: before that content's own edges.
        if (!before) {
          x = rtl ? box->x() + box->logicalWidth() : box->x() - leaf.edges;
          afterLeaf = !rtl;
        }
        next = j;
        break;
      }
      x = rtl ? box->x() : box->x() + box->logicalWidth();
      afterLeaf = !rtl;
      before = true;
      prev = j;
    }
    if (afterLeaf) x += edges;
    // Between content of two directions, or beside content of the other
    // direction than the paragraph's at the line's start or end, the place
    // takes the paragraph's direction: it stands past the whole run of the
    // other direction, as an empty inline there would.
    const size_t none = line.leaves.size();
    if (!inside && (prev != none || next != none)) {
      auto rtlAt = [&](size_t j) { return (line.leaves[j].level & 1) != 0; };
      placeRtl = prev != none && next != none && rtlAt(prev) == rtlAt(next) ? rtlAt(prev) : rtl_;
      const size_t from = prev != none ? prev : next;
      if (rtlAt(from) != placeRtl) {
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        const bool back = prev != none;
        for (size_t j = from; j < none; j = back ? j - 1 : j + 1) {
          const Leaf& leaf = line.leaves[j];
          if (!leaf.box) continue;
          if (rtlAt(j) != rtlAt(from)) break;
          lo = std::min(lo, leaf.box->x());
          hi = std::max(hi, leaf.box->x() + leaf.box->logicalWidth());
          if (j == 0 && back) break;
        }
        // After the run the far side in the place's direction, before it
        // the near one.
        if (std::isfinite(lo)) x = back == placeRtl ? lo : hi;
      }
    }
    const float top = line.root->lineTop();
    // (Where the line wraps after a collapsible space that fits on it.)
    const bool atWrap = at == line.end && !line.endsWithBreak && line.end < para_.size() &&
                        at > line.start && collapsibleSpaceAt(at - 1) &&
                        widthOf(line.start, at) <= lineAvailable_ + 0.01f;
    staticPlaces_[&item] = {x, top, before ? line.root->lineBottom() : top, atWrap, placeRtl};
  }
}

void LineLayout::buildLine(unsigned start, unsigned end, bool hyphenated, bool firstLine,
                           float& y) {
  Line line;
  line.start = start, line.end = end, line.hyphenated = hyphenated, line.firstLine = firstLine;
  // A line of a plaintext block runs in its bidi paragraph's direction.
  if (!directions_.empty())
    rtl_ = std::prev(std::upper_bound(directions_.begin(), directions_.end(), start,
                                      [](unsigned at, const auto& d) { return at < d.first; }))
               ->second;
  line.indent = lineIndent_;
  line.edgesOnly = edgeLineAtEnd_ && start == end && end == para_.size();
  line.root = std::make_unique<RootInlineBox>(&block_);
  line.root->setFirstLine(firstLine);
  if (!collectLeaves(line)) return;
  // Ruby annotations do not hang past the line's edges. (A line too wide
  // for its room with its runs' annotations inside it keeps no room after
  // its last run: that annotation's hang is given up, as where nothing
  // wraps after it. A justified line is left as it was: Chromium narrows
  // such a run to the line there.)
  auto runOf = [](const Leaf& leaf) -> const RenderRubyRun* {
    if (leaf.item->kind != ItemKind::Atomic || !leaf.item->object->isRubyRun()) return nullptr;
    return static_cast<const RenderRubyRun*>(leaf.item->object);
  };
  auto overflows = [&](const RenderRubyRun& last) {
    if (styleOf(&block_, firstLine).textAlign() == ETextAlignValue::Justify) return false;
    float lineWidth = last.hangGivenUpAtLineEnd();
    for (const Leaf& leaf : line.leaves) lineWidth += leaf.width;
    if (const RenderRubyRun* first = runOf(line.leaves.front()))
      lineWidth += first->hangGivenUpAtLineStart();
    return lineWidth > lineAvailable_ + kLineSlack;
  };
  for (size_t k : {size_t(0), line.leaves.size() - 1}) {
    if (line.leaves.empty()) break;
    Leaf& leaf = line.leaves[k];
    if (leaf.item->kind != ItemKind::Atomic || !leaf.item->object->isRubyRun()) continue;
    auto* run = static_cast<RenderRubyRun*>(leaf.item->object);
    const float before = run->width();
    // (A run's first part ends its line as a forced break does: its later
    // part starts the next, nothing wraps after it.)
    const float added = run->keepAnnotationInsideLine(
        k == 0, k + 1 == line.leaves.size(),
        line.end < para_.size() && !line.endsWithBreak && !run->hasNextPart() &&
            !(k + 1 == line.leaves.size() && overflows(*run)));
    leaf.width += added;
    leaf.trailing += added - (run->width() - before);
  }
  makeBoxes(line);
  orderLeaves(line);
  alignLine(line);
  measureLine(line);
  const float baselineY = y - line.lineTop;
  placeBoxes(line, y, baselineY);
  placeFlowBoxes(line, baselineY);
  placeOutOfFlowOnLine(line);
  line.root->setLeaves([&] {
    std::vector<InlineBox*> visual;
    for (Leaf* l : line.order) visual.push_back(l->box);
    return visual;
  }());
  y += line.lineBottom - line.lineTop;
  leadingAbove_ = roomBelowText(line, firstLine);
  lines_.push_back(std::move(line.root));
}

// The em box insets of a piece of text (see EmBoxInsets): over the faces
// that draw its characters, else its primary font.
std::pair<float, float> LineLayout::emInsets(const Leaf& leaf, bool firstLine) {
  const RenderStyle& s = styleOf(leaf.box->renderer(), firstLine);
  EmBoxInsets insets(fontFor(s).fontMetrics(), s.usesCentralBaseline());
  const auto& fonts = static_cast<const RenderText*>(leaf.item->object)->shaped().fonts;
  const SimpleFontData* last = nullptr;
  for (unsigned i = leaf.start; i < leaf.end; ++i) {
    const unsigned unit = i - leaf.item->start;
    if (unit >= fonts.size() || !fonts[unit] || fonts[unit] == last) continue;
    insets.add(*(last = fonts[unit]));
  }
  if (!last) insets.add(*fontFor(s).primaryFont());
  return {insets.over(), insets.under()};
}

// The reach of a line's content: the em boxes of its texts (those of ruby
// bases too), its atomic inlines and the annotations under its ruby.
LineLayout::ContentReach LineLayout::contentReach(const Line& line, bool firstLine) {
  ContentReach r;
  auto take = [&](float boxTop, float textTop, float bottom) {
    r.boxTop = r.any ? std::min(r.boxTop, boxTop) : boxTop;
    r.textTop = r.any ? std::min(r.textTop, textTop) : textTop;
    r.bottom = r.any ? std::max(r.bottom, bottom) : bottom;
    r.any = true;
  };
  for (const Leaf& leaf : line.leaves) {
    if (!leaf.box) continue;
    const auto found = line.ext.find(leaf.box);
    if (found == line.ext.end()) continue;
    const Extent& e = found->second;
    // A ruby base's texts count as the line's; an annotation under its base
    // takes the room below it.
    if (leaf.item->kind == ItemKind::Atomic && leaf.item->object->isRubyRun()) {
      const auto* run = static_cast<const RenderRubyRun*>(leaf.item->object);
      const float after = run->annotationAfter();
      take(
          e.baseline - e.top, e.baseline - run->baseEmTopFromBaseline(),
          after > 0 ? e.baseline + e.bottom + after : e.baseline + run->baseEmBottomFromBaseline());
      continue;
    }
    if (leaf.item->kind == ItemKind::Atomic)
      take(e.baseline - e.top, e.baseline - e.top, e.baseline + e.bottom);
    if (leaf.item->kind != ItemKind::Text || !leaf.box->isInlineTextBox()) continue;
    const RenderStyle& ts = styleOf(leaf.box->renderer(), firstLine);
    TextEmphasisPosition position;
    if (static_cast<const InlineTextBox*>(leaf.box)->getEmphasisMarkPosition(ts, position) &&
        !emphasisIsBefore(ts, position))
      r.marksUnder = true;
    const auto [over, under] = emInsets(leaf, firstLine);
    take(e.baseline - e.ascent + over, e.baseline - e.ascent + over,
         e.baseline + e.descent - under);
  }
  return r;
}

// The room a line leaves below its text, which an annotation over the next
// line may take before that line grows, as browsers measure it: below its
// content's reach; where that spans less than the block's font size (a
// line of only a break), the half-leading of that size. A line with
// emphasis marks under its text leaves none.
float LineLayout::roomBelowText(const Line& line, bool firstLine) {
  const RenderStyle& s = styleOf(&block_, firstLine);
  const ContentReach r = contentReach(line, firstLine);
  if (r.marksUnder) return 0;
  if (!r.any || r.bottom - r.boxTop < s.fontSize())
    return std::max(
        0.0f, std::trunc((lineHeightFor(s, fontFor(s).fontMetrics()) - s.fontSize()) * 32) / 64);
  return std::max(0.0f, line.lineBottom - r.bottom);
}

// The top of the line's content: its texts' em boxes (of ruby bases too)
// and its atomic inlines (the line's top when it holds neither).
float LineLayout::textTop(const Line& line, bool firstLine) {
  const ContentReach r = contentReach(line, firstLine);
  return r.any ? r.textTop : line.lineTop;
}

// Leaves in logical order: text pieces split by item and bidi level, the
// atomic inlines and the forced break; false when the line holds none.
bool LineLayout::collectLeaves(Line& line) {
  const unsigned start = line.start, end = line.end;
  const bool firstLine = line.firstLine, hyphenated = line.hyphenated;
  std::vector<Leaf>& leaves = line.leaves;
  bool& endsWithBreak = line.endsWithBreak;
  // The visible end: trailing collapsible spaces and the forced break hang.
  unsigned visibleEnd = end;
  while (visibleEnd > start &&
         (para_[visibleEnd - 1] == '\n' || collapsibleSpaceAt(visibleEnd - 1)))
    --visibleEnd;
  // A preserved newline ends its line as a br does.
  if (end > start && para_[end - 1] == '\n') endsWithBreak = true;
  // A piece of the line and its width, with the edges before its first
  // unit; the end edges of inlines that closed where the line starts lie on
  // the line before.
  auto piece = [&](const Item* item, unsigned i, unsigned j, unsigned char level) {
    Leaf leaf{item, i, j, level, widthOf(i, j)};
    leaf.edges = edgesOnLine(i, start);
    leaf.width -= edgeBefore_[i] - leaf.edges;
    return leaf;
  };
  // A forced break's empty piece at unit at: it stands after the edges
  // before it (an inline holding only a break starts after its start
  // margin), those among the spaces that hang before it too (an inline
  // closing before them). (Those take no room the line's width counts: it
  // holds them.)
  auto breakPiece = [&](const Item* item, unsigned at) {
    Leaf leaf{item, at, at, static_cast<unsigned char>(rtl_ ? 1 : 0), 0};
    leaf.width = edgesOnLine(at, start);
    for (unsigned u = std::max(visibleEnd, start); u <= at; ++u)
      leaf.edges += edgesOnLine(u, start);
    return leaf;
  };
  // Leaves in logical order: text pieces split by item and bidi level,
  // from the first item that reaches into the line (their ends rise too).
  const auto first = std::lower_bound(items_.begin(), items_.end(), start,
                                      [](const Item& item, unsigned at) { return item.end <= at; });
  for (auto it = first; it != items_.end(); ++it) {
    const Item& item = *it;
    if (item.end <= start && !(item.kind == ItemKind::Break && item.start == start)) continue;
    if (item.start >= end) break;
    if (item.kind == ItemKind::Break) {
      if (item.start >= start && item.start < end) {
        leaves.push_back(breakPiece(&item, item.start));
        endsWithBreak = true;
      }
      continue;
    }
    if (item.kind != ItemKind::Text && item.kind != ItemKind::Atomic) continue;
    const unsigned a = std::max(item.start, start);
    const unsigned b = std::min(item.end, item.kind == ItemKind::Text ? visibleEnd : end);
    if (a >= b) continue;
    unsigned i = a;
    while (i < b) {
      unsigned j = i + 1;
      while (j < b && levels_[j] == levels_[i]) ++j;
      leaves.push_back(piece(&item, i, j, levels_[i]));
      i = j;
    }
  }
  // A preserved newline alone on its line (a blank line of a pre block)
  // still makes the line: an empty piece of its text, as a br's line is.
  // It stands after the edges before it, as a br does (an inline that opens
  // with the newline starts with its start edges).
  if (leaves.empty() && endsWithBreak && itemAt_[end - 1] &&
      itemAt_[end - 1]->kind == ItemKind::Text)
    leaves.push_back(breakPiece(itemAt_[end - 1], end - 1));
  if (leaves.empty()) return line.edgesOnly;
  // Rubies ending a line that wraps after them, and the spaces among them,
  // stand at the paragraph's level, as spaces ending a line do: browsers
  // order them by the line's direction, not by the text after the break.
  if (!endsWithBreak && end < para_.size()) {
    for (size_t k = leaves.size(); k-- > 0;) {
      Leaf& leaf = leaves[k];
      const bool spaces = leaf.item->kind == ItemKind::Text && leaf.end > leaf.start &&
                          std::all_of(para_.begin() + leaf.start, para_.begin() + leaf.end,
                                      [](UChar c) { return c == ' ' || c == '\t'; });
      const bool ruby = leaf.item->kind == ItemKind::Atomic && leaf.item->object->isRubyRun();
      if (!spaces && !ruby) break;
      leaf.level = rtl_ ? 1 : 0;
    }
  }
  // The spaces and tabs ending the text leaf at k, split off as a leaf of
  // their own at that level (the whole leaf when it holds nothing else);
  // the leaf that holds them, or nullptr when there are none.
  // (kinds: 1 spaces and tabs, 2 ideographic spaces, 3 both.)
  auto splitTrailingSpaces = [&](size_t k, unsigned char level, bool lastOnly = false,
                                 int kinds = 1) -> Leaf* {
    Leaf& tail = leaves[k];
    unsigned from = tail.end;
    auto spaceAt = [&](unsigned u) {
      return ((kinds & 2) && para_[u] == 0x3000) ||
             ((kinds & 1) && (para_[u] == ' ' || para_[u] == '\t'));
    };
    while (from > tail.start && spaceAt(from - 1) && (!lastOnly || from == tail.end)) --from;
    if (from == tail.end) return nullptr;
    if (from == tail.start) {
      tail.level = level;
      return &tail;
    }
    Leaf spaces = piece(tail.item, from, tail.end, level);
    tail.width = piece(tail.item, tail.start, from, tail.level).width;
    tail.end = from;
    return &*leaves.insert(leaves.begin() + static_cast<std::ptrdiff_t>(k + 1), spaces);
  };
  // The spaces and tabs that pre-wrap keeps at the end of a wrapped line
  // hang: a piece of their own at the paragraph's level, at the line's
  // visual end, taking no room from its alignment or justification, as
  // browsers place them (before a forced break they stay on the line); so
  // do ideographic spaces there in text that collapses its spaces.
  const Leaf& last = leaves.back();
  if (!endsWithBreak && !hyphenated && end < para_.size() && last.item->kind == ItemKind::Text) {
    const EWhiteSpace whiteSpace = last.item->object->style().whiteSpace();
    if (whiteSpace == EWhiteSpace::PreWrap || collapsesSpaces(whiteSpace))
      if (Leaf* hanging = splitTrailingSpaces(leaves.size() - 1, rtl_ ? 1 : 0, false,
                                              whiteSpace == EWhiteSpace::PreWrap ? 3 : 2))
        hanging->hangs = true;
  }
  // Those break-spaces keeps there take their room and share the
  // justification, but for the line's last one (nothing follows it), and
  // but for all of them where they end a text after its words, as
  // browsers justify them.
  if (!endsWithBreak && !hyphenated && end < para_.size() &&
      leaves.back().item->kind == ItemKind::Text &&
      leaves.back().item->object->style().whiteSpace() == EWhiteSpace::BreakSpaces) {
    const Item& item = *leaves.back().item;
    unsigned from = leaves.back().end;
    while (from > item.start && (para_[from - 1] == ' ' || para_[from - 1] == '\t')) --from;
    const bool afterWords = leaves.back().end == item.end && from > item.start;
    if (Leaf* spaces = splitTrailingSpaces(leaves.size() - 1, leaves.back().level, !afterWords))
      spaces->unspread = true;
  }
  // Preserved spaces and tabs at the end of a line a forced break or the
  // paragraph's end closes are no room to spread where text-align-last
  // justifies it, as in browsers (a last line of one word and a space
  // before its br was spread across the box).
  const int alignLast = styleOf(&block_, firstLine).keyword(CSSPropertyTextAlignLast);
  if ((endsWithBreak || end >= para_.size()) &&
      alignLast - 1 == static_cast<int>(ETextAlignValue::Justify)) {
    size_t k = leaves.size();
    while (k > 0 && leaves[k - 1].item->kind == ItemKind::Break) --k;
    if (k > 0 && leaves[k - 1].item->kind == ItemKind::Text && !leaves[k - 1].hangs)
      if (Leaf* spaces = splitTrailingSpaces(k - 1, leaves[k - 1].level)) spaces->unspread = true;
  }
  if (hyphenated) {
    for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
      if (it->item->kind == ItemKind::Text) {
        it->width += fontFor(styleOf(it->item->object, firstLine)).hyphenWidth();
        it->hyphen = true;
        break;
      }
  }
  return true;
}

void LineLayout::makeBoxes(Line& line) {
  const unsigned start = line.start, end = line.end;
  std::unique_ptr<RootInlineBox>& root = line.root;
  std::vector<Leaf>& leaves = line.leaves;
  auto& flows = line.flows;
  auto& emptyAt = line.emptyAt;
  // Boxes: each leaf under the flow boxes of its inline ancestors.
  auto flowFor = [&](RenderObject* o, auto& self) -> InlineFlowBox* {
    if (o == &block_ || !o->isRenderInline()) return root.get();
    auto it = flows.find(o);
    if (it != flows.end()) return it->second;
    InlineFlowBox* parent = self(o->parent(), self);
    auto* flow = root->create<InlineFlowBox>(o);
    parent->addToLine(flow);
    flows[o] = flow;
    return flow;
  };
  for (Leaf& leaf : leaves) {
    RenderObject* o = leaf.item->object;
    InlineBox* box;
    if (leaf.item->kind == ItemKind::Text || leaf.item->kind == ItemKind::Break) {
      auto* text = root->create<InlineTextBox>(o);
      text->setRange(leaf.start - leaf.item->start, leaf.end - leaf.start);
      text->setHasHyphen(leaf.hyphen);
      box = text;
    } else {
      box = root->create<InlineBox>(o);
    }
    box->setBidiLevel(leaf.level);
    box->setLogicalWidth(leaf.width);
    flowFor(o->parent(), flowFor)->addToLine(box);
    leaf.box = box;
    leaf.run = {o, leaf.start - leaf.item->start, leaf.end - leaf.item->start, leaf.level, box};
  }
  // Inlines that start on this line without content on it (empty ones,
  // ones whose text all collapsed away) still get a box where they start;
  // one whose content lies on later lines only when it has edges along the
  // line to show there, as browsers keep them. Those at the paragraph's end
  // go on its last line, unless a forced break ends that line: after it
  // they make no line and no box.
  const bool atParagraphEnd = end == para_.size() && (line.edgesOnly || !edgeLineAtEnd_) &&
                              (line.edgesOnly || !line.endsWithBreak);
  const unsigned from = line.edgesOnly ? edgeLineFrom_ : start;
  // One that opens and closes where the line wraps trails it, as browsers
  // keep it (it is not on the next line).
  const bool wrapsAtEnd = end < para_.size() && !line.endsWithBreak;
  const bool wrappedAtStart = start > 0 && start < para_.size() && para_[start - 1] != '\n';
  for (size_t k = firstItemFrom(from); k < items_.size() && items_[k].start <= end; ++k) {
    const Item& open = items_[k];
    if (open.kind != ItemKind::Open) continue;
    size_t close = k + 1;
    while (close < items_.size() && items_[close].start == open.start &&
           !(items_[close].kind == ItemKind::Close && items_[close].object == open.object))
      ++close;
    // (Closing where it opens: found among the items at its start.)
    const bool whole = close < items_.size() && items_[close].start == open.start &&
                       items_[close].kind == ItemKind::Close && items_[close].object == open.object;
    // (Not one inside an inline that opens there before it and goes on.)
    const bool trails = whole && staysOnLineBefore(k);
    if (trails && wrappedAtStart && open.start == start && !line.edgesOnly) continue;
    const bool inside =
        open.start >= from && (open.start < end || (atParagraphEnd && open.start == end) ||
                               (trails && wrapsAtEnd && open.start == end));
    if (!inside || flows.count(open.object)) continue;
    while (close < items_.size() &&
           !(items_[close].kind == ItemKind::Close && items_[close].object == open.object))
      ++close;
    const bool later = close < items_.size() && items_[close].start > end;
    const bool spaces = later && !hasInlineEdges(open.object);
    if (spaces && !(open.start < end && holdsTextBefore(open, end))) continue;
    InlineFlowBox* flow = flowFor(open.object, flowFor);
    emptyAt[flow] = k;
    if (spaces) line.spacesOnly.insert(flow);
  }
  // (One that holds the box of an inline with edges here aligns.)
  std::erase_if(line.spacesOnly,
                [](const InlineFlowBox* flow) { return !flow->children().empty(); });
  // Which flow boxes hold their inline's start and end edges: those whose
  // open and close items lie on the line.
  // (The left and the right one: a right-to-left inline starts at its
  // right.)
  std::map<const RenderObject*, std::pair<bool, bool>> edges;
  for (size_t k = firstItemFrom(std::min(from, start)); k < items_.size() && items_[k].start <= end;
       ++k) {
    const Item& item = items_[k];
    const bool holds = item.kind == ItemKind::Open    ? item.start >= from
                       : item.kind == ItemKind::Close ? item.start >= start
                                                      : false;
    if (!holds) continue;
    auto& sides = edges[item.object];
    (edgeIsLeft(item) ? sides.first : sides.second) = true;
  }
  for (auto& [o, flow] : flows) {
    const auto it = edges.find(o);
    flow->setEdges(it != edges.end() && it->second.first, it != edges.end() && it->second.second);
  }
}

void LineLayout::orderLeaves(Line& line) {
  std::vector<Leaf*>& order = line.order;
  // Visual order of the leaves (reversing runs of higher levels). An
  // isolation's initiator and its end keep their own level between the
  // leaves they part (what an isolate holds does not run on into what
  // follows it at a lower level): they stand in as leaves of no width while
  // the runs turn.
  // (Those before the first leaf and after the last turn nothing: they
  // only place the isolating inlines without content there.)
  std::vector<Leaf> marks;
  std::vector<size_t> markBefore;  // each mark's place: before that leaf (or at the end)
  std::vector<std::pair<unsigned, unsigned>> markUnits;
  const size_t leafCount = line.leaves.size();
  line.isolationMarks.clear();
  if (!controlLevels_.empty()) marks.reserve(leafCount + 1);  // (no reallocation below)
  for (size_t k = 0; k <= leafCount && !controlLevels_.empty() && leafCount > 0; ++k) {
    const unsigned from = k > 0 ? line.leaves[k - 1].end : line.start;
    const unsigned to = k < leafCount ? line.leaves[k].start : std::max(line.end, from);
    uint8_t lowest = 255;
    for (unsigned i = from; i <= to && i < controlLevels_.size(); ++i)
      if (k == 0 || i > line.leaves[k - 1].start) lowest = std::min(lowest, controlLevels_[i]);
    if (lowest == 255) continue;
    Leaf mark = line.leaves[std::min(k, leafCount - 1)];
    mark.level = lowest;
    marks.push_back(mark);
    markBefore.push_back(k);
    markUnits.emplace_back(from, to);
  }
  size_t nextMark = 0;
  for (size_t k = 0; k <= leafCount; ++k) {
    while (nextMark < marks.size() && markBefore[nextMark] == k)
      order.push_back(&marks[nextMark++]);
    if (k < leafCount) order.push_back(&line.leaves[k]);
  }
  if (anyRtl_) {
    unsigned char top = 0, lowestOdd = 255;
    for (Leaf* l : order) {
      top = std::max(top, l->level);
      if (l->level & 1) lowestOdd = std::min(lowestOdd, l->level);
    }
    for (int level = top; level >= lowestOdd && level >= 1; --level)
      for (size_t i = 0; i < order.size();) {
        if (order[i]->level < level) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < order.size() && order[j]->level >= level) ++j;
        std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
        i = j;
      }
  }
  if (!marks.empty()) {
    const std::less<const Leaf*> before;  // (ordering pointers into unrelated arrays)
    const Leaf* first = marks.data();
    const Leaf* last = marks.data() + marks.size();
    auto isMark = [&](const Leaf* l) { return !before(l, first) && before(l, last); };
    for (size_t v = 0; v < order.size(); ++v) {
      if (!isMark(order[v])) continue;
      Line::IsolationMark placed;
      const size_t m = static_cast<size_t>(order[v] - first);
      placed.from = markUnits[m].first, placed.to = markUnits[m].second;
      placed.level = order[v]->level;
      for (size_t u = v; u-- > 0 && !placed.left;)
        if (!isMark(order[u])) placed.left = order[u];
      for (size_t u = v + 1; u < order.size() && !placed.right; ++u)
        if (!isMark(order[u])) placed.right = order[u];
      line.isolationMarks.push_back(placed);
    }
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const Leaf* l) { return !before(l, first) && before(l, last); }),
                order.end());
  }
}

float LineLayout::trailingEdges(const Line& line) const {
  float edges = 0;
  forTrailingEdges(line, [&](const Item& item) { edges += itemEdge(item); });
  return edges;
}

template <typename Visit>
void LineLayout::forTrailingEdges(const Line& line, Visit&& visit) const {
  // Where the content ends: a forced break counts from the end of what is
  // shown before it, so the end edges of inlines that close before the
  // spaces it drops keep their room.
  unsigned contentEnd = line.edgesOnly ? edgeLineFrom_ : line.start;
  for (const Leaf& leaf : line.leaves)
    if (leaf.item->kind != ItemKind::Break) contentEnd = std::max(contentEnd, leaf.end);
  // Those at the line's end close here or, at the paragraph's end, stand
  // here; inlines that open there start the next line.
  const bool ownsEnd = line.end == para_.size() && (line.edgesOnly || !edgeLineAtEnd_);
  // A text's, atomic box's or break's first unit carries the edges before
  // it.
  auto carried = [&](unsigned at) {
    for (const Leaf& leaf : line.leaves)
      if (leaf.start == at && (at == contentEnd || leaf.item->kind == ItemKind::Break)) return true;
    return false;
  };
  // Items stand in paragraph order.
  const auto first =
      std::lower_bound(items_.begin(), items_.end(), contentEnd,
                       [](const Item& item, unsigned at) { return item.start < at; });
  for (auto it = first; it != items_.end(); ++it) {
    const Item& item = *it;
    if (item.start > line.end) break;
    if (item.kind != ItemKind::Open && item.kind != ItemKind::Close) continue;
    if (item.start == line.end && !ownsEnd &&
        !staysOnLineBefore(static_cast<size_t>(it - items_.begin())))
      continue;
    if (carried(item.start)) continue;
    visit(item);
  }
}

void LineLayout::placeEdgesVisually(const Line& line, std::vector<float>& left,
                                    std::vector<float>& right, float& lineEnd) const {
  const std::vector<Leaf*>& order = line.order;
  const Leaf* leaves = line.leaves.data();
  // Each inline's leftmost and rightmost piece on the line.
  std::map<const RenderObject*, std::pair<size_t, size_t>> extent;
  for (size_t v = 0; v < order.size(); ++v)
    for (const InlineFlowBox* f = order[v]->box->parent(); f && f->parent(); f = f->parent()) {
      const auto [it, fresh] = extent.try_emplace(f->renderer(), v, v);
      if (!fresh) it->second.second = v;
    }
  // An inline with pieces here takes its edges at their ends: its left one
  // before its leftmost piece, its right one after its rightmost. Others
  // (an inline without content here) keep theirs where they are counted:
  // before the unit, on its right in a right-to-left piece.
  auto place = [&](const Item& item, float& here) {
    const float edge = itemEdge(item);
    if (edge == 0) return;
    const auto it = extent.find(item.object);
    if (it == extent.end()) {
      here += edge;
    } else if (edgeIsLeft(item)) {
      left[static_cast<size_t>(order[it->second.first] - leaves)] += edge;
    } else {
      right[static_cast<size_t>(order[it->second.second] - leaves)] += edge;
    }
  };
  for (size_t i = 0; i < line.leaves.size(); ++i) {
    const Leaf& leaf = line.leaves[i];
    // An empty piece of a text counts no edges (a break's does).
    if (leaf.end == leaf.start && leaf.item->kind != ItemKind::Break) continue;
    for (size_t k = firstItemFrom(leaf.start); k < items_.size() && items_[k].start == leaf.start;
         ++k) {
      const Item& item = items_[k];
      if (leaf.start == line.start && staysOnLineBefore(k)) continue;  // on the line before
      // (Counted before a right-to-left piece's first unit: at its right.)
      if (item.kind == ItemKind::Open || item.kind == ItemKind::Close)
        place(item, (leaf.level & 1) ? right[i] : left[i]);
    }
  }
  lineEnd = 0;
  forTrailingEdges(line, [&](const Item& item) { place(item, lineEnd); });
}

void LineLayout::alignLine(Line& line) {
  const unsigned end = line.end;
  const bool firstLine = line.firstLine;
  std::unique_ptr<RootInlineBox>& root = line.root;
  const std::vector<Leaf*>& order = line.order;
  const bool endsWithBreak = line.endsWithBreak;
  // Horizontal: widths, text-align and justification.
  const float indent = line.indent;
  const float available = lineAvailable_;
  float totalWidth = 0, hangBefore = 0;
  // Where each piece's inline edges stand: before the unit they are counted
  // at (an inline's end edges before what follows it), or, in a line that
  // holds right-to-left content, at the visual ends of each inline's
  // pieces, as browsers place them. The end edges of the inlines that close
  // after the line's last piece (and the edges of inlines without content
  // there) take room too, as in browsers: a right-aligned line ending in a
  // padded inline ends at the box's edge, not past it.
  std::vector<Leaf>& leaves = line.leaves;
  std::vector<float>& leftRoom = leftRoom_;
  std::vector<float>& rightRoom = rightRoom_;
  leftRoom.assign(leaves.size(), 0.0f);
  rightRoom.assign(leaves.size(), 0.0f);
  float lineEndEdges = trailingEdges(line);
  // (A right-to-left inline that embeds nothing puts its edges by its
  // direction too: its start edge, its right one, on its first piece's
  // right.)
  bool visual = rtl_ || rtlInline_;
  for (const Leaf& l : leaves) visual = visual || (l.level & 1);
  if (visual)
    placeEdgesVisually(line, leftRoom, rightRoom, lineEndEdges);
  else
    for (size_t i = 0; i < leaves.size(); ++i) leftRoom[i] = leaves[i].edges;
  // A leaf's own width. (A break's edges among the spaces it drops, which
  // take no room in its width, stand on the pieces of their inlines when
  // those are placed visually: the break itself takes none.)
  auto contentOf = [&](const Leaf& l) {
    return visual && l.item->kind == ItemKind::Break ? 0.0f : l.width - l.edges;
  };
  totalWidth = lineEndEdges;
  for (size_t i = 0; i < leaves.size(); ++i)
    totalWidth += leftRoom[i] + rightRoom[i] + (leaves[i].hangs ? 0 : contentOf(leaves[i]));
  // Hanging spaces at the line's visual start (a right-to-left line's
  // end) stand before the aligned content. (A left-to-right line of spaces
  // alone starts at its start as any other.)
  for (Leaf* l : order) {
    if (!l->hangs || !rtl_) break;
    hangBefore += l->width;
  }
  const bool lastLine = end >= para_.size() || endsWithBreak;
  const RenderStyle& blockStyle = styleOf(&block_, firstLine);
  ETextAlignValue align = blockStyle.textAlign();
  // The last line, and a line a forced break ends, takes text-align-last
  // whatever text-align is (auto: start for justified text), and is
  // justified when it asks for it.
  if (lastLine) {
    const int last = blockStyle.keyword(CSSPropertyTextAlignLast);
    if (last != 0)
      align = static_cast<ETextAlignValue>(last - 1);
    else if (align == ETextAlignValue::Justify)
      align = ETextAlignValue::Start;
  }
  // text-justify: none keeps justified lines at their start.
  if (align == ETextAlignValue::Justify &&
      blockStyle.keyword(CSSPropertyTextJustify) == kTextJustifyNone)
    align = ETextAlignValue::Start;
  if (align == ETextAlignValue::Justify) justifyLine(line, available, totalWidth);
  // A line too long for its box stands at its start and overflows its end,
  // whatever its alignment, as browsers place it (centred or aligned to
  // the other side, its start was pushed out of the box, off the page).
  if (totalWidth > available + 0.01f) align = ETextAlignValue::Start;
  float offset = indent;
  const bool ltr = !rtl_;
  // An annotation of the default alignment is spread across its base, and
  // a base across its wider annotation.
  const bool spread = (block_.isRubyText() && blockStyle.textAlign() == ETextAlignValue::Start) ||
                      block_.isRubyBase();
  if (spread) offset += spreadAnnotationLine(line, available - indent, totalWidth);
  if (!spread) offset += alignmentShare(align, ltr) * (available - totalWidth);
  const float contentLeft = lineLeft_;
  float x = contentLeft + (rtl_ ? offset - indent : offset) - hangBefore;
  if (rtl_) x += lineEndEdges;  // a right-to-left line ends at its left
  for (Leaf* l : order) {
    if (hook_) {
      bool first = firstLine;
      int logicalLeft = static_cast<int>(x);
      hook_->RenderBlockLineLayoutInlinePreProcess(
          root.get(), first, &l->run, const_cast<RenderStyle*>(&l->item->object->style()),
          logicalLeft);
    }
    // Inline edges sit before and after the leaf's units (those before in
    // its width), an atomic box's as a text's; the room kept after an
    // atomic box is not its own.
    const size_t i = static_cast<size_t>(l - leaves.data());
    const bool atomic = l->item->kind == ItemKind::Atomic;
    const float content = contentOf(*l);
    const float kept = atomic ? l->trailing : 0;
    l->box->setX(x + leftRoom[i] + ((l->level & 1) ? kept : 0));
    // (A break's content is less than nothing where it takes back the
    // edges among the spaces it drops: its box has none.)
    l->box->setLogicalWidth(std::max(0.0f, content - kept));
    x += leftRoom[i] + content + rightRoom[i];
  }
  line.offset = offset;
  line.totalWidth = totalWidth;
}

// Justification: the hooks' say on the line, then the free space shared
// over the expansion opportunities.
void LineLayout::justifyLine(Line& line, float available, float& totalWidth) {
  const bool firstLine = line.firstLine;
  std::vector<Leaf>& leaves = line.leaves;
  bool justify = true;
  if (hook_)
    hook_->RenderBlockLineLayoutPreProcess(&block_, &leaves.back().run, firstLine, available,
                                           totalWidth, justify);
  if (justify) {
    std::vector<unsigned> opportunities, extras;
    unsigned total = 0;
    bool extraCases = false;
    // Annotations hanging over their neighbours keep that room out of
    // what the line shares.
    float hanging = 0;
    // The opportunities of the line as a whole: one before an ideograph
    // after other content (an atomic inline, a run its annotation spreads,
    // a letter), none at its start, none after its last (the text leaf
    // that ends with it: lastShare).
    const FontHelper* fontHelper = staticFontHelper();
    // (text-justify as the block asks: spaces alone, or every character.)
    const JustifyBy by = justifyBy(styleOf(&block_, firstLine));
    bool afterOpportunity = true;
    std::vector<uint8_t> before(leaves.size(), 0);
    size_t lastShare = leaves.size();
    for (size_t k = 0; k < leaves.size(); ++k) {
      Leaf& leaf = leaves[k];
      unsigned count = 0;
      if (leaf.hangs || leaf.unspread) {
        // Hanging spaces, and those a line's forced end keeps, take no
        // share (nor leave one to take away before them).
        if (leaf.end > leaf.start) lastShare = leaves.size();
      } else if (leaf.item->kind == ItemKind::Text && leaf.item->object->isCombineText() &&
                 static_cast<const RenderCombineText*>(leaf.item->object)->isCombined()) {
        // Combined text stands as one ideograph: one opportunity after it.
        count = leaf.end > leaf.start && by != JustifyBy::Words ? 1 : 0;
        if (count) afterOpportunity = true, lastShare = leaves.size();
      } else if (leaf.item->kind == ItemKind::Text) {
        bool first = false;
        count = justificationOpportunities(para_.data() + leaf.start, leaf.end - leaf.start,
                                           afterOpportunity, first, fontHelper, by);
        before[k] = first;
        if (leaf.end > leaf.start) lastShare = count && afterOpportunity ? k : leaves.size();
      } else if (leaf.item->kind == ItemKind::Atomic && leaf.item->object->isRubyRun()) {
        // A run its annotation spreads stands as an atomic inline.
        const auto* run = static_cast<const RenderRubyRun*>(leaf.item->object);
        const bool spread = run->isSpreadByAnnotation();
        count = spread || by == JustifyBy::Words
                    ? 0
                    : run->expansionOpportunityCount(k + 1 < leaves.size());
        // Its base's first ideograph after other content takes one before
        // it, as a text's does.
        if (!spread && count && by == JustifyBy::Auto && !afterOpportunity &&
            run->baseStartsWithIdeograph())
          before[k] = 1, ++count;
        afterOpportunity = !spread;
        lastShare = leaves.size();
        hanging += run->hangOverNeighbours();
      } else if (leaf.item->kind == ItemKind::Atomic) {
        afterOpportunity = false;
        lastShare = leaves.size();
      }
      unsigned extraCount = 0;
      if (hook_) {
        std::vector<unsigned> extra;
        unsigned extraTotal = 0;
        hook_->RenderBlockLineLayoutProcess(&leaf.run, JUSTIFY, extraCases, extra, extraTotal);
        for (unsigned e : extra) extraCount += e;
      }
      count += extraCount;
      extras.push_back(extraCount);
      opportunities.push_back(count);
      total += count;
    }
    if (lastShare < leaves.size()) --opportunities[lastShare], --total;
    // A line broken inside a text shares the hangs' room too, and so does
    // one that a ruby run's first part ends; one broken where an item ends
    // (beside a run, between two elements) keeps it.
    const RenderObject* lastObject = leaves.back().item->object;
    if (line.end < leaves.back().item->end ||
        (lastObject->isRubyRun() && lastObject->hasNextPart()))
      hanging = 0;
    const float free = available - totalWidth - hanging;
    if (total > 0 && free > 0) {
      unsigned long index = 0;
      unsigned remaining = total;
      float width = totalWidth;
      for (size_t k = 0; k < leaves.size(); ++k) {
        Leaf& leaf = leaves[k];
        bool more = true;
        float hooked = 0;  // what the hook gave the run's box itself
        if (hook_) {
          std::vector<unsigned> mine{opportunities[k]};
          unsigned long at = 0;
          const float before = leaf.box->logicalWidth();
          more = hook_->RenderBlockLineLayoutPostProcess(&leaf.run, mine, remaining, at, available,
                                                         width);
          hooked = leaf.box->logicalWidth() - before;
        }
        (void)more;
        // The hook shares the space of the opportunities it added itself;
        // the engine shares the rest, and both keep the remaining count.
        const unsigned own = opportunities[k] - extras[k];
        float share = free * own / total;
        width += share;
        remaining -= std::min(remaining, own);
        // The font hook sees each opportunity of a text run; it may add
        // space after the run's last ideograph.
        FontHelper* fontHook = staticFontHelper();
        if (fontHook && leaf.item->kind == ItemKind::Text && opportunities[k] > 0) {
          const UChar* chars = para_.data() + leaf.start;
          const unsigned length = leaf.end - leaf.start;
          const float perOpportunity = free / total;
          float left = share, added = 0;
          bool after = false;
          // The space it puts after the last ideograph is part of the run's
          // share (that ideograph is one of the run's opportunities).
          for (unsigned u = 0; u < length; ++u)
            if (isExpansionOpportunity(chars[u], fontHook))
              fontHook->ProcessExpansion(chars, u, length, perOpportunity, left, after, added,
                                         nullptr);
        }
        leaf.width += share + hooked;
        leaf.box->setExpansion(share);
        leaf.box->setExpansionEnds(before[k], k != lastShare, by);
        leaf.box->setLogicalWidth(leaf.width);
        // A ruby run spread by its wider annotation keeps its width: its
        // share of the space follows it.
        if (leaf.item->kind == ItemKind::Atomic && leaf.item->object->isRubyRun()) {
          auto* run = static_cast<RenderRubyRun*>(leaf.item->object);
          if (run->isSpreadByAnnotation())
            leaf.trailing += share;
          else
            run->takeExpansion(share, k + 1 < leaves.size(), before[k]);
        }
        ++index;
      }
      totalWidth = available - hanging;
    }
    // A run its annotation spreads that starts or ends the line takes its
    // base to the line's edge.
    auto content = [](const Leaf& leaf) {
      return !leaf.hangs && !leaf.unspread &&
             (leaf.item->kind == ItemKind::Atomic || leaf.end > leaf.start);
    };
    auto spreadRun = [](const Leaf& leaf) -> RenderRubyRun* {
      if (leaf.item->kind != ItemKind::Atomic || !leaf.item->object->isRubyRun()) return nullptr;
      return static_cast<RenderRubyRun*>(leaf.item->object);
    };
    const auto first = std::find_if(leaves.begin(), leaves.end(), content);
    const auto last = std::find_if(leaves.rbegin(), leaves.rend(), content);
    if (first != leaves.end()) {
      if (RenderRubyRun* run = spreadRun(*first)) run->alignSpreadBaseWithLineEdge(true);
      if (RenderRubyRun* run = spreadRun(*last); run && &*last != &*first)
        run->alignSpreadBaseWithLineEdge(false);
    }
  }
}

// An annotation line narrower than its base is spread across it, space
// around its characters: each end is inset by half of an equal share of
// the free room per expansion opportunity between the characters and the
// ends (no more than the annotation's font size), and what is left goes
// between them. With nothing between, it stands in the middle. Returns
// the line's start offset; each opportunity's character takes its share
// after it (the last one's falls past the line's end).
float LineLayout::spreadAnnotationLine(Line& line, float available, float& totalWidth) {
  const float free = available - totalWidth;
  if (free <= 0 || line.leaves.empty()) return 0;
  std::vector<unsigned> counts;
  unsigned total = 0;
  bool trailing = false;
  for (Leaf* l : line.order) {
    unsigned count = 0;
    if (l->item->kind == ItemKind::Text) {
      // (As the box's paint shares it out: none before its first unit.)
      bool afterOpportunity = true, before = false;
      count = justificationOpportunities(para_.data() + l->start, l->end - l->start,
                                         afterOpportunity, before, staticFontHelper());
      // Trailing spaces are gone from the line: only its last character
      // decides whether an opportunity ends it.
      if (l->end > l->start) trailing = isExpansionOpportunity(para_[l->end - 1]);
    } else {
      trailing = false;
    }
    counts.push_back(count);
    total += count;
  }
  const unsigned between = total - (trailing && total > 0 ? 1 : 0);
  float inset = free / static_cast<float>(between + 1);
  if (between > 0) inset = std::min(inset, 2 * block_.style().fontSize());
  if (between == 0) return inset / 2;
  const float share = (free - inset) / static_cast<float>(between);
  for (size_t k = 0; k < line.order.size(); ++k) {
    Leaf* l = line.order[k];
    if (counts[k] == 0) continue;
    const float added = share * static_cast<float>(counts[k]);
    l->width += added;
    l->box->setExpansion(added);
    l->box->setLogicalWidth(l->width);
  }
  totalWidth += share * static_cast<float>(total);
  return inset / 2;
}

// Vertical: each box's baseline relative to the root's, and the line's
// extent with half-leading.
void LineLayout::measureLine(Line& line) {
  const unsigned start = line.start, end = line.end;
  const bool firstLine = line.firstLine;
  const float cw = block_.contentWidth();
  std::unique_ptr<RootInlineBox>& root = line.root;
  std::vector<Leaf>& leaves = line.leaves;
  auto& ext = line.ext;
  float& lineTop = line.lineTop;
  float& lineBottom = line.lineBottom;
  const RenderStyle& blockStyle = styleOf(&block_, firstLine);
  (void)end;
  auto metricsOf = [&](const RenderObject* o) -> const FontMetrics& {
    return fontFor(styleOf(o, firstLine)).fontMetrics();
  };
  {
    const FontMetrics& m = metricsOf(&block_);
    const float lh = lineHeightFor(blockStyle, m);
    const float half = halfLeadingAbove(lh, m, overIsBelowIn(blockStyle));
    lineTop = -(m.ascent + half);
    lineBottom = lh + lineTop;
    ext[root.get()] = {0, float(m.ascent), float(m.descent), m.ascent + half, lh - m.ascent - half};
  }
  // Quirks and limited-quirks modes: an inline box (the line's own strut included) makes the
  // line no taller unless it holds text or a break of its own (not only
  // in inline boxes inside it) or the start or end of its borders or
  // padding along the line, so a line of images is as tall as its images
  // and a line of small code in a block is as tall as the code.
  const Node* node = block_.node();
  for (const RenderObject* o = &block_; !node && o; o = o->parent()) node = o->node();
  const bool quirks = node && node->document() && node->document()->inLineHeightQuirksMode();
  // A break counts as text for its box only alone there: alone on its line
  // (a blank line between two breaks keeps its height; one after a small
  // inline adds nothing), or the only content of its inline on the line
  // (a larger inline holding only a break makes the line after text
  // taller; one holding a picture and a break does not).
  // So does a break in an inline whose other content on the line makes
  // the line no taller either (only top- or bottom-aligned boxes), as
  // browsers measure it (the line of the end of a top-aligned inline and a
  // break was as tall as that inline, not the break's line height).
  auto givesHeight = [&](auto& self, const InlineBox* box) -> bool {
    if (!box->renderer()->isText()) {
      const int va = styleOf(box->renderer(), firstLine).verticalAlign();
      if (va == 6 || va == 7) return false;
    }
    if (!box->isInlineFlowBox()) return !box->renderer()->isBR();
    for (const InlineBox* child : static_cast<const InlineFlowBox*>(box)->children())
      if (self(self, child)) return true;
    return false;
  };
  std::set<const InlineBox*> holdsText, quietBreaks;
  for (const Leaf& leaf : leaves) {
    if (!leaf.box) continue;
    const bool alone = leaves.size() == 1;
    const InlineFlowBox* parent = leaf.box->parent();
    const bool onlyChild = parent && parent->children().size() == 1;
    bool breakCounts = alone || onlyChild;
    if (leaf.item->kind == ItemKind::Break && !breakCounts && parent && parent != root.get()) {
      breakCounts = true;
      for (const InlineBox* child : parent->children())
        if (child != leaf.box && givesHeight(givesHeight, child)) breakCounts = false;
    }
    if (leaf.item->kind == ItemKind::Text || (leaf.item->kind == ItemKind::Break && breakCounts))
      holdsText.insert(parent);
    if (leaf.item->kind == ItemKind::Break && !alone) quietBreaks.insert(leaf.box);
  }
  auto counts = [&](const InlineBox* box) {
    if (quirks && quietBreaks.count(box)) return false;
    if (!quirks || holdsText.count(box) || !box->isInlineFlowBox()) return true;
    // A list item's strut counts on each line that does not go on inside
    // an inline from the line before, as browsers measure them.
    if (box == root.get()) return block_.isListItem() && !startsInsideInline(start);
    // Borders or padding along the line count where the line holds that
    // edge of the inline; those above and below it do not.
    const auto* inl = static_cast<const RenderInline*>(box->renderer());
    const auto* flow = static_cast<const InlineFlowBox*>(box);
    const BoxEdges b = inl->borders(), p = inl->padding(cw);
    return (flow->includeLeftEdge() && b.left + p.left > 0) ||
           (flow->includeRightEdge() && b.right + p.right > 0);
  };
  if (!counts(root.get())) lineTop = 1e30f, lineBottom = -1e30f;
  // Whether the top- or bottom-aligned box a box stands in stands in turn
  // in a box that makes the line taller.
  auto alignedBoxStandsInCountingBox = [&](const InlineBox* box) {
    for (const InlineFlowBox* up = box->parent(); up && up != root.get(); up = up->parent()) {
      const int va = styleOf(up->renderer(), firstLine).verticalAlign();
      if (va == 6 || va == 7) return !up->parent() || counts(up->parent());
    }
    return true;
  };
  // Whether an inline flow box holds boxes and its inline no text of its
  // own (on any line; spaces that collapse away aside).
  auto holdsNoOwnText = [](const InlineFlowBox* flow) {
    if (flow->children().empty()) return false;
    for (const RenderObject* o = flow->renderer()->firstChild(); o; o = o->nextSibling())
      if (o->isText() && !isCollapsibleWhitespaceText(o)) return false;
    return true;
  };
  // How far an inline flow box and all it holds reach above and below
  // its baseline (top- and bottom-aligned boxes left out: they stand
  // against the line).
  std::unordered_map<const InlineFlowBox*, std::pair<float, float>> flowReaches;
  auto reachOf = [&](auto& self, const InlineFlowBox* flow) -> std::pair<float, float> {
    if (auto it = flowReaches.find(flow); it != flowReaches.end()) return it->second;
    const RenderStyle& flowStyle = styleOf(flow->renderer(), firstLine);
    float above = -1e30f, below = -1e30f;
    if (counts(flow)) {
      const Extent strut = boxExtent(flow, 0, nullptr, firstLine);
      above = strut.top, below = strut.bottom;
    }
    for (const InlineBox* child : flow->children()) {
      const int va =
          child->renderer()->isText() ? 0 : styleOf(child->renderer(), firstLine).verticalAlign();
      if (va == 6 || va == 7) continue;
      std::optional<std::pair<float, float>> inner;
      if (child->isInlineFlowBox()) inner = self(self, static_cast<const InlineFlowBox*>(child));
      const Extent e = boxExtent(child, 0, &flowStyle, firstLine,
                                 inner && va >= 3 && va <= 5 ? &*inner : nullptr);
      if (counts(child)) {
        above = std::max(above, e.top - e.baseline);
        below = std::max(below, e.baseline + e.bottom);
      }
      if (inner && inner->first > -1e29f) {
        above = std::max(above, inner->first - e.baseline);
        below = std::max(below, e.baseline + inner->second);
      }
    }
    if (above < -1e29f) above = below = 0;
    return flowReaches[flow] = {above, below};
  };
  // Walk the flow boxes top-down without recursion.
  std::vector<const InlineFlowBox*> work{root.get()};
  std::vector<const InlineBox*> aligned;  // top and bottom aligned
  // The boxes inside a top or bottom aligned inline box move with it: they
  // make the line no taller where they first stand.
  std::set<const InlineFlowBox*> insideAligned;
  // Those standing on the baseline of the aligned box they are in, all
  // the way down from it (the aligned box itself included).
  std::set<const InlineFlowBox*> chained;
  // Where the inlines the quirks leave out of the line's height reach:
  // top- and bottom-aligned boxes still align with them, as browsers align
  // them (a picture aligned to the top inside a larger inline of no text
  // stands at that inline's top, and the line grows to hold it).
  float quirkTop = 1e30f, quirkBottom = -1e30f;
  while (!work.empty()) {
    const InlineFlowBox* flow = work.back();
    work.pop_back();
    const Extent parent = ext[flow];
    const RenderStyle& parentStyle = styleOf(flow->renderer(), firstLine);
    const bool inside = insideAligned.count(flow) != 0;
    for (InlineBox* child : flow->children()) {
      const int va =
          child->renderer()->isText() ? 0 : styleOf(child->renderer(), firstLine).verticalAlign();
      // An inline aligned by its own height (text-top, text-bottom,
      // middle) aligns by the reach of all it holds, its own strut (where
      // it counts) and what stands in it, each where its own alignment
      // puts it, as browsers align it (a picture in a middle-aligned
      // link).
      std::optional<std::pair<float, float>> own;
      if (child->isInlineFlowBox() && va >= 3 && va <= 5)
        own = reachOf(reachOf, static_cast<const InlineFlowBox*>(child));
      Extent e = boxExtent(child, parent.baseline, &parentStyle, firstLine, own ? &*own : nullptr,
                           child->isInlineFlowBox() &&
                               line.spacesOnly.count(static_cast<const InlineFlowBox*>(child)));
      ext[child] = e;
      // (Text off its inline's baseline leaves the inline its own box.)
      if ((!child->isInlineTextBox() || std::fabs(e.baseline - parent.baseline) > 0.01f) &&
          (!child->isInlineFlowBox() || va != 0 ||
           std::fabs(e.baseline - parent.baseline) > 0.01f ||
           std::fabs(e.ascent - parent.ascent) > 0.01f ||
           std::fabs(e.descent - parent.descent) > 0.01f) &&
          flow->renderer() && flow->renderer()->isRenderInline())
        static_cast<RenderInline*>(flow->renderer())->setHoldsOtherMetrics();
      // An inline with margins on any side gives the inlines round it a box
      // of their own, up to the first one that has a box by its own style,
      // as browsers measure them.
      if (child->isInlineFlowBox() && hasAnyMargin(child->renderer()->style()))
        for (const InlineFlowBox* up = flow;
             up && up->renderer() && up->renderer()->isRenderInline(); up = up->parent()) {
          auto* inl = static_cast<RenderInline*>(up->renderer());
          inl->setHoldsOtherMetrics();
          if (inl->hasBoxOfItsOwnStyle()) break;
        }
      if (va == 6 || va == 7) {
        aligned.push_back(child);
      } else if (counts(child) &&
                 (!inside || (chained.count(flow) && child->isInlineFlowBox() &&
                              ((va == 0 && hasInlineEdges(child->renderer())) ||
                               ((va <= 2 || va == 9) &&
                                holdsNoOwnText(static_cast<const InlineFlowBox*>(child)))) &&
                              alignedBoxStandsInCountingBox(child)))) {
        // Inside a top- or bottom-aligned box an inline with edges along
        // the line, on its baseline there, or one holding other boxes and
        // no text of its own, on it or shifted from it, still makes the line
        // as tall as it reaches where it first stands, as browsers measure
        // it (in quirks mode only where the aligned box stands in a box
        // that counts).
        lineTop = std::min(lineTop, e.baseline - e.top);
        lineBottom = std::max(lineBottom, e.baseline + e.bottom);
      } else if (quirks && !inside && child->isInlineFlowBox() &&
                 !static_cast<const InlineFlowBox*>(child)->children().empty()) {
        // (An empty inline holds nothing for them to align with.)
        quirkTop = std::min(quirkTop, e.baseline - e.top);
        quirkBottom = std::max(quirkBottom, e.baseline + e.bottom);
      }
      if (child->isInlineFlowBox()) {
        auto* childFlow = static_cast<InlineFlowBox*>(child);
        work.push_back(childFlow);
        if (inside || va == 6 || va == 7) insideAligned.insert(childFlow);
        if (va == 6 || va == 7 || (va == 0 && chained.count(flow))) chained.insert(childFlow);
      }
    }
  }
  // An aligned box's descendants, and their reach above and below its
  // baseline.
  auto descendants = [](const InlineBox* box) {
    std::vector<const InlineBox*> out;
    if (!box->isInlineFlowBox()) return out;
    std::vector<const InlineFlowBox*> flows{static_cast<const InlineFlowBox*>(box)};
    while (!flows.empty()) {
      const InlineFlowBox* flow = flows.back();
      flows.pop_back();
      for (const InlineBox* child : flow->children()) {
        out.push_back(child);
        if (child->isInlineFlowBox()) flows.push_back(static_cast<const InlineFlowBox*>(child));
      }
    }
    return out;
  };
  const bool nothingCounts = lineTop > 1e29f;
  if (nothingCounts) lineTop = lineBottom = 0;  // nothing made the line taller
  // A box whose margins reach past each other (a negative top margin over
  // an empty inline-block) reaches below its own top: the line starts at
  // that top and takes no height, as browsers lay it out.
  lineBottom = std::max(lineBottom, lineTop);
  // Ruby annotations reach past their runs, emphasis marks past their
  // text: into the leading of this line and, before it, of the line above;
  // the line grows by what is left. (Marks on a ruby annotation's text, or
  // on combined text, overflow the line, which keeps its height, as in
  // browsers.)
  for (const Leaf& leaf : leaves) {
    TextEmphasisPosition position;
    if (inAnnotation_ || leaf.item->kind != ItemKind::Text || !leaf.box->isInlineTextBox())
      continue;
    if (leaf.box->renderer()->isCombineText() &&
        static_cast<const RenderCombineText*>(leaf.box->renderer())->isCombined())
      continue;
    const RenderStyle& s = styleOf(leaf.box->renderer(), firstLine);
    if (!static_cast<const InlineTextBox*>(leaf.box)->getEmphasisMarkPosition(s, position))
      continue;
    const Extent& e = ext[leaf.box];
    const float mark = fontFor(s).emphasisMarkHeight(s.textEmphasisMarkString());
    const auto [over, under] = emInsets(leaf, firstLine);
    if (emphasisIsBefore(s, position))
      lineTop = std::min(lineTop, e.baseline - e.ascent + over - mark + leadingAbove_);
    else
      lineBottom = std::max(lineBottom, e.baseline + e.descent - under + mark);
  }
  // The annotations of one side stand in one row across the line's runs:
  // over the highest of their bases' texts, under the lowest, as browsers
  // set them (a subscript in one base lowered its annotation alone), on
  // one baseline, the deepest reaching the row's edge (smaller ones stood
  // against the edge too).
  {
    float over = std::numeric_limits<float>::infinity(), under = -over;
    float overDepth = 0, underDepth = 0;
    for (const Leaf& leaf : leaves) {
      if (leaf.item->kind != ItemKind::Atomic || !leaf.box->renderer()->isRubyRun()) continue;
      const auto* run = static_cast<const RenderRubyRun*>(leaf.box->renderer());
      if (!run->hasAnnotation()) continue;
      const float edge = ext[leaf.box].baseline + run->annotationEdgeFromBaseline();
      const float depth = run->annotationBaselineDepth();
      if (rubyAnnotationIsBefore(run->style()))
        over = std::min(over, edge), overDepth = std::max(overDepth, depth);
      else
        under = std::max(under, edge), underDepth = std::max(underDepth, depth);
    }
    for (const Leaf& leaf : leaves) {
      if (leaf.item->kind != ItemKind::Atomic || !leaf.box->renderer()->isRubyRun()) continue;
      auto* run = static_cast<RenderRubyRun*>(leaf.box->renderer());
      if (!run->hasAnnotation()) continue;
      const float edge = ext[leaf.box].baseline + run->annotationEdgeFromBaseline();
      const float away = run->annotationBaselineDepth();
      const float row = rubyAnnotationIsBefore(run->style()) ? over - (overDepth - away)
                                                             : under + (underDepth - away);
      if (row != edge) run->moveAnnotation(row - edge);
    }
  }
  // Under the block's last line they may reach into its bottom padding;
  // under another line, into the room above the next line's content,
  // which grows by what is left, as browsers set them.
  const bool lastLine = line.end >= para_.size();
  const float roomBelow = lastLine ? block_.paddingBox().bottom : 0;
  float annotationReach = -std::numeric_limits<float>::infinity();
  for (const Leaf& leaf : leaves) {
    if (leaf.item->kind != ItemKind::Atomic || !leaf.box->renderer()->isRubyRun()) continue;
    const auto* run = static_cast<const RenderRubyRun*>(leaf.box->renderer());
    const Extent& e = ext[leaf.box];
    lineTop = std::min(lineTop, e.baseline - e.top - run->annotationBefore() + leadingAbove_);
    if (run->annotationAfter() <= 0) continue;
    if (lastLine)
      lineBottom = std::max(lineBottom, e.baseline + e.bottom + run->annotationAfter() - roomBelow);
    else
      annotationReach = std::max(annotationReach, e.baseline + e.bottom + run->annotationAfter());
  }
  // Top- and bottom-aligned boxes: the tallest makes the line tall enough
  // (growing it below when aligned to its top, above when aligned to its
  // bottom) and the others then stand within it, as browsers align them
  // (in their order, a shorter bottom-aligned box before a taller
  // top-aligned one moved the line's baseline down); then each stands at
  // its side of the line.
  struct Reach {
    float above, below;
    bool toLineTop;
  };
  std::vector<Reach> reaches;
  reaches.reserve(aligned.size());
  std::vector<std::vector<const InlineBox*>> held(aligned.size());  // what each holds
  size_t tallest = aligned.size();
  // The aligned box each one stands in, if any: it aligns within that
  // box, as browsers align it, not with the line. (The list holds each
  // box before those inside it.)
  std::unordered_map<const InlineBox*, size_t> alignedIndex;
  std::vector<size_t> within(aligned.size(), aligned.size());
  for (size_t k = 0; k < aligned.size(); ++k) {
    for (const InlineFlowBox* up = aligned[k]->parent(); up && up != root.get(); up = up->parent())
      if (auto it = alignedIndex.find(up); it != alignedIndex.end()) {
        within[k] = it->second;
        break;
      }
    alignedIndex.emplace(aligned[k], k);
  }
  // Whether d, held by the aligned box, stands in another aligned box
  // inside it (or is one).
  auto inNestedAligned = [&](const InlineBox* d, const InlineBox* box) {
    for (const InlineBox* up = d; up && up != box; up = up->parent())
      if (alignedIndex.count(up)) return true;
    return false;
  };
  for (size_t k = 0; k < aligned.size(); ++k) {
    const InlineBox* box = aligned[k];
    const Extent& e = ext[box];
    // In quirks mode an inline of no text reaches only as far as what it
    // holds (it aligned by its own line height).
    const bool own = counts(box);
    float above = own ? e.top : -1e30f, below = own ? e.bottom : -1e30f;
    held[k] = descendants(box);
    for (const InlineBox* d : held[k]) {
      if ((d->isInlineFlowBox() && !counts(d)) || inNestedAligned(d, box)) continue;
      const Extent& de = ext[d];
      above = std::max(above, e.baseline - (de.baseline - de.top));
      below = std::max(below, de.baseline + de.bottom - e.baseline);
    }
    if (above < -1e29f || below < -1e29f) above = below = 0;
    // top aligns with the line's over side, which in vertical-lr lines is
    // the bottom of the logical line (whatever the mode of the box itself).
    const RenderStyle& style = styleOf(box->renderer(), firstLine);
    const bool toLineTop =
        (style.verticalAlign() == 6) != (block_.style().writingMode() == EWritingMode::VerticalLr);
    reaches.push_back({above, below, toLineTop});
  }
  // An aligned box inside another stands against the side of what that
  // box holds besides its aligned boxes (its own box at least), and the
  // outer one then reaches as far as it does, as browsers align them (the
  // inner one stood against the outer's whole reach, itself in it, and the
  // line grew by the difference). Inner boxes come after outer ones.
  // The inlines between them shift it with them (a subscript in the outer
  // box lowers it).
  // How far an inline's baseline lies from another's by what shifts it:
  // on central baselines an inline of another font stands its alphabetic
  // baseline off its parent's to meet it on the central one, which moves
  // nothing aligned inside it.
  auto shiftOf = [&](const InlineFlowBox* inner, const InlineBox* outer) {
    float shift = ext[inner].baseline - ext[outer].baseline;
    const RenderStyle& s = styleOf(inner->renderer(), firstLine);
    if (s.usesCentralBaseline() && outer->isInlineFlowBox())
      shift -= fontFor(s).fontMetrics().centralRaise(overIsBelowIn(s)) -
               fontFor(styleOf(outer->renderer(), firstLine))
                   .fontMetrics()
                   .centralRaise(overIsBelowIn(s));
    return shift;
  };
  auto shiftWithin = [&](size_t k) {
    const InlineFlowBox* up = aligned[k]->parent();
    return up == aligned[within[k]] ? 0.0f : shiftOf(up, aligned[within[k]]);
  };
  // The tallest stands against the side of the outer box's own reach and
  // each other, from the taller down, against the reach those before it
  // gave it, as Chromium aligns them (a bottom-aligned picture after a
  // taller top-aligned inline-block in a bottom-aligned inline stands at
  // the line's bottom, not at the inline's).
  std::vector<Reach> against(aligned.size());
  std::vector<std::vector<size_t>> inside(aligned.size());  // the boxes each holds
  for (size_t k = 0; k < aligned.size(); ++k)
    if (within[k] < aligned.size()) inside[within[k]].push_back(k);
  for (size_t j = aligned.size(); j-- > 0;) {
    std::vector<size_t>& inner = inside[j];
    std::stable_sort(inner.begin(), inner.end(), [&](size_t a, size_t b) {
      return reaches[a].above + reaches[a].below > reaches[b].above + reaches[b].below;
    });
    Reach& outer = reaches[j];
    for (size_t k : inner) {
      const Reach base = against[k] = outer;
      const float h = reaches[k].above + reaches[k].below, shift = shiftWithin(k);
      if (reaches[k].toLineTop) {
        outer.above = std::max(outer.above, base.above - shift);
        outer.below = std::max(outer.below, h - base.above + shift);
      } else {
        outer.above = std::max(outer.above, h - base.below - shift);
        outer.below = std::max(outer.below, base.below + shift);
      }
    }
  }
  for (size_t k = 0; k < aligned.size(); ++k)
    if (within[k] == aligned.size() &&
        (tallest == aligned.size() ||
         reaches[k].above + reaches[k].below > reaches[tallest].above + reaches[tallest].below))
      tallest = k;
  // The line they align with: its own, and in quirks mode as far as the
  // inlines it leaves out reach; the tallest makes it tall enough.
  float alignTop = std::min(lineTop, quirkTop), alignBottom = std::max(lineBottom, quirkBottom);
  // A line where nothing else counts is as tall as its aligned boxes.
  const bool onlyAligned = nothingCounts && lineTop == 0 && lineBottom == 0 &&
                           std::count(within.begin(), within.end(), aligned.size()) > 0;
  if (onlyAligned) lineTop = 1e30f, lineBottom = -1e30f;
  if (tallest < aligned.size()) {
    const Reach& r = reaches[tallest];
    const float h = r.above + r.below;
    if (alignBottom - alignTop < h) {
      if (r.toLineTop)
        alignBottom = alignTop + h;
      else
        alignTop = alignBottom - h;
    }
  }
  for (size_t k = 0; k < aligned.size(); ++k) {
    const InlineBox* box = aligned[k];
    Extent& e = ext[box];
    const Reach& r = reaches[k];
    const float before = e.baseline;
    // Inside a shifted inline (a superscript) the box moves with it, as in
    // browsers, which align it with the line first and then shift the
    // inline with all it holds.
    const InlineFlowBox* up = box->parent();
    const float carried =
        up && up != root.get() && !insideAligned.count(up) ? shiftOf(up, root.get()) : 0;
    if (within[k] < aligned.size()) {
      const Extent& outer = ext[aligned[within[k]]];
      const Reach& o = against[k];
      e.baseline = shiftWithin(k) + (r.toLineTop ? outer.baseline - o.above + r.above
                                                 : outer.baseline + o.below - r.below);
    } else {
      e.baseline = (r.toLineTop ? alignTop + r.above : alignBottom - r.below) + carried;
      // The line holds it where it aligns.
      const float top = r.toLineTop ? alignTop : alignBottom - r.above - r.below;
      lineTop = std::min(lineTop, top);
      lineBottom = std::max(lineBottom, top + r.above + r.below);
    }
    for (const InlineBox* d : held[k]) ext[d].baseline += e.baseline - before;
  }
  if (annotationBelow_ > 0)
    lineTop = std::min(lineTop, textTop(line, firstLine) - annotationBelow_);
  annotationBelow_ = std::max(0.0f, annotationReach - lineBottom);
}

void LineLayout::placeBoxes(Line& line, float y, float baselineY) {
  std::unique_ptr<RootInlineBox>& root = line.root;
  auto& ext = line.ext;
  const float contentLeft = lineLeft_;
  const float offset = line.offset, totalWidth = line.totalWidth;
  const float lineTop = line.lineTop, lineBottom = line.lineBottom;
  root->setLineTopBottom(y, y + (lineBottom - lineTop));
  root->setBaseline(baselineY - y);
  root->setY(y);
  root->setX(contentLeft + offset);
  root->setLogicalWidth(totalWidth);
  root->setLogicalHeight(lineBottom - lineTop);
  // Place every box and hand the boxes to their renderers.
  for (Leaf& leaf : line.leaves) {
    InlineBox* box = leaf.box;
    const Extent& e = ext[box];
    RenderObject* o = box->renderer();
    if (box->isInlineTextBox()) {
      box->setY(baselineY + e.baseline - e.ascent);
      box->setLogicalHeight(e.ascent + e.descent);
      static_cast<RenderText*>(o)->appendTextBox(static_cast<InlineTextBox*>(box));
    } else if (leaf.item->kind == ItemKind::Atomic) {
      RenderBox* rb = static_cast<RenderBox*>(o);
      const float top = baselineY + e.baseline - e.top;
      box->setY(top);
      box->setLogicalHeight(e.top + e.bottom);
      // The box's own coordinates are relative to its parent renderer,
      // which for an inline parent is the containing block's.
      rb->setX(box->x() + rb->margins().left);
      rb->setY(top + rb->margins().top);
      if (o->isReplaced()) static_cast<RenderReplaced*>(o)->setInlineBoxWrapper(box);
    } else {
      box->setY(baselineY + e.baseline - e.ascent);
      box->setLogicalHeight(e.ascent + e.descent);
    }
  }
}

bool LineLayout::inEmptyIsolate(const Line& line, const InlineFlowBox* flow) const {
  auto holdsLeaf = [](const InlineFlowBox* f, auto& self) -> bool {
    for (const InlineBox* child : f->children())
      if (!child->isInlineFlowBox() || self(static_cast<const InlineFlowBox*>(child), self))
        return true;
    return false;
  };
  for (const InlineFlowBox* f = flow; f && f != line.root.get(); f = f->parent()) {
    if (holdsLeaf(f, holdsLeaf)) return false;
    const int bidi = f->renderer()->style().keyword(CSSPropertyUnicodeBidi);
    if (bidi >= kUnicodeBidiIsolate && bidi <= kUnicodeBidiPlaintext) return true;
  }
  return false;
}

void LineLayout::placeFlowBoxes(Line& line, float baselineY) {
  const float cw = block_.contentWidth();
  const unsigned start = line.start;
  auto& ext = line.ext;
  auto& emptyAt = line.emptyAt;
  const std::vector<Leaf*>& order = line.order;
  const float contentLeft = lineLeft_;
  const float offset = line.offset;
  // Flow boxes span their children, plus their edges where the line holds
  // them.
  std::vector<InlineFlowBox*> flowOrder;
  for (auto& [o, flow] : line.flows) flowOrder.push_back(flow);
  // Deepest first, so that a parent sees its children's final extents.
  auto depthOf = [](const InlineBox* b) {
    int d = 0;
    for (const InlineFlowBox* p = b->parent(); p; p = p->parent()) ++d;
    return d;
  };
  std::sort(flowOrder.begin(), flowOrder.end(),
            [&](InlineFlowBox* a, InlineFlowBox* b) { return depthOf(a) > depthOf(b); });
  for (InlineFlowBox* flow : flowOrder) {
    RenderInline* inl = static_cast<RenderInline*>(flow->renderer());
    const BoxEdges b = inl->borders();
    const BoxEdges p = inl->padding(cw);
    float left = 1e30f, right = -1e30f;
    // A forced break of another direction than the rest of the box's
    // content does not stretch the box: it stands apart from it (at the
    // left end of a right-to-left line, after left-to-right text).
    auto standsApart = [&](const InlineBox* br) {
      bool other = false;
      for (const InlineBox* child : flow->children()) {
        if (child->renderer()->isBR()) continue;
        if (child->bidiLevel() == br->bidiLevel()) return false;
        other = true;
      }
      return other;
    };
    // An inline without content, edges or margins inside it takes no room
    // of the box (as browsers unite rectangles, leaving empty ones out):
    // after text of the other direction it stands apart from it. (Its
    // margins are room the box holds.)
    auto takesNoRoom = [](const InlineBox* child) {
      if (!child->isInlineFlowBox() || child->logicalWidth() != 0) return false;
      const auto* nested = static_cast<const InlineFlowBox*>(child);
      const BoxEdges m = static_cast<RenderInline*>(child->renderer())->margins();
      return nested->children().empty() && !(nested->includeLeftEdge() && m.left != 0) &&
             !(nested->includeRightEdge() && m.right != 0);
    };
    const bool anyRoom = std::any_of(flow->children().begin(), flow->children().end(),
                                     [&](const InlineBox* child) { return !takesNoRoom(child); });
    for (InlineBox* child : flow->children()) {
      if (child->renderer()->isBR() && standsApart(child)) continue;
      if (anyRoom && takesNoRoom(child)) continue;
      // A nested inline's margins lie inside its parent.
      float before = 0, after = 0;
      if (child->isInlineFlowBox()) {
        const auto* nested = static_cast<const InlineFlowBox*>(child);
        const BoxEdges m = static_cast<RenderInline*>(child->renderer())->margins();
        before = nested->includeLeftEdge() ? m.left : 0;
        after = nested->includeRightEdge() ? m.right : 0;
      }
      left = std::min(left, child->x() - before);
      right = std::max(right, child->x() + child->logicalWidth() + after);
    }
    const Extent& e = ext[flow];
    if (flow->children().empty()) {
      // An inline without content: where its unit falls among the leaves,
      // after the edges of the inlines that close or open there before it
      // and its own start margin (a leaf's box starts after the edges at its
      // first unit).
      const auto open = emptyAt.find(flow);
      const size_t k = open != emptyAt.end() ? open->second : items_.size();
      const unsigned at = k < items_.size() ? std::max(items_[k].start, start) : start;
      // (In a right-to-left piece the unit's place is counted from the
      // piece's right; after the piece logically before it, at that
      // piece's end, its left in a right-to-left one.)
      left = contentLeft + offset;
      bool rightToLeft = false;
      const Leaf* before = nullptr;
      for (Leaf* l : order) {
        // (A forced break at its place stands after its edges, as a unit.)
        if ((l->start <= at && at < l->end) || (l->start == at && l->end == at)) {
          rightToLeft = l->box->bidiLevel() & 1;
          left = rightToLeft
                     ? l->box->x() + l->box->logicalWidth() + l->edges - widthOf(l->start, at)
                     : l->box->x() - l->edges + widthOf(l->start, at);
          before = nullptr;
          break;
        }
        if (l->end <= at && (!before || l->end >= before->end)) before = l;
      }
      // Past the line's content (where it wraps or the paragraph ends) it
      // takes the paragraph's direction, as the spaces a line ends with do:
      // it stands at the line's end, after text of the other direction too.
      const bool atLineEnd = before && std::none_of(order.begin(), order.end(),
                                                    [&](const Leaf* l) { return l->end > at; });
      // One that isolates stands where its controls went, at their level,
      // and so does what an isolate without content holds.
      const Line::IsolationMark* mark = nullptr;
      if (!atLineEnd && !line.isolationMarks.empty() && inEmptyIsolate(line, flow))
        for (const Line::IsolationMark& m : line.isolationMarks)
          if (m.from <= at && at <= m.to) mark = &m;
      if (mark) {
        rightToLeft = mark->level & 1;
        const Leaf* side = rightToLeft ? mark->right : mark->left;
        const Leaf* other = rightToLeft ? mark->left : mark->right;
        if (side)
          left = rightToLeft ? side->box->x() : side->box->x() + side->box->logicalWidth();
        else if (other)
          // (Before the edges at that leaf's start.)
          left = rightToLeft ? other->box->x() + other->box->logicalWidth() + other->edges
                             : other->box->x() - other->edges;
      } else if (atLineEnd) {
        rightToLeft = rtl_;
        left = rtl_ ? 1e30f : -1e30f;
        unsigned lastEnd = start;
        for (const Leaf* l : order) {
          left = rtl_ ? std::min(left, l->box->x())
                      : std::max(left, l->box->x() + l->box->logicalWidth());
          lastEnd = std::max(lastEnd, l->end);
        }
        // (After the edges among the spaces that hang before it: an inline
        // opening before them.)
        float hung = 0;
        for (unsigned u = lastEnd; u < at && u < edgeBefore_.size(); ++u)
          hung += edgesOnLine(u, start);
        left += rtl_ ? -hung : hung;
      } else if (before) {
        rightToLeft = before->box->bidiLevel() & 1;
        left = rightToLeft ? before->box->x() : before->box->x() + before->box->logicalWidth();
      }
      if (k < items_.size()) {
        const float edges = edgesBeforeItem(k);
        left += rightToLeft ? -(edges + inl->margins().right + b.right + p.right)
                            : edges + inl->margins().left + b.left + p.left;
      }
      right = left;
    }
    if (flow->includeLeftEdge()) left -= b.left + p.left;
    if (flow->includeRightEdge()) right += b.right + p.right;
    flow->setX(left);
    flow->setLogicalWidth(std::max(0.0f, right - left));
    flow->setY(baselineY + e.baseline - e.ascent - b.top - p.top);
    flow->setLogicalHeight(e.ascent + e.descent + b.top + p.top + b.bottom + p.bottom);
    inl->addLineBox(flow);
  }
}

}  // namespace

float computedLineHeight(const RenderStyle& style) {
  return lineHeightFor(style, Font(FontDescription::fromStyle(style)).fontMetrics());
}

float computedLineAscent(const RenderStyle& style) {
  const Font font(FontDescription::fromStyle(style));
  const FontMetrics& m = font.fontMetrics();
  return m.ascent + halfLeadingAbove(lineHeightFor(style, m), m, overIsBelowIn(style));
}

void RenderBlock::layoutInlineChildren(float& height) {
  lines_.clear();
  // The ruby runs the last layout parted join again: these lines may part
  // them elsewhere.
  if (partedRubies_) joinPartedRubyRuns(*this);
  partedRubies_ = false;
  LineLayout layout(*this, lines_);
  layout.run(height);
  leadingAfter_ = lines_.empty() ? leadingBefore_ : layout.leadingBelowLastLine();
}

}  // namespace WebCore
