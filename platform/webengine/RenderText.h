// Text in the render tree: the text of a DOM text node (or of generated
// content, or a first-letter fragment) after white-space processing, with
// the map back to the node's offsets, its shaping and its line boxes.
// RenderBR is a forced line break.
#pragma once

#include <utility>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/TextShaper.h"

namespace WebCore {

class Font;

class RenderText : public RenderObject {
 public:
  // original: the node's text (or the generated text); domStart: where it
  // begins in the node's data (a first-letter remainder starts after the
  // letter).
  RenderText(Node* node, std::shared_ptr<const RenderStyle> style, String original,
             unsigned domStart = 0);
  const char* renderName() const override { return "RenderText"; }
  bool isText() const override { return true; }

  const String& originalText() const { return original_; }
  // A text that shows a piece of its node's text from domStart on (the
  // first piece of a ruby parted across lines) takes that piece.
  void setOriginalText(String original) { original_ = std::move(original); }
  // The text as laid out (collapsed), and for each unit its offset in the
  // node's data.
  const String& text() const { return text_; }
  const std::vector<unsigned>& domOffsets() const { return domOffsets_; }
  void setCollapsedText(String text, std::vector<unsigned> domOffsets);
  unsigned domStart() const { return domStart_; }
  // A first-letter fragment.
  bool isFirstLetterFragment() const { return firstLetter_; }
  void setFirstLetterFragment(bool f) { firstLetter_ = f; }

  ShapedText& shaped() { return shaped_; }
  const ShapedText& shaped() const { return shaped_; }
  // The text shaped in its ::first-line style where that style differs
  // (empty otherwise): the first line is measured and drawn with it.
  ShapedText& firstLineShaped() { return firstLineShaped_; }
  const ShapedText& firstLineShaped() const { return firstLineShaped_; }
  // The shaping a text box is drawn with.
  const ShapedText& shapedFor(const InlineTextBox& box) const;
  // The text in its ::first-line style's text-transform where that differs
  // (empty otherwise), and the text a box shows.
  String& firstLineText() { return firstLineText_; }
  const String& firstLineText() const { return firstLineText_; }
  const String& textFor(const InlineTextBox& box) const;

  InlineTextBox* firstTextBox() const { return first_; }
  void clearTextBoxes() { first_ = last_ = nullptr; }
  void appendTextBox(InlineTextBox* box);
  IntRect linesBoundingBox() const;
  IntRect absoluteBoundingBoxRect(bool useTransforms = false) const override;
  // A rectangle of its lines (in the containing block's logical
  // coordinates, as line boxes are) in absolute physical coordinates; with
  // useTransforms its bounding box as the transforms above show it.
  LogicalRect absoluteRectOfLineRect(LogicalRect logical, bool useTransforms = false) const;

 private:
  String original_;
  String text_;
  std::vector<unsigned> domOffsets_;
  unsigned domStart_;
  bool firstLetter_ = false;
  ShapedText shaped_;
  ShapedText firstLineShaped_;
  String firstLineText_;
  InlineTextBox* first_ = nullptr;
  InlineTextBox* last_ = nullptr;
};

class RenderBR final : public RenderText {
 public:
  RenderBR(Node* node, std::shared_ptr<const RenderStyle> style)
      : RenderText(node, std::move(style), u"\n") {}
  const char* renderName() const override { return "RenderBR"; }
  bool isBR() const override { return true; }
};

// A text (not a br) of white space that collapses away: no line holds it
// when a block stands beside it.
bool isCollapsibleWhitespaceText(const RenderObject* o);

// The renderer of a wbr element: a line may break where it stands, whatever
// white space says there.
bool isWordBreakElement(const RenderObject& o);

// Appends character c, which stands at text[i] (with the unit after it
// when c leads a surrogate pair), as text-transform shows it; wordStart:
// whether it starts a word; smallCaps: whether it is shown in small
// capitals (a letter whose capitals are several stands as their lower
// case, "ß" as "ss"). The units of text it took (1 or 2).
// locale: the ICU locale of the text's case mappings (caseLocale).
unsigned appendTransformed(std::u16string_view text, size_t i, UChar c, ETextTransform transform,
                           bool wordStart, String& out, bool smallCaps = false,
                           const char* locale = "");

// A collapsed text as text-transform and small capitals show it (words
// start where capitalizedStarts finds them, the text taken as a
// paragraph's start).
String transformedText(const String& text, ETextTransform transform, bool smallCaps = false,
                       const char* locale = "");

// The ICU locale of the case mappings of text in language (a language tag):
// Turkish, Azerbaijani, Lithuanian and Greek map cases their own way, as
// browsers map them ("i" to "İ", Greek capitals without their accents);
// "" for the others.
const char* caseLocale(std::u16string_view language);

// The advance of a tab that white space keeps, x from its line's start:
// to the next tab stop, a multiple of the tab's tab-size spaces or of its
// length; a stop less than half a space away is passed over. The spaces
// are those of the block holding the line (its font, letter and word
// spacing), whatever font the tab's own text has, as browsers place tab
// stops. Negative when tab-size gives no stops.
float tabStopAdvance(const RenderStyle& tabStyle, const Font& blockFont, float x);

// The language of a text: that of its element (xml:lang or lang, its own or
// an ancestor's); empty when none gives one.
String languageOfText(const RenderObject& text);

// The mode a text breaks its lines by: its line-break in the language of
// its element.
LineBreakMode lineBreakModeOf(const RenderObject& text);

}  // namespace WebCore
