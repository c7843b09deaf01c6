// Per-element style resolution, the tag-style stack and the version-7
// markup written from a computed style.
#include <gtest/gtest.h>

#include "CssTestSupport.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "converter/css/CSSTagStyle.h"

namespace {

using css_test::u8;
using css_test::utf8;

// A document and an engine holding a sheet.
class Styling : public ::testing::Test {
 protected:
  void load(const std::string& sheet, const std::string& markup, int32_t mode = 0) {
    engine_ = std::make_unique<CSSParser>(mode, nullptr, nullptr);
    css_test::parse_text(*engine_, sheet);
    document_ = std::make_unique<XmlParser>();
    text_ = ParsedString(u8(markup));
    text_.set_cursor(-1);
    document_->parse(text_);
  }
  // The index of the n-th element named name (document order).
  uint32_t element(const char* name, uint32_t n = 0) {
    for (uint32_t i = 1; i < document_->nb_nodes(); ++i) {
      const XmlNode& node = document_->get_node(i);
      if (node.is_element() && utf8(node.text) == name && n-- == 0) return i;
    }
    ADD_FAILURE() << "no element " << name;
    return 0;
  }
  CSSTagStyle* style_of(const char* name, uint32_t n = 0, bool write_back = false) {
    if (!engine_->apply_to_tag(*document_, element(name, n), write_back)) return nullptr;
    return engine_->top_tag_style();
  }
  std::string attribute(const char* name, const char* attribute, uint32_t n = 0) {
    String out;
    if (!document_->find_attribute(element(name, n), String(attribute), out, true)) return "<none>";
    return utf8(out);
  }
  static std::string markup(const CSSTagStyle& s) {
    return utf8(s.markup_before_start) + "|" + utf8(s.markup_after_start) + "|" +
           utf8(s.markup_before_end) + "|" + utf8(s.markup_after_end);
  }

  css_test::MessageLog log_;
  std::unique_ptr<CSSParser> engine_;
  std::unique_ptr<XmlParser> document_;
  ParsedString text_;
};

TEST_F(Styling, ClassBeatsElementAndInlineBeatsRules) {
  load("p { color: red } .note { color: blue } p { font-weight: bold !important }",
       "<body><p class='note'>a</p><p style='color: green; font-weight: "
       "normal'>b</p><p>c</p></body>");
  CSSTagStyle* first = style_of("p", 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(utf8(first->color), "blue");
  CSSTagStyle* second = style_of("p", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(utf8(second->color), "green");
  EXPECT_EQ(second->font_weight, 1);  // !important beats the inline declaration
  EXPECT_EQ(engine_->tag_style_count(), 2u);
}

TEST_F(Styling, LaterClassesGainTwoPerPosition) {
  for (const char* classes : {"a b", "b a"}) {
    load(".a { color: red } .b { color: blue }", std::string("<p class='") + classes + "'>x</p>");
    CSSTagStyle* s = style_of("p");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(utf8(s->color), "blue") << classes;
  }
  // "p.x then .y": .y in the second position wins (CSS would take p.x).
  load("p.x { color: red } .y { color: blue }", "<p class='x y'>x</p>");
  EXPECT_EQ(utf8(style_of("p")->color), "blue");
  // A class without an order number keeps its slot and matches only first.
  load(".b { color: blue } .c { margin-top: 1px }", "<p class='zz\tb  c'>x</p>");
  CSSTagStyle* s = style_of("p");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(utf8(s->color), "blue");
  EXPECT_EQ(utf8(s->margin_top), "1");
}

TEST_F(Styling, NoInheritanceAndNothingPushedWithoutDeclarations) {
  load("div { color: red } em { }", "<div><span>x</span><em>y</em></div>");
  ASSERT_NE(style_of("div"), nullptr);
  EXPECT_FALSE(engine_->apply_to_tag(*document_, element("span"), false));
  EXPECT_FALSE(engine_->apply_to_tag(*document_, element("em"), false));
  EXPECT_EQ(engine_->top_tag_style_for(String("span")), nullptr);
  EXPECT_NE(engine_->top_tag_style_for(String("DIV")), nullptr);
  EXPECT_TRUE(engine_->pop_tag_style());
  EXPECT_FALSE(engine_->pop_tag_style());
}

TEST_F(Styling, LinkPseudoClassNeedsAnHref) {
  load("a:link { color: blue }", "<p><a href='x.html'>1</a><a name='n'>2</a><A HREF='y'>3</A></p>");
  EXPECT_NE(style_of("a", 0), nullptr);
  EXPECT_EQ(style_of("a", 1), nullptr);
  EXPECT_NE(style_of("A", 0), nullptr);
}

TEST_F(Styling, CombinatorsAndAttributeSelectorsMatchNothing) {
  load("div > p { color: red } p[title] { color: blue } div p { margin-top: 1px }",
       "<div><p title='t'>x</p></div>");
  EXPECT_EQ(style_of("p"), nullptr);
  // A descendant selector is kept as its first compound: it styles the div.
  CSSTagStyle* div = style_of("div");
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(utf8(div->margin_top), "1");
}

TEST_F(Styling, DescendantSelectorsDoNotHideTheirFirstCompound) {
  load("div p { display: none; margin-top: 1px } span em, span { display: none }",
       "<div><p>x</p></div><span><em>y</em></span>");
  CSSTagStyle* div = style_of("div");
  ASSERT_NE(div, nullptr);
  EXPECT_NE(div->display, CSSTagStyle::kNone);
  EXPECT_EQ(utf8(div->margin_top), "1");
  EXPECT_FALSE(engine_->is_hidden());
  // The same compound as a selector of its own hides.
  CSSTagStyle* span = style_of("span");
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->display, CSSTagStyle::kNone);
}

TEST_F(Styling, WhereTheEngineDepartsFromCss) {
  // ".a.b" is one class named "a.b"; pseudo-classes other than link never
  // match; every class position counts, whatever the sheet's order.
  load(".a.b { color: red } a:hover { color: green } a:visited { x: y } .b { margin-top: 1px }",
       "<p class='a b'>x</p><a href='h'>y</a>");
  CSSTagStyle* p = style_of("p");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->color.is_empty());
  EXPECT_EQ(utf8(p->margin_top), "1");
  EXPECT_EQ(style_of("a"), nullptr);
}

// Where the engine's results are its own and not CSS's: each case loads
// its sheets (one parse each) into a build of the given version (0: none)
// and styles the first element named; the result is the named field of
// its style, or "<none>" when nothing was pushed.
struct DepartureCase {
  const char* what;
  std::vector<const char*> sheets;
  const char* markup;
  const char* element;
  int version;
  const char* field;  // "color" or "font-variant"
  const char* expected;
};

class Departures : public Styling, public ::testing::WithParamInterface<DepartureCase> {};

TEST_P(Departures, GiveTheEnginesOwnResult) {
  const DepartureCase& c = GetParam();
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  context.version8 = c.version == 8;
  engine_ = std::make_unique<CSSParser>(0, c.version == 0 ? nullptr : &context, nullptr);
  for (const char* sheet : c.sheets) css_test::parse_text(*engine_, sheet);
  document_ = std::make_unique<XmlParser>();
  text_ = ParsedString(u8(c.markup));
  text_.set_cursor(-1);
  document_->parse(text_);
  std::string result = "<none>";
  if (engine_->apply_to_tag(*document_, element(c.element), false)) {
    const CSSTagStyle& s = *engine_->top_tag_style();
    result = std::string(c.field) == "color" ? utf8(s.color) : std::to_string(s.font_variant);
  }
  EXPECT_EQ(result, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Departures,
    ::testing::Values(DepartureCase{"no inheritance",
                                    {"div { color: red }"},
                                    "<div><span>x</span></div>",
                                    "span",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"child combinator",
                                    {"div > p { color: red }"},
                                    "<div><p>x</p></div>",
                                    "p",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"descendant combinator",
                                    {"div p { color: red }"},
                                    "<div><p>x</p></div>",
                                    "p",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"a descendant selector styles its first compound",
                                    {"div p { color: red }"},
                                    "<div><p>x</p></div>",
                                    "div",
                                    0,
                                    "color",
                                    "red"},
                      DepartureCase{"attribute selector",
                                    {"p[title] { color: red }"},
                                    "<p title='t'>x</p>",
                                    "p",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"compound classes are one name",
                                    {".a.b { color: red }"},
                                    "<p class='a b'>x</p>",
                                    "p",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"+2 per class position beats the element part",
                                    {"p.x { color: red } .y { color: blue }"},
                                    "<p class='x y'>x</p>",
                                    "p",
                                    0,
                                    "color",
                                    "blue"},
                      // Numbers restart per sheet: a and b are both 0, the attribute's
                      // order stands and the second name gains 2 (CSS: the later .a wins).
                      DepartureCase{"class numbers restart per sheet, a b",
                                    {".b { color: blue }", ".a { color: red }"},
                                    "<p class='a b'>x</p>",
                                    "p",
                                    0,
                                    "color",
                                    "blue"},
                      DepartureCase{"class numbers restart per sheet, b a",
                                    {".b { color: blue }", ".a { color: red }"},
                                    "<p class='b a'>x</p>",
                                    "p",
                                    0,
                                    "color",
                                    "red"},
                      DepartureCase{"@media print applies in version 8",
                                    {"@media print { p { color: red } }"},
                                    "<p>x</p>",
                                    "p",
                                    8,
                                    "color",
                                    "red"},
                      DepartureCase{"@media print does not apply in version 7",
                                    {"@media print { p { color: red } }"},
                                    "<p>x</p>",
                                    "p",
                                    7,
                                    "color",
                                    "<none>"},
                      DepartureCase{"other pseudo-classes never match",
                                    {"a:hover { color: red }"},
                                    "<a href='h'>x</a>",
                                    "a",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"first-child never matches",
                                    {"p:first-child { color: red }"},
                                    "<div><p>x</p></div>",
                                    "p",
                                    0,
                                    "color",
                                    "<none>"},
                      DepartureCase{"small-caps is refused",
                                    {"p { font-variant: small-caps }"},
                                    "<p>x</p>",
                                    "p",
                                    0,
                                    "font-variant",
                                    "0"},
                      DepartureCase{"smallcaps is taken",
                                    {"p { font-variant: smallcaps }"},
                                    "<p>x</p>",
                                    "p",
                                    0,
                                    "font-variant",
                                    "1"}));

TEST_F(Styling, BodyBackgroundAttribute) {
  load("", "<body background='img/a.png'><p>x</p></body>");
  // No declaration applies: nothing is pushed, and a build without version
  // 8 drops the attribute.
  EXPECT_EQ(style_of("body"), nullptr);
  EXPECT_EQ(attribute("body", "background"), "<none>");
  css_test::TempDir dir;
  dir.write("img/a.png", "png");
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  context.version8 = true;
  CSSParser engine(0, &context, nullptr);
  engine.set_base_path(u8(dir.path("c.xhtml")));
  engine.set_book_folder(u8(dir.path()));
  document_ = std::make_unique<XmlParser>();
  text_ = ParsedString(u8("<body background='img/a.png'>x</body>"));
  text_.set_cursor(-1);
  document_->parse(text_);
  EXPECT_FALSE(engine.apply_to_tag(*document_, element("body"), false));
  EXPECT_EQ(attribute("body", "background"), "brevel:embed:0001?mime=image/png");
}

TEST_F(Styling, DisplayNoneSetsTheHiddenFlag) {
  load("p.note { display: none }", "<p class='note'>x</p><p>y</p>");
  EXPECT_FALSE(engine_->is_hidden());
  ASSERT_NE(style_of("p", 0), nullptr);
  EXPECT_TRUE(engine_->is_hidden());
}

TEST_F(Styling, AStyleThatCannotBePushedIsDropped) {
  load("p { color: red }", "<p>x</p>");
  // The stack's first tooth is the first allocation made for the push.
  const uint32_t p = element("p");
  bool pushed = true;
  for (long n = 0; n < 200 && pushed; ++n) {
    CSSParser engine(0, nullptr, nullptr);
    css_test::parse_text(engine, "p { color: red }");
    AllocationFailureScope failing(n);
    pushed = engine.apply_to_tag(*document_, p, false);
    if (!pushed && engine.get_error() == 2001) {
      EXPECT_EQ(engine.tag_style_count(), 0u);
      EXPECT_EQ(engine.top_tag_style(), nullptr);
      return;
    }
    pushed = true;
  }
  ADD_FAILURE() << "no allocation failure reached the push";
}

// Every allocation of an element's styling fails once in turn: the element
// gets the style of its whole inline declarations, or the engine records the
// memory error (a declaration or a value of the style may be missing). The
// style attribute written back stays whole too, or the document records the
// loss.
TEST_F(Styling, AnElementStyledWithoutMemoryIsWholeOrRecorded) {
  load("", "<p style='color: green; font-weight: bold; display: none'>x</p>");
  const uint32_t p = element("p");
  const std::string style = attribute("p", "style");
  const auto applied = [&](long fail_after, CSSParser& engine) {
    bool pushed;
    {
      AllocationFailureScope failing(fail_after);
      pushed = engine.apply_to_tag(*document_, p, false);
    }
    const CSSTagStyle* s = engine.top_tag_style();
    if (!pushed || s == nullptr) return std::string("none");
    return utf8(s->color) + "|" + std::to_string(s->font_weight) + "|" + std::to_string(s->display);
  };
  std::string whole;
  {
    CSSParser engine(0, nullptr, nullptr);
    whole = applied(-1, engine);
    ASSERT_EQ(whole, "green|1|" + std::to_string(CSSTagStyle::kNone));
  }
  bool completed = false;
  for (long n = 0; n < 1000 && !completed; ++n) {
    CSSParser engine(0, nullptr, nullptr);
    const long before = f_injected_failures();
    const std::string result = applied(n, engine);
    completed = f_injected_failures() == before;
    if (engine.is_ok())
      EXPECT_EQ(result, whole) << "failing allocation " << n;
    else
      EXPECT_EQ(engine.get_error(), 2001) << n;
    if (document_->is_ok()) {
      ASSERT_EQ(attribute("p", "style"), style) << "failing allocation " << n;
    } else {
      EXPECT_EQ(document_->get_error(), static_cast<int32_t>(XmlParser::kErrMemory)) << n;
      document_->reset_ok();
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(Styling, PreMarginRule) {
  load("", "<pre>x</pre>");
  engine_->add_pre_margin_rule(String::ENC_UTF8);
  EXPECT_EQ(css_test::rule_lines(engine_->rules()),
            (std::vector<std::string>{"pre { margin-top=0#0 }"}));
  engine_->add_pre_margin_rule(String::ENC_UTF8);
  EXPECT_EQ(engine_->rules().nb_elem(), 1u);
  CSSParser other(0, nullptr, nullptr);
  css_test::parse_text(other, ".x { a: b }");
  other.add_pre_margin_rule(String::ENC_UTF8);
  EXPECT_EQ(other.rules().nb_elem(), 1u);
}

TEST_F(Styling, APreMarginRuleThatCannotBeMadeIsLeftOutWithAnError) {
  load("", "<p>x</p>");
  // Whichever allocation fails, the rule is made whole or left out with the
  // error: a rule with a selector that failed to convert would style every
  // element, or none.
  const std::vector<std::string> whole{"pre { margin-top=0#0 }"};
  bool completed = false;
  for (long n = 0; n < 200 && !completed; ++n) {
    CSSParser engine(0, nullptr, nullptr);
    const long before = f_injected_failures();
    {
      AllocationFailureScope failing(n);
      engine.add_pre_margin_rule(String::ENC_UTF16);
    }
    completed = f_injected_failures() == before;
    const std::vector<std::string> rules = css_test::rule_lines(engine.rules());
    if (engine.get_error() != 0) {
      EXPECT_EQ(engine.get_error(), 2001) << n;
      EXPECT_TRUE(rules.empty()) << n << ": " << rules[0];
    } else {
      EXPECT_EQ(rules, whole) << n;
    }
  }
  EXPECT_TRUE(completed) << "the rule was never made";
}

struct MarkupCase {
  const char* sheet;
  const char* markup;
  const char* element;
  int32_t mode;
  const char* expected;   // before-start|after-start|before-end|after-end
  const char* attribute;  // NAME=VALUE expected on the element, or null
};

class Markup : public Styling, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(Markup, IsWrittenAroundTheElement) {
  const MarkupCase& c = GetParam();
  load(c.sheet, c.markup, c.mode);
  CSSTagStyle* s = style_of(c.element, 0, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(markup(*s), c.expected);
  if (c.attribute != nullptr) {
    const std::string a = c.attribute;
    const size_t eq = a.find('=');
    EXPECT_EQ(attribute(c.element, a.substr(0, eq).c_str()), a.substr(eq + 1));
  }
  EXPECT_EQ(attribute(c.element, "style"), "<none>");
  EXPECT_EQ(attribute(c.element, "class"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(
    Styles, Markup,
    ::testing::Values(
        MarkupCase{"p { font-weight: bold; text-align: center }", "<p class='c'>x</p>", "p", 0,
                   "|<b>|</b>|", "align=center"},
        MarkupCase{"span { font-family: Courier New; font-size: 18px; color: #333 }",
                   "<span style='x: y'>x</span>", "span", 0,
                   "|<tt><font size=\"4\" face=\"Courier New\" color=\"#333\">|</font></tt>|",
                   nullptr},
        MarkupCase{"span { font-family: Courier New; font-size: 18px; color: #333 }",
                   "<span>x</span>", "span", 1, "|<font size=\"4\" color=\"#333\">|</font>|",
                   nullptr},
        MarkupCase{"img { margin-top: 10px }", "<p><img src='a.png'/></p>", "img", 0,
                   "<div height=\"10\"></div>|||", nullptr},
        MarkupCase{"p { margin-top: 10px }", "<p>x</p>", "p", 0, "|||", "height=10"},
        MarkupCase{"p { margin-top: 10px }", "<p height='3'>x</p>", "p", 0, "|||", "height=3"},
        MarkupCase{"pre { margin-top: 0 }", "<pre>x</pre>", "pre", 0,
                   "<div height=\"0\"></div>|<div align=\"left\"><tt>|</tt></div>|", nullptr},
        MarkupCase{"table { border: 1px solid }", "<table/>", "table", 0, "|||", "border=1"},
        MarkupCase{"table { border: none }", "<table/>", "table", 0, "|||", "border=0"},
        MarkupCase{"table { border-top: 1px solid; border-bottom: 1px solid }", "<table/>", "table",
                   0, "|||", "border=<none>"},
        MarkupCase{"td { border-top: 1px solid; border-left: 1px solid; background-color: #eee }",
                   "<td bgcolor='x'/>", "td", 0, "|||", "border=1"},
        MarkupCase{"h1 { page-break-before: always; page-break-after: avoid }", "<h1>t</h1>", "h1",
                   0, "<qlv:pagebreak/>|||", nullptr},
        MarkupCase{"h2 { page-break-after: right; margin-bottom: 1em }", "<h2>t</h2>", "h2", 0,
                   "|||<div height=\"1em\"></div><qlv:pagebreak/>", nullptr},
        MarkupCase{"b { font-weight: bold; font-style: italic }", "<b>x</b>", "b", 0, "|<i>|</i>|",
                   nullptr},
        MarkupCase{"span { text-decoration: underline; vertical-align: super }", "<span>x</span>",
                   "span", 0, "|<u><sup>|</sup></u>|", nullptr},
        MarkupCase{"div { margin-left: 2em; text-indent: 1em }", "<div>x</div>", "div", 0,
                   "|<blockquote width=\"1em\">|</blockquote>|", "width=1em"},
        MarkupCase{"ul { margin-left: 2em }", "<ul><li>x</li></ul>", "ul", 0, "|||", nullptr},
        MarkupCase{"font { font-size: 12pt; font-family: serif; color: red }", "<font>x</font>",
                   "font", 1, "|||", "size=3"},
        // Values are escaped in markup strings and attributes.
        MarkupCase{"span { font-family: \"A&B<\\\"\"; color: x\"y }", "<span>x</span>", "span", 0,
                   "|<font face=\"A&amp;B&lt;\\\" color=\"x&quot;y\">|</font>|", nullptr},
        MarkupCase{"p { text-align: a&b }", "<p>x</p>", "p", 0, "|||", "align=a&b"}));

TEST_F(Styling, EscapedAttributeReadsBackAsWritten) {
  load("p { text-align: a&\"b }", "<p>x</p>");
  ASSERT_NE(style_of("p", 0, true), nullptr);
  String full;
  document_->get_full_content(element("p"), full, true, String::ENC_UTF8);
  EXPECT_NE(utf8(full).find("align=\"a&amp;&quot;b\""), std::string::npos) << utf8(full);
}

}  // namespace

namespace {

// The stack of 16 styles grows by a block for the 17th: when that block
// cannot be had, the call still answers true, with error 2001, and the
// stack keeps its 16 styles.
TEST(TagStyleStack, AnswersTrueWhenItCannotGrow) {
  css_test::MessageLog log;
  XmlParser document;
  ParsedString text(u8("<p>x</p>"));
  text.set_cursor(-1);
  document.parse(text);
  uint32_t p = 0;
  for (uint32_t i = 1; i < document.nb_nodes() && p == 0; ++i)
    if (document.get_node(i).is_element() && utf8(document.get_node(i).text) == "p") p = i;
  ASSERT_NE(p, 0u);
  auto depth = [](CSSParser& engine) {
    uint32_t n = 0;
    while (engine.pop_tag_style()) ++n;
    return n;
  };
  bool refused_growth = false;
  for (long n = 0; n < 200 && !refused_growth; ++n) {
    CSSParser engine(0, nullptr, nullptr);
    css_test::parse_text(engine, "p { color: red }");
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(engine.apply_to_tag(document, p, false));
    bool pushed;
    const long injected = f_injected_failures();
    {
      AllocationFailureScope scope(n);
      pushed = engine.apply_to_tag(document, p, false);
    }
    if (f_injected_failures() == injected) break;  // nothing refused any more
    const uint32_t left = depth(engine);
    if (left == 16 && pushed) refused_growth = true;
    if (left == 16) {
      EXPECT_EQ(engine.get_error(), 2001) << n;
    }
  }
  EXPECT_TRUE(refused_growth);
}

}  // namespace
