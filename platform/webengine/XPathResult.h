// The result of Document::evaluate and the namespace resolver it takes.
#pragma once

#include "platform/webengine/Node.h"

namespace WebCore {

// The engine's expressions name no namespaces: the resolver carries nothing.
class XPathNSResolver {};

class XPathResult {
 public:
  enum : unsigned short { FIRST_ORDERED_NODE_TYPE = 9 };

  explicit XPathResult(Node* node) : node_(node) {}
  void ref() { ++refCount_; }
  void deref() {
    if (--refCount_ == 0) delete this;
  }
  unsigned short resultType() const { return FIRST_ORDERED_NODE_TYPE; }
  // The node found, or null.
  Node* singleNodeValue(ExceptionCode& ec) const {
    ec = 0;
    return node_.get();
  }

 private:
  int refCount_ = 0;
  RefPtr<Node> node_;
};

}  // namespace WebCore
