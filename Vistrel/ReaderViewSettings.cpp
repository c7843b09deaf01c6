// What the view reads of the laid-out book for its settings: the
// publisher's alignment and line height, and the alignment rules of list
// items and table cells.
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/TimerFlush.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/StyleResolver.h"

// Reads the body's computed style, so parsing is finished and layout and style are brought up to
// date first. If there is no document, body or style, it returns early and both publisher fields
// keep their earlier values.
void ReaderView::updatePublisherSettings() {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::Document* doc = main ? main->document() : nullptr;
  if (!doc) return;
  if (doc->parsing()) doc->finishParsing();
  if (WebCore::FrameView* view = main->view()) view->updateLayoutAndStyleIfNeededRecursive();
  flushTimers();
  WebCore::Element* body = doc->body();
  std::shared_ptr<const WebCore::RenderStyle> style =
      body ? doc->styleResolver().styleForElement(body) : nullptr;
  if (!style) return;
  using Align = WebCore::ETextAlignValue;
  switch (style->textAlign()) {
    case Align::Left:
      publisherTextAlign = u" text-align: left;";
      break;
    case Align::Right:
      publisherTextAlign = u" text-align: right;";
      break;
    case Align::Center:
      publisherTextAlign = u" text-align: center;";
      break;
    case Align::Justify:
      publisherTextAlign = u" text-align: justify;";
      break;
    default: {
      const bool chineseHorizontal =
          languageOptions && languageOptions->isChinese() && style->isHorizontalWritingMode();
      // Any alignment other than the four above ends here. It counts as justified, except in
      // horizontal Chinese text, where the empty string leaves the alignment unstated.
      publisherTextAlign = chineseHorizontal ? u"" : u" text-align: justify;";
    }
  }
  const WebCore::Length& lineHeight = style->lineHeight();
  // -100 marks a line height that is not held as a percentage, so it must not be used as a real
  // one.
  publisherLineHeightPercent = lineHeight.isPercent() ? lineHeight.value : -100;
}

void ReaderView::enforcesTextAlignment(const char* tagName, const char* value,
                                       const char* replacement) {
  WebCore::Document* doc = document();
  if (!doc || !tagName || !value || !replacement) return;
  const WebCore::String wanted = WebCore::fromUTF8(value);
  const WebCore::String newValue = WebCore::fromUTF8(replacement);
  for (WebCore::Element* element : doc->getElementsByTagName(WebCore::fromUTF8(tagName))) {
    WebCore::CSSStyleDeclaration* inlineStyle = element->style();
    if (!inlineStyle) continue;
    const WebCore::String current = inlineStyle->getPropertyValue(u"text-align");
    // Only the inline style is consulted, not style sheets. With value "left" and replacement
    // "justify", an element with no inline alignment or with "left" becomes "justify", while one
    // with "center" is left alone.
    if (!current.empty() && current != wanted) continue;
    int ec = 0;
    // Removing first drops the old declaration with any priority it had; the new one is set with
    // none.
    inlineStyle->removeProperty(u"text-align", ec);
    inlineStyle->setProperty(u"text-align", newValue, u"", ec);
  }
}
