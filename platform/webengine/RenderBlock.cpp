#include "platform/webengine/RenderBlock.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/webengine/BreakAll.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/LayoutUnits.h"
#include "platform/webengine/MultiColumnLayout.h"
#include "platform/webengine/Node.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderRuby.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/ScrollableArea.h"
#include "platform/webengine/StyleBuilder.h"
#include "platform/webengine/StylePropertySet.h"
#include "platform/webengine/StyleResolver.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/VerticalText.h"

namespace WebCore {

namespace {

// A margin as the reference engine keeps it: cut to the 1/64 px grid of its
// layout units (0.83em of 24 px is 1274/64 px, not 19.92), so that the
// margins of a long chapter add up alike.
float marginOnGrid(float v) {
  return std::trunc(v * 64) / 64;
}

bool isOutOfFlow(const RenderObject* o) {
  return o->isPositioned() || o->isFloating();
}

// A scroll bar's thickness cut to the room it lies in, in whole pixels and
// never below 0; a room past the range of int (a huge width) keeps the bar.
int barWithin(int bar, float room) {
  return room >= static_cast<float>(bar) ? bar : static_cast<int>(std::max(0.0f, room));
}

float minMaxClamp(float content, const RenderStyle& s, CSSPropertyID minId, CSSPropertyID maxId,
                  float base, bool baseKnown, float edges) {
  // With box-sizing: border-box the limits hold the borders and padding.
  const float outside = s.keyword(CSSPropertyBoxSizing) == 1 ? edges : 0;
  const Length& maxL = s.length(maxId);
  if ((maxL.isFixed() || (maxL.isPercent() && baseKnown)))
    content = std::min(content, valueForLength(maxL, base) - outside);
  const Length& minL = s.length(minId);
  if (minL.isFixed() || (minL.isPercent() && baseKnown))
    content = std::max(content, valueForLength(minL, base) - outside);
  return content;
}

// Whether the margin on one side (the block-start or block-end longhand) is
// a quirky one: quirks mode, an element whose user-agent margin on that
// side is quirky (the block-start margins of paragraphs, headings, lists
// and quotations, the block-end ones of paragraphs and preformatted text,
// as in browsers), and no author declaration of that side, physical or
// flow-relative, in the element's writing mode (in vertical text the
// block-start margin is a right or left one).
bool hasQuirkyMargin(const RenderObject& o, CSSPropertyID logicalSide) {
  Element* element =
      o.node() && o.node()->isElementNode() ? static_cast<Element*>(o.node()) : nullptr;
  if (!element || !element->document()->inQuirksMode() || !element->isHTMLElement()) return false;
  static const char16_t* const kQuirkyStart[] = {
      u"p",  u"h1",         u"h2",  u"h3",   u"h4",      u"h5",  u"h6",  u"ul",       u"ol",
      u"dl", u"blockquote", u"dir", u"menu", u"listing", u"pre", u"xmp", u"plaintext"};
  static const char16_t* const kQuirkyEnd[] = {u"p", u"listing", u"pre", u"xmp", u"plaintext"};
  bool quirky = false;
  if (logicalSide == CSSPropertyMarginBlockStart)
    for (const char16_t* tag : kQuirkyStart) quirky |= element->hasTagName(tag);
  else
    for (const char16_t* tag : kQuirkyEnd) quirky |= element->hasTagName(tag);
  if (!quirky) return false;
  const EWritingMode mode = o.style().writingMode();
  const EDirection direction = o.style().direction();
  const CSSPropertyID side = physicalProperty(logicalSide, mode, direction);
  auto declares = [&](const StylePropertySet* set) {
    if (!set) return false;
    for (const CSSProperty& p : set->properties())
      if (p.id == side ||
          (isLogicalProperty(p.id) && physicalProperty(p.id, mode, direction) == side))
        return true;
    return false;
  };
  if (declares(element->inlineStyle())) return false;
  for (StyleRule* rule : element->document()->styleResolver().matchedRules(element))
    if (declares(rule->properties())) return false;
  return true;
}

}  // namespace

bool RenderBlock::isQuirkyContainer() const {
  // The body and every table cell (of any element, or anonymous), as in
  // browsers; the document is that of the nearest box with a node.
  const Element* element =
      node() && node()->isElementNode() ? static_cast<const Element*>(node()) : nullptr;
  if (!isTableCell() && !(element && element->hasTagName(u"body"))) return false;
  const RenderObject* o = this;
  while (o && !o->node()) o = o->parent();
  const Document* document = o ? o->node()->document() : nullptr;
  return document && document->inQuirksMode();
}

RenderBlock::RenderBlock(Node* node, std::shared_ptr<const RenderStyle> style)
    : RenderBox(node, std::move(style)) {}

namespace {

// Blocks of an orthogonal writing mode being laid out to measure them.
thread_local int g_measuringAcross = 0;
// Blocks being laid out again where they stand, one inside another.
thread_local int g_relayingOut = 0;

// Whether a block is empty and nothing keeps its margins apart: they
// collapse through it.
bool plainlyEmpty(const RenderObject& o, float cw) {
  if (!o.isRenderBlock()) return false;
  // (A block holding only floats, positioned boxes and white space that
  // collapses has no line.)
  for (const RenderObject* c = o.firstChild(); c; c = c->nextSibling())
    if (!(c->isFloating() || isOutOfFlow(c) || isCollapsibleWhitespaceText(c))) return false;
  const auto& block = static_cast<const RenderBlock&>(o);
  const RenderStyle& s = o.style();
  const BoxEdges b = block.borders(), p = block.padding(cw);
  return !block.createsBlockFormattingContext() && b.top == 0 && b.bottom == 0 && p.top == 0 &&
         p.bottom == 0 && s.length(CSSPropertyHeight).isAuto() &&
         s.length(CSSPropertyMinHeight).value == 0;
}

// Adds to where a child will stand the margins of its first children that
// collapse through its top (no border, padding or formatting context
// between them), and of empty blocks before them.
void addFirstChildMargins(const RenderObject& child, float cw, CollapsedMargin& estimate) {
  const RenderObject* outer = &child;
  for (int depth = 0; depth < kMaxMarginEstimateDepth && outer->isRenderBlock(); ++depth) {
    const auto* block = static_cast<const RenderBlock*>(outer);
    if (block->createsBlockFormattingContext() || block->childrenInline() ||
        block->hasOtherWritingModeThanHolder() || block->borders().top > 0 ||
        block->padding(cw).top > 0)
      return;
    const RenderObject* first = block->firstChild();
    for (int empty = 0; first && empty < kMaxMarginEstimateDepth; first = first->nextSibling()) {
      if (first->isFloating() || isOutOfFlow(first)) continue;
      if (!plainlyEmpty(*first, cw)) break;
      estimate.add(valueForLength(first->style().length(CSSPropertyMarginTop), cw));
      estimate.add(valueForLength(first->style().length(CSSPropertyMarginBottom), cw));
      ++empty;
    }
    if (!first || !first->isBox() || first->isInline() || first->isFloating() || isOutOfFlow(first))
      return;
    estimate.add(valueForLength(first->style().length(CSSPropertyMarginTop), cw));
    outer = first;
  }
}

// The content height of an absolutely positioned box of auto height given
// both a top and a bottom: the room between them; -1 for any other box
// (one of min-content, max-content or fit-content height is as high as
// its content).
float heightBetweenOffsets(const RenderBox& box, float cbh, float edges) {
  const RenderStyle& s = box.style();
  if (!box.isPositioned() || box.isFloating() || cbh < 0 ||
      s.length(CSSPropertyHeight).type != Length::Auto || s.length(CSSPropertyTop).isAuto() ||
      s.length(CSSPropertyBottom).isAuto())
    return -1;
  const BoxEdges m = box.margins();
  // The room between the offsets is never less than none.
  const float between = std::max(0.0f, cbh - valueForLength(s.length(CSSPropertyTop), cbh) -
                                           valueForLength(s.length(CSSPropertyBottom), cbh));
  return std::max(0.0f, between - m.top - m.bottom - edges);
}

}  // namespace

float RenderBlock::percentHeightBaseFor(float cbh) const {
  // The view stands for the initial containing block: the page box. An
  // anonymous block is no containing block of its own, nor is the block
  // around the blocks of an inline that holds them.
  if (isRenderView() || isAnonymous() || isSplitInlinePart()) return cbh;
  if (const float given = givenPercentHeightBase(); given >= 0) return given;
  const RenderStyle& s = style();
  const Length& h = s.length(CSSPropertyHeight);
  const BoxEdges b = borders();
  const BoxEdges p = paddingBox();
  const float edges = b.top + b.bottom + p.top + p.bottom;
  if (h.isFixed() || (h.isPercent() && cbh >= 0)) {
    float content = valueForLength(h, cbh);
    if (s.keyword(CSSPropertyBoxSizing) == 1) content -= edges;
    content =
        minMaxClamp(content, s, CSSPropertyMinHeight, CSSPropertyMaxHeight, cbh, cbh >= 0, edges);
    return std::max(0.0f, content);
  }
  if (const float between = heightBetweenOffsets(*this, cbh, edges); between >= 0)
    return std::max(0.0f, minMaxClamp(between, s, CSSPropertyMinHeight, CSSPropertyMaxHeight, cbh,
                                      true, edges));
  // A height that aspect-ratio gives from the width is definite.
  if (const float fromRatio = heightFromAspectRatio(); fromRatio >= 0)
    return std::max(0.0f, minMaxClamp(fromRatio, s, CSSPropertyMinHeight, CSSPropertyMaxHeight, cbh,
                                      cbh >= 0, edges));
  // Quirks mode: a block of auto height passes its containing block's
  // height on to the percentages inside it (a table cell does not), and the
  // root and the body fill that height less their margins and edges.
  const Element* element =
      node() && node()->isElementNode() ? static_cast<const Element*>(node()) : nullptr;
  const Document* document = element ? element->document() : nullptr;
  if (cbh < 0 || isTableCell() || !document || !document->inQuirksMode()) return -1;
  if (!fillsQuirkyHeight(cbh)) return cbh;
  const BoxEdges m = margins();
  return std::max(0.0f, cbh - m.top - m.bottom - edges);
}

bool RenderBlock::fillsQuirkyHeight(float cbh) const {
  const Element* element =
      node() && node()->isElementNode() ? static_cast<const Element*>(node()) : nullptr;
  const Document* document = element ? element->document() : nullptr;
  if (cbh < 0 || !document || !document->inQuirksMode()) return false;
  return element == document->documentElement() ||
         (element->hasTagName(u"body") && element->parentNode() &&
          element->parentNode() == document->documentElement());
}

bool RenderBlock::percentHeightBaseIsQuirky(float cbh, float base) const {
  if (isRenderView()) return false;
  if (isAnonymous()) return containingBlockPassesQuirkyHeight(*this);
  const Length& h = style().length(CSSPropertyHeight);
  // (A height that aspect-ratio gives is the box's own.)
  return base >= 0 && !(h.isFixed() || (h.isPercent() && cbh >= 0)) && !(usedAspectRatio() > 0);
}

bool containingBlockPassesQuirkyHeight(const RenderObject& o) {
  const RenderObject* holder = o.parent();
  while (holder && !holder->isRenderBlock()) holder = holder->parent();
  return holder && static_cast<const RenderBlock*>(holder)->passesQuirkyHeight();
}

RenderBlock::~RenderBlock() = default;

const char* RenderBlock::renderName() const {
  if (isAnonymous()) return "RenderBlock (anonymous)";
  if (isInline()) return "RenderBlock (inline-block)";
  return "RenderBlock";
}

bool RenderBlock::createsBlockFormattingContext() const {
  if (isRenderView() || isInline() || isOutOfFlow(this) || hasOtherWritingModeThanHolder())
    return true;
  const RenderStyle& s = style();
  if (s.hasOverflowClip() && !overflowPropagatesToViewport()) return true;
  const EDisplay d = s.display();
  if (d == EDisplay::TableCell || d == EDisplay::TableCaption || d == EDisplay::FlowRoot ||
      d == EDisplay::Flex || d == EDisplay::Grid || d == EDisplay::Table)
    return true;
  // A multi-column container.
  if (asksForColumns(s)) return true;
  // The root element's margins never collapse with its children's.
  return node() && node()->parentNode() && node()->parentNode()->isDocumentNode();
}

namespace {

// Whether a character starts at unit i of text (not a surrogate's trail,
// not a mark that goes with the character before).
bool startsCharacter(std::u16string_view text, size_t i) {
  return !U16_IS_TRAIL(text[i]) && !(U_GET_GC_MASK(text[i]) & U_GC_M_MASK);
}

// The running sums of a block's preferred widths over its content in tree
// order: the widest unbreakable piece (min), the widest line (max), the
// line so far, the piece so far (carried across the edges of inlines), and
// the floats beside one another. Collapsible spaces collapse across the
// texts of a line as the line layout collapses them: none at a line's
// start, one where several meet (with inline edges between), and those at
// its end left out.
bool hasLineContent(const RenderBlock& block);

struct PreferredWidths {
  float min = 0, max = 0, line = 0, word = 0, floatLeft = 0, floatRight = 0;
  bool annotation = false;              // forced breaks are spaces (one line)
  bool inlineContent = false;           // floats stand on the lines, beside their text
  EFloat lastFloatSide = EFloat::None;  // the side of the line's last float
  bool lineStart = true;                // nothing but collapsible spaces on the line yet
  bool afterSpace = false;              // the line's content so far ends in a collapsible space
  float trailing = 0;                   // the width of those spaces
  float wordTrailing = 0;               // the part of it in the piece (spaces that do not wrap)
  bool wordHasContent = false;          // the piece holds more than an indent or inline edges
  const RenderBlock* block = nullptr;   // the block measured (its font places tab stops)
  bool firstLine = false;               // the texts measured in their ::first-line style
  bool forcedBreaks = false;            // a line ended by a break or a kept newline
  float breakIndent = 0;                // the indent of a line after a forced break
  float lastPiece = -1;                 // the line's last piece with content (-1: none yet)
  float hangAfter = 0;    // a ruby run's hang over what follows, given up where nothing does
  bool afterRun = false;  // the content so far ends in a ruby run (no run hangs over it)
  // The last ruby run measured at its narrowest holds on to what follows
  // it (see RenderRubyRun::narrowestWidthAndHangs), and its hang over the
  // text that follows it in its piece counts there.
  bool runGlues = false;
  float runHangInWord = 0;
  // The hangs over text that the piece so far counts, and the last piece
  // ended with them given back (-1: none to give back): browsers give them
  // back where the next piece starts inside an element that opens there
  // (a ruby's first run too, not its later runs).
  float wordHangs = 0;
  float pieceWithHangs = -1;
  bool openedSinceContent = false;  // an inline started since the last content
  float startEdges = 0;             // the start edges of those inlines
  void giveBackHangs() {
    if (pieceWithHangs >= 0 && openedSinceContent && !wordHasContent)
      min = std::max(min, pieceWithHangs);
    pieceWithHangs = -1;
  }
  // The last characters of the text before on the line: whether the line
  // may break where the next text starts depends on them (between
  // ideographs in two elements, not within a word split by one).
  std::u16string lastText;
  const RenderObject* lastContent = nullptr;  // the text or atomic inline that lastText ends
  bool lastKeepsAll = false;   // that text's words are kept whole (word-break: keep-all)
  bool lastBreaksAll = false;  // that text wraps and breaks all (word-break: break-all)
  // Whether a line may break at `at` in pair, the end of one text and the
  // start of the next (keep-all keeping words whole where both keep them;
  // break-all breaking after the last letter of the text before).
  bool breaksBetween(std::u16string_view pair, size_t at, LineBreakMode mode, bool keepsAll,
                     bool breaksAll = false, bool afterBreakAll = false) const {
    std::vector<uint8_t> breaks = lineBreakOpportunities(pair, mode);
    if (afterBreakAll)
      addBreakAllOpportunities(
          pair, breaks, [&](unsigned i) { return i < at || breaksAll; },
          [&](unsigned i) { return startsCharacter(pair, i); },
          [&](std::u16string_view text) { return lineBreakOpportunities(text, mode); });
    if (keepsAll && lastKeepsAll)
      removeKeepAllBreaks(
          pair, breaks, [](unsigned) { return true; },
          [&](unsigned i) { return startsCharacter(pair, i); });
    return at < breaks.size() && breaks[at];
  }
  bool keptSpacesOnly = false;  // the line so far holds only kept spaces
  std::optional<Font> blockFont;
  // Browsers count the end edges of the inlines that close after the
  // content's last text with each of that text's words, not with its last
  // word alone (but for a first word that goes on with the piece before
  // it): the widest of those words before the last (-1: none, or content
  // came after), and the end edges since.
  float lastTextWords = -1;
  float edgesAfterLastText = 0;

  void endWord() {
    runHangInWord = 0;
    min = std::max(min, word - wordTrailing);
    if (wordHasContent) {
      lastPiece = word - wordTrailing;
      pieceWithHangs = wordHangs > 0 ? lastPiece + wordHangs : -1;
    }
    wordHangs = 0;
    startEdges = 0;
    word = 0;
    wordTrailing = 0;
    wordHasContent = false;
  }
  // A forced break: the next line starts at its indent.
  void endForcedLine() {
    endLine();
    word = line = breakIndent;
  }
  void endLine() {
    pieceWithHangs = -1;
    max = std::max(max, line + hangAfter - trailing);
    hangAfter = 0;
    afterRun = false;
    lastText.clear();
    lastPiece = -1;
    keptSpacesOnly = false;
    line = 0;
    trailing = 0;
    lineStart = true;
    afterSpace = false;
  }
  // Inline edges: where no content came since the line's last piece (only
  // breaks and spaces), they stay on that piece's line, as the line layout
  // keeps them; otherwise they go with the piece they are in.
  void edgesAfterPiece(float edges) {
    line += edges;
    if (!wordHasContent && word == 0 && lastPiece >= 0) {
      lastPiece += edges;
      min = std::max(min, lastPiece);
    } else {
      word += edges;
    }
  }
  // Content other than collapsible spaces.
  void content() {
    openedSinceContent = false;
    startEdges = 0;
    hangAfter = 0;
    afterRun = false;
    trailing = wordTrailing = 0;
    lineStart = afterSpace = keptSpacesOnly = false;
  }
  // Whether the line may break between the content before and what
  // follows it, as the line layout breaks: after a space, by the space's
  // white space; elsewhere where the content before wraps (a text, or an
  // atomic inline in its inline) or the nearest element holding both does.
  bool wrapsBetween(const RenderObject* before, const RenderObject& after) const {
    if (!before) return wraps(after.parent()->style().whiteSpace());
    if (!lastText.empty() && (lastText.back() == ' ' || lastText.back() == '\t'))
      return wraps(before->style().whiteSpace());
    const RenderObject& holder =
        before->isText() || !before->parent() ? *before : *before->parent();
    if (wraps(holder.style().whiteSpace())) return true;
    return !block || wraps(nearestHolderOfBoth(*before, after, *block).style().whiteSpace());
  }
  void text(const RenderText& t) {
    if (t.isListMarker()) {
      // A bullet's room is its shape's, not its text's.
      const float symbol = static_cast<const RenderListMarker&>(t).symbolWidth();
      if (symbol >= 0) {
        word += symbol, line += symbol;
        content();
        return;
      }
    }
    // In its first-line style: as the first line shaped and transformed it.
    const RenderStyle& style = firstLine ? t.firstLineStyle() : t.style();
    const bool ownStyle = &style == &t.style();
    const String& laidUnits = ownStyle || t.firstLineText().empty() ? t.text() : t.firstLineText();
    const ShapedText& laidShaped = ownStyle ? t.shaped() : t.firstLineShaped();
    // Before its first layout a text is measured with its spaces collapsed.
    String collapsed;
    ShapedText local;
    const bool laidOut = laidShaped.advances.size() == laidUnits.size() && !laidUnits.empty();
    if (!laidOut) {
      const bool pre = !collapsesSpaces(style.whiteSpace());
      const bool keepsNewlines = preservesNewlines(style.whiteSpace());
      // White space holding a segment break after kept spaces alone on the
      // line goes, as the line layout drops it.
      bool dropLeading = false;
      if (!pre && keptSpacesOnly)
        for (UChar c : t.originalText()) {
          if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
          dropLeading |= c == '\n';
        }
      for (UChar c : t.originalText()) {
        // A carriage return is a space, or nothing where spaces are kept.
        if (c == '\r' && pre) continue;
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (dropLeading && space) continue;
        dropLeading = false;
        const bool newline = c == '\n';
        // (Where spaces collapse and line breaks stay, the spaces before a
        // break go, and those after it.)
        if (newline && !pre && keepsNewlines && !annotation) {
          while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
          collapsed.push_back(c);
          continue;
        }
        if (space && !pre && !collapsed.empty() &&
            (collapsed.back() == ' ' || (keepsNewlines && collapsed.back() == '\n')))
          continue;
        collapsed.push_back((space && !pre) || (newline && annotation) ? u' ' : c);
      }
      // As the line layout shows it: transformed (an upper-case word is
      // wider).
      const ETextTransform transform = style.textTransform();
      const bool smallCaps = style.smallCaps();
      if (transform != ETextTransform::None || smallCaps)
        collapsed = transformedText(collapsed, transform, smallCaps, caseLocale(languageOfText(t)));
      const Font font(FontDescription::fromStyle(style));
      local = shapeText(font, collapsed, style.direction() == EDirection::Rtl, nullptr);
      // Down a vertical line, as the line layout advances it.
      if (!t.isHorizontalWritingMode())
        applyVerticalAdvances(collapsed, style.textOrientation(), font.letterSpacing(), local);
      // (As the line layout clamps it.)
      if (font.wordSpacing() < 0 || font.letterSpacing() < 0) clampBelowNothing(local, collapsed);
    }
    const ShapedText& shaped = laidOut ? laidShaped : local;
    const String& units = laidOut ? laidUnits : collapsed;
    const EWhiteSpace ws = style.whiteSpace();
    const bool wrapping = wraps(ws), keepsTabs = !collapsesSpaces(ws);
    // Where a line may break: after spaces and hyphens, between ideographs.
    std::vector<uint8_t> breaks = wrapping ? lineBreakOpportunities(units, lineBreakModeOf(t))
                                           : std::vector<uint8_t>(units.size() + 1, 0);
    // Within words too where word-break breaks them all or where the text
    // may wrap anywhere (between any characters), as the narrowest content
    // then counts them; not inside words that word-break keeps whole.
    const int wordBreak = style.keyword(CSSPropertyWordBreak);
    const bool keepAll = wordBreak == kWordBreakKeepAll;
    auto characterStart = [&](size_t i) { return startsCharacter(units, i); };
    if (wrapping) {
      if (wordBreak == kWordBreakWord ||
          style.keyword(CSSPropertyOverflowWrap) == kOverflowWrapAnywhere ||
          style.keyword(CSSPropertyLineBreak) == kLineBreakAnywhere) {
        for (size_t i = 1; i < units.size(); ++i)
          if (characterStart(i) && units[i] != ' ' && units[i - 1] != ' ' && !breaks[i])
            breaks[i] = 1;
      } else if (wordBreak == kWordBreakAll) {
        addBreakAllOpportunities(
            std::u16string_view(units), breaks, [](unsigned) { return true; }, characterStart,
            [&](std::u16string_view text) {
              return lineBreakOpportunities(text, lineBreakModeOf(t));
            });
      }
    }
    if (wrapping && keepAll)
      removeKeepAllBreaks(
          units, breaks, [](unsigned) { return true; }, characterStart);
    // (Not at soft hyphens where hyphens is none.)
    if (style.keyword(CSSPropertyHyphens) == kHyphensNone)
      for (size_t i = 1; i < units.size(); ++i)
        if (units[i - 1] == 0xAD && breaks[i] == 1) breaks[i] = 0;
    // (A line break in an annotation is a space of its own.)
    const bool collapses = !t.isBR() && collapsesSpaces(ws);
    std::optional<Font> textFont;
    // Each piece of the text, on a line and between breaks, counts rounded
    // up to a layout unit, as the line layout fits it.
    float lineFrom = line, wordFrom = word;
    const bool goesOn = word > 0 || wordHasContent;
    bool firstPiece = true;
    float words = -1;
    float leadEdges = 0;  // start edges the piece took from the text before
    auto pieceEnds = [&] {
      word = wordFrom + ceilToLayoutUnit(word - wordFrom);
      if (!(firstPiece && goesOn)) words = std::max(words, word - wordTrailing - leadEdges);
      firstPiece = false;
      leadEdges = 0;
      endWord();
      wordFrom = 0;
    };
    // Where the text before allows a break before this one's first
    // character, the piece so far ends there.
    if (!lastText.empty() && !units.empty() && !lineStart && wordHasContent &&
        wrapsBetween(lastContent, t)) {
      const size_t context = std::min<size_t>(units.size(), 4);
      std::u16string pair = lastText;
      pair.append(units.data(), context);
      if (breaksBetween(pair, lastText.size(), lineBreakModeOf(t), keepAll,
                        wordBreak == kWordBreakAll, lastBreaksAll)) {
        // (The start edges of the inlines this text opens go with it.)
        const float edges = startEdges;
        word -= edges, wordFrom -= edges;
        pieceEnds();
        word = wordFrom = leadEdges = edges;
      }
    }
    if (!units.empty()) {
      const size_t keep = std::min<size_t>(units.size(), 4);
      lastText.assign(units.data() + units.size() - keep, keep);
      lastContent = &t;
      lastKeepsAll = keepAll;
      lastBreaksAll = wrapping && wordBreak == kWordBreakAll;
    }
    // (Spaces that collapse away at a line's start end no piece: the
    // indent and inline edges before them go with what follows.)
    for (size_t i = 0; i < units.size() && i < shaped.advances.size(); ++i) {
      if (i > 0 && breaks[i] && !lineStart) {
        // A piece that ends at a soft hyphen ends with the hyphen shown.
        if (units[i - 1] == 0xAD) {
          if (!textFont) textFont.emplace(FontDescription::fromStyle(style));
          word += textFont->hyphenWidth();
        }
        pieceEnds();
      }
      const bool newline = units[i] == '\n' && !annotation;
      if (collapses && units[i] == ' ') {
        if (lineStart) continue;
        if (wrapping) pieceEnds();
        if (afterSpace) continue;
        line += shaped.advances[i];
        trailing += shaped.advances[i];
        if (!wrapping) word += shaped.advances[i], wordTrailing += shaped.advances[i];
        afterSpace = true;
        afterRun = false;  // (a run after it hangs over it)
        continue;
      }
      if (!newline) {
        const bool keptSpace = units[i] == ' ' && (lineStart || keptSpacesOnly);
        giveBackHangs();
        content();
        keptSpacesOnly = keptSpace;
      }
      // (A soft hyphen takes no room, its letter spacing neither, as the
      // line layout fits it.)
      float advance = units[i] == 0xAD ? 0 : shaped.advances[i];
      // A kept tab reaches the next tab stop from where the line stands,
      // as the line layout places it.
      if (units[i] == '\t' && keepsTabs) {
        if (!blockFont) blockFont.emplace(FontDescription::fromStyle(block->style()));
        if (const float stop = tabStopAdvance(style, *blockFont, line); stop >= 0) advance = stop;
      }
      // (Spaces that break-spaces keeps take their room: the piece ends
      // after them.)
      if ((units[i] == ' ' || units[i] == '\t') && ws == EWhiteSpace::BreakSpaces) {
        word += advance, wordHasContent = true;
        pieceEnds();
      } else if (((units[i] == ' ' || units[i] == '\t') && wrapping) || newline)
        pieceEnds();
      else
        word += advance - runHangInWord, wordHasContent = true, wordHangs += runHangInWord,
                                         runHangInWord = 0;
      // A kept line break ends its line and takes no room on it.
      if (newline) {
        forcedBreaks = true;
        line = lineFrom + ceilToLayoutUnit(line - lineFrom);
        endForcedLine();
        lineFrom = line, wordFrom = word;
        continue;
      }
      line += advance;
    }
    line = lineFrom + ceilToLayoutUnit(line - lineFrom);
    word = wordFrom + ceilToLayoutUnit(word - wordFrom);
    if (!units.empty()) lastTextWords = words, edgesAfterLastText = 0;
  }
  // The end edges after the content's last text, with its widest word.
  void endContent() {
    if (lastTextWords >= 0 && edgesAfterLastText > 0)
      min = std::max(min, lastTextWords + edgesAfterLastText);
  }
  // A block, an inline-block or a picture: it answers for its content.
  void box(const RenderObject& o) {
    // (A later part of a ruby parted across lines is measured with its
    // first part, as the whole run.)
    if (o.isRubyRun() && o.isLaterPart()) return;
    // Floats among blocks, which an anonymous block holds without lines,
    // are this block's floats.
    if (!inlineContent && o.isAnonymous() && o.isRenderBlock() &&
        static_cast<const RenderBlock&>(o).childrenInline() &&
        !hasLineContent(static_cast<const RenderBlock&>(o))) {
      for (const RenderObject* c = o.firstChild(); c; c = c->nextSibling())
        if (c->isFloating() && (c->isRenderBlock() || c->isReplaced())) box(*c);
      return;
    }
    lastTextWords = -1;
    float childMin = 0, childMax = 0, runHangBefore = 0, runHangAfter = 0;
    const bool across =
        o.isRenderBlock() && static_cast<const RenderBox&>(o).isOrthogonalToHolder();
    if (across) {
      const_cast<RenderBlock&>(static_cast<const RenderBlock&>(o))
          .measureAcross(childMin, childMax);
      noteMeasuredAcross();
    } else if (o.isRubyRun() && o.isInline()) {
      // (Its width and hangs of one measure.)
      static_cast<const RenderRubyRun&>(o).preferredWidthAndHangs(childMin, runHangBefore,
                                                                  runHangAfter);
      childMax = childMin;
    } else if (o.isRenderBlock()) {
      static_cast<const RenderBlock&>(o).preferredWidths(childMin, childMax);
    } else {
      const auto& replaced = static_cast<const RenderReplaced&>(o);
      childMin = replaced.preferredWidth(true);
      childMax = replaced.preferredWidth(false);
    }
    const RenderStyle& cs = o.style();
    float margins = valueForLength(cs.length(CSSPropertyMarginLeft), 0) +
                    valueForLength(cs.length(CSSPropertyMarginRight), 0);
    // One laid out across: its margins as it was laid out, in this block's
    // terms.
    if (across) {
      const BoxEdges m = static_cast<const RenderBox&>(o).margins();
      margins = m.left + m.right;
    }
    if (o.isFloating()) {
      min = std::max(min, childMin + margins);
      floating(o, childMax + margins);
    } else if (o.isInline()) {
      // A ruby run's annotation does not hang past the line's edges (over
      // nothing before it on the line, nor over nothing after), nor over
      // another run, where the run before it takes back its hang too.
      const float hangBefore = runHangBefore, hangAfter = runHangAfter;
      const bool run = o.isRubyRun(), besideRun = run && afterRun;
      const float takenBack = besideRun ? this->hangAfter : 0;
      // An atomic inline: a piece of the line of its own, unless the line
      // does not wrap there.
      const EWhiteSpace ws = o.parent()->style().whiteSpace();
      const bool runKeepsAll = o.style().keyword(CSSPropertyWordBreak) == kWordBreakKeepAll;
      std::u16string baseTail;  // of a ruby run whose piece may go on
      bool glues = false;
      float narrowAfter = 0;
      // Browsers measure a break before a picture or an inline-block where
      // the content before wraps and the line breaking rules allow one
      // there (not after an opening mark or a no-break space); after it,
      // where it wraps itself, whatever follows, and where it does not,
      // where the text after may break from it.
      const bool breaksBefore =
          !run && wordHasContent && !lastText.empty() && wrapsBetween(lastContent, o) &&
          breaksBetween(lastText + u'\uFFFC', lastText.size(), lineBreakModeOf(o), false);
      if (!run) baseTail = u"\uFFFC";
      if (!wraps(ws)) {
        if (breaksBefore) {
          // (The start edges of the inlines opened before it go with it.)
          const float edges = startEdges;
          word -= edges;
          endWord();
          word = edges;
        }
        // (A ruby run's annotation hangs as where the line wraps.)
        if (run && wordHasContent && !besideRun) wordHangs += hangBefore;
        word += childMax + margins + (run && (!wordHasContent || besideRun) ? hangBefore : 0) +
                (run ? hangAfter : 0);
        wordHasContent = true;
        narrowAfter = hangAfter;
      } else if (o.isRubyRun()) {
        // A ruby run goes with the piece of text before it (browsers
        // measure no break before it), at its narrowest, its annotation
        // whole where nothing is before it and after it; the piece goes on
        // after it where its base's text does not break with what follows
        // (the text or the base after it), or where it holds on to that.
        const auto& rubyRun = static_cast<const RenderRubyRun&>(o);
        float narrow = childMin, narrowBefore = hangBefore;
        narrowAfter = hangAfter;
        rubyRun.narrowestWidthAndHangs(narrow, narrowBefore, narrowAfter, glues);
        const std::u16string base = rubyBaseText(rubyRun);
        if (besideRun && wordHasContent && !runGlues) {
          std::u16string pair = lastText;
          pair.append(base.substr(0, 4));
          if (lastText.empty() || base.empty() ||
              breaksBetween(pair, lastText.size(), lineBreakModeOf(o), runKeepsAll))
            endWord();
        }
        giveBackHangs();
        if (wordHasContent && !besideRun) wordHangs += narrowBefore;
        word += narrow + margins + (wordHasContent && !besideRun ? 0 : narrowBefore) + narrowAfter;
        wordHasContent = true;
        runHangInWord = 0;
        if (base.empty())
          endWord();
        else if (!glues)
          baseTail = base.substr(base.size() - std::min<size_t>(base.size(), 4));
      } else {
        // The first line's indent and the inline edges before it go with it
        // (and the piece before, where the line may not break before it).
        float lead = word;
        if (wordHasContent && breaksBefore) {
          lead = startEdges;
          word -= startEdges;
        }
        endWord();
        giveBackHangs();
        min = std::max(min, lead + childMin + margins);
        lastPiece = lead + childMin + margins;
      }
      line += childMax + margins + (lineStart || besideRun ? hangBefore : 0) + takenBack;
      content();
      this->hangAfter = hangAfter;
      afterRun = run;
      lastText = baseTail;
      lastContent = &o;
      runGlues = glues;
      lastKeepsAll = runKeepsAll;
      lastBreaksAll = false;
      runHangInWord = run ? narrowAfter : 0;
    } else {
      endWord();
      endLine();
      min = std::max(min, childMin + margins);
      // A formatting context of its own (or a picture) stands beside the
      // floats before it that it does not clear, its margins reaching
      // over them where they are wider.
      float widest = childMax + margins;
      const bool besideFloats =
          o.isReplaced() ||
          (o.isRenderBlock() && static_cast<const RenderBlock&>(o).createsBlockFormattingContext());
      if (besideFloats && !across) {
        clearFloats(cs.clear());
        auto side = [](float floats, float margin) {
          return margin >= 0 ? std::max(floats, margin) : floats + margin;
        };
        widest = childMax + side(floatLeft, valueForLength(cs.length(CSSPropertyMarginLeft), 0)) +
                 side(floatRight, valueForLength(cs.length(CSSPropertyMarginRight), 0));
      }
      endFloats();
      max = std::max(max, widest);
    }
  }
  // The floats a box with that clear value goes below: their widths no
  // longer add to what comes after.
  void clearFloats(EClear clear) {
    if (clear == EClear::None) return;
    max = std::max(max, floatLeft + floatRight);
    if (clear == EClear::Left || clear == EClear::Both) floatLeft = 0;
    if (clear == EClear::Right || clear == EClear::Both) floatRight = 0;
  }
  // A float: beside the floats before it unless it clears them. Among
  // inline content it widens its line, as browsers measure it; one that
  // clears the float before it starts a line of its own.
  void floating(const RenderObject& o, float width) {
    const EClear clear = o.style().clear();
    if (inlineContent) {
      const EFloat side = o.style().floating();
      if ((lastFloatSide == EFloat::Left && (clear == EClear::Left || clear == EClear::Both)) ||
          (lastFloatSide == EFloat::Right && (clear == EClear::Right || clear == EClear::Both)))
        max = std::max(max, line - trailing), line = 0, trailing = 0;
      lastFloatSide = side;
      line += width;
      return;
    }
    clearFloats(clear);
    (o.style().floating() == EFloat::Right ? floatRight : floatLeft) += width;
    max = std::max(max, floatLeft + floatRight);
  }
  void endFloats() {
    max = std::max(max, floatLeft + floatRight);
    floatLeft = floatRight = 0;
  }
};

float inlineEdge(const RenderInline& inl, bool start) {
  const RenderStyle& s = inl.style();
  const BoxEdges b = inl.borders(), p = inl.padding(0);
  return start ? valueForLength(s.length(CSSPropertyMarginLeft), 0) + b.left + p.left
               : valueForLength(s.length(CSSPropertyMarginRight), 0) + b.right + p.right;
}

// Whether inline content holds anything but whitespace that collapses away
// and floats and positioned boxes, which stand on no line.
bool hasLineContent(const RenderBlock& block) {
  for (const RenderObject* c = block.firstChild(); c; c = c->nextSibling())
    if (!isCollapsibleWhitespaceText(c) && !c->isFloating() && !c->isPositioned()) return true;
  return false;
}

}  // namespace

float RenderBlock::firstLineIndent(float contentWidth) const {
  return indentsLine(true, false) ? textIndentLength(contentWidth) : 0;
}

float RenderBlock::textIndentLength(float contentWidth) const {
  return valueForLength(style().length(CSSPropertyTextIndent), contentWidth);
}

bool RenderBlock::indentsLine(bool firstLine, bool afterForcedBreak) const {
  const RenderStyle& s = style();
  // The anonymous block after a block sibling goes on with a paragraph: its
  // first line is no first formatted line. A floating first letter is
  // anonymous too and takes the indent, as the box of a ::before or ::after
  // does.
  const bool continues = isAnonymousBlock() && !isGenerated() && !isFloating() && previousSibling();
  const bool starts = (firstLine && !continues) || (afterForcedBreak && s.textIndentEachLine());
  return starts != s.textIndentHanging();
}

void RenderBlock::computePreferredWidths(float& minWidth, float& maxWidth) const {
  // A table cell's sizes are its column's business (the table may narrow
  // it down to the content).
  if (isTableCell()) {
    contentPreferredWidths(minWidth, maxWidth);
    return;
  }
  const RenderStyle& s = style();
  const BoxEdges b = borders();
  const BoxEdges p = padding(0);
  const float edges = b.left + b.right + p.left + p.right;
  const float outside = s.keyword(CSSPropertyBoxSizing) == 1 ? 0 : edges;
  const Length& w = s.length(CSSPropertyWidth);
  float fromRatio = -1;
  if (w.isFixed()) {
    minWidth = maxWidth = w.value + outside;
  } else if (w.isAuto() && (fromRatio = widthFromAspectRatio()) >= 0) {
    minWidth = maxWidth = fromRatio + edges;
  } else {
    contentPreferredWidths(minWidth, maxWidth);
    // A width of the content's narrowest or widest is the box's either way.
    if (w.type == Length::MinContent) maxWidth = minWidth;
    if (w.type == Length::MaxContent) minWidth = maxWidth;
  }
  // The min and max widths hold both (percentages are of a width not known
  // here).
  auto limit = [&](CSSPropertyID id, float given) {
    const Length& l = s.length(id);
    if (l.isFixed()) return l.value + outside;
    if (l.isContentSized()) return contentSizedWidth(l, given);
    return -1.0f;
  };
  for (float* v : {&minWidth, &maxWidth}) {
    if (const float mx = limit(CSSPropertyMaxWidth, *v); mx >= 0) *v = std::min(*v, mx);
    if (const float mn = limit(CSSPropertyMinWidth, *v); mn >= 0) *v = std::max(*v, mn);
  }
}

void RenderBlock::contentPreferredWidths(float& minWidth, float& maxWidth) const {
  const BoxEdges b = borders();
  const BoxEdges p = padding(0);
  const float edges = b.left + b.right + p.left + p.right;
  float mn, mx;
  const bool forcedBreaks = measureContent(false, mn, mx);
  // Browsers measure the content of a block with a ::first-line style in
  // that style, so that its first line fits. Where other lines are not
  // its first line's content (a word on a line of its own, lines after a
  // forced break), the widths of the content's own style stand where they
  // are the wider, so that those lines fit too.
  if (childrenInline() && &firstLineStyle() != &style()) {
    float firstMin, firstMax;
    measureContent(true, firstMin, firstMax);
    mn = std::max(mn, firstMin);
    mx = forcedBreaks ? std::max(mx, firstMax) : firstMax;
  }
  if (isHorizontalWritingMode()) multiColumnPreferredWidths(style(), mn, mx);
  maxWidth = mx + edges;
  minWidth = mn + edges;
}

bool RenderBlock::measureContent(bool firstLine, float& minWidth, float& maxWidth) const {
  // Iterative over the subtree: the widest unbreakable piece of text and
  // the widest line without breaks, plus each box's own edges; blocks
  // inside answer for themselves.
  PreferredWidths sum;
  sum.block = this;
  sum.firstLine = firstLine;
  sum.annotation = isInRubyText(this);
  sum.inlineContent = childrenInline();
  if (childrenInline() && hasLineContent(*this)) {
    // The first line starts at its indent; an empty box has no line.
    sum.word = sum.line = firstLineIndent(0);
    sum.breakIndent = indentsLine(false, true) ? textIndentLength(0) : 0;
  }
  // The node after o (its first child when entered); leaving an inline
  // adds its end edge.
  auto next = [&](const RenderObject* o, bool enter) -> RenderObject* {
    if (enter && o->firstChild()) return o->firstChild();
    for (; o && o != this; o = o->parent()) {
      if (o->nextSibling()) return o->nextSibling();
      const RenderObject* up = o->parent();
      if (up && up != this && up->isRenderInline()) {
        const float edge = inlineEdge(static_cast<const RenderInline&>(*up), false);
        sum.edgesAfterPiece(edge);
        sum.edgesAfterLastText += edge;
      }
    }
    return nullptr;
  };
  // A forced break ends its line after the end edges of the inlines that
  // close right after it, which stay on its line, as in the layout.
  bool breakPending = false;
  auto endBrokenLine = [&] {
    if (!breakPending) return;
    sum.endWord();
    sum.endForcedLine();
    breakPending = false;
  };
  for (RenderObject* o = firstChild(); o;) {
    bool enter = false;
    endBrokenLine();
    if (o->isBR() && !sum.annotation) {
      breakPending = true;
      sum.forcedBreaks = true;
      sum.lastTextWords = -1;
    } else if (o->isText()) {
      sum.text(static_cast<const RenderText&>(*o));
    } else if (o->isPositioned()) {
      // Out of the flow: no part of the content's width.
    } else if (o->isRenderBlock() || o->isReplaced()) {
      sum.box(*o);
    } else if (o->isRenderInline()) {
      // An inline of only inlines without content: all their edges at once.
      float edges = 0;
      bool empty = true;
      for (const RenderObject* c = o; c && empty; c = c->nextInPreOrder(o)) {
        empty = c->isRenderInline();
        if (empty)
          edges += inlineEdge(static_cast<const RenderInline&>(*c), true) +
                   inlineEdge(static_cast<const RenderInline&>(*c), false);
      }
      if (empty) {
        sum.edgesAfterPiece(edges);
        sum.edgesAfterLastText += edges;
      } else {
        const float start = inlineEdge(static_cast<const RenderInline&>(*o), true);
        sum.word += start, sum.line += start;
        sum.startEdges += start;
        sum.openedSinceContent = true;
        enter = true;
      }
      if (isWordBreakElement(*o)) sum.endWord();
    } else {
      enter = true;
    }
    o = next(o, enter);
  }
  endBrokenLine();
  sum.endWord();
  sum.endLine();
  sum.endFloats();
  sum.endContent();
  minWidth = sum.min;
  maxWidth = std::max(sum.max, sum.min);
  return sum.forcedBreaks;
}

float RenderBlock::minPreferredWidth() const {
  float mn, mx;
  preferredWidths(mn, mx);
  return mn;
}

float RenderBlock::maxPreferredWidth() const {
  float mn, mx;
  preferredWidths(mn, mx);
  return mx;
}

float RenderBlock::contentSizedWidth(const Length& size, float room, float extra) const {
  float mn, mx;
  if (const float fromRatio = widthFromAspectRatio(); fromRatio >= 0) {
    // Sized by its height and ratio: that is its content's width.
    const BoxEdges b = borders(), p = padding(0);
    mn = mx = fromRatio + b.left + b.right + p.left + p.right;
  } else {
    contentPreferredWidths(mn, mx);
  }
  mn += extra, mx += extra;
  if (size.type == Length::MinContent) return mn;
  if (size.type == Length::MaxContent) return mx;
  return std::min(std::max(mn, room), mx);
}

void RenderBlock::computeLogicalWidth(float cbw) {
  const RenderStyle& s = style();
  const BoxEdges b = borders();
  const float base = edgePercentBase(cbw);
  const BoxEdges p = padding(base);
  setPaddingBox(p);
  const float edges = b.left + b.right + p.left + p.right;
  // Widths from the content count percentage padding as none; the box
  // then has the padding its containing block gives it on top of them.
  const BoxEdges p0 = padding(0);
  const float percentPadding = p.left + p.right - p0.left - p0.right;
  const Length& ml = s.length(CSSPropertyMarginLeft);
  const Length& mr = s.length(CSSPropertyMarginRight);
  // (9.2 px is 588/64 px: the content box is as wide as browsers make it.)
  float marginLeft = marginOnGrid(valueForLength(ml, base)),
        marginRight = marginOnGrid(valueForLength(mr, base));
  const Length& w = s.length(CSSPropertyWidth);
  const bool borderBox = s.keyword(CSSPropertyBoxSizing) == 1;
  float content;
  const bool shrinkToFit = isInline() || isOutOfFlow(this) || isOrthogonalToHolder();
  // A positioned box has the room its offsets leave it (never less than
  // none), or, with neither, the room from its static position.
  float room = cbw - marginLeft - marginRight;
  if (isPositioned() && s.length(CSSPropertyLeft).isAuto() && s.length(CSSPropertyRight).isAuto())
    room -= staticStartOffset_;
  else if (isPositioned())
    room = std::max(0.0f, cbw - valueForLength(s.length(CSSPropertyLeft), cbw) -
                              valueForLength(s.length(CSSPropertyRight), cbw)) -
           marginLeft - marginRight;
  if (isRenderView()) {
    content = cbw - edges;
  } else if (w.isFixed() || w.isPercent()) {
    content = valueForLength(w, percentWidthBaseOr(cbw));
    if (borderBox) content -= edges;
  } else if (w.isContentSized() && !isTableCell()) {
    content = contentSizedWidth(w, room, percentPadding) - edges;
  } else if (isPositioned() && !s.length(CSSPropertyLeft).isAuto() &&
             !s.length(CSSPropertyRight).isAuto()) {
    // Both offsets given: the box fills the space between them.
    content = room - edges;
  } else if (const float fromRatio = widthFromAspectRatio(); fromRatio >= 0) {
    content = fromRatio;
  } else if (shrinkToFit) {
    float mn, mx;
    // Border-box limits hold the percentage padding that the preferred
    // widths leave out: with some, they are applied below, with it.
    if (borderBox && percentPadding > 0)
      contentPreferredWidths(mn, mx);
    else
      preferredWidths(mn, mx);
    content = std::min(std::max(mn + percentPadding, room), mx + percentPadding) - edges;
  } else {
    content = cbw - marginLeft - marginRight - edges;
  }
  // The max width, then the min width, which wins over it.
  if (const Length& mx = s.length(CSSPropertyMaxWidth); mx.isContentSized() && !isTableCell())
    content = std::min(content, contentSizedWidth(mx, room, percentPadding) - edges);
  content = minMaxClamp(content, s, CSSPropertyMinWidth, CSSPropertyMaxWidth,
                        percentWidthBaseOr(cbw), true, edges);
  if (const Length& mn = s.length(CSSPropertyMinWidth); mn.isContentSized() && !isTableCell())
    content = std::max(content, contentSizedWidth(mn, room, percentPadding) - edges);
  if (w.isAuto()) content = ratioLimitedWidth(content, edges, cbw);
  content = std::max(0.0f, content);
  // (An auto width that a min-width, or none, makes wider than its room
  // leaves the box over-constrained too.)
  const bool fills = std::fabs(marginLeft + content + edges + marginRight - cbw) < 0.01f;
  if (!shrinkToFit && !isRenderView() &&
      (w.isFixed() || w.isPercent() || w.isContentSized() || content < cbw || !fills))
    resolveHorizontalMargins(*this, cbw, content + edges, marginLeft, marginRight);
  setMargins({marginOnGrid(valueForLength(s.length(CSSPropertyMarginTop), base)), marginRight,
              marginOnGrid(valueForLength(s.length(CSSPropertyMarginBottom), base)), marginLeft});
  setWidth(content + edges);
  // Scroll bars that take room take it from the content box, inside the
  // border box the width gave.
  IntSize gutter = isHorizontalWritingMode() ? scrollbarGutterFor(*this) : IntSize{};
  // A bar is never thicker than the padding box it lies in.
  gutter.width = barWithin(gutter.width, content + p.left + p.right);
  if (const Length& h = s.length(CSSPropertyHeight); h.isFixed()) {
    const float box = borderBox ? h.value - b.top - b.bottom : h.value + p.top + p.bottom;
    gutter.height = barWithin(gutter.height, box);
  }
  setScrollbarGutter(gutter);
  if (gutter.width > 0 || gutter.height > 0)
    setPaddingBox({p.top, p.right + gutter.width, p.bottom + gutter.height, p.left});
}

void resolveHorizontalMargins(const RenderBox& box, float cbw, float width, float& marginLeft,
                              float& marginRight) {
  const RenderStyle& s = box.style();
  bool leftAuto = s.length(CSSPropertyMarginLeft).isAuto();
  bool rightAuto = s.length(CSSPropertyMarginRight).isAuto();
  const float remaining = cbw - width;
  // A box wider than its room counts its auto margins as zero and is then
  // over-constrained: an auto margin never pulls a box out to its start.
  if ((leftAuto || rightAuto) &&
      remaining - (leftAuto ? 0 : marginLeft) - (rightAuto ? 0 : marginRight) < 0) {
    if (leftAuto) marginLeft = 0;
    if (rightAuto) marginRight = 0;
    leftAuto = rightAuto = false;
  }
  if (leftAuto && rightAuto) {
    marginLeft = marginRight = std::max(0.0f, remaining / 2);
    return;
  }
  if (leftAuto) {
    marginLeft = remaining - marginRight;
    return;
  }
  if (rightAuto) {
    marginRight = remaining - marginLeft;
    return;
  }
  const RenderBlock* holder = box.containingBlock();
  if (!holder || box.isFloating() || box.isPositioned()) return;
  const RenderStyle& hs = holder->style();
  const bool rtl = hs.direction() == EDirection::Rtl;
  // The children of center elements and of align attributes: the margin
  // box centred, or pushed to the side, in the room left.
  const float room = remaining - marginLeft - marginRight;
  const ETextAlignValue align = hs.textAlign();
  if (room > 0 && align == ETextAlignValue::WebkitCenter) {
    marginLeft += room / 2;
    marginRight = remaining - marginLeft;
  } else if (room > 0 && align == ETextAlignValue::WebkitRight && !rtl) {
    marginLeft += room;
    marginRight = remaining - marginLeft;
  } else if (room > 0 && align == ETextAlignValue::WebkitLeft && rtl) {
    marginRight += room;
    marginLeft = remaining - marginRight;
  } else if (rtl) {
    // Over-constrained in a right-to-left block: the left margin gives.
    marginLeft = remaining - marginRight;
  }
}

float RenderBlock::usedAspectRatio() const {
  // Not for the view, anonymous boxes, tables and their parts.
  if (isRenderView() || isAnonymous() || isTableCell() || isTable()) return 0;
  return aspectRatioAlongLines();
}

float RenderBlock::aspectRatioAlongLines() const {
  // In vertical text the width along the lines is the physical height.
  const float ratio = style().aspectRatio();
  return ratio > 0 && !isHorizontalWritingMode() ? 1 / ratio : ratio;
}

float RenderBlock::heightFromAspectRatio() const {
  const float ratio = usedAspectRatio();
  if (!(ratio > 0)) return -1;
  // The ratio is the content box's, the border box's under border-box.
  const BoxEdges b = borders(), p = paddingBox();
  const float height = style().keyword(CSSPropertyBoxSizing) == 1
                           ? width() / ratio - (b.top + b.bottom + p.top + p.bottom)
                           : (width() - b.left - b.right - p.left - p.right) / ratio;
  return std::max(0.0f, height);
}

float RenderBlock::ratioLimitedWidth(float content, float edges, float cbw) const {
  const RenderStyle& s = style();
  const float ratio = usedAspectRatio();
  const Length& h = s.length(CSSPropertyHeight);
  if (!(ratio > 0) || h.isFixed() || h.isPercent()) return content;
  const Length& most = s.length(CSSPropertyMaxHeight);
  const Length& least = s.length(CSSPropertyMinHeight);
  if (!most.isFixed() && !least.isFixed()) return content;
  // The height's fixed limits, through the ratio (of the border boxes
  // under border-box), as limits of an auto width; the width's own limits
  // then win over them.
  const bool borderBox = s.keyword(CSSPropertyBoxSizing) == 1;
  auto widthFor = [&](float height) {
    return std::max(0.0f, height) * ratio - (borderBox ? edges : 0);
  };
  if (most.isFixed()) content = std::min(content, widthFor(most.value));
  if (least.isFixed()) content = std::max(content, widthFor(least.value));
  return minMaxClamp(content, s, CSSPropertyMinWidth, CSSPropertyMaxWidth, percentWidthBaseOr(cbw),
                     true, edges);
}

float RenderBlock::widthFromAspectRatio() const {
  const RenderStyle& s = style();
  const Length& h = s.length(CSSPropertyHeight);
  const float ratio = usedAspectRatio();
  if (!(ratio > 0) || !h.isFixed() || !s.length(CSSPropertyWidth).isAuto()) return -1;
  const BoxEdges b = borders();
  const BoxEdges p = padding(0);
  const float across = b.left + b.right + p.left + p.right;
  const float along = b.top + b.bottom + p.top + p.bottom;
  const bool borderBox = s.keyword(CSSPropertyBoxSizing) == 1;
  // The height within its fixed limits, as the box will be.
  float height = borderBox ? std::max(0.0f, h.value - along) : h.value;
  height = minMaxClamp(height, s, CSSPropertyMinHeight, CSSPropertyMaxHeight, -1, false, along);
  float width = std::max(0.0f, borderBox ? (height + along) * ratio - across : height * ratio);
  // With min-width auto, never narrower than the content's narrowest
  // (within a fixed max-width), unless the box clips its content.
  if (s.length(CSSPropertyMinWidth).type == Length::Auto && !s.hasOverflowClip()) {
    float mn, mx;
    contentPreferredWidths(mn, mx);
    float least = mn - across;
    if (const Length& most = s.length(CSSPropertyMaxWidth); most.isFixed())
      least = std::min(least, borderBox ? most.value - across : most.value);
    width = std::max(width, least);
  }
  return clampLength(width);
}

void RenderBlock::computeLogicalHeight(float contentHeight, float cbh) {
  const RenderStyle& s = style();
  const BoxEdges b = borders();
  const BoxEdges p = paddingBox();
  const float edges = b.top + b.bottom + p.top + p.bottom;
  const Length& h = s.length(CSSPropertyHeight);
  float content = contentHeight - edges;
  if (const float between = heightBetweenOffsets(*this, cbh, edges); between >= 0) {
    content = between;
  } else if (h.isFixed() || (h.isPercent() && cbh >= 0)) {
    content = valueForLength(h, cbh);
    if (s.keyword(CSSPropertyBoxSizing) == 1)
      content -= edges;
    else
      content -= scrollbarGutter().height;  // the bar's room is the content box's
  } else if (const float fromRatio = heightFromAspectRatio(); fromRatio >= 0) {
    // An auto height follows the width through aspect-ratio; with
    // min-height auto and visible overflow, never below the content.
    const bool contentMinimum = h.type == Length::Auto &&
                                s.length(CSSPropertyMinHeight).type == Length::Auto &&
                                !s.hasOverflowClip();
    content = clampLength(contentMinimum ? std::max(content, fromRatio) : fromRatio);
  }
  // A table cell takes no min- and max-height: its row sizes it, as in
  // browsers.
  if (!isTableCell())
    content =
        minMaxClamp(content, s, CSSPropertyMinHeight, CSSPropertyMaxHeight, cbh, cbh >= 0, edges);
  setHeight(std::max(0.0f, content) + edges);
}

void RenderBlock::layoutBlock(float cbw, float cbh) {
  computeLogicalWidth(cbw);
  const BoxEdges b = borders();
  const BoxEdges p = paddingBox();
  marginBefore_ = marginAfter_ = plainBefore_ = plainAfter_ = {};
  marginBefore_.add(margins().top);
  marginAfter_.add(margins().bottom);
  if (!hasQuirkyMargin(*this, CSSPropertyMarginBlockStart)) plainBefore_.add(margins().top);
  if (!hasQuirkyMargin(*this, CSSPropertyMarginBlockEnd)) plainAfter_.add(margins().bottom);
  selfCollapsing_ = false;
  positioned_.clear();
  if (createsBlockFormattingContext() || !enclosingFloats_) {
    ownFloats_ = std::make_unique<FloatingObjects>();
    floats_ = ownFloats_.get();
    floatOrigin_ = {};
  } else {
    ownFloats_.reset();
    floats_ = enclosingFloats_;
    floatOrigin_ = enclosingOrigin_;
    // The parent set the origin by the start margin the style gives: one
    // resolved here (auto margins centring the block) moves it.
    floatOrigin_.x += margins().left - valueForLength(style().length(CSSPropertyMarginLeft), cbw);
  }
  enclosingFloats_ = nullptr;
  percentHeightBase_ = percentHeightBaseFor(cbh);
  quirkyHeightBase_ = percentHeightBaseIsQuirky(cbh, percentHeightBase_);
  float height = b.top + p.top + contentPushDown();
  // A multi-column container lays its content out as wide as a column,
  // then cuts it into columns.
  int columnCount = 0;
  float columnWidth = 0, columnGap = 0;
  const bool columns = !isRenderView() && isHorizontalWritingMode() &&
                       usedColumns(style(), contentWidth(), columnCount, columnWidth, columnGap);
  columns_.reset();
  hasColumns_ = false;
  // (The flow lies where the first column shows it: the padding on the
  // columns' far side grows by the room the other columns take while the
  // content is laid out.)
  const BoxEdges fullPadding = paddingBox();
  if (columns) {
    spanWidth_ = contentWidth();
    BoxEdges narrowed = fullPadding;
    const float room = std::max(0.0f, contentWidth() - columnWidth);
    (style().direction() == EDirection::Rtl ? narrowed.left : narrowed.right) += room;
    setPaddingBox(narrowed);
  }
  const float contentTop = height;
  if (childrenInline())
    layoutInlineChildren(height);
  else
    layoutBlockChildren(height, cbh);
  if (columns) {
    setPaddingBox(fullPadding);
    spanWidth_ = -1;
    placeSpanners(*this);
    layoutColumns(columnCount, columnWidth, columnGap, contentTop, height, cbh);
  }
  height = std::max(height, b.top + p.top + emptyContentHeight());
  // A block that starts a formatting context holds its floats (those of a
  // multi-column container lie in its flow).
  if (ownFloats_ && !ownFloats_->empty() && !columns)
    height = std::max(height, ownFloats_->lowestBottom());
  height += p.bottom + b.bottom;
  intrinsicHeight_ = height;
  const Length& h = style().length(CSSPropertyHeight);
  const float ownHeight = h.isFixed() || (h.isPercent() && cbh >= 0) ? valueForLength(h, cbh) : -1;
  computeLogicalHeight(height, cbh);
  if (this->height() != height && !childrenInline()) {
    // A min- or max-height made it another height than its content's: the
    // last child's end margin stays inside, not collapsing with its own.
    marginAfter_ = plainAfter_ = {};
    marginAfter_.add(margins().bottom);
    if (!hasQuirkyMargin(*this, CSSPropertyMarginBlockEnd)) plainAfter_.add(margins().bottom);
  }
  // Quirks mode: the root and the body, of auto height, fill their
  // containing height less their margins as they collapse (at the body's
  // top the quirky ones vanish), within their min- and max-height, as
  // browsers lay them out.
  if (quirkyHeightBase_ && fillsQuirkyHeight(cbh) && !isFloating() && !isPositioned()) {
    // (Margins of content that all collapse through its top lie past the
    // fill: only its own end margin counts.)
    const bool throughTop = !childrenInline() && noInFlowContent_ && borders().top == 0 &&
                            paddingBox().top == 0 && !createsBlockFormattingContext();
    const float after = throughTop ? margins().bottom : marginAfter_.value();
    const float fill = cbh - plainBefore_.value() - after;
    if (fill > this->height()) computeLogicalHeight(std::max(height, fill), cbh);
  }
  const bool empty = childrenInline() ? lines_.empty() : noInFlowContent_;
  // (A list item of empty blocks whose only line is its outside marker's
  // collapses its margins through it as an empty block does, keeping that
  // line.)
  const bool onlyMarker = !childrenInline() && emptyContentHeight() > 0 && b.top == 0 &&
                          p.top == 0 && b.bottom == 0 && p.bottom == 0 &&
                          this->height() == emptyContentHeight();
  if (!createsBlockFormattingContext() && (this->height() == 0 || onlyMarker) && empty &&
      ownHeight <= 0) {
    // An empty block: its margins collapse through it. One whose start
    // margin is quirky is quirky as a whole: at the top of the body or a
    // cell in quirks mode its end margin vanishes too, as in browsers.
    selfCollapsing_ = true;
    const bool quirkyStart = hasQuirkyMargin(*this, CSSPropertyMarginBlockStart);
    marginAtTop_ = marginBefore_;
    plainAtTop_ = quirkyStart ? CollapsedMargin{} : plainBefore_;
    marginBefore_.add(marginAfter_);
    marginAfter_ = marginBefore_;
    if (quirkyStart)
      plainBefore_ = {};
    else
      plainBefore_.add(plainAfter_);
    plainAfter_ = plainBefore_;
  }
  layoutPositionedObjects();
  setRelativeOffset(relativePositionOffset(cbw, cbh));
  setNeedsLayout(false);
}

float RenderBlock::spannerWidthFor(const RenderObject& child) const {
  if (!child.isRenderBlock() || child.isInline() || isOutOfFlow(&child) ||
      child.style().keyword(CSSPropertyColumnSpan) != 1)
    return -1;
  for (const RenderObject* o = this; o && o->isRenderBlock(); o = o->parent()) {
    const auto* block = static_cast<const RenderBlock*>(o);
    if (block->spanWidth_ >= 0) return block->spanWidth_;
    if (block->createsBlockFormattingContext()) return -1;
  }
  return -1;
}

void RenderBlock::layoutColumns(int count, float width, float gap, float contentTop, float& height,
                                float cbh) {
  const BoxEdges b = borders();
  const BoxEdges p = paddingBox();
  const float edges = b.top + b.bottom + p.top + p.bottom + (contentTop - b.top - p.top);
  const Length& h = style().length(CSSPropertyHeight);
  const bool given =
      heightBetweenOffsets(*this, cbh, edges) >= 0 || h.isFixed() || (h.isPercent() && cbh >= 0);
  const bool balance = style().keyword(CSSPropertyColumnFill) == 0;
  float definite = -1;
  if (given) {
    computeLogicalHeight(height + p.bottom + b.bottom, cbh);
    definite = std::max(0.0f, this->height() - edges);
  }
  columns_ = cutIntoColumns(*this, count, width, gap, contentTop, height, definite, balance);
  const Length& most = style().length(CSSPropertyMaxHeight);
  if (!given && (most.isFixed() || (most.isPercent() && cbh >= 0))) {
    // Within the max-height.
    float limit = valueForLength(most, cbh);
    if (style().keyword(CSSPropertyBoxSizing) == 1) limit -= edges;
    limit = std::max(0.0f, limit);
    if (columns_->height > limit)
      columns_ = cutIntoColumns(*this, count, width, gap, contentTop, height, limit, balance);
  }
  unalignCellsBrokenInside(*columns_);
  hasColumns_ = true;
  height = contentTop + columns_->height;
}

void RenderBlock::measureAcross(float& minWidth, float& maxWidth) {
  // As wide as it is laid out in its own mode (its layout is done again in
  // its place).
  ++g_measuringAcross;
  layoutInOwnWritingMode(-1, -1);
  --g_measuringAcross;
  minWidth = maxWidth = width();
}

void RenderBlock::layoutInOwnWritingMode(float containingWidth, float containingHeight) {
  const bool orthogonal = isOrthogonalToHolder();
  const float band = containingWidth;  // the holder's line, or the band beside its floats
  // (Lines the holder's way: its height is the holder's, as for a block of
  // its mode.)
  float blockBase = orthogonal ? -1 : containingHeight;
  float heightBase = -1;  // the holder's height, where it is definite
  const float bandBase = percentWidthBaseOr(-1);
  if (orthogonal) {
    // Its lines run across the holder's: as long as the holder is high
    // when that is definite, else as the page, bounded by the holder's
    // max-height. Measured for its holder's preferred widths, the holder
    // may not be laid out yet in this pass: its height as its style gives
    // it, so that every measure agrees. Its own block size and the
    // percentages of its margins and padding are of the holder's whole
    // width (beside floats too); of nothing when it is measured.
    const RenderBlock* holder = containingBlock();
    // A fixed height or max-height of the holder, or a percentage one of a
    // known base, as a content height; -1 for any other.
    // (An anonymous block is as high as the block around it lets it be.)
    const RenderBlock* sized = holder;
    while (sized && sized->isAnonymous() && sized->containingBlock())
      sized = sized->containingBlock();
    auto holderContent = [&](CSSPropertyID id) {
      const Length& l = sized->style().length(id);
      // A percentage of the holder's own holder, as far as that is known
      // while the holder is laid out: its width for one whose lines run
      // across it.
      float base = -1;
      if (const RenderBlock* outer = sized->containingBlock(); outer && l.isPercent())
        base = sized->isOrthogonalToHolder() ? outer->contentWidth() : outer->percentHeightBase();
      if (!l.isFixed() && !(l.isPercent() && base >= 0)) return -1.0f;
      const BoxEdges hb = sized->borders(), hp = sized->paddingBox();
      const float edges = sized->style().keyword(CSSPropertyBoxSizing) == 1
                              ? hb.top + hb.bottom + hp.top + hp.bottom
                              : 0;
      return std::max(0.0f, valueForLength(l, base) - edges);
    };
    // (A table cell's lines are as long as the page: its row grows to
    // them.)
    const float definite = !holder || isTableCell() ? -1
                           : containingWidth < 0    ? holderContent(CSSPropertyHeight)
                                                    : holder->percentHeightBase();
    heightBase = definite;
    blockBase = containingWidth < 0 ? -1 : percentWidthBaseOr(containingWidth);
    edgePercentBase_ = std::max(0.0f, blockBase);
    setPercentWidthBase(-1);
    const RenderView* v = view();
    const bool vertical = isVerticalWritingMode(writingMode());
    containingWidth = definite >= 0 ? definite
                      : !v          ? 0
                      : vertical    ? v->pagePhysicalHeight()
                                    : v->pageWidth();
    if (const float most = holder ? holderContent(CSSPropertyMaxHeight) : -1;
        definite < 0 && most >= 0)
      containingWidth = std::min(containingWidth, most);
  }
  layoutBlock(containingWidth, blockBase);
  edgePercentBase_ = -1;
  setPercentWidthBase(bandBase);
  if (orthogonal) {
    const float w = width(), h = height();
    setWidth(h);
    setHeight(w);
    // Moved by its offsets in the holder's terms, of the holder's sizes.
    setRelativeOffset(relativePositionOffset(blockBase, heightBase));
  }
  BoxEdges m = logicalEdges(physicalEdges(margins(), writingMode()), holderWritingMode());
  if (orthogonal && blockBase > 0 && !isFloating() && !isInline() && !isOutOfFlow(this)) {
    // Auto margins along the holder's lines share the room it leaves there
    // (a float's and an inline-block's are none).
    const RenderStyle& s = style();
    const BoxEdges autos =
        logicalEdges(physicalEdges({s.length(CSSPropertyMarginTop).isAuto() ? 1.0f : 0.0f,
                                    s.length(CSSPropertyMarginRight).isAuto() ? 1.0f : 0.0f,
                                    s.length(CSSPropertyMarginBottom).isAuto() ? 1.0f : 0.0f,
                                    s.length(CSSPropertyMarginLeft).isAuto() ? 1.0f : 0.0f},
                                   writingMode()),
                     holderWritingMode());
    const float room =
        band - width() - (autos.left > 0 ? 0 : m.left) - (autos.right > 0 ? 0 : m.right);
    if (room > 0 && autos.left > 0 && autos.right > 0)
      m.left = m.right = room / 2;
    else if (room > 0 && autos.left > 0)
      m.left = room;
    else if (room > 0 && autos.right > 0)
      m.right = room;
    else if (const RenderBlock* holder = containingBlock();
             (room < 0 || (autos.left == 0 && autos.right == 0)) && holder &&
             holder->style().direction() == EDirection::Rtl)
      m.left += room;  // over-constrained in a right-to-left block: it stands at the right
                       // (wider than its room, it overflows to the left)
  }
  setMargins(m);
  collapsedMarginsFromOwn();
}

void RenderBlock::layoutPositionedObjects() {
  // A positioned box is placed by its containing block once that block's
  // own place and size are known; a box whose containing block is further
  // up is handed to it (that block is still laying out its children). The
  // list may grow while it is walked: boxes come up from the ones laid out.
  for (size_t i = 0; i < positioned_.size(); ++i) {
    RenderBox* child = positioned_[i];
    RenderBlock* cb = child->isFloating() ? this : child->containingBlock();
    if (cb && cb != this) {
      // (Not while a block is measured: its layout in place hands it up.)
      if (g_measuringAcross == 0) cb->addPositioned(child);
      continue;
    }
    layoutPositionedChild(child);
  }
  positioned_.clear();
}

void RenderBlock::collapsedMarginsFromOwn() {
  marginBefore_ = marginAfter_ = plainBefore_ = plainAfter_ = {};
  marginBefore_.add(margins().top);
  marginAfter_.add(margins().bottom);
  // (Quirky ones, of a paragraph shown as a table, vanish as a block's do.)
  if (!hasQuirkyMargin(*this, CSSPropertyMarginBlockStart)) plainBefore_.add(margins().top);
  if (!hasQuirkyMargin(*this, CSSPropertyMarginBlockEnd)) plainAfter_.add(margins().bottom);
  selfCollapsing_ = false;
}

void RenderBlock::layoutBlockChildren(float& height, float cbh) {
  const BoxEdges b = borders();
  const BoxEdges p = paddingBox();
  const float contentLeft = b.left + p.left;
  const float cw = contentWidth();
  const Length& h = style().length(CSSPropertyHeight);
  const float definiteHeight = percentHeightBase_;
  const bool bfc = createsBlockFormattingContext();
  const bool canCollapseTop = !bfc && b.top == 0 && p.top == 0;
  // A percentage height of an indefinite containing block is auto; one
  // that aspect-ratio gives is not, and holds no end margin of its content
  // (its least height is the content's without it, as in browsers).
  const bool ratioSized = usedAspectRatio() > 0;
  const bool autoHeight = !(h.isFixed() || (h.isPercent() && cbh >= 0)) && !ratioSized;
  const bool canCollapseBottom = !bfc && b.bottom == 0 && p.bottom == 0 && autoHeight;
  const bool quirkyContainer = isQuirkyContainer();
  CollapsedMargin pending, plainPending;
  // Whether the margin pending is the bottom one of an empty child placed
  // below floats: it collapses with the margins of later siblings only.
  bool pendingAfterClearance = false;
  bool atTop = true;
  float y = height;
  const float contentTop = y;
  // The empty space before the next block's first line: the leading below
  // the last line met and the margins in between (a ruby annotation over
  // that line reaches into it before the line grows), as browsers have it:
  // not a border or padding, nor the root element's own margin. The
  // margins before this block, collapsed with its first child's, reach that
  // child's first line too.
  const bool open = b.top == 0 && p.top == 0;
  float leading = open ? leadingBefore_ - std::max(0.0f, marginsBefore_.value()) : 0;
  CollapsedMargin marginsAbove = open ? marginsBefore_ : CollapsedMargin{};
  for (RenderObject* o = firstChild(); o; o = o->nextSibling()) {
    if (isOutOfFlow(o)) {
      RenderBox* box = static_cast<RenderBox*>(o);
      box->setX(contentLeft);
      box->setY(y + (atTop && canCollapseTop ? 0 : pending.value()));
      if (box->isFloating() && (box->isRenderBlock() || box->isReplaced())) {
        if (box->isRenderBlock() && box->hasOtherWritingModeThanHolder())
          static_cast<RenderBlock*>(box)->layoutInOwnWritingMode(cw, percentHeightBase_);
        else if (box->isRenderBlock())
          static_cast<RenderBlock*>(box)->layoutBlock(cw, percentHeightBase_);
        else
          static_cast<RenderReplaced*>(box)->layoutReplaced(cw, percentHeightBase_);
        if (placeFloat(box, box->y())) continue;
      } else if (!box->isFloating()) {
        box->setX(staticPositionX(*box, box->y()));
      }
      positioned_.push_back(box);
      continue;
    }
    CollapsedMargin before, after, plainBefore, plainAfter;
    bool selfCollapsing = false;
    RenderBox* box = nullptr;
    // Clearance: the box goes below the floats it clears.
    float clearY = floats_->clearance(o->style().clear()) - floatOrigin_.y;
    const float clearanceY = clearY;
    const size_t floatsBefore = floats_->size();
    float laidOutAt = 0;
    bool sharesFloats = false;
    // Where the child will sit (its top margin collapsed with the ones
    // pending), for the floats its lines flow around.
    CollapsedMargin estimate = pending;
    // (A quirky margin vanishes at the top of the body or a cell in quirks
    // mode, and holds no annotation over the child's first line there.)
    if (!(atTop && quirkyContainer && hasQuirkyMargin(*o, CSSPropertyMarginBlockStart)))
      estimate.add(valueForLength(o->style().length(CSSPropertyMarginTop), cw));
    CollapsedMargin through = estimate;
    addFirstChildMargins(*o, cw, through);
    float childY = std::max(clearY, y + (atTop && canCollapseTop ? 0 : through.value()));
    // A box that starts its own formatting context (or a picture) goes
    // beside the floats, or below them where it does not fit.
    float bandLeft = contentLeft, bandWidth = cw;
    const float unmoved = childY;
    const bool mayAvoidFloats =
        o->isReplaced() ||
        (o->isRenderBlock() && static_cast<RenderBlock*>(o)->createsBlockFormattingContext());
    bool avoidsFloats =
        mayAvoidFloats && !floats_->empty() &&
        (bandBesideFloats(static_cast<RenderBox*>(o), childY, bandLeft, bandWidth) ||
         childY > unmoved);
    // (A child that spans the columns of its multi-column container is as
    // wide as that container's content.)
    const float spannerWidth = spannerWidthFor(*o);
    auto layOutChild = [&]() {
      const float childCW = spannerWidth >= 0 ? spannerWidth : avoidsFloats ? bandWidth : cw;
      if (o->isRenderBlock()) {
        RenderBlock* child = static_cast<RenderBlock*>(o);
        const float childX =
            contentLeft + valueForLength(o->style().length(CSSPropertyMarginLeft), cw);
        child->setEnclosingFloats(floats_, {floatOrigin_.x + childX, floatOrigin_.y + childY});
        child->setPercentWidthBase(avoidsFloats ? cw : -1);
        // The leading below the content before reaches a child's own
        // lines, not those of blocks inside it; margins reach both; none
        // reaches into a formatting context of its own.
        CollapsedMargin margins;
        if (!child->createsBlockFormattingContext() && !isRenderView()) {
          margins = marginsAbove;
          margins.add(estimate);
          child->setLeadingBefore(
              (child->childrenInline() ? leading : 0) + std::max(0.0f, margins.value()), margins);
        } else {
          child->setLeadingBefore(0, margins);
        }
        if (child->hasOtherWritingModeThanHolder())
          child->layoutInOwnWritingMode(childCW, definiteHeight);
        else
          child->layoutBlock(childCW, definiteHeight);
        laidOutAt = childY;
        box = child;
      } else if (o->isReplaced()) {
        // Beside floats its percentages are still of the containing block.
        static_cast<RenderReplaced*>(o)->setPercentWidthBase(avoidsFloats ? cw : -1);
        static_cast<RenderReplaced*>(o)->layoutReplaced(childCW, definiteHeight);
        box = static_cast<RenderReplaced*>(o);
      }
    };
    layOutChild();
    if (!box) continue;
    // A box that avoids floats keeps clear of them over its whole height:
    // where a float lower down narrows the band it takes the narrower band
    // (laid out again in it), or goes down to where it fits.
    for (int round = 0; mayAvoidFloats && !floats_->empty() && round < kMaxFloatBandRounds;
         ++round) {
      float fitY = childY, fitLeft = contentLeft, fitWidth = cw;
      const bool narrowed =
          bandBesideFloats(box, fitY, fitLeft, fitWidth, std::max(0.0f, box->height()), true);
      const bool fits = avoidsFloats
                            ? fitY == childY && fitLeft == bandLeft && fitWidth == bandWidth
                            : !narrowed && fitY == childY;
      if (fits) break;
      childY = fitY, bandLeft = fitLeft, bandWidth = fitWidth;
      avoidsFloats = true;
      layOutChild();
    }
    if (avoidsFloats) clearY = std::max(clearY, childY);
    if (o->isRenderBlock()) {
      RenderBlock* child = static_cast<RenderBlock*>(o);
      sharesFloats = child->floatingObjects() == floats_;
      before = child->collapsedMarginBefore();
      after = child->collapsedMarginAfter();
      plainBefore = child->collapsedMarginBeforeWithoutQuirks();
      plainAfter = child->collapsedMarginAfterWithoutQuirks();
      selfCollapsing = child->isSelfCollapsing();
    } else {
      before.add(box->margins().top);
      after.add(box->margins().bottom);
      plainBefore = before;
      plainAfter = after;
    }
    box->setX((avoidsFloats ? bandLeft : contentLeft) + box->margins().left);
    // At the top of the body in quirks mode the quirky margins vanish.
    if (atTop && quirkyContainer) before = plainBefore;
    // Clearance keeps a block below the floats even when it is empty. An
    // empty box that clears floats ending lower than its margins reach from
    // this block's top is placed where it stands, so the margins before it
    // and after it no longer collapse through it, as browsers have it.
    const bool empty = selfCollapsing;
    if (selfCollapsing && clearY > y + pending.value()) selfCollapsing = false;
    if (selfCollapsing && o->style().clear() != EClear::None && !floats_->empty()) {
      CollapsedMargin through = pending;
      through.add(before);
      if (clearY > contentTop + through.value()) selfCollapsing = false;
    }
    // Below the floats its edge stands where the margins at its top would
    // have put it: the margins after it, all of its own collapsed together
    // with the next ones, count from where those at its top start, and do
    // not collapse with this block's bottom margin.
    const bool emptyBelowFloats = empty && !selfCollapsing;
    float edgeMargin = 0;
    if (emptyBelowFloats) {
      const auto* block = static_cast<RenderBlock*>(o);
      edgeMargin = block->collapsedMarginAtTopEdge(false).value();
      // Its edge is placed by the margins at its top alone.
      before = block->collapsedMarginAtTopEdge(atTop && quirkyContainer);
      plainBefore = block->collapsedMarginAtTopEdge(true);
    }
    if (selfCollapsing) {
      // Its edge stands where it would with a bottom border: after the
      // margins pending and those at its top.
      CollapsedMargin at = pending;
      at.add(static_cast<RenderBlock*>(o)->collapsedMarginAtTopEdge(atTop && quirkyContainer));
      pending.add(before);
      plainPending.add(plainBefore);
      box->setY(y + (atTop && canCollapseTop ? 0 : at.value()));
      if (sharesFloats && box->y() != laidOutAt) floats_->shift(floatsBefore, box->y() - laidOutAt);
      if (box->height() > 0) {
        // A list item whose only line is its marker's: the margins pass
        // through it all the same and stand again after its line (those
        // collapsed with ours at our top too), as Chromium lays it out.
        if (atTop && canCollapseTop) {
          marginBefore_.add(pending);
          plainBefore_.add(plainPending);
          pending = marginBefore_;
          plainPending = plainBefore_;
        }
        y = box->y() + box->height();
        atTop = false;
        leading = 0;
        marginsAbove = {};
      }
      continue;
    }
    if (atTop && canCollapseTop) {
      marginBefore_.add(pending);
      plainBefore_.add(plainPending);
      // A child that clears a float here has clearance: its own margin no
      // longer collapses with ours (it goes below the float instead), a
      // float that ends right here too (one of no height), as browsers
      // clear it. A formatting context of its own (or a picture) that
      // clears floats, and goes no lower for floats beside it, goes below
      // them with its margin collapsed with ours all the same, as Chromium
      // places it.
      if ((mayAvoidFloats && clearY == clearanceY) ||
          !(clearY > y || (clearY == y && o->style().clear() != EClear::None))) {
        marginBefore_.add(before);
        plainBefore_.add(plainBefore);
      }
    } else {
      CollapsedMargin m = pending;
      m.add(before);
      y += m.value();
    }
    if (y < clearY) {
      y = clearY;
      atTop = false;
    }
    // A child laid out where it does not stand (margins inside it collapsed
    // through its top) whose lines meet floats from before it: laid out
    // again where it stands, so that they flow round those floats there.
    if (sharesFloats && y != laidOutAt && g_relayingOut < kMaxFloatRelayoutDepth &&
        floats_->endBelow(floatsBefore, floatOrigin_.y + std::min(y, laidOutAt))) {
      floats_->truncate(floatsBefore);
      childY = y;
      ++g_relayingOut;
      layOutChild();
      --g_relayingOut;
    }
    box->setY(y);
    // The floats the child placed move with it.
    if (sharesFloats && y != laidOutAt) floats_->shift(floatsBefore, y - laidOutAt);
    atTop = false;
    y += box->height() - edgeMargin;
    pending = after;
    plainPending = plainAfter;
    pendingAfterClearance = emptyBelowFloats;
    leading = 0;
    marginsAbove = {};
    // The leading below the child's last line reaches on through its
    // bottom padding (taking it too), not through a border nor out of a
    // formatting context of its own, as browsers let the next line's
    // annotations stand in it.
    if (box->isRenderBlock() && !box->hasOtherWritingModeThanHolder() &&
        box->borders().bottom == 0 &&
        !static_cast<RenderBlock*>(box)->createsBlockFormattingContext()) {
      leading = static_cast<RenderBlock*>(box)->leadingAfter();
      if (leading > 0) leading += box->paddingBox().bottom;
    }
  }
  if (pendingAfterClearance) {
    y += (quirkyContainer ? plainPending : pending).value();
    pending = plainPending = {};
  }
  leadingAfter_ = b.bottom == 0 && pending.value() == 0 ? leading : 0;
  if (atTop && canCollapseTop) {
    marginBefore_.add(pending);
    plainBefore_.add(plainPending);
    if (canCollapseBottom) marginAfter_.add(pending), plainAfter_.add(plainPending);
  } else if (canCollapseBottom) {
    marginAfter_.add(pending);
    plainAfter_.add(plainPending);
  } else if (!ratioSized) {
    // A quirky container that holds its last margin leaves out the quirky
    // ones, as it does at its top.
    y += (quirkyContainer ? plainPending : pending).value();
  }
  height = y;
  noInFlowContent_ = atTop;
}

bool RenderBlock::bandBesideFloats(RenderBox* child, float& y, float& left, float& width,
                                   float height, bool laidOut) const {
  // The width its border box takes at least. A block whose width is auto
  // shrinks into any band, down to its borders and padding, as browsers
  // squeeze it (its content may overflow); one of a given or content-sized
  // width, or a min-width, needs that; a table its narrowest content, a
  // picture the width it takes in this block.
  const RenderStyle& s = child->style();
  const float cw = contentWidth();
  float need;
  if (!child->isRenderBlock()) {
    // Its percentages are of the containing block, not of the band.
    need = static_cast<RenderReplaced*>(child)->usedWidthIn(cw);
  } else if (child->isTable()) {
    const auto* table = static_cast<RenderTable*>(child);
    need = table->minPreferredWidth();
    // (Its percentage padding, which its widths leave out, is of this
    // block's width.)
    if (!table->collapseBorders()) {
      const BoxEdges cp = child->padding(cw), cp0 = child->padding(0);
      need += cp.left + cp.right - cp0.left - cp0.right;
    }
    if (const Length& w = s.length(CSSPropertyWidth); w.isFixed() || w.isPercent())
      need = std::max(need, valueForLength(w, cw));
  } else if (child->hasOtherWritingModeThanHolder()) {
    // A block whose lines run across these: its block size, as laid out,
    // or before that its given height and its edges across its lines.
    const BoxEdges cb = child->borders(), cp = child->padding(cw);
    const Length& h = s.length(CSSPropertyHeight);
    need = laidOut       ? child->width()
           : h.isFixed() ? h.value + (s.keyword(CSSPropertyBoxSizing) == 1
                                          ? 0
                                          : cb.top + cb.bottom + cp.top + cp.bottom)
                         : cb.top + cb.bottom + cp.top + cp.bottom;
  } else {
    const auto* block = static_cast<RenderBlock*>(child);
    const BoxEdges cb = child->borders(), cp = child->padding(cw), cp0 = child->padding(0);
    const float edges = cb.left + cb.right + cp.left + cp.right;
    const float percentPadding = cp.left + cp.right - cp0.left - cp0.right;
    const Length& w = s.length(CSSPropertyWidth);
    float content = 0;
    if (w.isFixed() || w.isPercent())
      content = valueForLength(w, cw) - (s.keyword(CSSPropertyBoxSizing) == 1 ? edges : 0);
    else if (w.isContentSized())
      content = block->contentSizedWidth(w, 0, percentPadding) - edges;
    content = minMaxClamp(content, s, CSSPropertyMinWidth, CSSPropertyMaxWidth, cw, true, edges);
    if (const Length& mn = s.length(CSSPropertyMinWidth); mn.isContentSized())
      content = std::max(content, block->contentSizedWidth(mn, 0, percentPadding) - edges);
    need = std::max(0.0f, content) + edges;
  }
  // Its margins along these lines (the sides of its own writing mode
  // turned to this one's).
  BoxEdges margins{valueForLength(s.length(CSSPropertyMarginTop), cw),
                   valueForLength(s.length(CSSPropertyMarginRight), cw),
                   valueForLength(s.length(CSSPropertyMarginBottom), cw),
                   valueForLength(s.length(CSSPropertyMarginLeft), cw)};
  if (child->hasOtherWritingModeThanHolder())
    margins = logicalEdges(physicalEdges(margins, child->writingMode()), writingMode());
  const float marginLeft = margins.left, marginRight = margins.right;
  const float contentLeft = borders().left + paddingBox().left;
  const float lineLeft = floatOrigin_.x + contentLeft, lineRight = lineLeft + cw;
  // A margin on a side the floats narrow reaches over them: only what
  // lies past the floats' edge keeps the box from it (a margin narrower
  // than the float takes nothing from the band). Beside floats a negative
  // margin widens the box on neither side, as browsers fit it.
  auto usedMargins = [&](float l, float r, float& ml, float& mr) {
    const bool beside = l > lineLeft || r < lineRight;
    ml = l > lineLeft ? std::max(0.0f, marginLeft - (l - lineLeft))
         : beside     ? std::max(0.0f, marginLeft)
                      : marginLeft;
    mr = r < lineRight ? std::max(0.0f, marginRight - (lineRight - r))
         : beside      ? std::max(0.0f, marginRight)
                       : marginRight;
  };
  // Down from y, float bottom by float bottom, to the first band wide
  // enough (a bounded number of steps; then below every float).
  float l = lineLeft, r = lineRight;
  for (int step = 0;; ++step) {
    const float at = floatOrigin_.y + y;
    l = floats_->leftOffset(at, at + height, lineLeft);
    r = floats_->rightOffset(at, at + height, lineRight);
    float ml, mr;
    usedMargins(l, r, ml, mr);
    // (Where no float narrows the line a box wider than it fits as well
    // as it does anywhere.)
    // (Floats of one side wider than the line leave a band of no width past
    // them, where a box that may shrink to nothing still fits, as in
    // Chromium; floats of both sides that overlap leave none.)
    const float band = l > lineLeft && r < lineRight ? r - l : std::max(0.0f, r - l);
    if (band - ml - mr >= need - 0.01f || (l <= lineLeft && r >= lineRight)) break;
    const float next = floats_->nextBottomBelow(at, at + height);
    if (!std::isfinite(next)) break;
    if (step == kMaxFloatBandSteps) {
      y = std::max(y, floats_->lowestBottom() - floatOrigin_.y);
      l = lineLeft, r = lineRight;
      break;
    }
    y = next - floatOrigin_.y;
  }
  // The band the box is laid out in with its own margins: widened past the
  // floats by what of its margins reaches over them.
  float ml, mr;
  usedMargins(l, r, ml, mr);
  left = l + ml - marginLeft - floatOrigin_.x;
  width = std::max(0.0f, r - l - ml - mr + marginLeft + marginRight);
  return l > lineLeft || r < lineRight;
}

namespace {

// The padding box of a positioned inline holding an absolutely positioned
// box, in the coordinates of the block that lays the box out (horizontal
// text): across, from the start of the inline's first line box to the end
// of its last, in the direction of the block holding its lines (inside its
// borders where the inline runs that way too; none when the end comes
// first), down from the first one's top to the last one's bottom. False
// when the box's nearest positioned ancestor is no inline with line boxes.
bool inlineHolderRect(const RenderBox& child, const RenderBlock& cb, float& x, float& y,
                      float& width, float& height, bool& rtl) {
  if (child.style().position() != EPosition::Absolute || !cb.isHorizontalWritingMode())
    return false;
  const RenderInline* holder = nullptr;
  for (const RenderObject* o = child.parent(); o && o != &cb; o = o->parent())
    if (o->style().position() != EPosition::Static || (o->isBox() && o->style().hasTransform())) {
      if (o->isRenderInline()) holder = static_cast<const RenderInline*>(o);
      break;
    }
  const RenderBlock* lines = holder ? holder->containingBlock() : nullptr;
  if (!lines || holder->lineBoxes().empty() || !lines->isHorizontalWritingMode()) return false;
  const InlineFlowBox* first = holder->lineBoxes().front();
  const InlineFlowBox* last = holder->lineBoxes().back();
  rtl = holder->style().direction() == EDirection::Rtl;
  const bool rtlLines = lines->style().direction() == EDirection::Rtl;
  const bool sameDirection = rtl == rtlLines;
  const BoxEdges b = holder->borders();
  float left, right;
  if (!rtlLines) {
    left = first->x() + (sameDirection ? b.left : 0);
    right = std::max(left, last->x() + last->logicalWidth() - (sameDirection ? b.right : 0));
  } else {
    right = first->x() + first->logicalWidth() - (sameDirection ? b.right : 0);
    left = std::min(right, last->x() + (sameDirection ? b.left : 0));
  }
  // Moved as the inline and the inlines around it are, from the block that
  // holds their lines, up to the one laying out.
  FloatPoint origin;
  for (const RenderObject* o = holder; o && o != lines; o = o->parent()) {
    const FloatPoint off = o->offsetFromContainer();
    origin.x += off.x, origin.y += off.y;
  }
  for (const RenderObject* o = lines; o && o != &cb; o = o->parent()) {
    const FloatPoint off = o->offsetFromContainer();
    origin.x += off.x, origin.y += off.y;
  }
  const float top = first->y() + b.top;
  x = origin.x + left;
  y = origin.y + top;
  width = right - left;
  height = std::max(0.0f, last->y() + last->logicalHeight() - b.bottom - top);
  return true;
}

}  // namespace

namespace {

// Whether a positioned box, or a box between it and its containing block,
// runs in a mode other than the containing block's.
bool chainCrossesModes(const RenderBox& child, const RenderBlock& cb) {
  if (child.writingMode() != cb.writingMode()) return true;
  for (const RenderObject* o = child.parent(); o && o != &cb; o = o->parent())
    if (o->isBox() && static_cast<const RenderBox*>(o)->writingMode() != cb.writingMode())
      return true;
  return false;
}

// The static position is a start point in the direction of the block a
// positioned box was met in: in a right-to-left one the box ends there.
// (One met on a line starts the way its place there runs.)
bool staticPlaceIsRtl(const RenderBox& child) {
  if (child.staticPlaceDirection() >= 0) return child.staticPlaceDirection() == 1;
  const RenderObject* metIn = child.parent();
  while (metIn && metIn->isRenderInline()) metIn = metIn->parent();
  return metIn && metIn->style().direction() == EDirection::Rtl;
}

// Places a positioned box of size w x h by the offsets s gives, inside a
// padding box at (originX, originY) of cbw x cbh: given both offsets, the
// auto margins share the room the size leaves between them (across, none
// below zero at the start side; down, also below zero): a size of its own
// or one its min or max size made; without auto margins a right-to-left
// block drops the left offset. The room between the offsets is never less
// than none. x and y hold the static place, kept where both offsets of an
// axis are auto; m's auto margins come back resolved.
void placeByOffsets(const RenderStyle& s, float originX, float originY, float cbw, float cbh,
                    bool rtl, float w, float h, BoxEdges& m, float& x, float& y) {
  const Length& left = s.length(CSSPropertyLeft);
  const Length& right = s.length(CSSPropertyRight);
  const Length& top = s.length(CSSPropertyTop);
  const Length& bottom = s.length(CSSPropertyBottom);
  bool fromRight = left.isAuto() && !right.isAuto();
  if (!left.isAuto() && !right.isAuto()) {
    const bool autoLeft = s.length(CSSPropertyMarginLeft).isAuto();
    const bool autoRight = s.length(CSSPropertyMarginRight).isAuto();
    const float room =
        std::max(0.0f, cbw - valueForLength(left, cbw) - valueForLength(right, cbw)) - w -
        (autoLeft ? 0 : m.left) - (autoRight ? 0 : m.right);
    if (autoLeft && autoRight) {
      m.left = m.right = room / 2;
      if (room < 0) (rtl ? m.left : m.right) = room, (rtl ? m.right : m.left) = 0;
    } else if (autoLeft) {
      m.left = room;
    } else if (autoRight) {
      m.right = room;
    } else {
      fromRight = rtl;
    }
  }
  if (!top.isAuto() && !bottom.isAuto()) {
    const bool autoTop = s.length(CSSPropertyMarginTop).isAuto();
    const bool autoBottom = s.length(CSSPropertyMarginBottom).isAuto();
    const float room =
        std::max(0.0f, cbh - valueForLength(top, cbh) - valueForLength(bottom, cbh)) - h -
        (autoTop ? 0 : m.top) - (autoBottom ? 0 : m.bottom);
    if (autoTop && autoBottom)
      m.top = m.bottom = room / 2;
    else if (autoTop)
      m.top = room;
    else if (autoBottom)
      m.bottom = room;
  }
  if (fromRight)
    x = originX + cbw - valueForLength(right, cbw) - w - m.right;
  else if (!left.isAuto())
    x = originX + valueForLength(left, cbw) + m.left;
  if (!top.isAuto())
    y = originY + valueForLength(top, cbh) + m.top;
  else if (!bottom.isAuto())
    y = originY + cbh - valueForLength(bottom, cbh) - h - m.bottom;
}

}  // namespace

void RenderBlock::layoutPositionedAcrossModes(RenderBox* child) {
  // Placed as a box of the containing block's mode would be: its static
  // position and its holder's place turned physical, then into the
  // containing block's terms; the result turned back into its holder's.
  const EWritingMode cbMode = writingMode();
  const BoxEdges cbBorders = borders();
  const float originX = cbBorders.left, originY = cbBorders.top;
  const float cbw = width() - cbBorders.left - cbBorders.right;
  const float cbh = isRenderView() ? static_cast<const RenderView*>(this)->pageHeight()
                                   : height() - cbBorders.top - cbBorders.bottom;
  const float cbPhysicalWidth = isVerticalWritingMode(cbMode) ? height() : width();
  const bool rtl = style().direction() == EDirection::Rtl;
  const RenderBox* holder = child->holder();
  const EWritingMode holderMode = holder->writingMode();
  const float holderPhysicalWidth = holder == this ? cbPhysicalWidth : holder->physicalWidth();
  // Where the holder's border box stands inside this one, physically (the
  // boxes between are laid out and hold their sizes in their holders'
  // terms; this block's are still its own).
  FloatPoint at;
  for (const RenderBox* b = holder; b && b != this; b = b->holder()) {
    const RenderBox* h = b->holder();
    const FloatPoint off = b->offsetInHolder(h == this ? cbPhysicalWidth : h->physicalWidth());
    at.x += off.x, at.y += off.y;
  }
  // A rectangle of the holder's logical terms in this block's, and back.
  auto toHere = [&](LogicalRect r) {
    LogicalRect p = physicalRect(holderMode, holderPhysicalWidth, r);
    p.x += at.x, p.y += at.y;
    return logicalRectOf(cbMode, cbPhysicalWidth, p);
  };
  auto toHolder = [&](LogicalRect r) {
    LogicalRect p = physicalRect(cbMode, cbPhysicalWidth, r);
    p.x -= at.x, p.y -= at.y;
    return logicalRectOf(holderMode, holderPhysicalWidth, p);
  };
  const bool staticRtl = staticPlaceIsRtl(*child);
  const float staticX = child->x(), staticY = child->y();
  // Along its own lines, the room its static position leaves it: from the
  // corner the holder starts it at to the containing block's edge it grows
  // towards.
  const LogicalRect corner = toHere({staticX, staticY, 0, 0});
  const LogicalRect grows = toHere({staticRtl ? staticX - 1 : staticX, staticY, 1, 1});
  const bool across = isVerticalWritingMode(child->writingMode()) != isVerticalWritingMode(cbMode);
  if (child->isRenderBlock()) {
    auto* block = static_cast<RenderBlock*>(child);
    if (across) {
      const float fromStart = corner.y - originY;
      block->staticStartOffset_ = std::max(0.0f, grows.y < corner.y ? cbh - fromStart : fromStart);
      block->edgePercentBase_ = std::max(0.0f, cbw);
      block->layoutBlock(cbh, cbw);
      block->edgePercentBase_ = -1;
    } else {
      const float fromStart = corner.x - originX;
      block->staticStartOffset_ = std::max(0.0f, grows.x < corner.x ? cbw - fromStart : fromStart);
      block->layoutBlock(cbw, cbh);
    }
  } else if (child->isReplaced()) {
    static_cast<RenderReplaced*>(child)->layoutReplaced(across ? cbh : cbw, across ? cbw : cbh);
  }
  // Its size and margins, laid out in its own terms, in this block's and in
  // its holder's.
  const float ownWidth = child->width(), ownHeight = child->height();
  const BoxEdges physicalMargins = physicalEdges(child->margins(), child->writingMode());
  BoxEdges m = logicalEdges(physicalMargins, cbMode);
  const BoxEdges holderMargins = logicalEdges(physicalMargins, holderMode);
  const float w = across ? ownHeight : ownWidth, h = across ? ownWidth : ownHeight;
  const bool acrossHolder =
      isVerticalWritingMode(child->writingMode()) != isVerticalWritingMode(holderMode);
  const float holderWidth = acrossHolder ? ownHeight : ownWidth;
  const float holderHeight = acrossHolder ? ownWidth : ownHeight;
  // Where it would stand in flow, as its holder started it.
  const float marginBoxWidth = holderWidth + holderMargins.left + holderMargins.right;
  const LogicalRect inFlow =
      toHere({staticRtl ? staticX - marginBoxWidth : staticX, staticY, marginBoxWidth,
              holderHeight + holderMargins.top + holderMargins.bottom});
  float x = inFlow.x + m.left, y = inFlow.y + m.top;
  const std::shared_ptr<const RenderStyle> placed = logicalStyleIn(child->physicalStyle(), cbMode);
  placeByOffsets(*placed, originX, originY, cbw, cbh, rtl, w, h, m, x, y);
  const LogicalRect placedRect = toHolder({x, y, w, h});
  child->setWidth(holderWidth);
  child->setHeight(holderHeight);
  child->setMargins(logicalEdges(physicalEdges(m, cbMode), holderMode));
  child->setX(placedRect.x);
  child->setY(placedRect.y);
}

void RenderBlock::layoutPositionedChild(RenderBox* child) {
  // Offsets are relative to the containing block's padding box; the child
  // keeps coordinates relative to its parent in the tree.
  RenderBlock* cb = this;
  const BoxEdges cbBorders = borders();
  float originX = cbBorders.left, originY = cbBorders.top;
  float cbw = width() - cbBorders.left - cbBorders.right;
  // The view stands for the initial containing block: the page box, not
  // the (longer) column of content.
  float cbh = isRenderView() ? static_cast<const RenderView*>(this)->pageHeight()
                             : height() - cbBorders.top - cbBorders.bottom;
  bool rtl = style().direction() == EDirection::Rtl;
  // A positioned inline inside holds it instead: offsets are then relative
  // to the inline's padding box.
  if (!inlineHolderRect(*child, *cb, originX, originY, cbw, cbh, rtl) && !child->isFloating() &&
      chainCrossesModes(*child, *cb)) {
    layoutPositionedAcrossModes(child);
    return;
  }
  // Where the parent chain sits inside the containing block.
  FloatPoint parentOffset;
  for (RenderObject* o = child->parent(); o && o != cb; o = o->parent()) {
    // In the layout's own (logical) coordinates, as the offsets below are
    // (the physical offsets are those in horizontal text).
    FloatPoint off = o->offsetFromContainer();
    if (!cb->isHorizontalWritingMode() && o->isBox()) {
      const RenderBox* box = static_cast<const RenderBox*>(o);
      off = {box->x() + box->relativeOffset().x, box->y() + box->relativeOffset().y};
    } else if (!cb->isHorizontalWritingMode() && o->isRenderInline()) {
      off = static_cast<const RenderInline*>(o)->relativePositionOffset(cbw, -1);
    }
    parentOffset.x += off.x;
    parentOffset.y += off.y;
  }
  const RenderStyle& s = child->style();
  const bool staticRtl = staticPlaceIsRtl(*child);
  if (child->isRenderBlock()) {
    auto* block = static_cast<RenderBlock*>(child);
    // The static position as the parent met it, from the padding box's
    // start: the room the box has to shrink to.
    const float staticX = child->x() + parentOffset.x - originX;
    block->staticStartOffset_ = std::max(0.0f, staticRtl ? cbw - staticX : staticX);
    block->layoutBlock(cbw, cbh);
  } else if (child->isReplaced()) {
    static_cast<RenderReplaced*>(child)->layoutReplaced(cbw, cbh);
  }
  BoxEdges m = child->margins();
  float x = child->x() + m.left, y = child->y() + m.top;  // the static position
  if (staticRtl && !child->isFloating()) x = child->x() - m.right - child->width();
  if (child->isFloating()) {
    // Beyond the float limit: left where it was met.
    child->setX(x);
    child->setY(y);
    return;
  }
  // (Offsets are from the containing block, the box's place from its parent.)
  placeByOffsets(s, originX - parentOffset.x, originY - parentOffset.y, cbw, cbh, rtl,
                 child->width(), child->height(), m, x, y);
  child->setMargins(m);
  child->setX(x);
  child->setY(y);
}

float RenderBlock::staticPositionX(const RenderBox& box, float y) const {
  // The start of the content box, in its direction; a box that was
  // inline-level starts where a line would, beside the floats.
  const float contentLeft = borders().left + paddingBox().left;
  const bool rtl = style().direction() == EDirection::Rtl;
  if (!box.style().originalDisplayInline() || !floats_)
    return rtl ? contentLeft + contentWidth() : contentLeft;
  const float at = floatOrigin_.y + y, lineLeft = floatOrigin_.x + contentLeft;
  return (rtl ? floats_->rightOffset(at, lineLeft + contentWidth())
              : floats_->leftOffset(at, lineLeft)) -
         floatOrigin_.x;
}

bool RenderBlock::placeFloat(RenderBox* box, float y) {
  const float lineLeft = floatOrigin_.x + borders().left + paddingBox().left;
  const BoxEdges m = box->margins();
  float x = 0, top = 0;
  // A float that clears goes below the earlier floats of those sides.
  const float at = std::max(floatOrigin_.y + y, floats_->clearance(box->style().clear()));
  if (!floats_->place(box->width() + m.left + m.right, box->height() + m.top + m.bottom, at,
                      box->style().floating() == EFloat::Right, lineLeft, lineLeft + contentWidth(),
                      x, top))
    return false;
  box->setX(x - floatOrigin_.x + m.left);
  box->setY(top - floatOrigin_.y + m.top);
  return true;
}

RootInlineBox* RenderBlock::firstLineInFlow() const {
  if (childrenInline()) {
    for (const auto& line : lines_)
      if (!line->leaves().empty()) return line.get();
    return nullptr;
  }
  // (A block whose lines run across this one's gives no baseline.)
  for (RenderObject* c = firstChild(); c; c = c->nextSibling()) {
    if (!c->isRenderBlock() || isOutOfFlow(c) || static_cast<RenderBox*>(c)->isOrthogonalToHolder())
      continue;
    if (RootInlineBox* line = static_cast<const RenderBlock*>(c)->firstLineInFlow()) return line;
  }
  return nullptr;
}

std::optional<float> RenderBlock::firstLineBaseline() const {
  const RootInlineBox* line = firstLineInFlow();
  if (!line) return std::nullopt;
  // The line's block lies in this one's flow: its offsets add up to here.
  float baseline = line->y() + line->baseline();
  for (const RenderBlock* b = line->block(); b && b != this;
       b = static_cast<const RenderBlock*>(b->parent()))
    baseline += b->y();
  return baseline;
}

std::optional<float> RenderBlock::lastLineBaseline(bool* edge) const {
  if (edge) *edge = false;
  if (childrenInline()) {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
      if (!(*it)->leaves().empty()) return (*it)->y() + (*it)->baseline();
    return std::nullopt;
  }
  for (RenderObject* c = lastChild(); c; c = c->previousSibling()) {
    if (!c->isRenderBlock() || isOutOfFlow(c) || static_cast<RenderBox*>(c)->isOrthogonalToHolder())
      continue;
    const auto* child = static_cast<const RenderBlock*>(c);
    // A child that is a scroll container gives its bottom margin edge, its
    // own lines aside, as browsers take it.
    if (child->style().isScrollContainer()) {
      if (edge) *edge = true;
      return child->y() + child->height() + child->margins().bottom;
    }
    if (const std::optional<float> b = child->lastLineBaseline(edge)) return child->y() + *b;
  }
  return std::nullopt;
}

std::optional<float> RenderBlock::inlineBlockBaseline(bool* edge) const {
  if (edge) *edge = false;
  // A scroll container sits on its bottom margin edge (one that clips
  // alone sits on its last line).
  // One of another mode than its line's (lines across it, or blocks
  // stacking the other way) sits on its bottom margin edge too, or in
  // vertical lines on its middle.
  if (style().isScrollContainer() || hasOtherWritingModeThanHolder()) return std::nullopt;
  return lastLineBaseline(edge);
}

RenderView::RenderView(Node* document, std::shared_ptr<const RenderStyle> style, FrameView* view)
    : RenderBlock(document, std::move(style)), frameView_(view) {
  setChildrenInline(false);
  updateLayer();
}

void RenderView::layout(int pageWidth, int pageHeight) {
  setX(0);
  setY(0);
  // In vertical text the page box's height is the inline extent and the
  // content grows across the page's width.
  const bool vertical = isVerticalWritingMode(writingMode());
  pageWidth_ = static_cast<float>(pageWidth);
  pagePhysicalHeight_ = static_cast<float>(pageHeight);
  const float inlineExtent = static_cast<float>(vertical ? pageHeight : pageWidth);
  pageHeight_ = static_cast<float>(vertical ? pageWidth : pageHeight);
  const PreferredWidthsPass pass;
  layoutBlock(inlineExtent, pageHeight_);
  setHeight(std::max<float>(height(), pageHeight_));
}

}  // namespace WebCore
