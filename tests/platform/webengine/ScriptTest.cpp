// Scripts: values, errors that leave the document usable, the heap cap, the
// scripting setting, the binding's objects and the host's functions.
#include <gtest/gtest.h>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/EmptyFrameLoaderClient.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"

namespace {

using namespace WebCore;
using webengine_test::byId;
using webengine_test::parse;
using webengine_test::utf8;

// Many expected values are counted from this markup: one style sheet with two rules, two
// paragraphs as the only children of body, and one image inside the second. Note that b is the
// class of the first paragraph and the id of the second. Changing anything here means recounting
// in the tests that use it.
const char kPage[] =
    "<!DOCTYPE html><html><head><style>p { color: red; font-size: 20px } .b { margin: 1em }"
    "</style></head><body><p id=a class=b>one</p><p id=b>two <img src=x.png></p></body></html>";

// A script and the text of its value ("<none>" for no value).
struct ScriptCase {
  const char* script;
  const char* value;
};

std::string run(ScriptController& controller, const char* script) {
  const ScriptValue value = controller.executeScript(fromUTF8(script));
  return value.hasNoValue() ? std::string("<none>") : utf8(value.toString());
}

TEST(Script, ValuesOfTheBinding) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // The cases share one controller, so globals set by one are still there for the next. Lengths
  // come out computed: the 1em margin of .b on #a is taken from the 20px font size that the p rule
  // sets, so margin-top and marginLeft read 20px, while body keeps the default 16px.
  const ScriptCase cases[] = {
      {"1 + 2", "3"},
      {"'a' + 'b'", "ab"},
      {"undefined", "<none>"},
      {"null", "null"},
      {"document.body.nodeName", "BODY"},
      {"document.getElementById('a').textContent", "one"},
      {"document.getElementById('none')", "null"},
      {"document.querySelectorAll('p.b, #b').length", "2"},
      {"document.querySelector('p + p').id", "b"},
      {"document.getElementsByTagName('head')[0].childNodes.length", "1"},
      {"document.images.length + ':' + document.images[0].getAttribute('src')", "1:x.png"},
      {"document.styleSheets.length + ':' + document.styleSheets[0].cssRules.length", "1:2"},
      {"document.styleSheets[0].cssRules[1].selectorText", ".b"},
      {"document.styleSheets[0].cssRules[0].style.getPropertyValue('color')", "red"},
      {"getComputedStyle(document.getElementById('a')).getPropertyValue('margin-top')", "20px"},
      {"document.defaultView.getComputedStyle(document.body, '').getPropertyCSSValue('font-size')"
       ".getFloatValue(CSSPrimitiveValue.CSS_PX)",
       "16"},
      {"getComputedStyle(document.getElementById('a')).marginLeft", "20px"},
      {"getMatchedCSSRules(document.getElementById('a')).length", "2"},
      {"getMatchedCSSRules(document.getElementById('a'))[1].cssText", ".b { margin: 1em; }"},
      {"window.innerWidth + 'x' + window.innerHeight + ' ' + screen.width", "800x600 800"},
      {"document.documentElement.scrollWidth", "0"},
      {"var i = new Image(); i.onload = function() { this.title = 'loaded'; }; i.nodeName", "IMG"},
      {"document.getElementById('b').outerHTML", "<p id=\"b\">two <img src=\"x.png\"></p>"},
      // Characters beyond the BMP, written out or as escaped surrogates.
      {"'\xf0\x9f\x98\x80' + '\\ud83d\\ude01'", "\xf0\x9f\x98\x80\xf0\x9f\x98\x81"},
      {"document.body.title = '\\ud83d\\ude02'; document.body.getAttribute('title')",
       "\xf0\x9f\x98\x82"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(run(controller, c.script), c.value) << c.script;
}

// A node reads as the same object each time while a script holds it, so
// comparisons and properties a script set on it hold; once no script holds
// it, it may be read as a new object.
TEST(Script, ANodeIsOneObjectWhileAScriptHoldsIt) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // Order matters here: the global a set by the second case is used by later ones until the last
  // case clears it. In the walk up from the image, the first step reaches the paragraph and the
  // second the body, hence 2.
  const ScriptCase cases[] = {
      {"document.body === document.body", "true"},
      {"var a = document.getElementById('a'); a === document.querySelector('p.b')", "true"},
      {"a.parentNode === document.body && document.body.firstChild === a", "true"},
      {"a.nextSibling.previousSibling === a && a !== a.nextSibling", "true"},
      {"document.images[0] === document.getElementsByTagName('img')[0]", "true"},
      {"document.getElementById('a') === document.getElementById('b')", "false"},
      {"a.ownerDocument === document && document.documentElement.parentNode === document", "true"},
      {"a.note = 'kept'; Duktape.gc(); document.getElementById('a').note", "kept"},
      // Walking up to the body by comparison, as book scripts do.
      {"var n = document.images[0], up = 0; while (n !== document.body) { n = n.parentNode; ++up; }"
       " up",
       "2"},
      // A node made and dropped: its wrapper is forgotten with it, so a node
      // made later, perhaps where it lay, gets a wrapper of its own.
      {"(function() { var d = document.createElement('div'); d.id = 'x'; d.note = 1; })();"
       " Duktape.gc(); document.createElement('div').note",
       "<none>"},
      {"a = null; Duktape.gc(); document.getElementById('a').textContent", "one"},
  };
  for (const ScriptCase& c : cases) {
    EXPECT_EQ(run(controller, c.script), c.value) << c.script;
    // Collecting after each case checks that a wrapper held only through a script global survives,
    // and that dropping others does no harm to the next case.
    controller.collectGarbage();
  }
  // Once removed, #b is out of the tree and the script's global is what still refers to it. Its
  // note property must outlast the collection and be found again through getElementById after the
  // node is put back.
  EXPECT_EQ(run(controller,
                "var held = document.getElementById('b'); held.note = 2;"
                "held.parentNode.removeChild(held); 'removed'"),
            "removed");
  controller.collectGarbage();
  EXPECT_EQ(run(controller, "document.body.appendChild(held); document.getElementById('b').note"),
            "2");
}

TEST(Script, ChangesReachTheDocumentAndItsStyles) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // The second setProperty for color replaces the whole declaration, priority included, so the
  // text shows green once and without !important.
  EXPECT_EQ(run(controller,
                "var p = document.getElementById('a'); p.style.marginLeft = '5px';"
                "p.style.setProperty('color', 'blue', 'important');"
                "p.style.setProperty('color', 'green');"  // important stays unless replaced
                "p.style.cssText"),
            "margin-left: 5px; color: green;");
  // The style object writes through to the style attribute, so the native side sees the same text
  // that the script read.
  EXPECT_EQ(utf8(byId(*doc, "a")->getAttribute(u"style")), "margin-left: 5px; color: green;");
  // The sheet says red for p; the inline green has to win, which shows that the change also
  // reached the computed style.
  EXPECT_EQ(run(controller, "getComputedStyle(document.getElementById('a')).color"),
            "rgb(0, 128, 0)");
  // removeProperty returns the value it took away, so the first half is the old color and the
  // second half what is left.
  EXPECT_EQ(run(controller,
                "var s = document.getElementById('a').style;"
                "s.removeProperty('color') + '|' + s.cssText"),
            "green|margin-left: 5px;");
  // removeChild hands back the detached node, so its id can still be read even though the lookup
  // that follows no longer finds it in the document.
  EXPECT_EQ(run(controller,
                "var d = document.createElement('div'); d.id = 'n';"
                "d.style.height = '10px'; document.body.appendChild(d);"
                "document.getElementById('n').parentNode.removeChild("
                "document.getElementById('n')).id"),
            "n");
  EXPECT_FALSE(byId(*doc, "n"));
  // The new rule goes in at index 0, ahead of the two from the page. Taking out its only
  // declaration leaves the rule itself in place with an empty body.
  EXPECT_EQ(run(controller,
                "document.styleSheets[0].insertRule('p { color: olive !important }', 0);"
                "document.styleSheets[0].cssRules[0].style.removeProperty('color');"
                "document.styleSheets[0].cssRules[0].cssText"),
            "p { }");
  // With the page's only sheet disabled, the red from the p rule no longer applies and the color
  // falls back to the initial black.
  EXPECT_EQ(run(controller,
                "document.styleSheets[0].disabled = true;"
                "getComputedStyle(document.getElementById('b')).color"),
            "rgb(0, 0, 0)");
  // Setting innerHTML replaces the old children, the text and the image, so the first child is now
  // the parsed b element.
  EXPECT_EQ(run(controller,
                "document.getElementById('b').innerHTML = '<b>x</b>';"
                "document.getElementById('b').firstChild.nodeName"),
            "B");
}

TEST(Script, ErrorsGiveNoValueAndLeaveTheDocumentUsable) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // The sources fail in different ways: thrown values, unknown names, bad arguments, bad selectors
  // and rules, and bad syntax. A source is compiled whole before it runs, so in the one ending in
  // a syntax error not even the statements that remove #a take effect.
  const char* failing[] = {
      "throw new Error('x')",
      "nosuchname.foo",
      "document.body.appendChild(null)",
      "document.body.removeChild(document.createElement('p'))",
      "document.querySelectorAll('p:::')",
      "document.styleSheets[0].insertRule('}{', 0)",
      "document.styleSheets[0].deleteRule(99)",
      "var p = document.getElementById('a'); p.parentNode.removeChild(p); p.style.color = 'red';"
      " syntax error here",
      "getComputedStyle(42)",
  };
  for (const char* script : failing) {
    EXPECT_TRUE(controller.executeScript(fromUTF8(script)).hasNoValue()) << script;
    EXPECT_FALSE(controller.lastError().empty()) << script;
    // A good script has to work straight after each failure. Its success also empties lastError(),
    // so the check for a message in the next round can't be met by an old one.
    EXPECT_EQ(run(controller, "document.getElementById('b').textContent"), "two ") << script;
  }
  EXPECT_EQ(controller.lastError(), "");
}

// A source run again runs anew from its kept compiled code: its effects
// and value are those of this run, its errors this run's too, also after
// more sources than the heap keeps and for a source too long to keep.
TEST(Script, ASourceRunAgainRunsAnew) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // On the first run n is undeclared as a number and counts from 0, giving 1. The global lives on
  // in the heap, so each further run of the same text must give one more; a remembered value would
  // repeat instead.
  const char* counter = "var n = (typeof n == 'number' ? n : 0) + 1; n";
  EXPECT_EQ(run(controller, counter), "1");
  EXPECT_EQ(run(controller, counter), "2");
  // A var at the top level becomes a property of the global object, so this.g is 7 and, with n at
  // 2, the sum is 9.
  EXPECT_EQ(run(controller, "var g = 7; this.g + n"), "9");
  // The same source twice must change the document twice, adding one exclamation mark per run.
  EXPECT_EQ(run(controller, "document.getElementById('a').textContent += '!'"), "one!");
  EXPECT_EQ(run(controller, "document.getElementById('a').textContent += '!'"), "one!!");
  // This many distinct sources is more than twice what is kept, enough to push the counter's
  // compiled code out.
  for (unsigned i = 0; i < 2 * kMaxCompiledScripts + 3; ++i)
    EXPECT_EQ(run(controller, ("'s' + " + std::to_string(i)).c_str()), "s" + std::to_string(i));
  // The counter goes on from 2 to 3: forgetting compiled code must not touch the globals it made.
  EXPECT_EQ(run(controller, counter), "3");
  // One source does not compile and the other compiles but throws when run. Both are run twice so
  // that the repeated run is seen to report its own error as the first one did, not the error of
  // the script in between.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(run(controller, "n +"), "<none>");
    EXPECT_NE(controller.lastError().find("SyntaxError"), std::string::npos)
        << controller.lastError();
    EXPECT_EQ(run(controller, "nosuchname"), "<none>");
    EXPECT_NE(controller.lastError().find("ReferenceError"), std::string::npos)
        << controller.lastError();
  }
  // The padding inside the comment alone is as long as the limit, so the whole source is over it,
  // while its value is still just the count in m.
  const std::string longer = std::string("var m = (typeof m == 'number' ? m : 0) + 1; m /*") +
                             std::string(kMaxCompiledScriptBytes, 'x') + "*/";
  EXPECT_EQ(run(controller, longer.c_str()), "1");
  EXPECT_EQ(run(controller, longer.c_str()), "2");
  EXPECT_EQ(run(controller, counter), "4");
}

TEST(Script, HeapCapTurnsARunawayAllocationIntoAnError) {
  RefPtr<Document> doc = parse(kPage);
  ScriptController controller(doc.get());
  // A new controller starts with the full cap; the test then lowers it, so this has to be read
  // first.
  EXPECT_EQ(controller.heapLimit(), kMaxScriptHeapBytes);
  // A lower cap of the same kind keeps the test quick.
  controller.setHeapLimit(size_t(4) << 20);
  // The two scripts hit the cap differently. The first doubles one string until a single request
  // is too big; the second keeps adding separate strings of about 10,000 characters, so that
  // roughly 400 of them fill the 4 MiB.
  for (const char* runaway : {"(function() { var a = 'x'; for (;;) a = a + a; })()",
                              "(function() { var list = []; for (;;) list.push(new "
                              "Array(10000).join('y') + list.length); })()"}) {
    EXPECT_TRUE(controller.executeScript(fromUTF8(runaway)).hasNoValue());
    EXPECT_NE(controller.lastError().find("alloc"), std::string::npos) << controller.lastError();
    // The runaway data was held by locals of a function that has ended, so a collection can free
    // it. The heap must then fall below 1 MiB, and an ordinary script must run within the same
    // cap.
    GCController::garbageCollectNow();
    EXPECT_LT(controller.heapBytes(), size_t(1) << 20);
    EXPECT_EQ(run(controller, "document.body.childNodes.length"), "2");
  }
}

// The other tests build a controller directly on a document; here it is the frame's own, which
// obeys the setting of the frame's page.
TEST(Script, ScriptingSettingGatesFrameScripts) {
  PageClients clients;
  Page page(clients);
  RefPtr<Frame> frame = Frame::create(&page, nullptr, nullptr);
  RefPtr<Document> doc = Document::create(frame.get());
  frame->setDocument(doc);
  (void)doc->writeUTF8(kPage);
  doc->finishParsing();
  ScriptController* controller = frame->script();
  page.settings()->setJavaScriptEnabled(false);
  // Both the value and the effect are checked, because a script that ran and merely had its result
  // dropped would still have set the id.
  EXPECT_TRUE(controller->executeScript(u"document.body.id = 'x'; 1").hasNoValue());
  EXPECT_FALSE(doc->body()->hasAttribute(u"id"));
  // The setting is looked at anew for each script: the same controller runs scripts again as soon
  // as it is turned on.
  page.settings()->setJavaScriptEnabled(true);
  EXPECT_EQ(utf8(controller->executeScript(u"document.body.id = 'x'; 2", true).toString()), "2");
  EXPECT_EQ(utf8(doc->body()->getAttribute(u"id")), "x");
}

TEST(Script, HostFunctionsAndBookScriptsNeverRun) {
  // The page offers three places for code of its own to run: a load handler on body, a script
  // element and an error handler on an image. If one of them ran, it would leave "ran" in an id or
  // in the title.
  RefPtr<Document> doc = parse(
      "<!DOCTYPE html><body onload=\"document.body.id='ran'\"><script>document.title='ran'"
      "</script><img id=i src=missing.png onerror=\"this.id='ran'\"></body>");
  ScriptController controller(doc.get());
  std::vector<std::string> seen;
  controller.registerNativeFunction("hostEcho", [&](const std::vector<String>& args) {
    for (const String& a : args) seen.push_back(utf8(a));
    return std::optional<String>(u"echo:" + (args.empty() ? String() : args[0]));
  });
  // Arguments reach the host function as text, so the number 2 arrives as "2" and null as "null".
  // The text it returns becomes the value of the call.
  EXPECT_EQ(run(controller, "hostEcho('a', 2, null)"), "echo:a");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "2", "null"}));
  // The body has no id, so its half is empty, and the image still has the id from the markup.
  EXPECT_EQ(run(controller, "document.body.id + '|' + document.getElementById('i').id"), "|i");
  GCController::garbageCollectNow();
}

TEST(Script, ImagesLoadThroughTheHookAndCallOnload) {
  // The hook belongs to the shared manager and is used for later loads in the process, so the test
  // takes it out again at its end. It reports response, data and finish before it returns, which
  // means that the load is over by the time a script's assignment to src is done.
  ResourceHandleManager::sharedInstance()->setParseCustomUrl([](ResourceHandle* handle) {
    ResourceHandleClient* client = handle->client();
    // URLs arrive resolved against the document's own: pic.png on brevel:/page.html is asked for
    // as brevel:/pic.png. Other URLs fail.
    if (handle->firstRequest().url().string() != "brevel:/pic.png") {
      client->didFail(handle, ResourceError("test", 1, "", "missing"));
      return false;
    }
    client->didReceiveResponse(handle, ResourceResponse());
    client->didReceiveData(handle, "PNG", 3, 0);
    client->didFinishLoading(handle, 0);
    return true;
  });
  RefPtr<Document> doc = Document::create(nullptr, KURL("brevel:/page.html"));
  (void)doc->writeUTF8("<!DOCTYPE html><body></body>");
  doc->finishParsing();
  ScriptController controller(doc.get());
  // Each handler is set before src, as the load ends during that assignment. The handler named
  // onLoad is called as well, while that of the failed image is not, so its title stays empty. A
  // rotation by -90 degrees has cosine 0 and sine -1, hence matrix(0, -1, 1, 0, 0, 0).
  EXPECT_EQ(run(controller,
                "var d = document.createElement('DIV'); d.style.overflow = 'hidden';"
                "d.style.position = 'absolute'; d.style.top = '40px'; d.style.zoom = '1.5';"
                "var img = new Image(); img.onLoad = function() { img.title = 'loaded'; };"
                "img.style.zIndex = '5'; img.style.WebkitTransform = 'rotate(-90deg)';"
                "img.src = 'pic.png'; d.appendChild(img); document.body.appendChild(d);"
                "var bad = new Image(); bad.onload = function() { bad.title = 'no'; };"
                "bad.src = 'gone.png'; img.title + '|' + bad.title + '|' +"
                "getComputedStyle(img).transform + '|' + getComputedStyle(d).zoom"),
            "loaded||matrix(0, -1, 1, 0, 0, 0)|1.5");
  // WebkitTransform is written out under its standard name, and title comes after src because the
  // load handler set it. The failed image was never appended, so it does not appear.
  EXPECT_EQ(utf8(doc->body()->innerHTML()),
            "<div style=\"overflow: hidden; position: absolute; top: 40px; zoom: 1.5;\"><img "
            "style=\"z-index: 5; transform: rotate(-90deg);\" src=\"pic.png\" "
            "title=\"loaded\"></div>");
  // Clearing the hook keeps it from answering loads of the tests that run after this one.
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

// naturalWidth and naturalHeight give the picture's own size once it has
// loaded, whatever the attributes or the CSS say; 0 while it loads, when
// it has no source and when it is broken.
TEST(Script, NaturalSizeIsThePicturesOwnOnceLoaded) {
  // A PNG header of 40 x 30 is all the size reader needs.
  static const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e\x08\x02\0\0",
                                28);
  // The hook captures nothing and can name kPng only because that is static. The header contains
  // zero bytes, so its length is given explicitly; built from the literal alone, the string would
  // stop at the first of them.
  ResourceHandleManager::sharedInstance()->setParseCustomUrl([](ResourceHandle* handle) {
    ResourceHandleClient* client = handle->client();
    const std::string url = handle->firstRequest().url().string();
    // Returning without a call to the client leaves the image in its loading state for the rest of
    // the test.
    if (url == "brevel:/slow.png") return true;  // never finishes: still loading
    if (url != "brevel:/natural.png" && url != "brevel:/junk.png") {
      client->didFail(handle, ResourceError("test", 1, "", "missing"));
      return false;
    }
    // There are two ways to be broken: gone.png fails to arrive, while junk.png arrives in full
    // but is no picture. The conditional makes a temporary string, which the reference keeps alive
    // until the hook returns.
    const std::string& bytes = url == "brevel:/natural.png" ? kPng : std::string("not a picture");
    client->didReceiveResponse(handle, ResourceResponse());
    client->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
    client->didFinishLoading(handle, 0);
    return true;
  });
  RefPtr<Document> doc = Document::create(nullptr, KURL("brevel:/page.html"));
  (void)doc->writeUTF8(
      "<!DOCTYPE html><body><img id=plain src=natural.png>"
      "<img id=attrs src=natural.png width=100 height=7>"
      "<img id=css src=natural.png style='width:200px;height:5em'>"
      "<img id=broken src=gone.png width=50 height=60>"
      "<img id=junk src=junk.png width=50 height=60>"
      "<img id=loading src=slow.png width=50 height=60>"
      "<img id=nosrc width=50 height=60><img id=empty src='' width=50></body>");
  doc->finishParsing();
  ScriptController controller(doc.get());
  struct Case {
    const char* id;
    const char* size;
  } cases[] = {
      {"plain", "40x30"}, {"attrs", "40x30"}, {"css", "40x30"}, {"broken", "0x0"},
      {"junk", "0x0"},    {"loading", "0x0"}, {"nosrc", "0x0"}, {"empty", "0x0"},
  };
  // The images with attributes or CSS sizes must give 40x30 like the plain one, and the ones
  // without a usable picture must give 0x0 even where width and height are set.
  for (const Case& c : cases) {
    const std::string script = std::string("var e = document.getElementById('") + c.id +
                               "'); e.naturalWidth + 'x' + e.naturalHeight";
    EXPECT_EQ(run(controller, script.c_str()), c.size) << c.id;
  }
  // The attributes themselves still read through width and height.
  EXPECT_EQ(run(controller, "var a = document.getElementById('attrs'); a.width + 'x' + a.height"),
            "100x7");
  // A picture given to a script-made image counts once its source is set.
  EXPECT_EQ(
      run(controller,
          "var i = new Image(); var before = i.naturalWidth; i.width = 9; i.src = 'natural.png';"
          "before + '|' + i.naturalWidth + 'x' + i.naturalHeight"),
      "0|40x30");
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

// A script-made image whose URL an earlier document asked for: a picture
// that loaded is shared without asking the host again; one whose load
// failed is asked for again, so the image gets its size and its onload as
// a fresh fetch would, whether the earlier document is still open or not.
TEST(Script, ImagesAnEarlierDocumentAskedForLoadAsAFreshFetch) {
  static const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e\x08\x02\0\0",
                                28);
  // These are static so that the hook, which captures nothing, can reach them. They keep their
  // values from case to case, so each round sets both again.
  static bool serving;
  static int asked;
  ResourceHandleManager::sharedInstance()->setParseCustomUrl([](ResourceHandle* handle) {
    ResourceHandleClient* client = handle->client();
    // Failed requests count too, which is how a second try for the same URL becomes visible.
    ++asked;
    if (!serving) {
      client->didFail(handle, ResourceError("test", 1, "", "not yet"));
      return false;
    }
    client->didReceiveResponse(handle, ResourceResponse());
    client->didReceiveData(handle, kPng.data(), static_cast<int>(kPng.size()), 0);
    client->didFinishLoading(handle, 0);
    return true;
  });
  // Each case has a picture name of its own; with a shared name, one loaded in an earlier case
  // could answer for a later one and spoil the count.
  struct Case {
    const char* picture;
    bool servedFirst, firstStaysOpen;
    int asks;  // of the host, by both documents
  } cases[] = {
      {"a.png", true, true, 1},
      {"b.png", true, false, 1},
      {"c.png", false, true, 2},
      {"d.png", false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    asked = 0;
    serving = c.servedFirst;
    RefPtr<Document> first = Document::create(nullptr, KURL("brevel:/one.html"));
    (void)first->writeUTF8(std::string("<!DOCTYPE html><body><img src=") + c.picture + ">");
    first->finishParsing();
    // Giving up the test's reference stands for closing the first document before the second asks
    // for the picture.
    if (!c.firstStaysOpen) first = RefPtr<Document>();
    // From here on the host can deliver. For c.png the first document's request fails and counts
    // 1, and the second document's succeeds and counts 2; for a.png the second document shares the
    // loaded picture and the count stays 1.
    serving = true;
    RefPtr<Document> doc = Document::create(nullptr, KURL("brevel:/two.html"));
    (void)doc->writeUTF8("<!DOCTYPE html><body></body>");
    doc->finishParsing();
    ScriptController controller(doc.get());
    const std::string script = std::string(
                                   "var i = new Image(), loaded = 'no';"
                                   "i.onload = function() { loaded = 'yes'; }; i.src = '") +
                               c.picture +
                               "'; loaded + ' ' + i.naturalWidth + 'x' + i.naturalHeight";
    // The script reads its flag right after setting src, so onload must have been called by then,
    // for a shared picture just as for one newly fetched.
    EXPECT_EQ(run(controller, script.c_str()), "yes 40x30");
    EXPECT_EQ(asked, c.asks);
    // An open first document is asked last, after the second has its picture: if its own load
    // failed it still reads 0x0, although the same URL has loaded since.
    if (first) {
      ScriptController earlier(first.get());
      const std::string again =
          std::string("var e = document.images[0]; e.naturalWidth + 'x' + e.naturalHeight");
      EXPECT_EQ(run(earlier, again.c_str()), c.servedFirst ? "40x30" : "0x0")
          << "the earlier document keeps its own answer";
    }
  }
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

// Computed widths and heights of rendered boxes are their used sizes, as
// the reference browser gives them; scripts that fit pictures to the page
// read them.
// A frame of a 600 x 800 view with scripting on, showing markup.
struct ScriptPage {
  // The page is given a pointer to chrome and the frame one to loader. Members are destroyed in
  // reverse order, so declaring these two first lets them outlive the page.
  EmptyChromeClient chrome;
  EmptyFrameLoaderClient loader;
  std::unique_ptr<Page> page;
  // A plain pointer that owns nothing: the reference returned by create() ends with its statement,
  // so the frame depends on being held elsewhere until it is detached.
  Frame* frame = nullptr;
  explicit ScriptPage(const std::string& markup) {
    PageClients clients;
    clients.chromeClient = &chrome;
    page = std::make_unique<Page>(clients);
    // Frames run scripts only with this setting on, and the tests go through the frame's own
    // controller.
    page->settings()->setJavaScriptEnabled(true);
    frame = Frame::create(page.get(), nullptr, &loader).get();
    // Expected sizes in the tests below follow from this width: 600 less the body's margins of 8
    // on both sides leaves 584.
    frame->createView(600, 800, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    frame->loader()->init();
    DocumentWriter* writer = frame->loader()->writer();
    // The type is set before begin() so that the bytes are taken as HTML, and end() closes the
    // document before the tests query it.
    writer->setMIMEType("text/html");
    writer->begin(KURL("brevel:/sizes.html"));
    writer->addData(markup.data(), markup.size());
    writer->end();
  }
  // The body of a destructor runs before members are destroyed, so the frame is detached while the
  // page and both clients still exist.
  ~ScriptPage() { frame->loader()->detachFromParent(); }
  // The leading :: is needed, since a plain run here would find this member and not the helper at
  // the top.
  std::string run(const char* script) { return ::run(*frame->script(), script); }
};

TEST(Script, ComputedSizesOfRenderedBoxesAreTheirUsedSizes) {
  const std::string markup =
      "<!DOCTYPE html><body style='margin:8px'>"
      "<div id=auto style='padding:5px 7px;border:2px solid;line-height:20px'>x</div>"
      "<div id=fixed style='width:100px;height:40px;padding:10px'></div>"
      "<div id=border style='box-sizing:border-box;width:100px;height:40px;padding:10px'></div>"
      "<div id=half style='width:50%'><p style='margin:0;height:30px'></p></div>"
      "<div id=zoomed style='zoom:2;width:60px;height:10px'></div>"
      "<span id=inline style='width:80px'>y</span>"
      "<div id=hidden style='display:none;width:20%'></div></body>";
  // Widths are those of the content unless box-sizing says otherwise: fixed reads 100px without
  // its padding, and border reads 100px with it. Half of the 584 available is 292. The zoomed box
  // reads as written, 60px, not doubled.
  ScriptPage page(markup);
  struct Case {
    const char* id;
    const char* width;
    const char* height;
  } cases[] = {
      {"auto", "566px", "20px"},  // 600 - 16 margins - 14 padding - 4 borders
      {"fixed", "100px", "40px"}, {"border", "100px", "40px"}, {"half", "292px", "30px"},
      {"zoomed", "60px", "10px"}, {"inline", "80px", "auto"},  // no box: the specified value
      {"hidden", "20%", "auto"},
  };
  for (const Case& c : cases) {
    // Width is read through getPropertyValue and height as a property, so both ways into the
    // computed style are covered.
    const std::string query = std::string("var s = getComputedStyle(document.getElementById('") +
                              c.id + "')); s.getPropertyValue('width') + ' ' + s.height";
    EXPECT_EQ(page.run(query.c_str()), std::string(c.width) + " " + c.height) << c.id;
  }
}

// Margins and paddings given as percentages, auto margins and zoomed ones
// read as laid out (Chromium's values of the same page); an inline and an
// element without a box read as specified.
TEST(Script, ComputedMarginsAndPaddingsOfRenderedBoxesAreTheirUsedOnes) {
  ScriptPage page(
      "<!DOCTYPE html><body style='margin:8px'><p id=pct style='margin: 0 5%; padding: 5% 1px'>x"
      "</p><p id=auto style='width: 100px; margin: 0 auto; padding: 1em'>y</p>"
      "<p id=calc style='margin: 2px calc(10% + 1px) 0 0'>z</p>"
      "<div id=zoomed style='zoom: 2; margin: 0 10%'>w</div>"
      "<span id=inline style='margin: 5%'>s</span>"
      "<div id=hidden style='display: none; margin: 5%'></div></body>");
  // Percentages are of the 584px container: 5% is 29.2px. The padding reads 29.1875px, which is
  // 29.2 cut down to a 64th of a pixel (1868/64). For auto, 584 less 100 of width and 32 of
  // padding leaves 452, so 226 a side. For calc, 58.4 and 1 make 59.4. For zoomed, 10% is 58.4,
  // halved by the zoom of 2 to 29.2.
  struct Case {
    const char* id;
    const char* values;  // margin-top, -right, -left, padding-top, -left
  } cases[] = {
      {"pct", "0px 29.2px 29.2px 29.1875px 1px"},
      {"auto", "0px 226px 226px 16px 16px"},
      {"calc", "2px 59.4px 0px 0px 0px"},
      {"zoomed", "0px 29.2px 29.2px 0px 0px"},
      {"inline", "5% 5% 5% 0px 0px"},
      {"hidden", "5% 5% 5% 0px 0px"},
  };
  for (const Case& c : cases) {
    const std::string query =
        std::string("var s = getComputedStyle(document.getElementById('") + c.id +
        "')); [s.marginTop, s.marginRight, s.marginLeft, s.paddingTop, s.paddingLeft].join(' ')";
    EXPECT_EQ(page.run(query.c_str()), c.values) << c.id;
  }
}

// Sizes read between changes follow them: a class that a rule selects, a
// style element's media and type, inline styles, added and removed
// elements, and a run of more attribute changes than the document records
// one by one.
TEST(Script, SizesReadAfterChangesFollowTheChangesAndTheSheets) {
  std::string markup =
      "<!DOCTYPE html><body style='margin:8px'><style id=s media=print>div{width:100px}</style>"
      "<style>.w{width:200px}</style><div id=a></div><div id=b></div>";
  // These paragraphs are for the long run of changes at the end; the steps before it look at the
  // two div elements.
  for (int i = 0; i < 300; ++i) markup += "<p></p>";
  ScriptPage page(markup + "</body>");
  // The steps build on each other. The sheet for print starts out unused, so both boxes fill
  // 584px. Once its media is screen, div gives #a 100px, while #b keeps 200px because a class
  // outranks a tag. A type that is not CSS takes the sheet out again. The last step swaps in a new
  // element with the same id, and lookups must find that one.
  const struct {
    const char* script;
    const char* sizes;
  } steps[] = {
      {"", "584px 584px"},
      {"document.getElementById('b').className = 'w'", "584px 200px"},
      {"document.getElementById('s').setAttribute('media', 'screen')", "100px 200px"},
      {"document.getElementById('s').setAttribute('type', 'text/plain')", "584px 200px"},
      {"document.getElementById('a').style.width = '50px'", "50px 200px"},
      {"var c = document.createElement('div'); c.id = 'a'; c.style.width = '10px';"
       "var old = document.getElementById('a'); old.parentNode.insertBefore(c, old);"
       "old.parentNode.removeChild(old)",
       "10px 200px"},
  };
  const char* const read =
      "var w = function (id) { return getComputedStyle(document.getElementById(id)).width; };"
      "w('a') + ' ' + w('b')";
  for (const auto& step : steps) {
    SCOPED_TRACE(step.script);
    // The first step is empty, so the opening sizes are read before anything changes. Reading
    // after each step means that styles and layout are already worked out when the next change
    // comes and have to be brought up to date.
    page.run(step.script);
    EXPECT_EQ(page.run(read), step.sizes);
  }
  // Paragraph i gets a width of i + 1 pixels and is read at once, so the total is 1 + 2 + ... +
  // 300 = 300 * 301 / 2 = 45150. A read that missed the change just before it would give the old
  // width and upset the sum.
  EXPECT_EQ(page.run("var p = document.getElementsByTagName('p'), total = 0;"
                     "for (var i = 0; i < p.length; i++) {"
                     "  p[i].setAttribute('data-i', String(i)); p[i].style.width = (i + 1) + 'px';"
                     "  total += parseFloat(getComputedStyle(p[i]).width); }"
                     "total"),
            "45150");
}

}  // namespace
