// Builds a reader view's document from book markup: a skeleton (target
// "/") becomes the whole document, each fragment goes inside or after the
// node its XPath expression names, ordered among the fragments at the same
// target by position. The updater adds nothing to the markup it is given.
//
// Ownership: the caller owns the updater and every range it returns. The
// updater owns its position indexes; destroying it detaches the ranges that
// still point into them. Engine thread only.
#pragma once

#include <map>
#include <memory>

#include "VLX/ReaderInternal/IDOMUpdater.h"
#include "Vistrel/WebCoreDOMRange.h"

class ReaderView;

namespace WebCore {
class DocumentFragment;
}

class WebCoreDOMUpdater : public VLX::ReaderInternal::IDOMUpdater {
 public:
  explicit WebCoreDOMUpdater(ReaderView* view);
  ~WebCoreDOMUpdater() override;
  WebCoreDOMUpdater(const WebCoreDOMUpdater&) = delete;
  WebCoreDOMUpdater& operator=(const WebCoreDOMUpdater&) = delete;

  VLX::ReaderInternal::IDOMRange* insertHTMLContent(const char* html, unsigned long length,
                                                    const char* xpath, EInsertionType type,
                                                    int64_t position) override;

 private:
  using IndexTable = std::map<const WebCore::Node*, std::unique_ptr<DOMPositionIndex>>;

  VLX::ReaderInternal::IDOMRange* insertSkeleton(const char* html, unsigned long length,
                                                 EInsertionType type);
  VLX::ReaderInternal::IDOMRange* insertFragmentAt(const char* html, unsigned long length,
                                                   const char* xpath, EInsertionType type,
                                                   int64_t position);
  // Places fragment at target by position and records the insertion.
  VLX::ReaderInternal::IDOMRange* insertFragment(WebCore::DocumentFragment* fragment,
                                                 int64_t position, WebCore::Node* target,
                                                 EInsertionType type);

  IndexTable childRanges;
  IndexTable siblingRanges;
  ReaderView* view;                       // not owned
  WebCore::Document* document = nullptr;  // not owned
  bool firstSkeleton = true;
};
