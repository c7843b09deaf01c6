// A word of a book as word iterators hand it out: its text and its
// position range. The text belongs to the word.
#pragma once

#include "VLX/Reader/Position.h"

namespace VLX {
namespace Reader {

class IWord {
 public:
  virtual Position getId() const = 0;
  virtual Position getEndId() const = 0;
  // The word's UTF-8 text.
  virtual const char* getText() const = 0;
  virtual ~IWord() = default;
};

}  // namespace Reader
}  // namespace VLX
