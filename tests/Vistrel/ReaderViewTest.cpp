// The reader view: its frame set-up, the fragment loader and its provider's
// registration, the listener, scripts and the engine side of its settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "VistrelTestSupport.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/Settings.h"

namespace reader_view_test {
namespace {

using VLX::ReaderInternal::IDOMUpdater;

bool registered(const VLX::Reader::IResourceProvider* provider) {
  return getResourceProviderMap().count(getResourceProviderId(*provider)) != 0;
}

// A loader with an optional provider that notes, when deleted, whether the
// registry still held that provider.
class ProviderLoader : public VLX::ReaderInternal::IFragmentLoader {
 public:
  ProviderLoader(bool withProvider, std::vector<std::string>& log)
      : provider_(withProvider ? new vistrel_test::TableProvider : nullptr), log_(log) {}
  ~ProviderLoader() override {
    log_.push_back(provider_ && registered(provider_.get()) ? "deleted while registered"
                                                            : "deleted");
  }
  const VLX::Reader::IResourceProvider* getResourceProvider() const override {
    return provider_.get();
  }
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override {
    return {};
  }

 private:
  std::unique_ptr<vistrel_test::TableProvider> provider_;
  std::vector<std::string>& log_;
};

WebCoreRenderingSettings sized(int width, int height) {
  WebCoreRenderingSettings s;
  s.width = width;
  s.height = height;
  s.fontSize = 16;
  return s;
}

TEST(ReaderView, InitBuildsAConfiguredFrame) {
  ReaderView view;
  view.init(sized(300, 400), false, "en");
  WebCore::Frame* frame = view.getReaderFrame()->frame();
  ASSERT_NE(frame, nullptr);
  WebCore::Settings* s = frame->settings();
  EXPECT_TRUE(s->readerMode());
  EXPECT_FALSE(s->isFixedLayoutMode());
  EXPECT_TRUE(s->isJavaScriptEnabled());
  EXPECT_FALSE(s->javaScriptCanOpenWindowsAutomatically());
  EXPECT_FALSE(s->arePluginsEnabled());
  EXPECT_EQ(s->defaultFontSize(), 16);
  EXPECT_EQ(s->standardFontFamily(), "Georgia");
  EXPECT_EQ(s->sansSerifFontFamily(), "Georgia");
  EXPECT_EQ(s->fixedFontFamily(), "Courier New");
  EXPECT_EQ(frame->view()->width(), 300);
  EXPECT_EQ(frame->pageHeight(), 400);
  EXPECT_EQ(view.document()->languageOptions(), view.getLanguageOptions());

  view.resetFrame();
  EXPECT_EQ(view.getReaderFrame()->frame(), nullptr);
  EXPECT_EQ(view.document(), nullptr);
  view.initFrame();
  EXPECT_NE(view.document(), nullptr);
}

TEST(ReaderView, LoaderProviderIsRegisteredWhileInstalled) {
  std::vector<std::string> log;
  {
    ReaderView view;
    view.init(sized(300, 400), false, "en");
    auto* first = new ProviderLoader(true, log);
    view.setFragmentLoader(first);
    ASSERT_TRUE(registered(first->getResourceProvider()));
    EXPECT_EQ(view.document()->firstPartyForCookies().string(),
              getResourceProviderId(*first->getResourceProvider()));
    // A new frame takes the installed loader's provider URL too.
    view.resetFrame();
    view.initFrame();
    EXPECT_EQ(view.document()->firstPartyForCookies().string(),
              getResourceProviderId(*first->getResourceProvider()));

    view.setFragmentLoader(new ProviderLoader(true, log));
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"})) << "unregistered before it was deleted";
    view.setFragmentLoader(nullptr);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(view.getFragmentLoader(), nullptr);
    view.setFragmentLoader(new ProviderLoader(false, log));
  }
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(getResourceProviderMap().empty());
}

TEST(ReaderView, ListenerAndScripts) {
  struct Listener : IVistrelListener {
    std::vector<std::vector<int>> calls;
    void onContentChanged(int x, int y, int w, int h, bool page, bool content) override {
      calls.push_back({x, y, w, h, page, content});
    }
  } listener;
  ReaderView view;
  view.init(sized(300, 400), false, "en");
  view.setListener(listener);
  view.notifyPageChanged(false, true);
  view.refresh(1, 2, 3, 4);
  view.removeListener();
  view.notifyPageChanged(true, true);
  EXPECT_EQ(listener.calls,
            (std::vector<std::vector<int>>{{0, 0, 300, 400, 1, 0}, {1, 2, 3, 4, 1, 0}}));

  std::u16string result = u"kept";
  EXPECT_FALSE(view.evaluate(u"undefined", result));
  EXPECT_EQ(result, u"kept");
  EXPECT_TRUE(view.evaluate(u"6 * 7", result));
  EXPECT_EQ(result, u"42");
  EXPECT_TRUE(view.executeScript(u"'x'"));
}

TEST(ReaderView, SettingsReachTheEngine) {
  ReaderView view;
  view.init(sized(600, 800), false, "en");
  std::unique_ptr<WebCoreDOMUpdater> updater(view.createDOMUpdater());
  const std::string html =
      "<html><head></head><body><ul><li>a</li>"
      "<li style=\"text-align: justify\">b</li>"
      "<li style=\"text-align: right\">c</li></ul></body></html>";
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> skeleton(
      updater->insertHTMLContent(html.data(), html.size(), "/", IDOMUpdater::InsertAsChild, 0));
  ASSERT_NE(skeleton, nullptr);
  WebCore::Frame* frame = view.getReaderFrame()->frame();

  WebCoreRenderingSettings s = *view.getSettings();
  s.columnCount = 2;
  s.spaceBetweenColumns = 20;
  s.fontSize = 24;
  delete[] s.defaultSansSerifFontFace;
  s.defaultSansSerifFontFace = new char[5]{'S', 'a', 'n', 's', 0};
  // Not paginated yet: the engine settings change, the body does not.
  ASSERT_TRUE(view.applySettings(s, false));
  EXPECT_EQ(frame->view()->width(), 290);
  EXPECT_EQ(frame->pageWidth(), 290) << "text is laid out a column wide";
  EXPECT_FLOAT_EQ(frame->textZoomFactor(), 1.5f);
  EXPECT_EQ(frame->settings()->sansSerifFontFamily(), "Sans");
  EXPECT_EQ(frame->settings()->standardFontFamily(), "Georgia");
  EXPECT_EQ(view.getSettings()->columnCount, 2);
  EXPECT_FALSE(view.document()->body()->hasAttribute(u"style"));

  // Forced: the body style is written and list items lose a justified
  // alignment, keeping any other one.
  ASSERT_TRUE(view.applySettings(s, true));
  EXPECT_TRUE(view.document()->body()->hasAttribute(u"style"));
  std::vector<std::string> aligns;
  for (WebCore::Element* li : view.document()->getElementsByTagName(u"li"))
    aligns.push_back(WebCore::toUTF8(li->getAttribute(u"style")));
  EXPECT_EQ(aligns, (std::vector<std::string>{"text-align: left;", "text-align: left;",
                                              "text-align: right"}));

  // Each rebuild runs the language's link-style script once more.
  const size_t styles = view.document()->getElementsByTagName(u"style").size();
  ASSERT_TRUE(view.updateBodyWithSettings(s));
  EXPECT_EQ(view.document()->getElementsByTagName(u"style").size(), styles + 1);
}

TEST(ReaderView, NoFrameRefusesSettings) {
  ReaderView view;
  EXPECT_FALSE(view.applySettings(sized(10, 10), true));
  EXPECT_EQ(view.getSettings()->width, WebCoreRenderingSettings().width);
}

}  // namespace
}  // namespace reader_view_test
