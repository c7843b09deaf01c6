// Attribute changes that leave every style as it was (an inline style that
// computes as before, an attribute the document hook keeps for its own
// bookkeeping) cost no new box tree; every other change, and those whose
// attribute a selector tests, still build one, and the boxes follow them.
#include <gtest/gtest.h>

#include <string>

#include "WebEngineTestSupport.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/WebKitExtension.h"

namespace {

using namespace WebCore;
using webengine_test::byId;
using webengine_test::layOut;

// Compares the name exactly, in lower case. The case below that sets DONE still expects no
// rebuild, so the engine has to lower the name before it asks the hook.
struct BookkeepingHelper : DocumentHelper {
  bool isBookkeepingAttribute(std::u16string_view name) const override { return name == u"done"; }
};
using BookkeepingProvider = WebKitExtensionProvider<DocumentHelper, BookkeepingHelper>;

class StyleNeutralChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process, so it is emptied before the provider goes in
    // and again in TearDown; otherwise the hook would leak into tests that expect none.
    WebKitExtensionRegistry::Release();
    WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(BookkeepingProvider::Instance(),
                                                                   "DocumentHelper");
  }
  void TearDown() override { WebKitExtensionRegistry::Release(); }
};

// The sheet fixes the width at 50px, so another width of #i shows that a case's rule or inline
// style took effect. #h has no box at all.
const char kImages[] =
    "<!DOCTYPE html><style>body { margin: 0 } img { width: 50px; height: 40px }</style>"
    "<div id=d><img id=i><img id=j><img id=h style='display: none'></div>";

TEST_F(StyleNeutralChange, OnlyChangesThatLeaveStylesKeepTheBoxTree) {
  struct Case {
    const char* name;
    const char* sheet;  // added to the page's style
    void (*change)(Document&);
    // Whether the tree generation differs after the next layout.
    bool rebuilt;
    // Not always a sign of the rebuild: width=80 is a presentational hint, which loses to the
    // sheet's 50px, and in the :not() case #i is 30px before and after while #j goes from 30px to
    // 50px.
    int width;  // of #i afterwards
  } cases[] = {
      {"inline style computing as before", "",
       [](Document& d) { byId(d, "i")->setAttribute(u"style", u"zoom: 1 !important"); }, false, 50},
      {"bookkeeping attributes", "",
       [](Document& d) {
         byId(d, "i")->setAttribute(u"done", u"1");
         byId(d, "j")->setAttribute(u"DONE", u"2");
         // Removing the attribute must be as free as setting it.
         byId(d, "i")->removeAttribute(u"done");
       },
       false, 50},
      {"both, on several images", "",
       [](Document& d) {
         for (const char* id : {"i", "j"}) {
           // Restates the sheet's 50px, so the computed style is unchanged.
           byId(d, id)->setAttribute(u"style", u"width: 50px");
           byId(d, id)->setAttribute(u"done", u"1");
         }
       },
       false, 50},
      {"inline style that changes the width", "",
       [](Document& d) { byId(d, "i")->setAttribute(u"style", u"width: 70px"); }, true, 70},
      {"inline style of an element without boxes", "",
       [](Document& d) { byId(d, "h")->setAttribute(u"style", u"display: none; color: red"); },
       true, 50},
      {"an attribute with a meaning", "",
       [](Document& d) { byId(d, "i")->setAttribute(u"width", u"80"); }, true, 50},
      {"a bookkeeping attribute a selector tests", "[done] { width: 90px }",
       [](Document& d) { byId(d, "i")->setAttribute(u"done", u"1"); }, true, 90},
      {"a bookkeeping attribute inside :not()", "img:not([done]) { width: 30px }",
       [](Document& d) { byId(d, "j")->setAttribute(u"done", u"1"); }, true, 30},
      {"an inline style a selector tests", "[style] { width: 60px }",
       [](Document& d) { byId(d, "i")->setAttribute(u"style", u"zoom: 1"); }, true, 60},
      {"then the element leaves the tree", "",
       [](Document& d) {
         Element* j = byId(d, "j");
         // A harmless change is recorded first, and must not hide the removal that follows it.
         j->setAttribute(u"done", u"1");
         ExceptionCode ec = 0;
         j->parentNode()->removeChild(j, ec);
       },
       true, 50},
      {"more changes than the record keeps", "",
       [](Document& d) {
         // Each value differs from the last, so all 300 are real changes. Once the record is full,
         // the engine has to rebuild even though each one alone would be free.
         for (int n = 0; n < 300; ++n)
           byId(d, "i")->setAttribute(u"done", fromUTF8(std::to_string(n)));
       },
       true, 50},
  };
  for (const Case& c : cases) {
    std::string markup = kImages;
    // Placed at the end of the style element, after the img rule.
    markup.insert(markup.find("</style>"), c.sheet);
    webengine_test::LaidOut laid = layOut(markup);
    ASSERT_NE(laid.document->documentHelper(), nullptr);  // as its scripts make it
    // Read just before the change, so that only trees built for it count.
    const unsigned before = laid.view->treeGeneration();
    c.change(*laid.document);
    laid.view->layout();
    EXPECT_EQ(laid.view->treeGeneration() != before, c.rebuilt) << c.name;
    // Checked for kept trees too: skipping a rebuild must not leave stale boxes.
    EXPECT_EQ(laid.rect("i")[2], c.width) << c.name;
    EXPECT_FALSE(laid.view->layoutPending()) << c.name;
  }
}

// Outside the fixture, so no helper is registered: the same change that is free above now costs a
// tree.
TEST(StyleNeutralChangeWithoutHook, NoAttributeIsBookkeeping) {
  WebKitExtensionRegistry::Release();
  webengine_test::LaidOut laid = layOut(kImages);
  const unsigned before = laid.view->treeGeneration();
  byId(*laid.document, "i")->setAttribute(u"done", u"1");
  laid.view->layout();
  EXPECT_NE(laid.view->treeGeneration(), before);
}

}  // namespace
