// The view's start-up and the settings that reach the book itself: the
// body's inline style and link attributes, the render hook's colours, and
// when a settings change rebuilds them.
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreInit.h"
#include "hooks/LanguageOptions.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/StyleResolver.h"

namespace {

// A number as the style parser reads it back: up to six significant
// digits, with a point whatever the process locale says.
std::u16string formatNumber(double value) {
  char text[64];
  // uselocale switches the calling thread only, so other threads keep their number format. If
  // newlocale fails, the number is written in the current locale.
  locale_t posix = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(0);
  // Six digits also hide the error of widening a float: 1.7f becomes "1.7".
  std::snprintf(text, sizeof text, "%g", value);
  if (posix) {
    // The previous locale goes back before the new one is freed, since a locale still in use must
    // not be freed.
    uselocale(previous);
    freelocale(posix);
  }
  return WebCore::fromUTF8(text);
}

WebCore::Color engineColor(const WebCoreColor& color) {
  // Packs the channels below a fully opaque alpha: red 0x12, green 0x34, blue 0x56 give
  // 0xFF123456.
  return WebCore::Color(0xFF000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) |
                        color.blue);
}

bool sameColor(const WebCoreColor& a, const WebCoreColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Whether a change of these settings needs the body style rebuilt.
bool bodyStyleDiffers(const WebCoreRenderingSettings& a, const WebCoreRenderingSettings& b) {
  // Names are compared by content, so another pointer to the same text causes no rebuild, while
  // going from null to a name does.
  return !strCompare(a.defaultFontFace, b.defaultFontFace) ||
         !strCompare(a.defaultSansSerifFontFace, b.defaultSansSerifFontFace) ||
         !strCompare(a.defaultMonospaceFontFace, b.defaultMonospaceFontFace) ||
         a.textAlignment != b.textAlignment || a.additionalLineSpacing != b.additionalLineSpacing ||
         a.colorMode != b.colorMode || !sameColor(a.textColor, b.textColor) ||
         !strCompare(a.linkColor, b.linkColor) ||
         !sameColor(a.backgroundColor, b.backgroundColor) ||
         !strCompare(a.fontConfigurationFile, b.fontConfigurationFile);
}

}  // namespace

bool ReaderView::init(const WebCoreRenderingSettings& values, bool fixed, const char* language) {
  initWebCore();
  fixedLayout = fixed;
  // The view owns the options, so a repeated init releases the earlier ones first.
  delete languageOptions;
  languageOptions = LanguageOptions::getOptionsFor(language);
  if (!frame) frame = new ReaderFrame();
  // initFrame takes no arguments and works from the members, so the settings must be stored before
  // it runs.
  settings = values;
  initFrame();
  return true;
}

bool ReaderView::applySettings(const WebCoreRenderingSettings& newSettings, bool force) {
  if (!frame || !frame->frame()) return false;
  const bool paginated = isPaginated();
  // The new values are compared with those still in force, so settings may be overwritten only
  // further down. An unforced change before pagination leaves the body as it is.
  const bool rebuild = force || (paginated && bodyStyleDiffers(newSettings, settings));
  // A failed body update returns early, with the stored settings unchanged and the pages not
  // rebuilt.
  if (rebuild && !updateBodyWithSettings(newSettings)) return false;
  updateWebCoreSettings(newSettings, false);
  settings = newSettings;
  if (force || paginated) {
    // Page positions depend on the layout, so they are rebuilt only after the new settings are
    // stored, starting from the anchor to keep the reader's place. onLoaded comes last, when the
    // page lists are complete.
    repaginate(anchorByteLocation, true);
    refreshPagePositions();
    fillMissingPages(0, true);
    onLoaded();
  }
  const char* fallback = settings.defaultFallbackFontFace;
  WebCore::FontCache::singleton().setDefaultFallbackFontFace(fallback ? fallback : "");
  return true;
}

void ReaderView::updateSettingsForFixedLayout(int width, int height, double scale) {
  // Changes a copy because applySettings needs the old values in settings for its comparison.
  WebCoreRenderingSettings copy = settings;
  copy.width = width;
  copy.height = height;
  copy.scale = static_cast<float>(scale);
  applySettings(copy, false);
}

bool ReaderView::updateBodyWithSettings(const WebCoreRenderingSettings& s) {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::Document* doc = main ? main->document() : nullptr;
  WebCore::Element* body = doc ? doc->body() : nullptr;
  if (!body) return false;
  // Starts from the style the content supplied, not the body's current one, so repeated calls do
  // not pile up declarations. Text appended later wins over an earlier ordinary declaration of the
  // same property. The leading semicolon in both branches closes a last declaration that lacks
  // one.
  std::u16string style = bodyInlineStyle;
  if (fixedLayout) {
    style += u"; word-wrap: break-word; margin: 0px 0px 0px 0px;";
    style += u" -webkit-transform : scale(" + formatNumber(settings.scale) + u");";
    // Scaling from the top left corner keeps that corner in place. Width and height are unscaled:
    // 800px at scale 0.5 shows 400px wide.
    style += u" -webkit-transform-origin: top left;";
    style += u" width: " + formatNumber(settings.originalWidth) + u"px;";
    style += u" height: " + formatNumber(settings.originalHeight) + u"px;";
  } else {
    if (languageOptions && languageOptions->linkStyleScript())
      main->script()->executeScript(WebCore::fromUTF8(languageOptions->linkStyleScript()));
    // The run ends with its own semicolon: without one the margin that
    // follows would join "height: auto" into one invalid declaration and
    // be lost.
    style +=
        u"; word-wrap: break-word; overflow-x: hidden; overflow-y: hidden; width: auto; "
        u"height: auto;";
    // Asks for the computed style because the writing mode may come from a style sheet and not
    // only from the inline style. Without a computed style the text counts as horizontal.
    std::shared_ptr<const WebCore::RenderStyle> computed =
        doc->styleResolver().styleForElement(body);
    const bool verticalRl =
        computed && computed->writingMode() == WebCore::EWritingMode::VerticalRl;
    // The names follow the text direction: in right-to-left vertical text the first line stands at
    // the right edge, so the logical top is margin-right and the start of a line is margin-top.
    const char16_t* top = verticalRl ? u" margin-right: " : u" margin-top: ";
    const char16_t* bottom = verticalRl ? u" margin-left: " : u" margin-bottom: ";
    const char16_t* left = verticalRl ? u" margin-top: " : u" margin-left: ";
    const char16_t* right = verticalRl ? u" margin-bottom: " : u" margin-right: ";
    const float minimumTop = languageOptions ? languageOptions->logicalTopMinimumMargin() : 0;
    style += top;
    style += minimumTop != 0 ? formatNumber(minimumTop) + u"em;" : std::u16string(u"0px;");
    style += bottom;
    style += u"0px;";
    if (languageOptions && languageOptions->hangingPunctuation()) {
      style += right;
      style += u"0.5em;";
      style += left;
      style += u"0.5em;";
    }
    // These attributes would still take effect where the style names no colour, as with colorMode
    // 0. The three link attributes are set again below when there is a link colour.
    if (!body->attributes().empty())
      for (const char16_t* name : {u"text", u"bgcolor", u"alink", u"link", u"vlink"})
        body->removeAttribute(name);
    style += u" font-size: " + formatNumber(16) + u";";
    // A font size of 0 gets no line height, which also avoids dividing by it.
    if (s.fontSize != 0) {
      const float p = publisherLineHeightPercent;
      const float a = static_cast<float>(s.additionalLineSpacing);
      const float f = static_cast<float>(s.fontSize);
      // A publisher percentage of 0 or more is kept and the extra spacing added as a share of the
      // font size: 150 percent, spacing 4 and size 20 give 1.5 + 0.2 = 1.7. A negative one means
      // none is known, and the same sizes give (22.5 + 2 + 4) / 20 = 1.425, plus 0.5 for Japanese.
      float lineHeight = p >= 0 ? p / 100.0f + a / f : (1.125f * f + 2.0f + a) / f;
      if (p < 0 && languageOptions && languageOptions->isJapanese()) lineHeight += 0.5f;
      style += u" line-height: " + formatNumber(lineHeight) + u";";
    }
    static const char16_t* const kAlignments[] = {u" text-align: right;", u" text-align: center;",
                                                  u" text-align: left;", u" text-align: justify;"};
    // 0 to 3 index the table and 4 appends the publisher's alignment text as it stands. Other
    // values add nothing, leaving the content's own alignment.
    if (s.textAlignment >= 0 && s.textAlignment <= 3)
      style += kAlignments[s.textAlignment];
    else if (s.textAlignment == 4)
      style += publisherTextAlign;
    if (WebCore::RenderHelper* hook = doc->renderHelper())
      static_cast<WebCore::RenderHelperImpl*>(hook->self())
          ->setPreprocessedRenderColor(engineColor(s.textColor), engineColor(s.backgroundColor),
                                       s.colorMode == 1);
    // In mode 0 the content keeps its own colours, although the hook above has been given both
    // colours in every mode.
    if (s.colorMode != 0) {
      style += u" color: " + WebCore::fromUTF8(s.textColor.colorString) + u";";
      style += u" background-color: " + WebCore::fromUTF8(s.backgroundColor.colorString) + u";";
    }
    // Without a face nothing is added, so a family in the content's inline style still applies.
    if (s.defaultFontFace)
      style += u" font-family: " + WebCore::fromUTF8(s.defaultFontFace) + u", serif;";
    // No link colour leaves the link attributes out rather than naming one.
    for (const char16_t* name : {u"link", u"alink", u"vlink"}) {
      if (s.linkColor)
        body->setAttribute(name, WebCore::fromUTF8(s.linkColor));
      else
        body->removeAttribute(name);
    }
  }
  WebCore::CSSStyleDeclaration* declaration = body->style();
  if (!declaration) return false;
  int ec = 0;
  // Replaces the whole inline style in one step. An error code makes the result false, on which
  // applySettings gives up.
  declaration->setCssText(style, ec);
  return ec == 0;
}
