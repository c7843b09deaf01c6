// One piece of markup a WebCoreDOMUpdater inserted: its first and last
// top-level node, and where it is recorded in the updater's position index
// of its target. Destroying a range takes its entry out of the index and
// leaves the document as it is.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "VLX/ReaderInternal/IDOMRange.h"
#include "platform/webengine/Node.h"

namespace WebCore {
class Document;
}

class WebCoreDOMRange;

// The insertions at one target node with one insertion type, by position:
// (start node, end node) of each, by identity. It also knows the ranges that
// point into it, so that its owner can detach them before deleting it.
struct DOMPositionIndex {
  std::map<int64_t, std::pair<WebCore::Node*, WebCore::Node*>> entries;
  std::set<WebCoreDOMRange*> ranges;
};

class WebCoreDOMRange : public VLX::ReaderInternal::IDOMRange {
 public:
  // Records (position, (start, end)) in index unless it already holds that
  // position; index may be null.
  WebCoreDOMRange(WebCore::Document* document, WebCore::Node* start, WebCore::Node* end,
                  DOMPositionIndex* index, int64_t position);
  ~WebCoreDOMRange() override;
  WebCoreDOMRange(const WebCoreDOMRange&) = delete;
  WebCoreDOMRange& operator=(const WebCoreDOMRange&) = delete;

  // Deletes the nodes from the start node to the end node; false when the
  // engine refused (also when they were removed already).
  bool removeHTMLContent() override;
  VLX::ReaderInternal::IDOMRange* copy() override;

  // The index is going away: the range no longer touches it.
  void detachIndex() { index = nullptr; }
  WebCore::Node* getStartNode() const { return startNode.get(); }
  WebCore::Node* getEndNode() const { return endNode.get(); }

 private:
  void forgetEntry();

  WebCore::Document* document;  // not owned; the nodes keep it alive
  WebCore::RefPtr<WebCore::Node> startNode;
  WebCore::RefPtr<WebCore::Node> endNode;
  DOMPositionIndex* index;  // not owned, or null
  int64_t position;
};
