#include "hooks/WordIterator.h"

namespace WebCore {

using Impl = RenderTreeAsBElementImpl;

Impl::WordIterator::~WordIterator() {
  if (text_) utext_close(text_);
}

void Impl::WordIterator::setText(const UChar* characters, int length) {
  if (text_) utext_close(text_);
  UErrorCode status = U_ZERO_ERROR;
  text_ = utext_openUChars(nullptr, characters, static_cast<int64_t>(length), &status);
  if (!breaker_ || !text_) return;
  status = U_ZERO_ERROR;
  breaker_->setText(text_, status);
}

int Impl::WordIterator::first() {
  if (!breaker_ || !text_) return -1;
  return breaker_->first();
}

int Impl::WordIterator::next() {
  if (!breaker_ || !text_) return -1;
  const int32_t b = breaker_->next();
  return b == icu::BreakIterator::DONE ? -1 : b;
}

void Impl::MultiRunWordIterator::selectRun(int start, int length) {
  runStart_ = start;
  runLength_ = length;
}

int Impl::MultiRunWordIterator::next() {
  if (runEnded_) {
    runEnded_ = false;
    splitWord_ = false;
    return -1;
  }
  int b = WordIterator::next();
  if (b == -1) return -1;
  b -= runStart_;
  if (b > runLength_) {
    // The word goes on in the next run: stop at this run's end and let the
    // next run continue from the boundary before.
    breaker_->previous();
    runEnded_ = true;
    splitWord_ = true;
    return runLength_;
  }
  if (b == runLength_) runEnded_ = true;
  return b;
}

}  // namespace WebCore
