// The render-tree walker: turns a laid-out frame into its page elements
// (BElement) and magnifiable regions (ActiveRegion). Render layers are
// visited in painting order and, within a layer, render objects in
// document order; text is cut into words (or characters, or ruby lines)
// measured by the bounding-box iterators, pieces of one word are joined.
//
// A walker is made for one call and dropped; it runs on the engine's
// thread inside the engine's layout data. The debug switch is one flag
// for the whole program: two walks must not run at once.
#pragma once

#include <unicode/brkiter.h>

#include <memory>
#include <vector>

#include "hooks/ActiveRegion.h"
#include "hooks/BElement.h"
#include "platform/webengine/IntRect.h"
#include "platform/webengine/RefPtr.h"

class LanguageOptions;

namespace WebCore {

class Element;
class Frame;
class InlineTextBox;
class Node;
class RenderLayer;
class RenderObject;
class RenderText;
class RenderStyle;

class RenderTreeAsBElementImpl {
 public:
  class BoundingBoxIterator;
  class HorizontalBoundingBoxIterator;
  class VerticalBoundingBoxIterator;
  class TextCombineBoundingBoxIterator;
  class WordIterator;
  class MultiRunWordIterator;

  // Behaviour bits of belementRepresentation.
  static constexpr unsigned kAllLayersVisible = 1;
  static constexpr unsigned kPrintLayers = 2;

  RenderTreeAsBElementImpl();
  ~RenderTreeAsBElementImpl();
  RenderTreeAsBElementImpl(const RenderTreeAsBElementImpl&) = delete;
  RenderTreeAsBElementImpl& operator=(const RenderTreeAsBElementImpl&) = delete;

  // Appends the frame's elements and regions (the lists are not cleared);
  // nothing without a frame, a view or a content renderer. options: the
  // book's language options (borrowed; null counts as neutral ones).
  void belementRepresentation(Frame* frame, std::vector<BElement>& elements,
                              std::vector<ActiveRegion>& regions, LanguageOptions* options,
                              bool debug, unsigned behaviour);
  void belementRepresentation(Frame* frame, std::vector<BElement>& elements,
                              LanguageOptions* options, bool debug, unsigned behaviour);
  // The number of text line boxes in the frame.
  static int countLines(Frame* frame);

  // Appends the region of a DIV's renderer whose first element child is a
  // magnify anchor.
  static void checkForActiveRegion(const RenderObject& object, std::vector<ActiveRegion>& regions);

  // The characters of a run; combined is set for a text-combine run, whose
  // characters the engine replaced by U+FFFC (the text before is used).
  static String getCharactersInRun(const InlineTextBox& box, bool& combined);

  // Logical geometry of a record, by its writing mode and the body's.
  int logicalTop(const BElement& e) const;
  int logicalBottom(const BElement& e) const;
  int logicalHeight(const BElement& e) const;
  int logicalWidth(const BElement& e) const;
  int logicalLeft(const BElement& e) const;
  int logicalRight(const BElement& e) const;
  void setLogicalTop(BElement& e, int value) const;
  void setLogicalWidth(BElement& e, int value) const;
  void setLogicalHeight(BElement& e, int value) const;

  static bool debug() { return debug_; }

 private:
  void writeLayers(RenderLayer* rootLayer, RenderLayer* layer, const IntRect& paintRect,
                   unsigned behaviour, std::vector<BElement>& elements,
                   std::vector<ActiveRegion>& regions);
  void write(RenderLayer* layer, std::vector<BElement>& elements,
             std::vector<ActiveRegion>& regions);
  void writeObject(const RenderObject& object, std::vector<BElement>& elements,
                   std::vector<ActiveRegion>& regions);
  void writeText(const RenderText& text, std::vector<BElement>& elements);
  void writeTextLineWords(const InlineTextBox& box, const String& characters, WordIterator& words,
                          std::vector<BElement>& elements);
  void writeTextLineCharacters(const InlineTextBox& box, const String& characters,
                               std::vector<BElement>& elements);
  void writeTextLineRuby(const InlineTextBox& box, const String& characters,
                         std::vector<BElement>& elements);
  bool createTextElement(int from, int to, BoundingBoxIterator& iterator, const String& text,
                         const InlineTextBox& box, BElement& record);
  bool isContinuation(const BElement& previous, const BElement& next);
  void concatenate(BElement& previous, const BElement& next) const;
  void writeImage(const RenderObject& object, std::vector<BElement>& elements);
  void writeTable(const RenderObject& object, std::vector<BElement>& elements);
  void writeHR(const RenderObject& object, std::vector<BElement>& elements);
  BElement boxRecord(const RenderObject& object, BElement::Type type, const char16_t* text) const;
  void flipForWritingMode(const RenderObject& object, int& x, int width) const;
  // The byte location of the unit at offset of a node's data (its last
  // byte with toLastByte): the node's location plus the byte offset its
  // byte map gives; offset itself for a node that is not text.
  static int byteLocationOf(const Node* node, int offset, bool toLastByte);

  LanguageOptions* options_ = nullptr;
  std::unique_ptr<LanguageOptions> neutral_;
  std::unique_ptr<icu::BreakIterator> wordBreaker_;
  std::unique_ptr<icu::BreakIterator> continuationBreaker_;
  RefPtr<Element> anchor_;
  String link_;
  String id_;
  WritingMode bodyWritingMode_ = 0;
  static bool debug_;
};

// The emphasis-mark records of a text record, appended after it.
void addEmphasisMarks(const BElement& text, const InlineTextBox& box,
                      std::vector<BElement>& elements);
// Text line boxes of a renderer and of its children without a layer.
int countLines(const RenderObject& object);
// Text line boxes of a layer tree: negative z-order, the layer's
// renderer, normal flow, positive z-order.
int countLinesInLayers(RenderLayer* layer);

}  // namespace WebCore
