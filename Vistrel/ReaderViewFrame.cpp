// The view's frame configuration and the engine side of its settings:
// families, zoom, page geometry and the fallback face; and the DOM updater
// it hands out.
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/Settings.h"

// Creates the engine frame, starts its loader and only then fills in the page settings; without a
// frame object or a main frame it stops early and configures nothing. updateWebCoreSettings later
// handles changes to the same engine objects, so the defaults set here are the base its values
// build on.
void ReaderView::initFrame() {
  if (!frame) return;
  frame->createFrame(this, nullptr);
  WebCore::Frame* main = frame->frame();
  if (!main) return;
  main->setName(std::string());
  main->loader()->init();
  WebCore::Settings* pageSettings = main->settings();
  pageSettings->setReaderMode(true);
  pageSettings->setFixedLayout(fixedLayout);
  if (WebCore::Document* doc = main->document()) doc->setLanguageOptions(languageOptions);
  pageSettings->setLoadsImagesAutomatically(true);
  pageSettings->setJavaScriptEnabled(true);
  pageSettings->setJavaScriptCanOpenWindowsAutomatically(false);
  pageSettings->setPluginsEnabled(false);
  pageSettings->setOfflineWebApplicationCacheEnabled(true);
  frame->page()->setDefersLoading(false);
  main->loader()->setDefersLoading(false);
  pageSettings->setDefaultFontSize(16);
  pageSettings->setDefaultFixedFontSize(16);
  // The view's own settings are both the new values and the ones compared against, so without
  // force every comparison would come out equal and no font, zoom or page size would reach the
  // engine.
  updateWebCoreSettings(settings, true);
  applyProviderURL();
}

// The updater is allocated here and the view keeps no pointer to it.
WebCoreDOMUpdater* ReaderView::createDOMUpdater() {
  return new WebCoreDOMUpdater(this);
}

namespace {

std::string faceOr(const char* face, const char* fallback) {
  return face ? std::string(face) : std::string(fallback);
}

}  // namespace

// Compares s with the stored settings and pushes only the differences, or everything when force is
// set. Only the fixed-layout scale and original size are stored back here. The result is true even
// when there is no frame to configure.
bool ReaderView::updateWebCoreSettings(const WebCoreRenderingSettings& s, bool force) {
  forgetElementWalk();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  if (!main) return true;
  WebCore::Settings* engine = main->settings();
  if (fixedLayout) {
    // A zero or negative scale is ignored even with force, so the last usable scale stays in
    // place.
    if (s.scale > 0 && (force || s.scale != settings.scale)) {
      settings.scale = s.scale;
      settings.originalWidth = s.originalWidth;
      settings.originalHeight = s.originalHeight;
      updateBodyWithSettings(settings);
    }
  } else {
    // The factor is 1/16, matching the default font size of 16 set in initFrame: a fontSize of 24
    // gives a zoom of 1.5.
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
  // The font cache is a singleton shared by all views, so the comparison is with the cache's own
  // value and not with this view's settings.
  const std::string fallback = s.defaultFallbackFontFace ? s.defaultFallbackFontFace : "";
  if (fallback != fonts.defaultFallbackFontFace()) fonts.setDefaultFallbackFontFace(fallback);

  const bool sameGeometry = s.width == settings.width && s.height == settings.height &&
                            s.columnCount == settings.columnCount &&
                            s.spaceBetweenColumns == settings.spaceBetweenColumns;
  // With width 1000, two columns and a gap of 40, each column gets (1000 - 40) / 2 = 480. The
  // division drops any remainder: width 1001 also gives 480 and leaves one pixel over at the
  // right.
  if (force || !sameGeometry) {
    // The engine lays text out at the frame's page width, and each of the
    // hook's pages is one column: with columns that width is the column's.
    const int width = s.columnCount <= 1
                          ? s.width
                          : (s.width - (s.columnCount - 1) * s.spaceBetweenColumns) / s.columnCount;
    main->setPageHeight(s.height);
    main->setPageWidth(width);
    if (WebCore::FrameView* view = main->view()) view->resize(width, s.height);
  }
  return true;
}
