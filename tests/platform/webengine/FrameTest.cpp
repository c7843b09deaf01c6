// Pages, frames and the frame loader with the host's clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"

namespace {

using namespace WebCore;

// One log for both clients, so that the order of their calls can be compared. It is global because
// the chrome client deletes itself before the log is read.
std::vector<std::string> g_calls;

// Must be created with new, because chromeDestroyed() ends in delete this.
struct RecordingChrome : EmptyChromeClient {
  void chromeDestroyed() override {
    g_calls.push_back("chromeDestroyed");
    delete this;
  }
};

// A loader client that lets every load go ahead, or none.
struct Client : FrameLoaderClient {
  // Read only by the navigation policy below. When false, the decision function is not called at
  // all and the load does not go ahead.
  bool allow = true;
  // Not owned. It can be set only after Frame::create(), which itself takes the client; a commit
  // while it is null is logged but makes no view.
  Frame* frame = nullptr;
  void transitionToCommittedForNewPage() override {
    g_calls.push_back("commit");
    if (frame)
      frame->createView(600, 800, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true, ScrollbarAuto,
                        false);
  }
  // Sets the encoding before adding bytes, so that they are decoded by the response's charset. It
  // also runs with null data and length 0 when loading finishes.
  void committedLoad(DocumentLoader* loader, const char* data, int length) override {
    g_calls.push_back("committedLoad " + std::to_string(length));
    loader->writer()->setEncoding(loader->response().textEncodingName(), false);
    loader->writer()->addData(data, static_cast<size_t>(length));
  }
  // Ends the load through the same path, which is why the log shows "committedLoad 0" after the
  // real data.
  void finishedLoading(DocumentLoader* loader) override { committedLoad(loader, nullptr, 0); }
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& decide,
                                               const ResourceRequest&) override {
    if (allow) decide(PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction& decide,
                                              const ResourceRequest&) override {
    decide(PolicyUse);
  }
  void dispatchDecidePolicyForResponse(const FramePolicyFunction& decide, const ResourceResponse&,
                                       const ResourceRequest&) override {
    decide(PolicyUse);
  }
  RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest& request,
                                              const SubstituteData& data) override {
    return RefPtr<DocumentLoader>(new DocumentLoader(request, data));
  }
  ResourceError cancelledError(const ResourceRequest& request) override {
    return ResourceError("Network", 1, request.url().prettyURL(), "Request cancelled");
  }
  void dispatchPagination() override { g_calls.push_back("pagination"); }
};

TEST(Frames, LoaderCommitsWritesAndReportsPagination) {
  g_calls.clear();
  Client client;
  {
    // The page lives in an inner scope so that its destruction, and the chromeDestroyed call, is
    // logged before the final comparison. The loader client stands outside and outlives page and
    // frame.
    PageClients clients;
    clients.chromeClient = new RecordingChrome;
    Page page(clients);
    RefPtr<Frame> frame = Frame::create(&page, nullptr, &client);
    // Needed before init(), whose commit creates the view checked below.
    client.frame = frame.get();
    EXPECT_EQ(page.mainFrame(), frame.get());
    frame->setName("");
    frame->loader()->init();
    ASSERT_TRUE(frame->document());
    // The empty document of a new frame, as a browser's blank page.
    ASSERT_TRUE(frame->document()->body());
    EXPECT_FALSE(frame->document()->body()->hasChildNodes());
    ASSERT_TRUE(frame->view());
    EXPECT_EQ(frame->view()->width(), 600);
    EXPECT_EQ(frame->view()->horizontalScrollbarMode(), ScrollbarAlwaysOff);

    page.settings()->setReaderMode(true);
    page.settings()->setFixedLayout(true);
    // Set through the page and read through the frame, so both must reach the same settings.
    EXPECT_TRUE(frame->settings()->isFixedLayoutMode());
    frame->setPageWidth(600);
    frame->setPageHeight(760);
    EXPECT_EQ(frame->pageHeight(), 760);

    // The markup is 11 bytes: 3 for the tag, 4 for the word and 4 for the end tag. Byte E9 is é in
    // windows-1252 and becomes C3 A9 in the UTF-8 text checked below.
    SubstituteData data{"<p>caf\xe9</p>", "text/html", "windows-1252"};
    ASSERT_TRUE(frame->loader()->load(ResourceRequest(KURL("brevel:/c.html")), data));
    Document* document = frame->document();
    ASSERT_TRUE(document && document->body());
    EXPECT_EQ(document->frame(), frame.get());
    EXPECT_EQ(webengine_test::text(document->body()), "caf\xc3\xa9");
    frame->loader()->postLayoutComplete();
    // A load the policy stops leaves the document as it was.
    client.allow = false;
    // The refused load returns false and adds nothing to the log: no third commit and no further
    // data.
    EXPECT_FALSE(frame->loader()->load(ResourceRequest(KURL("brevel:/d.html")),
                                       SubstituteData{"<p>other", "", ""}));
    EXPECT_EQ(frame->document(), document);
  }
  // The first commit comes from init(), the second from the load that was let through. Its data,
  // its end, the pagination and the page's destruction follow.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"commit", "commit", "committedLoad 11", "committedLoad 0",
                                      "pagination", "chromeDestroyed"}));
}

TEST(Frames, LanguageOptionsAreOneSlotForAllFrames) {
  // Only a distinct non-null address is needed; the test compares the pointer and does not
  // dereference it.
  auto* options = reinterpret_cast<LanguageOptions*>(&g_calls);
  EXPECT_EQ(Frame::languageOptions, nullptr);
  Frame::languageOptions = options;
  Client client;
  RefPtr<Frame> a = Frame::create(nullptr, nullptr, &client);
  RefPtr<Frame> b = Frame::create(nullptr, nullptr, &client);
  EXPECT_EQ(a->languageOptions, b->languageOptions);
  // The slot is static and would otherwise keep this address for later tests in the same process.
  Frame::languageOptions = nullptr;
  // A document carries its own pointer too.
  auto doc = webengine_test::parse("<p>");
  EXPECT_EQ(doc->languageOptions(), nullptr);
  // The shared slot is null again by now, so the value read back can only be the document's own.
  doc->setLanguageOptions(options);
  EXPECT_EQ(doc->languageOptions(), options);
}

}  // namespace
