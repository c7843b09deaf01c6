// Shared helpers of the web engine's tests: a document parsed from markup
// and a node found by its path of child indexes.
#pragma once

#include <string>
#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace webengine_test {

inline WebCore::RefPtr<WebCore::Document> parse(const std::string& markup, int startCount = 0) {
  WebCore::RefPtr<WebCore::Document> document = WebCore::Document::create(nullptr);
  document->setStartCount(startCount);
  EXPECT_TRUE(document->writeUTF8(markup));
  document->finishParsing();
  return document;
}

inline std::string utf8(const WebCore::String& text) {
  return WebCore::toUTF8(text);
}

inline WebCore::Element* byId(WebCore::Document& document, const char* id) {
  return document.getElementById(WebCore::fromUTF8(id));
}

inline std::string text(const WebCore::Node* node) {
  return node ? utf8(node->textContent()) : std::string("<null>");
}

}  // namespace webengine_test
