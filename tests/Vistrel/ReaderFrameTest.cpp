// The reader view's engine clients: the frame-loader client's answers, the
// chrome client's repaint forwarding and the plug-in halter.
#include <gtest/gtest.h>

#include <vector>

#include "Vistrel/ReaderChromeClient.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"

namespace reader_frame_test {
namespace {

using namespace WebCore;

struct Change {
  int x, y, width, height;
  bool pageChanged, contentChanged;
  bool operator==(const Change&) const = default;
};

struct RecordingListener : IVistrelListener {
  std::vector<Change> changes;
  void onContentChanged(int x, int y, int width, int height, bool pageChanged,
                        bool contentChanged) override {
    changes.push_back({x, y, width, height, pageChanged, contentChanged});
  }
};

// A view with settings of 300 x 400 and a frame built for it.
struct Fixture {
  ReaderView view;
  ReaderFrame frame;
  RecordingListener listener;
  Fixture() {
    WebCoreRenderingSettings settings;
    settings.width = 300;
    settings.height = 400;
    view.setSettings(settings);
    view.setListener(listener);
    frame.createFrame(&view, nullptr);
    frame.frame()->loader()->init();
  }
};

TEST(ReaderFrame, PoliciesGoAheadWhileThereIsAPage) {
  Fixture f;
  ASSERT_NE(f.frame.page(), nullptr);
  ASSERT_EQ(f.frame.frame(), f.frame.page()->mainFrame());
  std::vector<int> answers;
  auto record = [&](PolicyAction action) { answers.push_back(action); };
  const ResourceRequest request{KURL("brevel:/a.html")};
  f.frame.dispatchDecidePolicyForNavigationAction(record, request);
  f.frame.dispatchDecidePolicyForNewWindowAction(record, request);
  f.frame.dispatchDecidePolicyForResponse(record, ResourceResponse(), request);
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0}));

  // The frame's view takes the settings' size on a white, opaque ground
  // with no horizontal scroll bar.
  FrameView* view = f.frame.frame()->view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->width(), 300);
  EXPECT_EQ(view->height(), 400);
  EXPECT_EQ(view->baseBackgroundColor(), Color(0xFFFFFFFF));
  EXPECT_FALSE(view->isTransparent());
  EXPECT_EQ(view->horizontalScrollbarMode(), ScrollbarAlwaysOff);
  EXPECT_EQ(view->verticalScrollbarMode(), ScrollbarAuto);
  EXPECT_TRUE(f.frame.isReady());

  f.frame.destroyPage();
  EXPECT_EQ(f.frame.page(), nullptr);
  EXPECT_EQ(f.frame.frame(), nullptr);
  EXPECT_FALSE(f.frame.isReady());
  f.frame.dispatchDecidePolicyForNavigationAction(record, request);
  f.frame.dispatchDecidePolicyForResponse(record, ResourceResponse(), request);
  EXPECT_EQ(answers.size(), 3u) << "no answer without a page";
}

TEST(ReaderFrame, FixedAnswers) {
  Fixture f;
  const ResourceRequest request{KURL("brevel:/chapter.html?x=1")};
  EXPECT_EQ(f.frame.userAgent(KURL("brevel:/a")), "Brevel");
  EXPECT_EQ(f.frame.userAgent(KURL("http://example.org/")), "Brevel");

  const ResourceError cancelled = f.frame.cancelledError(request);
  EXPECT_FALSE(cancelled.isNull());
  EXPECT_EQ(cancelled.domain(), "Network");
  EXPECT_EQ(cancelled.errorCode(), 1);
  EXPECT_EQ(cancelled.failingURL(), "brevel:/chapter.html?x=1");
  EXPECT_EQ(cancelled.localizedDescription(), "Request cancelled");
  EXPECT_TRUE(cancelled.isCancellation());
  const ResourceResponse response;
  for (const ResourceError& empty :
       {f.frame.blockedError(request), f.frame.cannotShowURLError(request),
        f.frame.interruptForPolicyChangeError(request), f.frame.cannotShowMIMETypeError(response),
        f.frame.fileDoesNotExistError(response), f.frame.pluginWillHandleLoadError(response)})
    EXPECT_TRUE(empty.isNull());

  // No child frame, plug-in, applet, window or networking context.
  Document* document = f.frame.frame()->document();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(f.frame.createFrame(KURL("brevel:/inner.html"), "inner", nullptr), nullptr);
  EXPECT_EQ(f.frame.createPlugin(nullptr, KURL("brevel:/movie"), "video/mp4"), nullptr);
  EXPECT_EQ(f.frame.createJavaAppletWidget(nullptr, KURL("brevel:/")), nullptr);
  EXPECT_EQ(f.frame.createNetworkingContext(), nullptr);
  EXPECT_EQ(f.frame.dispatchCreatePage(), nullptr);
  EXPECT_EQ(f.frame.objectContentType(KURL("brevel:/x"), "application/x-plugin"),
            ObjectContentNone);
  EXPECT_TRUE(f.frame.overrideMediaType().empty());
  EXPECT_TRUE(f.frame.hasWebView());
  EXPECT_TRUE(f.frame.canHandleRequest(request));
  EXPECT_TRUE(f.frame.canShowMIMEType("text/html"));
  EXPECT_TRUE(f.frame.canShowMIMETypeAsHTML("text/plain"));
  EXPECT_FALSE(f.frame.canCachePage());
  EXPECT_FALSE(f.frame.shouldGoToHistoryItem());
  EXPECT_FALSE(f.frame.shouldUseCredentialStorage(nullptr, 1));
  EXPECT_FALSE(f.frame.representationExistsForURLScheme("brevel"));

  ReaderPluginHalterClient halter;
  EXPECT_FALSE(halter.shouldHaltPlugin(nullptr, true, "any"));
  EXPECT_FALSE(halter.enabled());
}

TEST(ReaderFrame, LoadsWriteTheDocumentInTheLoadersEncoding) {
  Fixture f;
  SubstituteData data;
  data.content = "<p id=a>caf\xe9</p>";
  data.mimeType = "text/html";
  data.textEncoding = "ISO-8859-1";
  ASSERT_TRUE(f.frame.frame()->loader()->load(ResourceRequest{KURL("brevel:/a.html")}, data));
  Document* document = f.frame.frame()->document();
  ASSERT_NE(document, nullptr);
  Element* p = document->getElementById(u"a");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->textContent(), u"caf\u00e9");
  DocumentLoader* loader = f.frame.frame()->loader()->documentLoader();
  ASSERT_NE(loader, nullptr);
  EXPECT_FALSE(loader->deferMainResourceDataLoad()) << "substitute data is not deferred";
  EXPECT_FALSE(f.frame.frame()->loader()->writer()->encodingWasChosenByUser());
}

TEST(ReaderChromeClient, ImmediateInvalidationsReachTheView) {
  struct Case {
    bool slowScroll;
    bool immediate;
  };
  const Case cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "slow scroll " << c.slowScroll << " immediate " << c.immediate);
    ReaderView view;
    RecordingListener listener;
    view.setListener(listener);
    ReaderChromeClient* chrome = new ReaderChromeClient(&view);
    if (c.slowScroll)
      chrome->invalidateContentsForSlowScroll({10, 20, 30, 40}, c.immediate);
    else
      chrome->invalidateContentsAndWindow({10, 20, 30, 40}, c.immediate);
    if (c.immediate)
      EXPECT_EQ(listener.changes, (std::vector<Change>{{10, 20, 30, 40, true, false}}));
    else
      EXPECT_TRUE(listener.changes.empty());
    chrome->chromeDestroyed();  // deletes itself
  }

  // A scroll of the frame's view repaints at once through the page's
  // chrome client; destroying the page destroys the client.
  Fixture f;
  f.frame.frame()->view()->setScrollPosition({0, 100});
  EXPECT_EQ(f.listener.changes, (std::vector<Change>{{0, 0, 300, 400, true, false}}));
  f.view.removeListener();
  f.frame.frame()->view()->setScrollPosition({0, 200});
  EXPECT_EQ(f.listener.changes.size(), 1u);
}

TEST(ReaderView, PageChangesAndStringComparison) {
  ReaderView view;
  WebCoreRenderingSettings settings;
  settings.width = 640;
  settings.height = 480;
  view.setSettings(settings);
  RecordingListener listener;
  view.setListener(listener);
  view.notifyPageChanged(false, true);
  EXPECT_EQ(listener.changes, (std::vector<Change>{{0, 0, 640, 480, true, false}}));

  EXPECT_TRUE(strCompare(nullptr, nullptr));
  EXPECT_FALSE(strCompare(nullptr, ""));
  EXPECT_FALSE(strCompare("a", nullptr));
  EXPECT_TRUE(strCompare("abc", "abc"));
  EXPECT_FALSE(strCompare("abc", "abd"));
}

}  // namespace
}  // namespace reader_frame_test
