// When the view tells the document hook of a layout: after every layout it
// runs on its own in reader mode (PreProcess), again when the page size or
// the text zoom changed (Process), then the frame loader reports the layout
// complete; never for a layout the hook itself causes.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/WebKitExtension.h"

namespace document_hook_calls_test {
namespace {

using namespace paint_test;

struct Counts {
  int preProcess = 0, process = 0, completed = 0;
  bool layOutInside = false;  // the hook lays the document out again itself
};
Counts counts;

class CountingDocumentHelper : public DocumentHelper {
 public:
  void PreProcess() override {
    ++counts.preProcess;
    if (!counts.layOutInside || !document()) return;
    // A hook's own change and layout (as a filler element's).
    document()->body()->setAttribute(u"class", u"p" + String(1, u'0' + counts.preProcess % 10));
    if (document()->frame() && document()->frame()->view()) document()->frame()->view()->layout();
  }
  void Process() override { ++counts.process; }
};

struct CountingClient : QuietLoaderClient {
  void dispatchPagination() override { ++counts.completed; }
};

class DocumentHookCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    counts = {};
    WebKitExtensionRegistry::Release();
    WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(
        WebKitExtensionProvider<DocumentHelper, CountingDocumentHelper>::Instance(),
        "DocumentHelper");
  }
  void TearDown() override { WebKitExtensionRegistry::Release(); }
  CountingClient client_;
};

TEST_F(DocumentHookCalls, EveryOwnLayoutInReaderModeAndProcessAfterAPageChange) {
  PicturePage page("<p>text</p>", "text/html", 200, 300, "brevel:/book/p.html", &client_);
  Frame* frame = page.frame();
  FrameView* view = frame->view();
  frame->settings()->setReaderMode(true);
  view->setNeedsLayout();
  view->layout();
  EXPECT_EQ(counts.preProcess, 1);
  EXPECT_EQ(counts.process, 0);
  EXPECT_EQ(counts.completed, 1);
  view->layout();  // nothing to lay out: nothing to tell
  EXPECT_EQ(counts.preProcess, 1);
  // A new page size, a new text zoom: told to paginate again.
  frame->setPageWidth(150);
  view->layout();
  EXPECT_EQ(counts.preProcess, 2);
  EXPECT_EQ(counts.process, 1);
  view->setTextZoomFactor(1.5f);
  view->layout();
  EXPECT_EQ(counts.process, 2);
  EXPECT_EQ(counts.completed, 3);
  // A content change alone: PreProcess only.
  page.document()->body()->setAttribute(u"class", u"x");
  view->layout();
  EXPECT_EQ(counts.preProcess, 4);
  EXPECT_EQ(counts.process, 2);
  // Out of reader mode the hook hears nothing.
  frame->settings()->setReaderMode(false);
  view->setNeedsLayout();
  view->layout();
  EXPECT_EQ(counts.preProcess, 4);
  EXPECT_EQ(counts.completed, 4);
}

TEST_F(DocumentHookCalls, ALayoutInsideTheHooksCallIsNotToldAgain) {
  PicturePage page("<p>text</p>", "text/html", 200, 300, "brevel:/book/p.html", &client_);
  page.frame()->settings()->setReaderMode(true);
  counts.layOutInside = true;
  FrameView* view = page.frame()->view();
  view->setNeedsLayout();
  view->layout();
  EXPECT_EQ(counts.preProcess, 1);
  EXPECT_EQ(counts.completed, 1);
  EXPECT_FALSE(view->layoutPending());  // the hook's layout ran
}

}  // namespace
}  // namespace document_hook_calls_test
