#include "VLX/ReaderInternal/DocumentPage.h"

#include <cstring>
#include <string>

#include "VLX/ReaderInternal/WordPageElement.h"
#include "ZTM/Foundation/RectangleUtils.h"

namespace VLX {
namespace ReaderInternal {

using Reader::IPageElement;
using Reader::Position;
using ZTM::Foundation::Rectangle;
using ZTM::Foundation::RectangleUtils;
using ZTM::Foundation::VectorArray;

namespace {

// Every kind but tables and togglable regions, which enclose other elements.
constexpr unsigned int kContentKinds = 0xDB;

template <typename T>
void append(VectorArray<T>& list, const T& item) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = item;
}

const WordPageElement* asWord(const PageElement& element) {
  return element.getType() == IPageElement::eElementWord
             ? static_cast<const WordPageElement*>(&element)
             : nullptr;
}

// The range starts or ends inside the element.
bool cuts(const PageElement& element, const Position& start, const Position& end) {
  const Position id = element.getId();
  const Position endId = element.getEndId();
  return (start > id && start <= endId) || (end >= id && end < endId);
}

}  // namespace

DocumentPage::DocumentPage(const Reader::IRenderingSettings* settings,
                           const Reader::ISettingsLimitations* limitations)
    : settings_(settings), limitations_(limitations) {}

DocumentPage::~DocumentPage() {
  clear();
}

void DocumentPage::clear() {
  VectorArray<PageElement*>& elements = elements_.getVectorArray();
  for (unsigned long i = 0; i < elements.getCount(); ++i) delete elements.getItem(i);
  elements.empty();
  VectorArray<Link*>& links = links_.getVectorArray();
  for (unsigned long i = 0; i < links.getCount(); ++i) delete links.getItem(i);
  links.empty();
  decorations_.empty();
  cachedPageType_ = kPageTypeNotWorkedOut;
}

void DocumentPage::addElement(PageElement* element) {
  if (element) append(elements_.getVectorArray(), element);
}

void DocumentPage::addLink(Link* link) {
  if (link) append(links_.getVectorArray(), link);
}

void DocumentPage::addDecorativeRectangle(const Rectangle& rectangle) {
  append(decorations_, rectangle);
}

int DocumentPage::getElementIndexClosestToPoint(int x, int y, unsigned int mask,
                                                unsigned int& distance) const {
  distance = 0xFFFFFFFF;
  const VectorArray<PageElement*>& elements = elements_.getVectorArray();
  int best = -1;
  unsigned int bestType = 0;
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const PageElement& element = *elements.getItem(i);
    const unsigned int type = element.getType();
    if (!(type & mask)) continue;
    const unsigned int d = RectangleUtils::getDistance(element.getCoveringRectangles(), x, y);
    if (best < 0 || d < distance || (d == distance && type < bestType)) {
      best = static_cast<int>(i);
      bestType = type;
      distance = d;
    }
  }
  return best;
}

const IPageElement* DocumentPage::pick(int x, int y, unsigned int mask, bool character,
                                       bool atPoint) const {
  unsigned int distance = 0;
  const int index = getElementIndexClosestToPoint(x, y, mask, distance);
  if (index < 0 || (atPoint && distance != 0)) return nullptr;
  const PageElement& element = *elements_.getVectorArray().getItem(index);
  const WordPageElement* word = asWord(element);
  if (character && word && word->is_ideographic()) return word->getCharacterClosestToPoint(x, y);
  return &element;
}

const IPageElement* DocumentPage::getElementAtPoint(int x, int y, unsigned int mask,
                                                    bool character) const {
  return pick(x, y, mask, character, true);
}

IPageElement* DocumentPage::getElementAtPoint(int x, int y, unsigned int mask, bool character) {
  return const_cast<IPageElement*>(pick(x, y, mask, character, true));
}

const IPageElement* DocumentPage::getElementClosestToPoint(int x, int y, unsigned int mask,
                                                           bool character) const {
  return pick(x, y, mask, character, false);
}

IPageElement* DocumentPage::getElementClosestToPoint(int x, int y, unsigned int mask,
                                                     bool character) {
  return const_cast<IPageElement*>(pick(x, y, mask, character, false));
}

int DocumentPage::findClosestElementIndex(const Position& position, bool before) const {
  if (position < getFirstPositionId() || position > getLastPositionId()) return -1;
  const VectorArray<PageElement*>& elements = elements_.getVectorArray();
  int low = 0;
  int high = static_cast<int>(elements.getCount()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const PageElement& element = *elements.getItem(middle);
    const Position id = element.getId();
    if (id <= position && position <= element.getEndId() && (element.getType() & kContentKinds))
      return middle;
    if (id > position)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return before ? high : low;
}

int DocumentPage::firstIndex(const Position& start, bool inclusive) const {
  const Position first = getFirstPositionId();
  return (inclusive ? start <= first : start < first) ? 0 : findClosestElementIndex(start, false);
}

int DocumentPage::lastIndex(const Position& end, bool inclusive) const {
  const Position last = getLastPositionId();
  const int count = static_cast<int>(elements_.getVectorArray().getCount());
  return (inclusive ? end >= last : end > last) ? count - 1 : findClosestElementIndex(end, true);
}

ZTM::Foundation::IArray<Rectangle>* DocumentPage::createCoveringRectangles(
    const Position& startIn, const Position& endIn) const {
  VectorArray<Rectangle>* result = new VectorArray<Rectangle>();
  const VectorArray<PageElement*>& elements = elements_.getVectorArray();
  if (elements.getCount() == 0) return result;
  const Position first = getFirstPositionId();
  const Position last = getLastPositionId();
  if ((startIn < first && endIn < first) || (startIn > last && endIn > last)) return result;
  const bool swap = endIn < startIn;
  const Position& start = swap ? endIn : startIn;
  const Position& end = swap ? startIn : endIn;
  const int from = firstIndex(start, true);
  const int to = lastIndex(end, true);
  if (from < 0 || to < 0 || to < from) return result;

  Rectangle current;
  for (int i = from; i <= to; ++i) {
    const PageElement& element = *elements.getItem(i);
    if (!(element.getType() & kContentKinds)) continue;
    const WordPageElement* word = asWord(element);
    const WordPageElement::CharacterList* characters =
        word && word->is_ideographic() && cuts(element, start, end) ? word->getCharacterElems()
                                                                    : nullptr;
    const ZTM::Foundation::IArray<PageElementBoundary>& boundaries = element.getBoundaries();
    for (unsigned long b = 0; b < boundaries.getCount(); ++b) {
      const PageElementBoundary& boundary = boundaries.getItem(b);
      Rectangle piece = boundary.rectangle;
      if (characters) {
        piece.zero();
        bool any = false;
        for (unsigned long c = 0; c < characters->getCount(); ++c) {
          const CharacterPageElement& character = *characters->getItem(c);
          if (character.getId() < start || character.getId() > end) continue;
          if (any)
            RectangleUtils::merge(piece, character.getRect());
          else
            piece = character.getRect();
          any = true;
        }
      }
      if (boundary.startsLine || current.isEmpty()) {
        if (!current.isEmpty()) append(*result, current);
        current = piece;
      } else if (!piece.isEmpty()) {
        // A cut word with no character in the range adds nothing; merged,
        // its empty piece would stretch the line to the page's origin.
        RectangleUtils::merge(current, piece);
      }
    }
  }
  if (!current.isEmpty()) append(*result, current);
  return result;
}

char* DocumentPage::createText(const Position& startIn, const Position& endIn, int maxWords) const {
  std::string text;
  const VectorArray<PageElement*>& elements = elements_.getVectorArray();
  const Position first = getFirstPositionId();
  const Position last = getLastPositionId();
  const bool outside = (startIn < first && endIn < first) || (startIn > last && endIn > last);
  const bool swap = endIn < startIn;
  const Position& start = swap ? endIn : startIn;
  const Position& end = swap ? startIn : endIn;
  const int from = elements.getCount() && maxWords >= 0 && !outside ? firstIndex(start, false) : -1;
  const int to = from >= 0 ? lastIndex(end, false) : -1;
  if (from >= 0 && to >= from) {
    const long limit = maxWords ? maxWords : static_cast<long>(elements.getCount());
    long taken = 0;
    bool previousSeparable = false;
    for (int i = from; i <= to && taken < limit; ++i) {
      const WordPageElement* word = asWord(*elements.getItem(i));
      if (!word) continue;
      const char* wordText = word->getText();
      const bool hasText = wordText && *wordText;
      const bool separable = hasText && !word->is_ideographic();
      if (taken > 0 && hasText && (separable || previousSeparable)) text += ' ';
      const WordPageElement::CharacterList* characters = word->getCharacterElems();
      if (!separable && characters && cuts(*word, start, end)) {
        for (unsigned long c = 0; c < characters->getCount(); ++c) {
          const CharacterPageElement& character = *characters->getItem(c);
          if (character.getId() >= start && character.getId() <= end) text += character.getText();
        }
      } else if (wordText) {
        text += wordText;
      }
      previousSeparable = separable;
      ++taken;
    }
  }
  char* out = new char[text.size() + 1];
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace ReaderInternal
}  // namespace VLX
