/*
 * Keeps a character's text beside the position and boundaries held by PageElement, and reads or
 * writes both as one record. The base part comes first in the bytes, then the text.
 */
#include "VLX/ReaderInternal/CharacterPageElement.h"

#include "ZTM/Foundation/Serializer.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace VLX {
namespace ReaderInternal {

CharacterPageElement::CharacterPageElement(const Reader::Position& position,
                                           const PageElementBoundary& boundary)
    : PageElement(position, position, boundary), text_(boundary.text) {}

CharacterPageElement::CharacterPageElement(std::vector<unsigned char>& bytes, unsigned int& offset)
    : PageElement(bytes, offset) {
  // The base constructor has already read its part and moved the offset to the text, so the text
  // is read only if that part was readable.
  if (isReadable()) serialize(bytes, offset, false);
}

const void* CharacterPageElement::getUnsafeItem(EElementType type) const {
  // The cast fixes which base the untyped pointer addresses; callers must cast it back to
  // ICharacterPageElement and no other type.
  return type == eElementCharacter ? static_cast<const Reader::ICharacterPageElement*>(this)
                                   : nullptr;
}

const ZTM::Foundation::Rectangle& CharacterPageElement::getRect() const {
  // Static, so the returned reference stays valid after the call.
  static const ZTM::Foundation::Rectangle kNone;
  const auto& list = getBoundaries();
  return list.getCount() > 0 ? list.getItem(0).rectangle : kNone;
}

void CharacterPageElement::addBoundaries(const PageElementBoundary& boundary) {
  PageElement::addBoundaries(boundary);
  // Adding "b" to "a" gives "ab", while getRect still answers with the first rectangle.
  text_.concat(boundary.text);
}

bool CharacterPageElement::is_ideographic() const {
  return text_.getLength() > 0 && ZTM::FoundationInternal::isIdeographicWord(text_.getData());
}

bool CharacterPageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset,
                                     bool write) {
  if (write) {
    PageElement::serialize(bytes, offset, true);
    return ZTM::Foundation::serializeUString(text_, bytes, offset, true);
  }
  if (ZTM::Foundation::serializeUString(text_, bytes, offset, false)) return true;
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
