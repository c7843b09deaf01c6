// Text of the render-tree walker: runs cut into words, characters or ruby
// lines, pieces of one word joined, and their emphasis marks.
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>

#include "hooks/BoundingBoxIterator.h"
#include "hooks/LanguageOptions.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "hooks/WordIterator.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

namespace {

// Text laid out inside ruby annotation.
bool isRubyText(const RenderObject* object) {
  if (!object) return false;
  if (std::string_view(object->renderName()).starts_with("RenderRubyText")) return true;
  const Node* node = object->node();
  return node && node->isElementNode() && node->nodeName() == u"RT";
}

// The offset in the node's data of a unit of the renderer's laid-out text.
int domOffsetOf(const RenderText& text, int unit) {
  // Units outside the table map to themselves: with offsets {0, 1, 4}, unit 2 gives 4 and unit 5
  // gives 5.
  const std::vector<unsigned>& offsets = text.domOffsets();
  if (unit >= 0 && static_cast<size_t>(unit) < offsets.size())
    return static_cast<int>(offsets[unit]);
  return unit;
}

int roundHalfAway(float value) {
  return static_cast<int>(std::lround(value));
}

// The mark the style asks for, or empty for none.
String emphasisMarkString(const RenderStyle& style) {
  const TextEmphasisMark& mark = style.textEmphasisMark();
  const bool open = mark.fill == TextEmphasisMark::Open;
  TextEmphasisMark::Shape shape = mark.shape;
  if (shape == TextEmphasisMark::Auto)
    shape = style.isHorizontalWritingMode() ? TextEmphasisMark::Circle : TextEmphasisMark::Sesame;
  switch (shape) {
    case TextEmphasisMark::None:
    case TextEmphasisMark::Auto:
      return String();
    case TextEmphasisMark::Dot:
      return open ? u"\u25E6" : u"\u2022";
    case TextEmphasisMark::Circle:
      return open ? u"\u25CB" : u"\u25CF";
    case TextEmphasisMark::DoubleCircle:
      return open ? u"\u25CE" : u"\u25C9";
    case TextEmphasisMark::Triangle:
      return open ? u"\u25B3" : u"\u25B2";
    case TextEmphasisMark::Sesame:
      return open ? u"\uFE46" : u"\uFE45";
    case TextEmphasisMark::Custom:
      return mark.custom;
  }
  return String();
}

// Where the marks of a box go: 0 over (right in vertical text), 1 under
// (left); false when the box has none (no mark, or inside ruby text).
bool emphasisMarkPosition(const InlineTextBox& box, const RenderStyle& style, int& position) {
  if (emphasisMarkString(style).empty() || isRubyText(box.renderer()->parent())) return false;
  const CSSValue* value = style.component(CSSPropertyTextEmphasisPosition);
  // The value can name both axes, and just the one that matters for the writing mode is read:
  // "under right" gives 1 in horizontal text and 0 in vertical text. Without a value both modes
  // give 0.
  const String text = value ? serializeCSSValue(*value) : String(u"over right");
  if (style.isHorizontalWritingMode())
    position = text.find(u"under") != String::npos ? 1 : 0;
  else
    position = text.find(u"left") != String::npos ? 1 : 0;
  return true;
}

}  // namespace

using Impl = RenderTreeAsBElementImpl;

String Impl::getCharactersInRun(const InlineTextBox& box, bool& combined) {
  combined = false;
  const auto& text = static_cast<const RenderText&>(*box.renderer());
  const String& units = text.text();
  // A text-combine run gives the whole original text whatever the box's start and length, since
  // those count units of the replaced text.
  if (units == u"\uFFFC") {
    combined = true;
    return text.originalText();
  }
  if (box.start() >= units.size()) return String();
  return units.substr(box.start(), box.len());
}

void addEmphasisMarks(const BElement& text, const InlineTextBox& box,
                      std::vector<BElement>& elements) {
  const RenderStyle& style = boxStyle(box);
  int position = 0;
  if (!emphasisMarkPosition(box, style, position)) return;
  const String mark = emphasisMarkString(style);
  // The marks are drawn with the text's font at half its size.
  FontDescription description = FontDescription::fromStyle(style);
  description.size /= 2;
  const int h = Font(description).fontMetrics().height();
  BElement record(text.x(), text.y(), text.width(), text.height(), BElement::kEmphasisMark,
                  text.startPos(), text.endPos(), mark, String(), String(), text.writingMode());
  // Marks under (left of) the text start where the text's box ends, so the
  // record lies beside its text, never across it.
  if (text.writingMode() == 0) {
    // The width and x stay those of the text. With y 100, text height 20 and h 10, marks over
    // start at y 90 and marks under at y 120.
    record.setHeight(h);
    record.setY(position == 0 ? text.y() - h : text.y() + text.height());
  } else {
    record.setWidth(h);
    record.setX(position == 0 ? text.x() - h : text.x() + text.width());
  }
  elements.push_back(std::move(record));
}

// The first matching case decides: ruby annotation, then complex segmentation, then single
// characters, then plain words. Every case goes through the line boxes in order, which
// isContinuation relies on when it compares a piece with the record before it.
void Impl::writeText(const RenderText& text, std::vector<BElement>& elements) {
  if (!text.firstTextBox()) return;
  if (isRubyText(text.parent())) {
    for (const InlineTextBox* box = text.firstTextBox(); box; box = box->nextTextBox()) {
      bool combined = false;
      writeTextLineRuby(*box, getCharactersInRun(*box, combined), elements);
    }
    return;
  }
  if (options_->complexSegmentation()) {
    // The runs are joined so that the breaker sees words that cross from one line box to the next.
    // Runs "ab" and "cde" are kept as (0, "ab") and (2, "cde"), and selectRun(2, 3) then picks the
    // second. The iterator gets a bare pointer, so this string must stay unchanged until the last
    // box is written.
    String all;
    std::vector<std::pair<int, String>> runs;
    for (const InlineTextBox* box = text.firstTextBox(); box; box = box->nextTextBox()) {
      bool combined = false;
      runs.emplace_back(static_cast<int>(all.size()), getCharactersInRun(*box, combined));
      all += runs.back().second;
    }
    MultiRunWordIterator words(wordBreaker_.get());
    words.setText(all.data(), static_cast<int>(all.size()));
    size_t index = 0;
    for (const InlineTextBox* box = text.firstTextBox(); box; box = box->nextTextBox(), ++index) {
      words.selectRun(runs[index].first, static_cast<int>(runs[index].second.size()));
      writeTextLineWords(*box, runs[index].second, words, elements);
    }
    return;
  }
  if (options_->characterElements()) {
    for (const InlineTextBox* box = text.firstTextBox(); box; box = box->nextTextBox()) {
      bool combined = false;
      writeTextLineCharacters(*box, getCharactersInRun(*box, combined), elements);
    }
    return;
  }
  WordIterator words(wordBreaker_.get());
  for (const InlineTextBox* box = text.firstTextBox(); box; box = box->nextTextBox()) {
    bool combined = false;
    const String characters = getCharactersInRun(*box, combined);
    words.setText(characters.data(), static_cast<int>(characters.size()));
    writeTextLineWords(*box, characters, words, elements);
  }
}

void Impl::writeTextLineRuby(const InlineTextBox& box, const String& characters,
                             std::vector<BElement>& elements) {
  const Node* node = box.renderer()->node();
  if (!node || !node->inDocument()) return;
  std::unique_ptr<BoundingBoxIterator> iterator = BoundingBoxIterator::create(box, options_);
  if (!iterator) return;
  BElement record(0, 0, 0, 0, BElement::kText, 0, 0, String(), String(), String(), 0);
  if (!createTextElement(0, static_cast<int>(characters.size()), *iterator, characters, box,
                         record))
    return;
  // Has to follow createTextElement, which sets the type to kText. The whole run is one record and
  // is not offered for joining to the one before it.
  record.setType(BElement::kRubyText);
  elements.push_back(record);
  addEmphasisMarks(record, box, elements);
}

void Impl::writeTextLineCharacters(const InlineTextBox& box, const String& characters,
                                   std::vector<BElement>& elements) {
  const Node* node = box.renderer()->node();
  if (!node || !node->inDocument()) return;
  std::unique_ptr<BoundingBoxIterator> iterator = BoundingBoxIterator::create(box, options_);
  if (!iterator) return;
  const WritingMode mode = static_cast<WritingMode>(box.renderer()->style().writingMode());
  // One record per unit: "abc" asks for (0, 1), (1, 2) and (2, 3). A unit of zero width is
  // skipped, though the iterator has already been advanced over it.
  for (int i = 1; i <= static_cast<int>(characters.size()); ++i) {
    BElement record(0, 0, 0, 0, BElement::kText, 0, 0, String(), String(), String(), mode);
    if (!createTextElement(i - 1, i, *iterator, characters, box, record)) continue;
    elements.push_back(record);
    addEmphasisMarks(record, box, elements);
  }
}

void Impl::writeTextLineWords(const InlineTextBox& box, const String& characters,
                              WordIterator& words, std::vector<BElement>& elements) {
  const Node* node = box.renderer()->node();
  if (!node || !node->inDocument()) return;
  std::unique_ptr<BoundingBoxIterator> iterator = BoundingBoxIterator::create(box, options_);
  if (!iterator) return;
  const WritingMode mode = static_cast<WritingMode>(box.renderer()->style().writingMode());
  const int length = static_cast<int>(characters.size());
  int start = words.first();
  int end = words.next();
  int appended = 0;
  bool runStart = true;
  while (end != -1) {
    // A boundary outside the run (a break iterator without text) ends it.
    if (start < 0 || end > length || end < start) break;
    BElement record(0, 0, 0, 0, BElement::kText, 0, 0, String(), String(), String(), mode);
    // A single space makes no record and does not advance the iterator, so for "to be"
    // createTextElement gets (0, 2) and then (3, 5).
    const bool space = end - start == 1 && u_isUWhiteSpace(characters[start]);
    if (!space && createTextElement(start, end, *iterator, characters, box, record)) {
      record.setIsSplitWord(words.splitWord());
      // The last element may come from an earlier box or renderer, so a word whose parts are
      // styled differently can still become one record.
      if (!elements.empty() && isContinuation(elements.back(), record)) {
        concatenate(elements.back(), record);
      } else {
        elements.push_back(record);
        if (++appended > 1) runStart = false;
      }
      // Records whose bytes touch at the start of a line box share the
      // union of their ranges.
      if (!options_->complexSegmentation() && runStart && elements.size() >= 2) {
        BElement& last = elements.back();
        BElement& before = elements[elements.size() - 2];
        // With the earlier record at bytes 10 to 12 and the last at 13 to 15, both end up as 10 to
        // 15. The difference is then -5, so the same pair is not widened again.
        if (last.startPos() - before.endPos() == 1) {
          before.setEndPos(last.endPos());
          last.setStartPos(before.startPos());
        }
      }
      // The local record still describes just this piece, even when it was joined or its range
      // widened above, so the marks are placed beside the piece and not the whole word.
      addEmphasisMarks(record, box, elements);
    }
    start = end;
    end = words.next();
  }
}

bool Impl::createTextElement(int from, int to, BoundingBoxIterator& iterator, const String& text,
                             const InlineTextBox& box, BElement& record) {
  record.setText(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  // The iterator has to be advanced before its box is read. On zero width only the text has been
  // set, so callers must discard the record.
  iterator.advance(from, to);
  if (iterator.width() == 0) return false;
  const auto& renderer = static_cast<const RenderText&>(*box.renderer());
  const Node* node = renderer.node();
  const int s = domOffsetOf(renderer, from + static_cast<int>(box.start()));
  // The end is the last unit itself, hence the - 1: in a box starting at 5, from 0 and to 3 give
  // offsets 5 and 7. For a node at byte 100 with one byte per unit that makes 105 and 107.
  const int e = domOffsetOf(renderer, to + static_cast<int>(box.start()) - 1);
  record.setStartPos(byteLocationOf(node, s, false));
  record.setEndPos(byteLocationOf(node, e, true));
  record.setX(iterator.x());
  record.setY(iterator.y());
  record.setWidth(iterator.width());
  record.setHeight(iterator.height());
  record.setType(BElement::kText);
  // writeObject leaves the anchor set after its subtree; the first measured text outside it, or
  // without a node, clears the link here. This must come before setLink and setId.
  if (anchor_ && !(node && node->isDescendantOrSelf(anchor_.get()))) {
    anchor_ = nullptr;
    link_.clear();
    id_.clear();
  }
  record.setLink(link_);
  record.setId(id_);
  record.setWritingMode(static_cast<WritingMode>(renderer.style().writingMode()));
  if (debug_) {
    const RenderStyle& style = boxStyle(box);
    record.addAditionalInfo(BElement::kItalic, style.fontStyle() != EFontStyle::Normal ? 1 : 0);
    record.addAditionalInfo(BElement::kFontSize, roundHalfAway(style.fontSize()));
    // Weights become steps of 100 counted from 0: 400 gives 3, and 1000 gives 9, cut to 8.
    record.addAditionalInfo(BElement::kFontWeight,
                            std::clamp((style.fontWeight() - 100) / 100, 0, 8));
  }
  return true;
}

bool Impl::isContinuation(const BElement& previous, const BElement& next) {
  if (previous.writingMode() != next.writingMode()) return false;
  // The next piece must start above the previous one's bottom by a fifth of its height: with a
  // bottom of 120 and a height of 20, a top of 116 passes and 117 does not.
  if (logicalBottom(previous) - logicalTop(next) < logicalHeight(previous) / 5) return false;
  if (logicalRight(previous) != logicalLeft(next)) return false;
  if (previous.strLnk() != next.strLnk()) return false;
  if (previous.type() == BElement::kImage || next.type() == BElement::kImage) return false;
  auto punctuation = [](const String& text) { return text.size() == 1 && u_ispunct(text[0]); };
  if (punctuation(previous.strTxt()) || punctuation(next.strTxt())) return true;
  const String& before = previous.strTxt();
  if (!before.empty() && u_hasBinaryProperty(before.back(), UCHAR_HYPHEN)) return true;
  if (options_->complexSegmentation() || !continuationBreaker_) return false;
  // The pieces belong together when the first boundary after the start is the end of the joined
  // text: "wo" and "rd" give 4 of 4, "ab" and "+c" give 2 of 4. The UText reads the string in
  // place, so it has to live until the breaker has been stepped.
  const String joined = before + next.strTxt();
  UErrorCode status = U_ZERO_ERROR;
  UText* text =
      utext_openUChars(nullptr, joined.data(), static_cast<int64_t>(joined.size()), &status);
  if (!text) return false;
  status = U_ZERO_ERROR;
  continuationBreaker_->setText(text, status);
  continuationBreaker_->first();
  const int32_t boundary = continuationBreaker_->next();
  utext_close(text);
  return boundary == static_cast<int32_t>(joined.size());
}

void Impl::concatenate(BElement& previous, const BElement& next) const {
  previous.setText(previous.strTxt() + next.strTxt());
  // isContinuation has checked that the edges touch, so the widths add up without a gap. The start
  // position stays that of the previous piece.
  setLogicalWidth(previous, logicalWidth(previous) + logicalWidth(next));
  previous.setEndPos(next.endPos());
  // Both edges are computed before the setters change them. A previous piece at 100 to 120 and a
  // next one at 96 to 118 give top 96 and height 24.
  const int top = std::min(logicalTop(previous), logicalTop(next));
  const int bottom = std::max(logicalBottom(previous), logicalBottom(next));
  setLogicalTop(previous, top);
  setLogicalHeight(previous, bottom - top);
  // In this case the pieces follow each other toward smaller x, as logicalLeft has it, so the
  // joined box starts at the next piece's x; otherwise the previous piece already holds the start.
  if (previous.writingMode() == 0 && bodyWritingMode_ != 0)
    previous.setX(std::min(previous.x(), next.x()));
  previous.setIsSplitWord(previous.isSplitWord() || next.isSplitWord());
}

}  // namespace WebCore
