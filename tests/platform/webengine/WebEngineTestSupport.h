// Shared helpers of the web engine's tests: a document parsed from markup,
// a node found by its id, a document laid out in a view, boxes expected
// where a reference engine put them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"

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

// A document laid out in a view of 600 x 800, its boxes found by id.
struct LaidOut {
  WebCore::RefPtr<WebCore::Document> document;
  std::unique_ptr<WebCore::FrameView> view;
  WebCore::RenderObject* rendererOf(const char* id) const {
    WebCore::Element* element = byId(*document, id);
    for (WebCore::RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
      if (element && o->node() == element) return o;
    return nullptr;
  }
  // The element's box, the union of its parts ({-1, -1, -1, -1} without one).
  WebCore::IntRect box(const char* id) const {
    WebCore::RenderObject* o = rendererOf(id);
    return o ? o->partsBoundingBoxRect() : WebCore::IntRect{-1, -1, -1, -1};
  }
  // x, y, width and height of the element's box ({-1} without one).
  std::vector<int> rect(const char* id) const {
    if (!rendererOf(id)) return {-1};
    const WebCore::IntRect r = box(id);
    return {r.x, r.y, r.width, r.height};
  }
};

inline LaidOut layOut(const std::string& markup, int width = 600, int height = 800) {
  LaidOut laid{parse(markup), std::make_unique<WebCore::FrameView>(width, height)};
  laid.view->setDocument(laid.document.get());
  laid.view->layout();
  return laid;
}

// A standards-mode page without margins holding body: its lines are 20 px
// high whatever the font (10 px DejaVu Sans), its paragraphs have no
// margins.
inline std::string linesPage(const std::string& body) {
  return "<!DOCTYPE html><html><head><style>body{margin:0;font:10px/20px DejaVu Sans}"
         "p{margin:0}</style></head><body>" +
         body + "</body></html>";
}

// The rectangle (x, y, width, height) expected of the element of that id.
struct RectOf {
  const char* id;
  std::vector<int> rect;
};

// A box of the element of that id as a reference engine lays it out.
struct ExpectedBox {
  const char* id;
  float x, y, width, height;
};

// Each box within tolerance pixels of the expected one, in place and size
// (laid: anything whose box(id) gives the element's rectangle).
template <class Laid>
void expectBoxesNear(const Laid& laid, const std::vector<ExpectedBox>& boxes, float tolerance = 1) {
  for (const ExpectedBox& c : boxes) {
    const WebCore::IntRect b = laid.box(c.id);
    EXPECT_NEAR(b.x, c.x, tolerance) << c.id;
    EXPECT_NEAR(b.y, c.y, tolerance) << c.id;
    EXPECT_NEAR(b.width, c.width, tolerance) << c.id;
    EXPECT_NEAR(b.height, c.height, tolerance) << c.id;
  }
}

}  // namespace webengine_test
