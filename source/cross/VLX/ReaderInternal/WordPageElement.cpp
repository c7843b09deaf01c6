/*
 * Holds a word's text and its optional characters, and moves both to and from byte records. The
 * reading constructor lets PageElement consume the base part, then serialize takes the rest from
 * the same offset. A missing character list and an empty one behave differently in
 * getCharacterClosestToPoint, so it matters which calls create the list.
 */
#include "VLX/ReaderInternal/WordPageElement.h"

#include "ZTM/Foundation/RectangleUtils.h"
#include "ZTM/Foundation/Serializer.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace VLX {
namespace ReaderInternal {

WordPageElement::WordPageElement(const Reader::Position& start, const Reader::Position& end,
                                 const PageElementBoundary& boundary)
    : PageElement(start, end, boundary), text_(boundary.text) {}

WordPageElement::WordPageElement(std::vector<unsigned char>& bytes, unsigned int& offset)
    : PageElement(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

WordPageElement::~WordPageElement() {
  // The list holds plain pointers, so the characters are deleted before the list itself.
  if (!characters_) return;
  for (unsigned long i = 0; i < characters_->getCount(); ++i) delete characters_->getItem(i);
  delete characters_;
}

const void* WordPageElement::getUnsafeItem(EElementType type) const {
  return type == eElementWord ? static_cast<const Reader::IWordPageElement*>(this) : nullptr;
}

void WordPageElement::addBoundaries(const PageElementBoundary& boundary) {
  PageElement::addBoundaries(boundary);
  // Joined without a separator: "exam" followed by "ple" gives "example".
  text_.concat(boundary.text);
}

void WordPageElement::addCharacterElement(CharacterPageElement* character) {
  if (!characters_) characters_ = new CharacterList();
  const unsigned long n = characters_->getCount();
  // Grow first, then fill the new slot: with two characters n is 2, the count becomes 3 and slot 2
  // takes the pointer.
  characters_->setCount(n + 1);
  characters_->getItem(n) = character;
}

void WordPageElement::addCharacterElems(CharacterList* characters) {
  // The list is made before the null check, so even a null argument turns a word without a list
  // into one with an empty list.
  if (!characters_) characters_ = new CharacterList();
  if (!characters) return;
  for (unsigned long i = 0; i < characters->getCount(); ++i)
    addCharacterElement(characters->getItem(i));
}

const Reader::IPageElement* WordPageElement::getCharacterClosestToPoint(int x, int y) const {
  if (!characters_) return this;
  const Reader::IPageElement* closest = nullptr;
  unsigned int best = 0;
  for (unsigned long i = 0; i < characters_->getCount(); ++i) {
    const CharacterPageElement* c = characters_->getItem(i);
    const unsigned int d = ZTM::Foundation::RectangleUtils::getDistance(c->getRect(), x, y);
    // The strict comparison keeps the earlier character on a tie: distances 5, 3, 3 pick the
    // second. Testing closest first lets the first character win over the initial best of 0.
    if (!closest || d < best) closest = c, best = d;
  }
  return closest;
}

bool WordPageElement::is_ideographic() const {
  return text_.getLength() > 0 && ZTM::FoundationInternal::isIdeographicWord(text_.getData());
}

bool WordPageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset,
                                bool write) {
  using namespace ZTM::Foundation;
  if (write) {
    PageElement::serialize(bytes, offset, true);
    serializeUString(text_, bytes, offset, true);
    // An empty list is written as 0 just like a missing one, so it reads back as no list.
    unsigned int count = characters_ ? static_cast<unsigned int>(characters_->getCount()) : 0;
    serializeUInt32(count, bytes, offset, true);
    for (unsigned int i = 0; i < count; ++i)
      characters_->getItem(i)->serialize(bytes, offset, true);
    return true;
  }
  unsigned int count = 0;
  if (!serializeUString(text_, bytes, offset, false) ||
      !serializeUInt32(count, bytes, offset, false)) {
    refuse(bytes, offset);
    return false;
  }
  if (count == 0) return true;
  characters_ = new CharacterList();
  // Characters are read one by one: a hostile count fails at the first
  // record that is not there.
  for (unsigned int i = 0; i < count; ++i) {
    auto* character = new CharacterPageElement(bytes, offset);
    if (!character->isReadable()) {
      // This character is not in the list yet, so it is deleted here; those read before it stay in
      // the list and are freed by the destructor.
      delete character;
      refuse(bytes, offset);
      return false;
    }
    addCharacterElement(character);
  }
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
