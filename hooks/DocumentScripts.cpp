// The document hook's scripts: each runs with scripting switched on for the
// call only, then left as it was; results are discarded. Every change they make is followed by
// a layout.
#include <cstdio>
#include <cstring>
#include <string>

#include "hooks/DocumentHelperImpl.h"
#include "hooks/DocumentScriptTexts.h"
#include "hooks/WhiteSpace.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"

namespace WebCore {

void DocumentHelperImpl::executeJavascript(const char* script) {
  Document* doc = document();
  Frame* frame = doc ? doc->frame() : nullptr;
  if (!frame || !script) return;
  // Scripting is on for the call and then back as the host had it: a host
  // that keeps it on (a reader turning pages) must not find it off.
  Settings* settings = frame->settings();
  const bool wasEnabled = settings && settings->isJavaScriptEnabled();
  if (settings) settings->setJavaScriptEnabled(true);
  (void)frame->script()->executeScript(fromUTF8(script), false);
  if (settings) settings->setJavaScriptEnabled(wasEnabled);
}

bool DocumentHelperImpl::isBookkeepingAttribute(std::u16string_view name) const {
  return isImageScriptAttribute(name);
}

void DocumentHelperImpl::clearBothForPageBreaks() {
  executeJavascript(kPageBreakClearingScript);
}

void DocumentHelperImpl::refreshDocumentIfRuby() {
  executeJavascript(kRubyRefreshHideScript);
  executeJavascript(kRubyRefreshShowScript);
}

void DocumentHelperImpl::removeWhiteSpaceFromDocument() {
  char script[256];
  std::snprintf(script, sizeof script, kRemoveFillerScriptFormat, kFillerId);
  executeJavascript(script);
  markLayoutDirty();
  layOut();
}

void DocumentHelperImpl::appendWhiteSpaceToDocument() {
  const int height = logicalPageHeight(true);
  const int size = height + height / 2;
  if (size <= 0) return;
  char script[1024];
  std::snprintf(script, sizeof script, kAppendFillerScriptFormat, kFillerId, kFillerId, size);
  executeJavascript(script);
  markLayoutDirty();
  layOut();
}

bool DocumentHelperImpl::fillerFitsThePage() {
  layOut();
  Document* doc = document();
  FrameView* view = frameView();
  Element* body = doc ? doc->body() : nullptr;
  Element* filler = doc ? doc->getElementById(fromUTF8(kFillerId)) : nullptr;
  if (!view || !body || !filler || filler->parentNode() != body) return false;
  // Content after it would move with it.
  for (const Node* n = filler->nextSibling(); n; n = n->nextSibling()) {
    if (!n->isTextNode()) return false;
    const String& data = static_cast<const CharacterData*>(n)->data();
    if (!isWhiteSpace(data.data(), static_cast<unsigned>(data.size()))) return false;
  }
  // So would the edges of a bordered body or root, which the pagination
  // reads.
  for (const Element* holder : {body, doc->documentElement()}) {
    const RenderObject* renderer = rendererOf(holder);
    if (!renderer || !renderer->isBoxModelObject()) return false;
    const BoxEdges b = static_cast<const RenderBoxModelObject*>(renderer)->borders();
    if (b.top || b.right || b.bottom || b.left) return false;
  }
  // The size and side the append script gives a new filler.
  const RenderObject* bodyRenderer = rendererOf(body);
  const bool verticalRl = bodyRenderer->style().writingMode() == EWritingMode::VerticalRl;
  const int height = verticalRl ? view->pageWidth() : view->pageHeight() + headerHeight_;
  const int size = height + height / 2;
  if (size <= 0) return false;
  CSSStyleDeclaration* style = filler->style();
  const String expected = fromUTF8(std::to_string(size) + "px");
  return style->getPropertyValue(verticalRl ? u"width" : u"height") == expected &&
         style->getPropertyValue(verticalRl ? u"height" : u"width").empty();
}

void DocumentHelperImpl::checkOrthogonalWritingModes() {
  if (!shouldHandleOrthogonalWritingModes_) return;
  Document* doc = document();
  const RenderObject* body = doc ? rendererOf(doc->body()) : nullptr;
  if (!body || !body->style().isHorizontalWritingMode()) return;
  executeJavascript(kOrthogonalModesScript);
}

void DocumentHelperImpl::preScanImagesInDocument() {
  FrameView* view = frameView();
  Document* doc = document();
  if (!view || !doc || !doc->frame()) return;
  const Settings* settings = doc->frame()->settings();
  if (settings && settings->isFixedLayoutMode()) return;
  int width = view->renderView() ? view->width() : 0;
  int height = view->pageHeight();
  (vertical_ ? width : height) -= marginDwellerHeight_;
  if (width <= 0 || height <= 0) return;
  executeJavascript(kImageStyleSnapshotScript);
#ifndef LAYOUT_HOOKS_VIEWER
  // The viewer draws images at their own size on every screen.
  executeJavascript(kImageScreenScalingScript);
#endif
  markLayoutDirty();
  layOut();
  std::string fit(std::strlen(kImageFitScriptFormat) + 32, '\0');
  const int written = std::snprintf(fit.data(), fit.size(), kImageFitScriptFormat, width, height);
  fit.resize(written > 0 ? static_cast<size_t>(written) : 0);
  executeJavascript(fit.c_str());
  if (vertical_) executeJavascript(kVerticalFigureScript);
  markLayoutDirty();
  layOut();
}

}  // namespace WebCore
