// Iteration over the words of a book, both ways, with a jump to the word
// at a position. The document bindings implement it; the current word is
// owned by the iterator and valid until it moves.
#pragma once

#include "VLX/Reader/IWord.h"
#include "ZTM/Foundation/IIterator.h"

namespace VLX {
namespace Reader {

class IWordIterator : public virtual ZTM::Foundation::IBiDirectionalIterator<IWord> {
 public:
  // Moves to the word at `position`; the iterator is null when there is none.
  virtual void gotoPositionId(const Position& position) = 0;
};

}  // namespace Reader
}  // namespace VLX
