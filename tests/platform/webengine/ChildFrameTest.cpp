// Child frames: iframe elements loaded through the host's resource hook
// into frames of their own, the limits on nesting and count, lookup by
// name, script access across frames and host functions called from any
// frame, and the child view sized to the element's content box.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/SubframeLoader.h"

namespace childframe_test {
namespace {

using namespace WebCore;

// "brevel:/NAME" documents served from a table; every URL asked for is
// recorded.
std::map<std::string, std::string> g_files;
// Global, like the table, because the hook is a plain function with no state of its own. FramePage
// empties it before it loads.
std::vector<std::string> g_asked;

// Answers before it returns, so a load has ended, well or badly, when the call that started it
// comes back. The tests read the results straight after on the strength of this.
bool serve(ResourceHandle* handle) {
  const std::string url = handle->firstRequest().url().string();
  // Noted before the lookup, so a URL that is missing from the table counts as asked for too.
  g_asked.push_back(url);
  // The whole URL is the key, query included: "brevel:/a.html?x=1" needs an entry under that very
  // string.
  auto it = g_files.find(url);
  if (it == g_files.end()) {
    handle->client()->didFail(handle, ResourceError("brevel", 1, url, "not in the book"));
    return false;
  }
  handle->client()->didReceiveResponse(handle, ResourceResponse());
  handle->client()->didReceiveData(handle, it->second.data(), static_cast<int>(it->second.size()),
                                   0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

// A host that makes a child frame for every frame element (served by this
// same client) and records what the engine tells it.
struct Host : FrameLoaderClient {
  // One list for the main frame and the frames below it, as they share this client, in the order
  // things happen.
  std::vector<std::string> events;
  // The error codes of the frames refused, in order. Tests compare the whole list, so a refusal
  // too many fails as well.
  std::vector<int> refusals;
  // When false, createFrame gives null and the engine is expected to report FrameNotCreated.
  bool makeFrames = true;
  // Set by FramePage once the page exists and before anything loads; committedLoad takes null as
  // nothing loading.
  Page* page = nullptr;

  void committedLoad(DocumentLoader* loader, const char* data, int length) override {
    // Loads end inside the call that starts them: some frame is loading now.
    bool loading = false;
    // Goes down the first children only: main frame, its first child, that one's first child,
    // until there is none. The comma matters: the frame's loader is read before f moves on.
    for (Frame* f = page ? page->mainFrame() : nullptr; f;)
      loading |= f->loader()->isLoading(), f = f->tree()->child(0);
    // Noted before the data is passed on, so a document's commit stands in the list ahead of
    // whatever its markup sets off.
    events.push_back(loading ? "commit while loading" : "commit");
    loader->writer()->addData(data, static_cast<size_t>(length));
  }
  void finishedLoading(DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& decide,
                                               const ResourceRequest&) override {
    // The policy is given inside the call, here and in the two below; a later answer would leave
    // the load unfinished when load() returns.
    decide(PolicyUse);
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
  ResourceError cancelledError(const ResourceRequest&) override { return ResourceError(); }
  void dispatchDidFinishLoad() override { events.push_back("finished"); }
  void dispatchDidFailLoad(const ResourceError& error) override {
    events.push_back("failed " + error.failingURL());
  }
  Frame* createFrame(const KURL&, const std::string&, Element* owner) override {
    if (!makeFrames) return nullptr;
    // The child gets this same host as its client, so frames at any depth report here. leakRef
    // gives the new reference to the caller, which takes over releasing it.
    return Frame::create(owner->document()->frame()->page(), owner, this).leakRef();
  }
  void dispatchDidRefuseFrame(Frame*, Element*, const ResourceError& error) override {
    // Refusals share one domain; the code alone says which rule was broken.
    EXPECT_EQ(error.domain(), "Frame");
    refusals.push_back(error.errorCode());
  }
};

// Records the rectangles the page is asked to paint again.
struct RecordingChrome : EmptyChromeClient {
  // Both kinds of invalidation go into this one list, so a test can count them together.
  std::vector<IntRect> rects;
  void invalidateContentsAndWindow(const IntRect& rect, bool) override { rects.push_back(rect); }
  void invalidateContentsForSlowScroll(const IntRect& rect, bool) override {
    rects.push_back(rect);
  }
};

// A page whose main frame loads "brevel:/main.html" from the files given.
class FramePage {
 public:
  // The order counts: the load at the end runs through the child frames before it returns, so the
  // files, the hook, the host's page and the script setting must be in place by then. A test gets
  // a finished tree.
  explicit FramePage(std::map<std::string, std::string> files, bool makeFrames = true) {
    // The table is shared, so a second FramePage alive at the same time would replace the files of
    // the first. Tests that run several cases make the page inside the loop, one after the other.
    g_files = std::move(files);
    g_asked.clear();
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(&serve);
    // With the cache on, a document asked for twice might not reach the hook the second time, and
    // the lists of URLs asked for would no longer hold.
    MemoryCache::shared()->setDisabled(true);
    host_.makeFrames = makeFrames;
    page_ = std::make_unique<Page>(clients_);
    host_.page = page_.get();
    page_->settings()->setJavaScriptEnabled(true);
    main_ = Frame::create(page_.get(), nullptr, &host_).get();
    // The 600 by 800 view is what the expected boxes and repaint rectangles further down are
    // worked out from.
    main_->createView(600, 800, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    main_->loader()->init();
    ResourceRequest request(KURL("brevel:/main.html"));
    loaded_ = main_->loader()->load(request);
  }
  ~FramePage() {
    // The frame is detached while its page is still there. The hook and the cache setting belong
    // to shared objects, so they are put back for the tests that run after.
    main_->loader()->detachFromParent();
    page_.reset();
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
    MemoryCache::shared()->setDisabled(false);
  }
  Frame* main() const { return main_; }
  Host& host() { return host_; }
  bool loaded() const { return loaded_; }
  RecordingChrome& chrome() { return chrome_; }
  std::string run(Frame* frame, const std::string& script) {
    ScriptValue value = frame->script()->executeScript(fromUTF8(script));
    return value.hasNoValue() ? "<none: " + frame->script()->lastError() + ">"
                              : toUTF8(value.toString());
  }

 private:
  // Members are destroyed from the last to the first, so the chrome, the clients and the host
  // outlive the page that uses them.
  RecordingChrome chrome_;
  PageClients clients_{&chrome_};
  Host host_;
  std::unique_ptr<Page> page_;
  Frame* main_ = nullptr;
  bool loaded_ = false;
};

std::string bodyText(Frame* frame) {
  return frame && frame->document() ? webengine_test::text(frame->document()->body()) : "<none>";
}

// A chain of documents d0 -> d1 -> ... each holding a frame of the next.
std::map<std::string, std::string> chain(int length) {
  // Document i frames document i + 1, and the last one points past the table: chain(20) ends at
  // d19, which asks for d20. The depth case needs a chain longer than kMaxFrameDepth, so that the
  // limit ends it and not a missing file.
  std::map<std::string, std::string> files;
  files["brevel:/main.html"] = "<iframe id=f src='d0.html'></iframe>";
  for (int i = 0; i < length; ++i)
    files["brevel:/d" + std::to_string(i) + ".html"] =
        "<p>" + std::to_string(i) + "</p><iframe name=n" + std::to_string(i) + " src='d" +
        std::to_string(i + 1) + ".html'></iframe>";
  return files;
}

TEST(ChildFrames, LoadThroughTheResourceHook) {
  struct Case {
    const char* name;
    // Direct children, then frames at any depth below the main frame, which is not counted itself:
    // main holding a holding b gives 1 and 2.
    std::map<std::string, std::string> files;
    // What the main frame's tree holds afterwards.
    size_t children, frames;
    std::string firstChildText;
    std::vector<int> refusals;
  };
  const std::vector<Case> cases = {
      {"one child",
       {{"brevel:/main.html", "<p>main</p><iframe id=f src='sub/child.html'></iframe>"},
        {"brevel:/sub/child.html", "<p>child</p>"}},
       1,
       1,
       "child",
       {}},
      {"missing resource: an empty frame",
       {{"brevel:/main.html", "<iframe id=f src='missing.html'></iframe>"}},
       1,
       1,
       "",
       {}},
      {"no source: a blank frame, nothing asked",
       {{"brevel:/main.html", "<iframe id=f></iframe><iframe src=''></iframe>"}},
       2,
       2,
       "",
       {}},
      {"nested frames",
       {{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
        {"brevel:/a.html", "<p>a</p><iframe id=inner src='b.html'></iframe>"},
        {"brevel:/b.html", "<p>b</p>"}},
       1,
       2,
       "a",
       {}},
      {"self-reference (fragment ignored)",
       {{"brevel:/main.html", "<p>m</p><iframe id=f src='main.html#again'></iframe>"}},
       0,
       0,
       "<none>",
       {FrameLoader::FrameRecursion}},
      {"two documents loading each other",
       {{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
        {"brevel:/a.html", "<p>a</p><iframe src='b.html'></iframe>"},
        {"brevel:/b.html", "<p>b</p><iframe src='a.html'></iframe>"}},
       1,
       2,
       "a",
       {FrameLoader::FrameRecursion}},
      {"depth limit", chain(20), 1, kMaxFrameDepth, "0", {FrameLoader::FrameDepthExceeded}},
  };
  // In the case of two documents loading each other, main holds a, a holds b, and the a inside b
  // is refused because a is already among its ancestors: two frames and one refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePage page(c.files);
    EXPECT_TRUE(page.loaded());
    FrameTree* tree = page.main()->tree();
    EXPECT_EQ(tree->childCount(), c.children);
    EXPECT_EQ(tree->descendantCount(), c.frames);
    EXPECT_EQ(bodyText(tree->child(0)), c.firstChildText);
    EXPECT_EQ(page.host().refusals, c.refusals);
  }
}

TEST(ChildFrames, ChildDocumentsKnowTheirFrameAndTheMainFrameFindsThem) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html?x=1'></iframe>"},
                  {"brevel:/a.html?x=1",
                   "<iframe id=inner name=named src='b.html'></iframe>"
                   "<iframe id=second src='b.html'></iframe>"},
                  {"brevel:/b.html", "<p>b</p>"}});
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->tree()->parent(), page.main());
  EXPECT_EQ(child->tree()->top(), page.main());
  // Depth counts from 0 at the main frame, so the frame inside this child is at 2.
  EXPECT_EQ(child->tree()->depth(), 1);
  EXPECT_EQ(child->page(), page.main()->page());
  EXPECT_EQ(child->ownerElement(), webengine_test::byId(*page.main()->document(), "f"));
  EXPECT_EQ(child->document()->frame(), child);
  EXPECT_EQ(child->document()->url().string(), "brevel:/a.html?x=1");
  // By the frame element's name, else its id, at any depth.
  EXPECT_EQ(page.main()->tree()->find("f"), child);
  Frame* named = page.main()->tree()->find("named");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->tree()->depth(), 2);
  EXPECT_EQ(bodyText(named), "b");
  // This frame has both a name and an id, and either finds it.
  EXPECT_EQ(page.main()->tree()->find("inner"), named);
  EXPECT_EQ(page.main()->tree()->find("second"), child->tree()->child(1));
  EXPECT_EQ(page.main()->tree()->find("nothing"), nullptr);
  // Text zoom reaches every frame below.
  page.main()->setTextZoomFactor(1.5f);
  // Checked two levels down, to show that the factor is passed on beyond the direct children.
  EXPECT_EQ(named->textZoomFactor(), 1.5f);
  // The hook saw each document once, in document order.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"brevel:/main.html", "brevel:/a.html?x=1",
                                               "brevel:/b.html", "brevel:/b.html"}));
  // Loads run inside the call; each frame reports its end, children first.
  EXPECT_FALSE(child->loader()->isLoading());
  // The first event is the main document's own commit, noted before its markup is parsed, when no
  // child exists yet. The last is the main frame's end, after those of its children.
  EXPECT_EQ(page.host().events.front(), "commit while loading");
  EXPECT_EQ(page.host().events.back(), "finished");
}

TEST(ChildFrames, MissingResourceLeavesAnEmptyFrameAndAnError) {
  FramePage page(std::map<std::string, std::string>{
      {"brevel:/main.html", "<iframe id=f src='gone.html'></iframe><p>after</p>"}});
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child && child->document());
  // The failure stays with the frame that had it. The child still has a document, under the URL
  // that failed, while the main frame reports no error and goes on to parse the paragraph after
  // the iframe.
  EXPECT_FALSE(child->loader()->loadError().isNull());
  EXPECT_EQ(child->loader()->loadError().failingURL(), "brevel:/gone.html");
  EXPECT_EQ(child->document()->url().string(), "brevel:/gone.html");
  EXPECT_TRUE(page.main()->loader()->loadError().isNull());
  const auto& events = page.host().events;
  EXPECT_NE(std::find(events.begin(), events.end(), "failed brevel:/gone.html"), events.end());
  EXPECT_EQ(bodyText(page.main()), "after");
}

TEST(ChildFrames, FrameCountPerPageIsLimited) {
  std::string markup;
  // Five more than the limit, so exactly five refusals are due. The elements have no source, which
  // keeps the hook out of it.
  for (size_t i = 0; i < kMaxFramesPerPage + 5; ++i) markup += "<iframe></iframe>";
  FramePage page(std::map<std::string, std::string>{{"brevel:/main.html", markup}});
  EXPECT_EQ(page.main()->tree()->descendantCount(), kMaxFramesPerPage);
  EXPECT_EQ(page.host().refusals, std::vector<int>(5, FrameLoader::TooManyFrames));
}

TEST(ChildFrames, HostThatMakesNoFramesGetsARefusalPerElement) {
  FramePage page({{"brevel:/main.html", "<iframe src='a.html'></iframe><iframe></iframe>"},
                  {"brevel:/a.html", "<p>a</p>"}},
                 false);
  EXPECT_EQ(page.main()->tree()->childCount(), 0u);
  // The element without a source is refused like the one with it: the host is asked for a frame in
  // both cases.
  EXPECT_EQ(page.host().refusals,
            (std::vector<int>{FrameLoader::FrameNotCreated, FrameLoader::FrameNotCreated}));
}

TEST(ChildFrames, ScriptsReachAcrossFrames) {
  FramePage page({{"brevel:/main.html", "<p id=m>main</p><iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<p id=c>child</p><iframe id=g src='b.html'></iframe>"},
                  {"brevel:/b.html", "<p id=d>grandchild</p>"}});
  Frame* main = page.main();
  Frame* child = main->tree()->child(0);
  ASSERT_TRUE(child);
  struct Case {
    // Which frame's script runs the line: the child's if true, else the main frame's. The same
    // names, such as parent and document, then mean different windows.
    bool inChild;
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {false, "document.getElementById('f').contentDocument.getElementById('c').textContent",
       "child"},
      {false, "document.getElementById('f').contentDocument.documentElement.outerHTML",
       "<html><head></head><body><p id=\"c\">child</p><iframe id=\"g\" "
       "src=\"b.html\"></iframe></body></html>"},
      {false,
       "document.getElementById('f').contentWindow.document.getElementById('g')"
       ".contentDocument.body.textContent",
       "grandchild"},
      {false, "document.getElementById('f').contentWindow.parent === window", "true"},
      {false, "document.getElementById('f').contentWindow.frameElement.id", "f"},
      {false, "document.getElementById('m').contentDocument", "null"},
      {false, "window.parent === window && window.top === window", "true"},
      {true, "parent.document.getElementById('m').textContent", "main"},
      {true, "window.frameElement.id + ' ' + window.name", "f f"},
      {true, "top.document.getElementById('f').contentDocument.getElementById('c').textContent",
       "child"},
      {true, "document.getElementById('g').contentWindow.top.document.getElementById('m').id", "m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(page.run(c.inChild ? child : main, c.script), c.expected);
  }
}

TEST(ChildFrames, ScriptSetsTheSourceAndHearsTheLoad) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<p>a</p>"},
                  {"brevel:/b.html", "<p>b</p>"}});
  // The arguments of each call as strings, so the number 12 arrives as "12".
  std::vector<std::vector<std::string>> calls;
  page.main()->script()->registerNativeFunction(
      "jsCallBack_FrameInfo", [&](const std::vector<String>& args) -> std::optional<String> {
        std::vector<std::string> call;
        for (const String& a : args) call.push_back(toUTF8(a));
        calls.push_back(call);
        return std::nullopt;
      });
  // The load ends inside the assignment to src, so the next statement of the same script already
  // reads the new document. The variable f and its onload stay for the scripts run later in this
  // test.
  EXPECT_EQ(page.run(page.main(),
                     "var f = document.getElementById('f');"
                     "f.onload = function() { jsCallBack_FrameInfo(12, this.id); };"
                     "f.src = 'b.html'; f.contentDocument.body.textContent"),
            "b");
  EXPECT_EQ(bodyText(page.main()->tree()->child(0)), "b");
  // Setting the attribute must load just as setting the property does, onload included: this is
  // the second of the two calls expected below.
  EXPECT_EQ(
      page.run(page.main(), "f.setAttribute('src', 'a.html'); f.contentDocument.body.textContent"),
      "a");
  EXPECT_EQ(bodyText(page.main()->tree()->child(0)), "a");
  // The same frame each time; a source that is missing still ends with no onload.
  EXPECT_EQ(page.main()->tree()->childCount(), 1u);
  EXPECT_EQ(page.run(page.main(), "f.src = 'none.html'; 1"), "1");
  EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"12", "f"}, {"12", "f"}}));
  // A source that is the page itself is refused and changes nothing.
  EXPECT_EQ(page.run(page.main(), "f.src = 'main.html'; 2"), "2");
  // The list was empty until here, so the missing source before it was a failed load and not a
  // refusal.
  EXPECT_EQ(page.host().refusals, std::vector<int>{FrameLoader::FrameRecursion});
  // A removed element's frame is no longer found; the next scan drops it.
  EXPECT_EQ(page.run(page.main(), "f.parentNode.removeChild(f); 3"), "3");
  // The lookup has to pass over a frame whose element has left the document, even before the scan
  // below takes it out of the tree.
  EXPECT_EQ(page.main()->tree()->find("f"), nullptr);
  SubframeLoader(page.main()).loadSubframes();
  EXPECT_EQ(page.main()->tree()->childCount(), 0u);
  // Frame elements the DOM adds get their frames as they are added.
  EXPECT_EQ(page.run(page.main(),
                     "var d = document.createElement('div');"
                     "d.innerHTML = \"<iframe id='g' src='b.html'></iframe>\";"
                     "document.body.appendChild(d);"
                     "document.getElementById('g').contentDocument.body.textContent"),
            "b");
  EXPECT_EQ(page.run(page.main(),
                     "d.innerHTML = \"<iframe id='h' src='a.html'></iframe>\";"
                     "document.getElementById('h').contentDocument.body.textContent"),
            "a");
}

TEST(ChildFrames, OnloadThatReloadsItselfEnds) {
  FramePage page({{"brevel:/main.html", "<iframe id=f></iframe>"}, {"brevel:/a.html", "<p>a</p>"}});
  // The handler sets the source again, so each load starts inside the onload of the one before.
  // The engine has to cut this off, and n shows where: after kMaxFrameDepth calls. The frame keeps
  // the document loaded last.
  EXPECT_EQ(page.run(page.main(),
                     "var n = 0, f = document.getElementById('f');"
                     "f.onload = function() { n++; f.src = 'a.html'; };"
                     "f.src = 'a.html'; n"),
            std::to_string(kMaxFrameDepth));
  EXPECT_EQ(bodyText(page.main()->tree()->child(0)), "a");
}

TEST(ChildFrames, WindowOfAFrameThatWentAnswersNull) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<p>a</p>"},
                  {"brevel:/plain.html", "<p>plain</p>"}});
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child);
  // Windows kept by scripts of both frames: the child's top and the main
  // frame's child window.
  EXPECT_EQ(page.run(child, "var t = top; t.document.body.textContent"), "");
  EXPECT_EQ(page.run(page.main(),
                     "var w = document.getElementById('f').contentWindow; "
                     "w.document.body.textContent"),
            "a");
  ASSERT_TRUE(page.main()->loader()->load(ResourceRequest(KURL("brevel:/plain.html"))));
  // The variable w outlives the load of the new main document, but the frame behind it is gone.
  // Its properties must answer null rather than reach into that frame.
  EXPECT_EQ(page.run(page.main(), "w.document === null && w.parent === null"), "true");
}

TEST(ChildFrames, HostFunctionOfTheMainFrameIsCallableFromAnyFrame) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<iframe id=g src='b.html'></iframe>"},
                  {"brevel:/b.html", "<p>b</p>"}});
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child);
  Frame* grandchild = child->tree()->child(0);
  ASSERT_TRUE(grandchild);
  // The grandchild's scripts ran before the function was registered.
  EXPECT_EQ(page.run(grandchild, "typeof jsCallBack_FrameInfo"), "undefined");
  std::vector<std::string> seen;
  page.main()->script()->registerNativeFunction(
      "jsCallBack_FrameInfo", [&](const std::vector<String>& args) -> std::optional<String> {
        seen.push_back(args.empty() ? std::string() : toUTF8(args[0]));
        // The argument count goes into the answer, which shows that both the arguments and the
        // result cross between the frames.
        return fromUTF8("ok " + std::to_string(args.size()));
      });
  struct Case {
    Frame* frame;
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {page.main(), "jsCallBack_FrameInfo('main', 'x')", "ok 2"},
      {child, "jsCallBack_FrameInfo('child', 'frameQuen51-1')", "ok 2"},
      {grandchild, "jsCallBack_FrameInfo('grandchild')", "ok 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(page.run(c.frame, c.script), c.expected) << c.script;
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "child", "grandchild"}));
  // A function of a child frame is not the main frame's.
  child->script()->registerNativeFunction(
      "childOnly", [](const std::vector<String>&) -> std::optional<String> { return u"c"; });
  // Functions are found up the chain of parents and not downwards: the grandchild sees what its
  // parent registered, the main frame does not.
  EXPECT_EQ(page.run(grandchild, "childOnly()"), "c");
  EXPECT_EQ(page.run(page.main(), "typeof childOnly"), "undefined");
}

TEST(ChildFrames, ChildViewTakesTheContentBoxOfItsElement) {
  struct Case {
    const char* style;
    // The element's border box, then the view inside it. With 120 by 80, padding 5 and border 1
    // the box is 120 + 10 + 2 = 132 by 92, and the view stays 120 by 80. Centred, a 104 px box
    // starts at (600 - 104) / 2 = 248.
    int boxX, boxWidth, boxHeight, viewWidth, viewHeight;
  };
  // The default object size without an intrinsic ratio, inside the
  // default 2 px border.
  const Case cases[] = {
      {"", 0, 304, 154, 300, 150},
      {"width:200px", 0, 204, 154, 200, 150},
      {"height:40px;border:0", 0, 300, 40, 300, 40},
      {"width:120px;height:80px;border:1px solid;padding:5px", 0, 132, 92, 120, 80},
      // A block with auto margins is centred in the 600 px page.
      {"display:block;margin:0 auto;width:100px", 248, 104, 154, 100, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The child's content is 500 px tall, more than any of the views, so a frame that grew with
    // its content would show in the heights.
    FramePage page({{"brevel:/main.html", std::string("<body style='margin:0'><iframe id=f "
                                                      "src='a.html' style='") +
                                              c.style + "'></iframe>"},
                    {"brevel:/a.html", "<div style='height:500px'>tall</div>"}});
    FrameView* view = page.main()->view();
    // Laying out the main view is enough to size the child's; the test never lays out the child
    // itself.
    view->layout();
    Frame* child = page.main()->tree()->child(0);
    ASSERT_TRUE(child && child->view());
    EXPECT_EQ(child->view()->width(), c.viewWidth);
    EXPECT_EQ(child->view()->height(), c.viewHeight);
    ASSERT_TRUE(child->view()->renderView());
    EXPECT_EQ(child->view()->renderView()->width(), c.viewWidth);
    RenderObject* box = view->renderView()->firstChild();
    while (box && box->node() != webengine_test::byId(*page.main()->document(), "f"))
      box = box->nextInPreOrder(view->renderView());
    ASSERT_TRUE(box);
    const IntRect r = box->absoluteBoundingBoxRect();
    EXPECT_EQ(r.x, c.boxX);
    EXPECT_EQ(r.width, c.boxWidth);
    EXPECT_EQ(r.height, c.boxHeight);
  }
}

TEST(ChildFrames, ChildDamageRepaintsTheWholePage) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<div style='height:900px'>a</div>"}});
  page.main()->view()->layout();
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child && child->view());
  // The load and the first layout may have asked for repaints of their own; from here on the list
  // holds what the two calls below cause.
  page.chrome().rects.clear();
  child->view()->setScrollPosition({0, 40});
  child->view()->repaintContentRectangle({5, 5, 10, 10}, true);
  ASSERT_EQ(page.chrome().rects.size(), 2u);
  // A small rectangle in a scrolled child still damages the main view from corner to corner, not
  // just the part the child covers.
  for (const IntRect& r : page.chrome().rects) {
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 800);
  }
}

TEST(ChildFrames, NewDocumentInAFrameIsLaidOutAnew) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<p style='height:20px'>a</p>"},
                  {"brevel:/b.html", "<p style='height:300px'>b</p>"}});
  FrameView* view = page.main()->view();
  view->layout();
  Frame* child = page.main()->tree()->child(0);
  ASSERT_TRUE(child && child->view());
  // Back and forth, so that a document comes up again after another took its place, with a layout
  // after each load.
  for (const char* source : {"b.html", "a.html", "b.html"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(page.run(page.main(), std::string("f = document.getElementById('f'); f.src = '") +
                                        source + "'; 1"),
              "1");
    view->layout();
    RenderView* tree = child->view()->renderView();
    ASSERT_TRUE(tree && tree->firstChild());
    // A render tree left over from the document before would hang from that one's root element and
    // fail here.
    EXPECT_EQ(tree->firstChild()->node(), child->document()->documentElement());
    // The paragraph of b is 300 px tall and that of a just 20, in a view 150 px tall by default,
    // so the height tells which document was laid out.
    EXPECT_EQ(child->view()->contentsHeight() >= 300, std::string(source) == "b.html");
  }
}

TEST(ChildFrames, NewDocumentDropsTheFramesOfTheOldOne) {
  FramePage page({{"brevel:/main.html", "<iframe id=f src='a.html'></iframe>"},
                  {"brevel:/a.html", "<p>a</p>"},
                  {"brevel:/plain.html", "<p>plain</p>"}});
  // Holds a reference, so the frame can still be looked at after the main frame has let it go; the
  // checks at the end depend on it.
  RefPtr<Frame> child(page.main()->tree()->child(0));
  ASSERT_TRUE(child);
  ASSERT_TRUE(page.main()->loader()->load(ResourceRequest(KURL("brevel:/plain.html"))));
  EXPECT_EQ(page.main()->tree()->childCount(), 0u);
  // The blank page: an empty document the hook is never asked for.
  g_asked.clear();
  // This URL is not in the table, so if the hook were asked the load would fail and the error
  // check below would show it.
  EXPECT_TRUE(page.main()->loader()->load(ResourceRequest(KURL("about:blank"))));
  EXPECT_TRUE(g_asked.empty());
  EXPECT_TRUE(page.main()->loader()->loadError().isNull());
  EXPECT_EQ(bodyText(page.main()), "");
  // A frame still held elsewhere is detached: no parent, no owner.
  EXPECT_EQ(child->tree()->parent(), nullptr);
  EXPECT_EQ(child->ownerElement(), nullptr);
}

}  // namespace
}  // namespace childframe_test
