// The document hook's scripts: each runs with scripting switched on for the
// call only, then left as it was; results are discarded. Every change they make is followed by
// a layout.
#include <cstdio>
#include <cstring>
#include <string>

#include "hooks/DocumentHelperImpl.h"
#include "hooks/DocumentScriptTexts.h"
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
