// The selector transformer: element parts rewritten by a rule list, in the
// style text and in the rules the engine keeps.
#include <gtest/gtest.h>

#include "CssTestSupport.h"
#include "converter/css/CSSSelectorTransformer.h"

namespace {

using css_test::u8;
using css_test::utf8;

// Checks that a rule list replaces element names in selectors, first in a plain style text and
// then in a CSSParser that has the transformer set. A rule is a pair: the name to find and the
// selector text put in its place. The tests call fill_rules() themselves before any transform,
// since nothing else here does.
class SectionTransformer : public CSSSelectorTransformer {
 public:
  void fill_rules() override {
    rules().push({String("section"), String("div.section")});
    rules().push({String("title"), String("h2")});
  }
};

TEST(SelectorTransformer, RewritesElementPartsInTheText) {
  css_test::MessageLog log;
  css_test::TempDir dir;
  SectionTransformer transformer;
  transformer.fill_rules();
  // SECTION matches the lower-case rule, both selectors of the comma list are rewritten, and h1
  // and p have no rule, so they pass unchanged.
  String sheet("section { margin: 0 } h1 { } SECTION, title p.x { a: b }");
  String result;
  ASSERT_TRUE(transformer.transform_text(u8(dir.path()), sheet, result));
  EXPECT_EQ(utf8(result), "div.section { margin: 0 } h1 { } div.section, h2 p.x { a: b }");
}

TEST(SelectorTransformer, EngineKeepsTheRewrittenElement) {
  css_test::MessageLog log;
  SectionTransformer transformer;
  transformer.fill_rules();
  CSSParser engine(0, nullptr, nullptr);
  engine.set_selector_transformer(&transformer);
  EXPECT_EQ(css_test::parse_text(engine, "title.big { a: 1 }"), "h2.big { a: 1 }");
  EXPECT_EQ(css_test::rule_lines(engine.rules()), (std::vector<std::string>{"h2.big { a=1#0 }"}));
}

TEST(SelectorTransformer, EmptySheetIsFineAndAnUnwritableFolderFails) {
  css_test::TempDir dir;
  SectionTransformer transformer;
  transformer.fill_rules();
  String empty;
  String result;
  EXPECT_TRUE(transformer.transform_text(u8(dir.path()), empty, result));
  EXPECT_TRUE(result.is_empty());
  String text("p { }");
  String none;
  // A folder that does not exist makes the call fail, and the result stays empty.
  EXPECT_FALSE(transformer.transform_text(u8(dir.path("no/such/folder")), text, none));
  EXPECT_TRUE(none.is_empty());
  EXPECT_FALSE(transformer.transform_file(u8(dir.path("missing.css")), none));
}

}  // namespace
