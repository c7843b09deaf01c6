// A word of a page, with its text and, for ideographic text, the
// characters it is made of.
//
// Kind part of its record (PageElement.h), type 1:
//   text     string   the word's UTF-8 text
//   count C  u32      number of characters; 0 when the word has no list
//   C character records, each whole (base part with type 64, then its text)
// A word read with C = 0 has no character list (not an empty one).
//
// The word owns its character list and the character elements in it.
#pragma once

#include "VLX/ReaderInternal/CharacterPageElement.h"

namespace VLX {
namespace ReaderInternal {

class WordPageElement : public PageElement, public virtual Reader::IWordPageElement {
 public:
  using CharacterList = ZTM::Foundation::VectorArray<CharacterPageElement*>;

  // The text is the boundary's text; no character list.
  WordPageElement(const Reader::Position& start, const Reader::Position& end,
                  const PageElementBoundary& boundary);
  // Reads a whole word record; see isReadable().
  WordPageElement(std::vector<unsigned char>& bytes, unsigned int& offset);
  ~WordPageElement() override;

  EElementType getType() const override { return eElementWord; }
  const void* getUnsafeItem(EElementType type) const override;
  const char* getText() const override { return text_.getData(); }

  // Also appends the boundary's text.
  void addBoundaries(const PageElementBoundary& boundary) override;
  void concatText(const ZTM::Foundation::UString& text) { text_.concat(text); }
  void clearText() { text_.copyFrom(nullptr); }

  // Takes ownership of the character, making the list on first use.
  void addCharacterElement(CharacterPageElement* character);
  // Takes ownership of every character the array points at, in order; the
  // array keeps its pointers but no longer owns what they point at.
  void addCharacterElems(CharacterList* characters);
  // The character list, or null when the word has none.
  const CharacterList* getCharacterElems() const { return characters_; }

  // The word itself without a character list; null for an empty list;
  // otherwise the first character nearest to the point.
  const Reader::IPageElement* getCharacterClosestToPoint(int x, int y) const;
  bool is_ideographic() const;

  // Write: base part, text, count and the character records. Read: the
  // text, count and characters only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ZTM::Foundation::UString text_;
  CharacterList* characters_ = nullptr;
};

}  // namespace ReaderInternal
}  // namespace VLX
