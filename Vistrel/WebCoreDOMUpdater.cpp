#include "Vistrel/WebCoreDOMUpdater.h"

#include <string_view>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Range.h"
#include "platform/webengine/XPathResult.h"

using VLX::ReaderInternal::IDOMRange;

WebCoreDOMUpdater::WebCoreDOMUpdater(ReaderView* view) : view(view) {}

WebCoreDOMUpdater::~WebCoreDOMUpdater() {
  for (IndexTable* table : {&childRanges, &siblingRanges})
    for (auto& [node, index] : *table)
      for (WebCoreDOMRange* range : index->ranges) range->detachIndex();
}

IDOMRange* WebCoreDOMUpdater::insertHTMLContent(const char* html, unsigned long length,
                                                const char* xpath, EInsertionType type,
                                                int64_t position) {
  if (!html || length == 0) return nullptr;
  if (!xpath) return nullptr;
  if (static_cast<unsigned>(type) > InsertAsSibling) return nullptr;
  if (position < 0) return nullptr;
  if (std::string_view(xpath) == "/") return insertSkeleton(html, length, type);
  return insertFragmentAt(html, length, xpath, type, position);
}

IDOMRange* WebCoreDOMUpdater::insertSkeleton(const char* html, unsigned long length,
                                             EInsertionType type) {
  if (type != InsertAsChild || !view) return nullptr;
  if (firstSkeleton) {
    firstSkeleton = false;
  } else {
    view->resetFrame();
    view->initFrame();
  }
  ReaderFrame* readerFrame = view->getReaderFrame();
  WebCore::Frame* frame = readerFrame ? readerFrame->frame() : nullptr;
  document = frame ? frame->document() : nullptr;
  if (!document) return nullptr;
  document->setStartCount(0);
  document->writeUTF8(std::string_view(html, length));
  document->finishParsing();
  if (!document->body()) return nullptr;
  WebCore::Element* root = document->documentElement();
  return new WebCoreDOMRange(document, root, root, nullptr, 0);
}

IDOMRange* WebCoreDOMUpdater::insertFragmentAt(const char* html, unsigned long length,
                                               const char* xpath, EInsertionType type,
                                               int64_t position) {
  if (!document) return nullptr;
  WebCore::ExceptionCode ec = 0;
  std::unique_ptr<WebCore::XPathNSResolver> resolver = document->createNSResolver(document);
  WebCore::RefPtr<WebCore::XPathResult> result =
      document->evaluate(WebCore::fromUTF8(xpath), document, resolver.get(),
                         WebCore::XPathResult::FIRST_ORDERED_NODE_TYPE, nullptr, ec);
  if (ec || !result) return nullptr;
  WebCore::Node* target = result->singleNodeValue(ec);
  if (ec || !target) return nullptr;

  // Byte locations of the fragment's nodes count from its place in the book.
  document->setStartCount(static_cast<int>(static_cast<uint32_t>(position)));
  WebCore::RefPtr<WebCore::Range> range = document->createRange();
  range->selectNode(target, ec);
  if (ec) return nullptr;
  WebCore::RefPtr<WebCore::DocumentFragment> fragment =
      range->createContextualFragmentUTF8(std::string_view(html, length), ec);
  if (ec || !fragment) return nullptr;
  return insertFragment(fragment.get(), position, target, type);
}

IDOMRange* WebCoreDOMUpdater::insertFragment(WebCore::DocumentFragment* fragment, int64_t position,
                                             WebCore::Node* target, EInsertionType type) {
  IndexTable& table = type == InsertAsChild ? childRanges : siblingRanges;
  std::unique_ptr<DOMPositionIndex>& slot = table[target];
  if (!slot) slot = std::make_unique<DOMPositionIndex>();
  DOMPositionIndex* index = slot.get();

  WebCore::Node* parent = type == InsertAsChild ? target : target->parentNode();
  if (!parent || !fragment->hasChildNodes()) return nullptr;

  WebCore::Node* reference = nullptr;
  auto after = index->entries.lower_bound(position);
  if (after != index->entries.end())
    reference = after->second.first;
  else if (!index->entries.empty())
    reference = index->entries.rbegin()->second.second->nextSibling();
  else
    reference = type == InsertAsChild ? target->firstChild() : target->nextSibling();

  WebCore::ExceptionCode ec = 0;
  WebCore::Node* start = nullptr;
  WebCore::Node* end = nullptr;
  if (reference) {
    WebCore::RefPtr<WebCore::Node> before = reference->previousSibling();
    parent->insertBefore(fragment, reference, ec);
    if (ec) return nullptr;
    start = before ? before->nextSibling() : parent->firstChild();
    end = reference->previousSibling();
  } else {
    WebCore::RefPtr<WebCore::Node> last = parent->lastChild();
    parent->appendChild(fragment, ec);
    if (ec) return nullptr;
    start = last ? last->nextSibling() : parent->firstChild();
    end = parent->lastChild();
  }
  if (!start || !end) return nullptr;
  return new WebCoreDOMRange(document, start, end, index, position);
}
