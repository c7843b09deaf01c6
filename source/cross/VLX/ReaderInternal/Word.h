// The word value of the version-7 and page-image word iterators, which
// keep one Word and refresh it with setWord for each current item.
#pragma once

#include "VLX/Reader/IWord.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

class Word : public virtual Reader::IWord {
 public:
  // Empty text; both positions invalid.
  Word() = default;
  Word(const char* text, const Reader::Position& start, const Reader::Position& end)
      : text_(text), start_(start), end_(end) {}

  // Replaces the text (copied) and both positions.
  void setWord(const char* text, const Reader::Position& start, const Reader::Position& end) {
    text_.copyFrom(text);
    start_ = start;
    end_ = end;
  }

  Reader::Position getId() const override { return start_; }
  Reader::Position getEndId() const override { return end_; }
  // Valid until the next setWord.
  const char* getText() const override { return text_.getData(); }

 private:
  ZTM::Foundation::UString text_;
  Reader::Position start_;
  Reader::Position end_;
};

}  // namespace ReaderInternal
}  // namespace VLX
