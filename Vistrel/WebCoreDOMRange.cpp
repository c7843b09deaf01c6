#include "Vistrel/WebCoreDOMRange.h"

#include "platform/webengine/Document.h"
#include "platform/webengine/Range.h"

WebCoreDOMRange::WebCoreDOMRange(WebCore::Document* document, WebCore::Node* start,
                                 WebCore::Node* end, DOMPositionIndex* index, int64_t position)
    : document(document), startNode(start), endNode(end), index(index), position(position) {
  if (!index) return;
  index->entries.try_emplace(position, start, end);
  index->ranges.insert(this);
}

WebCoreDOMRange::~WebCoreDOMRange() {
  forgetEntry();
  if (index) index->ranges.erase(this);
}

void WebCoreDOMRange::forgetEntry() {
  if (index) index->entries.erase(position);
}

bool WebCoreDOMRange::removeHTMLContent() {
  if (!document || !startNode || !endNode) return false;
  WebCore::RefPtr<WebCore::Range> range = document->createRange();
  WebCore::ExceptionCode ec = 0;
  range->setStartBefore(startNode.get(), ec);
  if (!ec) range->setEndAfter(endNode.get(), ec);
  if (ec) return false;
  WebCore::RefPtr<WebCore::Node> startParent = startNode->parentNode();
  WebCore::RefPtr<WebCore::Node> endParent = endNode->parentNode();
  range->deleteContents(ec);
  if (ec) return false;
  // Nodes the range left behind go too; a refusal here changes nothing.
  WebCore::ExceptionCode ignored = 0;
  if (startParent && startNode->parentNode() == startParent.get())
    startParent->removeChild(startNode.get(), ignored);
  if (endParent && endNode->parentNode() == endParent.get())
    endParent->removeChild(endNode.get(), ignored);
  forgetEntry();
  return true;
}

VLX::ReaderInternal::IDOMRange* WebCoreDOMRange::copy() {
  return new WebCoreDOMRange(document, startNode.get(), endNode.get(), index, position);
}
