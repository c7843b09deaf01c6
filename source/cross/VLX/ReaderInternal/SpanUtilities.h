// The arithmetic behind queries by fraction of the book, in single
// precision. -1.1 stands for no span, kInvalidPositionId for no position.
#pragma once

#include "VLX/Reader/IWordIterator.h"
#include "VLX/Reader/Position.h"

namespace VLX {
namespace ReaderInternal {

class SpanUtilities {
 public:
  // (end - start) / max, each converted to float first and divided in
  // float; -1.1 when max <= 0, when start or end lies outside [0, max] or
  // is invalid. A reversed range gives a negative span.
  static float getSpanForRange(const Reader::Position& start, const Reader::Position& end,
                               const Reader::Position& max);

  // The position `fraction` of the book (max × fraction, in float,
  // truncated) away from `position`, clamped to [0, max]. Invalid when max
  // <= 0, position lies outside [0, max], or fraction is outside [-1, 1]
  // (or not a number); `position` itself for a fraction of 0. With a word
  // iterator (owned by the caller) the result is snapped to a word: moving
  // back, the start of the word there when it lies before `position`;
  // moving forward, the end of the word there (or of the one before, when
  // the word starts after the target) when it starts at or after
  // `position`; invalid otherwise; past the last word, its end.
  static Reader::Position addSpanToPositionId(const Reader::Position& position, float& fraction,
                                              const Reader::Position& max,
                                              Reader::IWordIterator* words);
};

}  // namespace ReaderInternal
}  // namespace VLX
