// libFuzzer target for the web engine's XPath: the input, as UTF-8, is
// evaluated against a small document. Any crash or sanitizer report is a
// fault, and so is an answer other than a node (or none) with no error, or
// no answer with the expression error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/webengine/Document.h"
#include "platform/webengine/XPathResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace WebCore;
  static RefPtr<Document> document = [] {
    RefPtr<Document> d = Document::create(nullptr);
    (void)d->writeUTF8("<div aid='0'><p aid=\"1\" id=x>a</p><svg><g aid='2'/></svg></div>");
    d->finishParsing();
    return d;
  }();
  const String expression = fromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  ExceptionCode ec = 0;
  RefPtr<XPathResult> result =
      document->evaluate(expression, document.get(), nullptr, 9, nullptr, ec);
  if (result ? ec != 0 : ec != INVALID_EXPRESSION_ERR) __builtin_trap();
  if (result) {
    Node* node = result->singleNodeValue(ec);
    if (node && !node->isElementNode()) __builtin_trap();
  }
  return 0;
}
