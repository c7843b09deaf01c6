/*
 * Deletes the document information when destroyed, and moves a position by a span using an
 * iterator from the virtual createWordIterator, so the derived class decides what words are
 * walked.
 */
#include "VLX/ReaderInternal/BrevelDocument.h"

#include "VLX/ReaderInternal/SpanUtilities.h"

namespace VLX {
namespace ReaderInternal {

BrevelDocument::BrevelDocument(Reader::IDocumentInfo* info, const char* path)
    : info_(info), path_(path) {}

BrevelDocument::~BrevelDocument() {
  delete info_;
}

Reader::Position BrevelDocument::addSpanToPositionId(const Reader::Position& position,
                                                     float span) const {
  // BrevelDocumentWebCore takes the invalid position to mean an iterator starting at 0.
  Reader::IWordIterator* words = createWordIterator(Reader::kInvalidPositionId);
  const Reader::Position max = info_->getMaxPositionId();
  const Reader::Position result = SpanUtilities::addSpanToPositionId(position, span, max, words);
  delete words;
  return result;
}

}  // namespace ReaderInternal
}  // namespace VLX
