// One character of a word, for pages that hit-test single characters
// (ideographic text). Its start and end are the same position.
//
// Kind part of its record (PageElement.h), type 64:
//   text     string   the character's UTF-8 text
// Character records occur only inside word records.
#pragma once

#include "VLX/ReaderInternal/PageElement.h"

namespace VLX {
namespace ReaderInternal {

class CharacterPageElement : public PageElement, public virtual Reader::ICharacterPageElement {
 public:
  // start = end = position; the text is the boundary's text.
  CharacterPageElement(const Reader::Position& position, const PageElementBoundary& boundary);
  // Reads a whole character record; see isReadable().
  CharacterPageElement(std::vector<unsigned char>& bytes, unsigned int& offset);

  EElementType getType() const override { return eElementCharacter; }
  const void* getUnsafeItem(EElementType type) const override;
  const char* getText() const override { return text_.getData(); }
  // The first boundary's rectangle (an empty one for an unreadable element).
  const ZTM::Foundation::Rectangle& getRect() const override;

  // Also appends the boundary's text.
  void addBoundaries(const PageElementBoundary& boundary) override;
  bool is_ideographic() const;

  // Write: base part, then the text. Read: the text only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ZTM::Foundation::UString text_;
};

}  // namespace ReaderInternal
}  // namespace VLX
