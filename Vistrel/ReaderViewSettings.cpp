// The engine side of the view's settings: families, zoom, page geometry,
// the publisher's alignment and line height, and the alignment rules of
// list items and table cells.
#include <cstring>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/TimerFlush.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/StyleResolver.h"

namespace {

std::string faceOr(const char* face, const char* fallback) {
  return face ? std::string(face) : std::string(fallback);
}

}  // namespace

bool ReaderView::updateWebCoreSettings(const WebCoreRenderingSettings& s, bool force) {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  if (!main) return true;
  WebCore::Settings* engine = main->settings();
  if (fixedLayout) {
    if (s.scale > 0 && (force || s.scale != settings.scale)) {
      settings.scale = s.scale;
      settings.originalWidth = s.originalWidth;
      settings.originalHeight = s.originalHeight;
      updateBodyWithSettings(settings);
    }
  } else {
    if (force || s.fontSize != settings.fontSize)
      main->setTextZoomFactor(static_cast<float>(s.fontSize) * 0.0625f);
    if (force || !strCompare(s.defaultFontFace, settings.defaultFontFace)) {
      // The engine has one family for the standard, serif, cursive and
      // fantasy generics.
      engine->setStandardFontFamily(faceOr(s.defaultFontFace, kDefaultFont));
    }
    if (force || !strCompare(s.defaultSansSerifFontFace, settings.defaultSansSerifFontFace))
      engine->setSansSerifFontFamily(faceOr(s.defaultSansSerifFontFace, kDefaultSansSerifFont));
    if (force || !strCompare(s.defaultMonospaceFontFace, settings.defaultMonospaceFontFace))
      engine->setFixedFontFamily(faceOr(s.defaultMonospaceFontFace, kDefaultMonospaceFont));
  }
  WebCore::FontCache& fonts = WebCore::FontCache::singleton();
  const std::string fallback = s.defaultFallbackFontFace ? s.defaultFallbackFontFace : "";
  if (fallback != fonts.defaultFallbackFontFace()) fonts.setDefaultFallbackFontFace(fallback);

  const bool sameGeometry = s.width == settings.width && s.height == settings.height &&
                            s.columnCount == settings.columnCount &&
                            s.spaceBetweenColumns == settings.spaceBetweenColumns;
  if (force || !sameGeometry) {
    main->setPageHeight(s.height);
    main->setPageWidth(s.width);
    if (WebCore::FrameView* view = main->view()) {
      if (s.columnCount <= 1)
        view->resize(s.width, s.height);
      else
        view->resize((s.width - (s.columnCount - 1) * s.spaceBetweenColumns) / s.columnCount,
                     s.height);
    }
  }
  return true;
}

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
      publisherTextAlign = chineseHorizontal ? u"" : u" text-align: justify;";
    }
  }
  const WebCore::Length& lineHeight = style->lineHeight();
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
    if (!current.empty() && current != wanted) continue;
    int ec = 0;
    inlineStyle->removeProperty(u"text-align", ec);
    inlineStyle->setProperty(u"text-align", newValue, u"", ec);
  }
}
