// Generated content: counters through their resets, sets and increments
// in document order, their scopes and styles, attr() and quotation marks. The texts are
// those Chromium shows for the same pages.
#include <gtest/gtest.h>

#include <string>

#include "WebEngineTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace generated_content_test {
namespace {

using namespace WebCore;

struct Page {
  RefPtr<Document> document;
  std::unique_ptr<FrameView> view;
  explicit Page(const std::string& markup)
      : document(webengine_test::parse(markup)), view(std::make_unique<FrameView>(600, 800)) {
    view->setDocument(document.get());
    view->layout();
  }
  // The text of the boxes the element's ::before and ::after made.
  std::string generated(const char* id) const {
    Element* element = document->getElementById(fromUTF8(id));
    RenderObject* renderer = nullptr;
    for (RenderObject* o = view->renderView(); o && element; o = o->nextInPreOrder())
      if (o->node() == element) renderer = o;
    if (!renderer) return "(no renderer)";
    std::string text;
    for (RenderObject* c = renderer->firstChild(); c; c = c->nextSibling()) {
      if (c->node()) continue;
      for (RenderObject* t = c; t; t = t->nextInPreOrder(c))
        if (t->isText() && !t->node()) text += toUTF8(static_cast<RenderText*>(t)->originalText());
    }
    return text;
  }
};

// Quotation marks of q elements follow the element's language, as
// Chromium takes them (a region's marks before its language's, the English
// ones for a language without marks of its own); quotes given in the style
// hold whatever the language. (Every language had the English marks.)
TEST(GeneratedContent, QuotationMarksFollowTheLanguage) {
  const struct {
    const char* language;
    const char* outer;  // the outer q's ::before and ::after
    const char* inner;
  } cases[] = {
      {"en", "\u201C\u201D", "\u2018\u2019"},    {"fr", "\u00AB\u00BB", "\u00AB\u00BB"},
      {"fr-CA", "\u00AB\u00BB", "\u201C\u201D"}, {"fr-ch", "\u00AB\u00BB", "\u2039\u203A"},
      {"de-AT", "\u201E\u201C", "\u201A\u2018"}, {"ja", "\u300C\u300D", "\u300E\u300F"},
      {"zh", "\u201C\u201D", "\u2018\u2019"},    {"zh-Hant-TW", "\u300C\u300D", "\u300E\u300F"},
      {"ru", "\u00AB\u00BB", "\u201E\u201C"},    {"pl", "\u201E\u201D", "\u00AB\u00BB"},
      {"pt-PT", "\u00AB\u00BB", "\u201C\u201D"}, {"pt-BR", "\u201C\u201D", "\u2018\u2019"},
      {"tlh", "\u201C\u201D", "\u2018\u2019"},
  };
  for (const auto& c : cases) {
    const Page page(std::string("<!DOCTYPE html><html lang=") + c.language +
                    "><body><p><q id=o>a <q id=i>b</q></q></p>");
    EXPECT_EQ(page.generated("o"), c.outer) << c.language;
    EXPECT_EQ(page.generated("i"), c.inner) << c.language;
  }
  const Page given(
      "<!DOCTYPE html><html lang=ja><body><p style=\"quotes:'<' '>'\"><q id=o>a</q></p>");
  EXPECT_EQ(given.generated("o"), "<>");
}

// A close-quote with no quote open shows no mark (it showed the outermost
// closing one); a list marker's content opens and closes quotes for the
// generated content after it; no-open-quote and no-close-quote count
// without a mark. The texts Chromium shows.
TEST(GeneratedContent, QuotesCloseOnlyWhatIsOpen) {
  const Page page(
      "<!DOCTYPE html><body><style>#stray::before{content:close-quote '0'}"
      "#after::before{content:'1' close-quote}li::marker{content:open-quote}"
      "#silent::before{content:no-open-quote '2' close-quote close-quote}</style>"
      "<p id=stray>a</p><li>b</li><p id=after>c</p><p id=silent>d</p></body>");
  EXPECT_EQ(page.generated("stray"), "0");
  EXPECT_EQ(page.generated("after"), "1\u201D");  // the marker's quote closed
  EXPECT_EQ(page.generated("silent"), "2\u201D");
}

TEST(GeneratedContent, CountersFollowTheirScopes) {
  const Page page(
      "<!DOCTYPE html><style>"
      ".x { counter-increment: n } .x::before { content: '[' counter(n) ']' }"
      ".r { counter-reset: n } .r::before { content: '{' counter(n) '}' }"
      ".rx { counter-reset: n; counter-increment: n } .rx::before { content: '<' counter(n) '>' }"
      ".c::before { content: counters(n, '.') }"
      ".s { counter-set: n 10 } .hid { display: none; counter-increment: n 100 }"
      "</style><body>"
      "<p id=a1 class=x></p><p id=a2 class=x></p><p class=hid></p>"
      // A reset inside a div nests: it is not seen by its siblings, which
      // still see the body's counter.
      "<div><p id=b1 class=r></p><p id=b2 class=x></p><p id=b3 class=c></p></div>"
      "<p id=c1 class=x></p>"
      "<div><p id=d1 class=rx></p><p id=d2 class=x></p></div>"
      "<div><span id=e1 class=r></span><span id=e2 class=x></span></div>"
      // A reset beside the counter's creator takes its place.
      "<p id=f1 class=r></p><p id=f2 class=x></p>"
      "<div id=g1 class=r><p id=g2 class=x></p></div><p id=g3 class=x></p>"
      // The set comes after the increment.
      "<p id=h1 class='x s'></p><p id=h2 class=x></p>"
      // A counter first incremented inside a div ends with the div.
      "<div><p id=i1 class=x style='counter-increment: k'></p></div>"
      "<p id=i2 style='counter-increment: k'></p>");
  const struct {
    const char* id;
    const char* text;
  } expected[] = {
      {"a1", "[1]"}, {"a2", "[2]"}, {"b1", "{0}"}, {"b2", "[3]"},  {"b3", "3"},    {"c1", "[4]"},
      {"d1", "<1>"}, {"d2", "[5]"}, {"e1", "{0}"}, {"e2", "[6]"},  {"f1", "{0}"},  {"f2", "[1]"},
      {"g1", "{0}"}, {"g2", "[1]"}, {"g3", "[2]"}, {"h1", "[10]"}, {"h2", "[11]"},
  };
  for (const auto& e : expected) EXPECT_EQ(page.generated(e.id), e.text) << e.id;
}

TEST(GeneratedContent, NestedCountersStylesAndNames) {
  const Page page(
      "<!DOCTYPE html><style>"
      "ol { counter-reset: item; list-style: none } li { counter-increment: item }"
      "li::before { content: counters(item, '.') ') ' }"
      "h2 { counter-increment: chap; counter-reset: sec } h3 { counter-increment: sec }"
      "h2::before { content: 'Chapter ' counter(chap, upper-roman) '. ' }"
      "h3::before { content: counter(chap) '.' counter(sec) ' ' }"
      "h4::before { counter-increment: f; content: 'f' counter(f) }"
      "#st { counter-reset: n 14 }"
      "#st::before { content: counter(n, lower-alpha) '|' counter(n, decimal-leading-zero) '|'"
      " counter(n, UPPER-ROMAN) '|' counter(n, none) '|' counter(n, disc) '|'"
      " counter(n, lower-greek) }"
      "#neg { counter-reset: m -2 } #neg span { counter-increment: m -3 }"
      "#neg span::after { content: '<' counter(m) '>' }"
      "#up { counter-reset: Chap 4 } #up::before { content: counter(Chap) '/' counter(chap) }"
      "#big { counter-reset: b 2147483647 } #big::before { counter-increment: b 5;"
      " content: counter(b) }"
      "a::after { content: ' (' attr(href) attr(missing) ')' }"
      // A style of no known name counts in decimal; malformed counters
      // make the declaration invalid.
      "#odd { counter-reset: n 3 } #odd::before { content: 'x' counter(n, nosuchstyle) }"
      "#bad::before { content: 'kept' } #bad::before { content: 'x' counters(n) }"
      "#bad::before { content: 'x' counter(n, disc, disc) }"
      "#bad::before { content: counters(n, x) } #bad::before { content: counter(n, 'x') }"
      "</style><body>"
      "<ol><li id=l1>a<ol><li id=l11>b</li><li id=l12>c</li></ol></li><li id=l2>d</li></ol>"
      "<h2 id=h2a>A</h2><h3 id=h3a>a</h3><h3 id=h3b>b</h3><h2 id=h2b>B</h2><h3 id=h3c>c</h3>"
      // A counter its ::before creates ends with its element.
      "<h4 id=f1>a</h4><h4 id=f2>b</h4>"
      "<p id=st></p><p id=neg><span id=n1>a</span><span id=n2>b</span></p>"
      "<p id=up></p><p id=big></p><p><a id=link href='notes.html#n1'>link</a></p><p id=odd></p><p "
      "id=bad></p>");
  const struct {
    const char* id;
    const char* text;
  } expected[] = {
      {"l1", "1) "},
      {"l11", "1.1) "},
      {"l12", "1.2) "},
      {"l2", "2) "},
      {"h2a", "Chapter I. "},
      {"h3a", "1.1 "},
      {"h3b", "1.2 "},
      {"h2b", "Chapter II. "},
      {"h3c", "2.1 "},
      {"f1", "f1"},
      {"f2", "f1"},
      {"st", "n|14|XIV||\u2022|\u03be"},
      {"n1", "<-5>"},
      {"n2", "<-8>"},
      {"up", "4/2"},
      {"big", "2147483647"},
      {"link", " (notes.html#n1)"},
      {"odd", "x3"},
      {"bad", "kept"},
  };
  for (const auto& e : expected) EXPECT_EQ(page.generated(e.id), e.text) << e.id;
}

// The list-item counter: each list resets it (an ol to one before its
// start, a reversed one to one after it, or to 1), each li shown as a list
// item steps it (down in a reversed list) unless its own counter
// properties name it; other list items, li elements shown otherwise and
// value attributes leave it. counter(list-item) showed 0 everywhere.
TEST(GeneratedContent, TheListItemCounterFollowsListsAndItems) {
  const Page page(
      "<!DOCTYPE html><style>li::before, div::before { content: counters(list-item, '.') }"
      "</style><body>"
      "<ul><li id=a1>a<li id=a2>b</ul>"
      "<ol start=5><li id=b1>h<ul><li id=b2>i</ul><li id=b3>k</ol>"
      "<ol reversed><li id=c1>e<li id=c2>f<li id=c3>g</ol>"
      "<ol reversed start=10><li id=d1>h<li id=d2>i</ol>"
      "<ol><li id=e1 style='counter-increment: list-item 2 list-item 3'>o"
      "<li id=e2 style='counter-set: list-item 2; counter-increment: list-item 5'>p"
      "<li id=e3 style='counter-increment: c'>q<li id=e4 value=9>r</ol>"
      "<ol style='counter-reset: list-item 20'><li id=f1>x<li id=f2 style='display:block'>y"
      "<li id=f3 style='display:inline'>z</li><p style='display:list-item'>p</p>"
      "<li id=f4>w</ol>"
      "<ol style='counter-reset: c'><li id=g1>p<ol style='counter-reset: c'><li id=g2>q</ol>"
      "<li id=g3>r<li id=g4 style='counter-reset: list-item 4'>v<li id=g5>w</ol>"
      "<div id=h1 style='display:list-item'>d</div></body>");
  const struct {
    const char* id;
    const char* text;
  } expected[] = {
      {"a1", "1"},  {"a2", "2"},   {"b1", "5"},  {"b2", "5.1"}, {"b3", "6"},  {"c1", "0"},
      {"c2", "-1"}, {"c3", "-2"},  {"d1", "10"}, {"d2", "9"},   {"e1", "5"},  {"e2", "2"},
      {"e3", "3"},  {"e4", "4"},   {"f1", "21"}, {"f2", "21"},  {"f3", "21"}, {"f4", "22"},
      {"g1", "1"},  {"g2", "1.1"}, {"g3", "2"},  {"g4", "2.4"}, {"g5", "3"},  {"h1", "3"},
  };
  for (const auto& e : expected) EXPECT_EQ(page.generated(e.id), e.text) << e.id;
}

}  // namespace
}  // namespace generated_content_test
