// The engine services the viewer library relies on, walked as one list:
// each entry drives the operation with the effect the library needs.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/ThreadTimers.h"
#include "platform/webengine/WebCoreSystemInterface.h"
#include "platform/webengine/WebKitExtension.h"

namespace {

using namespace WebCore;
using paint_test::ImageHost;
using paint_test::PicturePage;

TEST(EngineServices, PageAndFrame) {
  InitWebCoreSystemInterface();  // does nothing, any number of times
  InitWebCoreSystemInterface();
  PicturePage page("<p>x</p>", "text/html", 600, 800);
  Frame* frame = page.frame();
  ASSERT_EQ(frame->page()->mainFrame(), frame);
  frame->page()->setDefersLoading(false);
  EXPECT_FALSE(frame->page()->defersLoading());
  Settings* settings = frame->page()->settings();
  settings->setLoadsImagesAutomatically(true);
  settings->setJavaScriptEnabled(true);
  settings->setJavaScriptCanOpenWindowsAutomatically(false);
  settings->setPluginsEnabled(false);
  settings->setOfflineWebApplicationCacheEnabled(true);
  settings->setDefaultFontSize(18);
  settings->setDefaultFixedFontSize(14);
  settings->setStandardFontFamily("DejaVu Serif");
  settings->setReaderMode(true);
  settings->setFixedLayout(true);
  EXPECT_TRUE(settings->readerMode());
  EXPECT_TRUE(settings->isFixedLayoutMode());
  // The size goes into the settings after the page has been built, and the document still answers
  // 18, so it takes the value from the settings rather than from a copy made at construction.
  EXPECT_EQ(page.document()->defaultFontSize(), 18);
  // These sizes are kept apart from the view's own: after 560 is stored here, the view still
  // reports the width of 600 that the page was built with.
  frame->setPageWidth(560);
  frame->setPageHeight(760);
  EXPECT_EQ(frame->pageWidth(), 560);
  EXPECT_EQ(frame->pageHeight(), 760);
  EXPECT_EQ(frame->view()->width(), 600);  // the frame view: one column's size
}

TEST(EngineServices, DocumentAdditions) {
  PicturePage page("", "text/html");
  Document* document = page.document();
  // The count has to be in place before any bytes are written, because element locations are
  // offset by it. The p tag opens at byte 0 of the text, so its x is 1000 + 0.
  document->setStartCount(1000);
  ASSERT_TRUE(document->writeUTF8("<p id=a>text</p>"));
  document->finishParsing();
  Element* p = document->getElementById(u"a");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->location().x, 1000);  // byte locations from the start count
  EXPECT_GT(p->location().y, 1000);
  document->setLanguageOptions(nullptr);
  EXPECT_EQ(document->languageOptions(), nullptr);
  EXPECT_EQ(document->firstPartyForCookies().string(), "resourceprovider://7e");
  // The document hook is made by the "DocumentHelper" provider; without
  // one there is none, and the base hook's self() is the hook.
  DocumentHelper base;
  EXPECT_EQ(base.self(), &base);
}

TEST(EngineServices, DocumentAccess) {
  PicturePage page("<body><div id=d style='color:red'><b>x</b></div><b>y</b>", "text/html");
  Document* document = page.document();
  ASSERT_TRUE(document->body());
  // One b sits inside the div and one follows it. Replacing the div's content below drops the
  // first, which is why the later count finds a single b.
  EXPECT_EQ(document->getElementsByTagName(u"b").size(), 2u);
  Element* div = document->getElementById(u"d");
  ASSERT_TRUE(div);
  EXPECT_EQ(WebCore::toUTF8(div->innerHTML()), "<b>x</b>");
  ExceptionCode ec = 0;
  ASSERT_TRUE(div->setInnerHTML(u"<i>z</i>", ec));
  int elements = 0;
  // The walk starts at the document itself, which is a node but not an element, so it adds 0, as
  // do the text nodes. The parser supplies html and head, which the markup leaves out.
  for (Node* n = document; n; n = n->traverseNextNode()) elements += n->isElementNode();
  EXPECT_EQ(elements, 6);  // html head body div i b
  // Inline styles by property id, for the properties the library moves.
  CSSStyleDeclaration* style = div->style();
  for (CSSPropertyID id : {CSSPropertyDisplay, CSSPropertyPosition, CSSPropertyRight,
                           CSSPropertyLeft, CSSPropertyBottom, CSSPropertyTop}) {
    // Each property needs a value from its own grammar to be stored: 3px suits the four offsets
    // but is no valid display or position.
    const std::u16string value = id == CSSPropertyDisplay    ? u"none"
                                 : id == CSSPropertyPosition ? u"relative"
                                                             : u"3px";
    style->setProperty(id, value, u"", ec);
    EXPECT_EQ(style->getPropertyValue(id), value) << id;
    int removed = 0;
    style->removeProperty(id, removed);
    EXPECT_TRUE(style->getPropertyValue(id).empty()) << id;
  }
  // The colour came from the style attribute, so it shows that setting and removing the six other
  // properties leaves existing declarations alone.
  EXPECT_EQ(WebCore::toUTF8(style->getPropertyValue(CSSPropertyColor)), "red");
}

TEST(EngineServices, LayoutAndPaint) {
  PicturePage page("<p>x</p>", "text/html", 600, 800);
  EXPECT_EQ(page.frame()->view()->height(), 800);
  auto bitmap = paint_test::whiteBitmap(4, 4);
  bitmap->context()->translate(2, 0);
  // With the origin moved by 2, the rectangle covers columns 2 and 3 of the 4 by 4 bitmap, so
  // column 0 stays white.
  bitmap->context()->fillRect(IntRect{0, 0, 2, 4}, Color(paint_test::colors::kRed));
  EXPECT_EQ(bitmap->pixelAt(0, 0), paint_test::colors::kWhite);
  EXPECT_EQ(bitmap->pixelAt(3, 3), paint_test::colors::kRed);
  // The view lays out, then paints under the context's translation.
  FrameView* view = page.frame()->view();
  view->updateLayoutAndStyleIfNeededRecursive();
  EXPECT_FALSE(view->layoutPending());
  ASSERT_TRUE(view->renderView());
  // The zero margin matters: a default body margin would push the 4px high div out of this 4 by 4
  // view. Painted at an offset of 4, the page fills pixels 4 to 7 in both directions.
  PicturePage red("<body style='margin:0'><div style='height:4px;background:red'></div>",
                  "text/html", 4, 4);
  auto painted = paint_test::whiteBitmap(8, 8);
  painted->context()->translate(4, 4);
  red.frame()->view()->paint(painted->context(), IntRect{0, 0, 4, 4});
  EXPECT_EQ(painted->pixelAt(1, 1), paint_test::colors::kWhite);
  EXPECT_EQ(painted->pixelAt(5, 5), paint_test::colors::kRed);
}

TEST(EngineServices, Scripts) {
  PicturePage page("<p id=a>x</p>", "text/html");
  page.frame()->page()->settings()->setJavaScriptEnabled(true);
  ScriptValue value = page.frame()->script()->executeScript(u"document.getElementById('a').id");
  EXPECT_EQ(WebCore::toUTF8(value.toString()), "a");
  // A script that throws comes back to the caller as a result without a value.
  EXPECT_TRUE(page.frame()->script()->executeScript(u"throw 1").hasNoValue());
  GCController::garbageCollectNow();
}

TEST(EngineServices, TimersFireUntilNoneIsLeft) {
  int fired = 0;
  // Declared before the timer that starts it, since that timer's callback captures it by
  // reference.
  Timer second([&] { ++fired; });
  Timer first([&] {
    ++fired;
    second.startOneShot(0);
  });
  // Starting one timer is enough: its callback queues the other while the first is firing, so a
  // flush must ask again after each round whether timers remain.
  first.startOneShot(0);
  // The library flushes: fire until the thread has no timer left.
  for (int round = 0; round < 10 && !ThreadTimers::current().empty(); ++round)
    ThreadTimers::sharedTimerFired();
  EXPECT_EQ(fired, 2);
  // The loop gives up after ten rounds, so a timer that kept rearming itself would fail here
  // instead of hanging the test.
  EXPECT_TRUE(ThreadTimers::current().empty());
}

struct Counting : CachedResourceClient {
  int finished = 0;
  void notifyFinished(CachedResource*) override { ++finished; }
};

TEST(EngineServices, ResourcesLiveWhileTheyHaveClients) {
  ImageHost host({{"brevel:/book/a.png", paint_test::solidPNG(1, 1, 0), "image/png"}});
  // With caching on, the cache itself could keep the resource, and the null lookup at the end
  // would say nothing about clients.
  ASSERT_TRUE(MemoryCache::shared()->disabled());
  Counting client;
  CachedResource* kept = nullptr;
  {
    PicturePage page("<img src=a.png>", "text/html", 0, 0, "brevel:/book/c.html");
    const auto& listed = page.document()->cachedResourceLoader()->allCachedResources();
    ASSERT_EQ(listed.size(), 1u);
    // A borrowed pointer, owned by the loader's list. It outlives the page because the client is
    // registered before the scope closes.
    kept = listed.begin()->second.get();
    kept->addClient(&client);
    EXPECT_EQ(client.finished, 1);  // already loaded: told at once
  }
  // The document went; the client keeps the resource alive.
  EXPECT_EQ(MemoryCache::shared()->resourceForURL("brevel:/book/a.png"), kept);
  // This drops the last client, so kept must not be dereferenced from here on.
  kept->removeClient(&client);
  EXPECT_EQ(MemoryCache::shared()->resourceForURL("brevel:/book/a.png"), nullptr);
  EXPECT_EQ(ImageHost::seen().size(), 1u);  // answered through the custom URL hook
}

TEST(EngineServices, Fonts) {
  FontCache& cache = FontCache::singleton();
  FontDescription description;
  // The family must be one that is not installed, or the search would end before it reaches the
  // fallback face.
  description.families = {FontFamilyName{u"No Such Family", false}};
  description.size = 16;
  auto familyOf = [&] {
    const Font font(description);
    PangoFontDescription* d = pango_font_describe(font.primaryFont()->platformData().font());
    // Pango owns the returned name, so it is copied into a string before the description is freed.
    const std::string family = pango_font_description_get_family(d);
    pango_font_description_free(d);
    return family;
  };
  // invalidate forgets every font: a font resolved before resolves anew.
  const unsigned generation = cache.generation();
  cache.invalidate();
  EXPECT_NE(cache.generation(), generation);
  // The fallback face is tried after the style's own families.
  cache.setDefaultFallbackFontFace("IPAMincho");
  EXPECT_EQ(familyOf(), "IPAMincho");
  cache.setDefaultFallbackFontFace("DejaVu Serif");
  // The same description has already resolved to IPAMincho, so the new fallback shows once that
  // result is forgotten.
  cache.invalidate();
  EXPECT_EQ(familyOf(), "DejaVu Serif");
  // The cache is shared by the whole process, so the fallback chosen here, and fonts resolved with
  // it, must not carry over into later tests.
  cache.setDefaultFallbackFontFace("");
  cache.invalidate();
}

TEST(EngineServices, ExtensionRegistry) {
  WebKitExtensionRegistry* registry = WebKitExtensionRegistry::Instance();
  ASSERT_TRUE(registry);
  // With no "DocumentHelper" provider registered, documents get no hook.
  PicturePage page("<p>x</p>", "text/html");
  // The registry is shared too, so the check applies just when no provider has been registered by
  // other code in the process.
  if (!registry->GetProvider("DocumentHelper")) {
    EXPECT_EQ(page.document()->documentHelper(), nullptr);
  }
}

}  // namespace
