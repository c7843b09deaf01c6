/*
 * Stores the texts and the text range of one lookup hit, converting the raw numbers to positions.
 */
#include "VLX/ReaderInternal/DictionaryResult.h"

#include "VLX/ReaderInternal/FrameworkStrings.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

namespace {

Reader::Position positionOf(unsigned int value) {
  // A default-constructed position stands for the missing one; 0 is an ordinary value and goes
  // through createPosition.
  return value == 0xFFFFFFFFu ? Reader::Position() : PositionUtils::createPosition(value);
}

}  // namespace

void DictionaryResult::setData(const StrDescriptor& word, const StrDescriptor& features,
                               unsigned int start, unsigned int end) {
  word_ = toUString(word);
  features_ = toUString(features);
  first_ = positionOf(start);
  last_ = positionOf(end);
}

}  // namespace ReaderInternal
}  // namespace VLX
