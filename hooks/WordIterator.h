// Word boundaries of a run of text through an ICU word break iterator
// (borrowed from the walker). The characters are wrapped, not copied: they
// must stay valid while the iterator uses them.
//
// The multi-run kind is given the whole text of a render text once and
// then each run in order (selectRun); a word that goes on past a run's end
// is cut there (splitWord) and continued at the start of the next run.
#pragma once

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "hooks/RenderTreeAsBElementImpl.h"

namespace WebCore {

class RenderTreeAsBElementImpl::WordIterator {
 public:
  explicit WordIterator(icu::BreakIterator* breaker) : breaker_(breaker) {}
  virtual ~WordIterator();
  WordIterator(const WordIterator&) = delete;
  WordIterator& operator=(const WordIterator&) = delete;

  virtual void setText(const UChar* characters, int length);
  // Boundary offsets from the text's start; -1 when there are no more.
  virtual int first();
  virtual int next();
  virtual bool splitWord() const { return false; }

 protected:
  icu::BreakIterator* breaker_;
  UText* text_ = nullptr;
};

class RenderTreeAsBElementImpl::MultiRunWordIterator : public WordIterator {
 public:
  using WordIterator::WordIterator;
  // The run [start, start + length) of the text; boundaries are then
  // relative to its start.
  void selectRun(int start, int length);
  int first() override { return 0; }
  int next() override;
  bool splitWord() const override { return splitWord_; }

 private:
  int runStart_ = 0;
  int runLength_ = 0;
  bool runEnded_ = false;
  bool splitWord_ = false;
};

}  // namespace WebCore
