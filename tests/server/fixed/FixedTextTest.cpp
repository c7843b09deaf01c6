// The fixed-layout reader's text helpers: the stylesheet split and the
// rules a page gets, the page data of page markup, the picture inside an
// SVG and the formatting of template scripts.
#include <glib.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/fixed/FixedCssRules.h"
#include "server/fixed/FixedPageData.h"
#include "server/fixed/FixedScript.h"
#include "server/fixed/FixedSvgImage.h"

namespace {

// Each call splits into a fresh FixedCssRules, so no case sees another's rules or cached join. The
// joined text is a GLib allocation the caller owns, so it is copied into a std::string before
// g_free.
std::string pageRules(const std::string& css, const std::vector<std::string>* ids) {
  FixedCssRules rules;
  splitRules(rules, css.data(), css.size());
  char* out = fixedCss_pageRules(rules, ids);
  std::string text = out;
  g_free(out);
  return text;
}

// The other rules come first in stylesheet order and the page's id rules after them, so an id rule
// that stood between two others moves to the end. The two leading spaces appear even when no rule
// is left.
TEST(FixedCssRules, PagesGetTheOtherRulesAndTheirOwnIdRules) {
  // "p1" is a prefix of "p12", so the second list shows that ids are compared whole. In p12, "x"
  // matches no rule and adds nothing.
  const std::vector<std::string> p12{"x", "p12"}, none{"p1"};
  // A null ids list gives the other rules alone. In "#p12.big" the id runs on to the brace, so it
  // is not the page's "p12" and the rule is dropped.
  struct Case {
    const char* css;
    const std::vector<std::string>* ids;
    const char* expected;
  } cases[] = {
      {"#p12 .a{color:red}", &p12, "  #p12 .a{color:red}"},
      {"#p12 .a{color:red}", &none, "  "},
      {"#p12 .a{color:red}", nullptr, "  "},
      {"#p12{a:b} body{margin:0}", &none, "  body{margin:0}"},
      {"body{margin:0} #p12{a:b} .c{d:e}", &p12, "  body{margin:0}.c{d:e}#p12{a:b}"},
      // The id ends at a space or "{"; "#p1" does not match "#p12".
      {"#p1{a:b} #p12{c:d}", &none, "  #p1{a:b}"},
      {"#p12.big{a:b}", &p12, "  "},
      // An at-rule loses its at sign and ends at its first closing brace.
      {"@media print{p{color:red}}", nullptr, "  media print{p{color:red}"},
      // Comments are skipped, rules in them too.
      {"/* #p12{x:y} */ p{a:b}", &p12, "  p{a:b}"},
      {"/* unclosed p{a:b}", nullptr, "  unclosed p{a:b}"},
      // A selector beginning with "*", ":" or a digit loses its first
      // characters up to the next one that starts a rule.
      {"*{a:b} :root{c:d} 1x{e:f} [x]{g:h} _u{i:j}", nullptr,
       "  a:b}root{c:d}x{e:f}[x]{g:h}_u{i:j}"},
      {"", nullptr, "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(pageRules(c.css, c.ids), c.expected) << c.css;
}

TEST(FixedCssRules, RuleWithoutClosingBraceIsSplitAgainOneCharacterOn) {
  FixedCssRules rules;
  const std::string css = "p{a:b} div{c:d";
  splitRules(rules, css.data(), css.size());
  // "div{c:d" has no brace: the scan goes on one character later each time,
  // so the rest of the text is split again and again.
  const std::vector<std::string> expected{"p{a:b", "div{c:d", "iv{c:d", "v{c:d", "c:d", "d"};
  // After "v{c:d" the scan meets "{", which cannot start a rule, and goes on to "c:d"; the colon
  // is passed over the same way, leaving "d". Stored rules lack their closing brace, which the
  // join puts back. The size is asserted first because the loop indexes by the expected count.
  ASSERT_EQ(rules.otherRules.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rules.otherRules[i], expected[i]) << i;
}

TEST(FixedCssRules, JoinedRulesAreBuiltOnceAndTheSplitCanBeRedone) {
  FixedCssRules rules;
  const std::string first = "a{b:c} #i{d:e}", second = "x{y:z}";
  splitRules(rules, first.data(), first.size());
  const std::vector<std::string> ids{"i"};
  // Only the side effect matters here: the first join fills joinedOtherRules, which carries one of
  // the two leading spaces.
  g_free(fixedCss_pageRules(rules, &ids));
  EXPECT_EQ(rules.joinedOtherRules, " a{b:c}");
  // A second split must drop both the old rules and the cached join; otherwise a{b:c} or #i{d:e}
  // would show up in the next result.
  splitRules(rules, second.data(), second.size());
  char* out = fixedCss_pageRules(rules, &ids);
  EXPECT_STREQ(out, "  x{y:z}");
  g_free(out);
  rules.filteredName = "brevel:flow:0001";
  rules.switched = true;
  // clear() drops what the split produced but leaves filteredName and switched as they were set.
  rules.clear();
  EXPECT_TRUE(rules.idRules.empty() && rules.otherRules.empty() && !rules.copy);
  EXPECT_EQ(rules.filteredName, "brevel:flow:0001");
  EXPECT_TRUE(rules.switched);
}

TEST(FixedCssRules, NulInsideTheStylesheetEndsTheScan) {
  FixedCssRules rules;
  // The length is given because a plain literal would stop at the NUL: 6 characters, the NUL and 6
  // more make 13.
  const std::string css("a{b:c}\0d{e:f}", 13);
  splitRules(rules, css.data(), css.size());
  ASSERT_EQ(rules.otherRules.size(), 1u);
  EXPECT_STREQ(rules.otherRules[0], "a{b:c");
}

// Only neighbouring repeats are dropped: the second "a" goes, while the one after "b" stays.
// Attribute names match in any case, but aid, data-id and empty ids do not count. Pictures lose
// their query before the comparison, so the two embed:0001 sources become one entry.
TEST(FixedPageData, IdsAndPicturesInOrderWithoutConsecutiveRepeats) {
  const FixedPageData data = fixedPageData_extract(
      "<body id=\"p1\"><p ID=\"a\">x</p><span id=\"a\"></span><p id=\"b\"></p>"
      "<p id=\"a\"></p><p aid=\"no\" data-id=\"no\"></p><p\tid=\"tab\"></p><p id=\"\"></p>"
      "<img src=\"brevel:embed:0001?mime=image/png\"/><img alt=\"\" src=\"brevel:embed:0001\"/>"
      "<IMG src=\"brevel:flow:00A2?mime=image/jpeg\"/><img src=\"brevel:embed:001\"/>"
      "<img src=\"http://host/x.png\"/><image src=\"brevel:embed:0009\"/>"
      "< img src=\"brevel:embed:0003\">");
  EXPECT_EQ(data.ids, (std::vector<std::string>{"p1", "a", "b", "a", "tab"}));
  EXPECT_EQ(data.images, (std::vector<std::string>{"brevel:embed:0001", "brevel:flow:00A2",
                                                   "brevel:embed:0003"}));
}

TEST(FixedPageData, EmptyNullAndInvalidMarkupGiveNothing) {
  // The third string has an id attribute behind bytes that are not valid UTF-8, and that id is not
  // reported either.
  for (const char* markup : {"", "no markup", "\xff\xfe id=\"x\""}) {
    const FixedPageData data = fixedPageData_extract(markup);
    EXPECT_TRUE(data.ids.empty() && data.images.empty()) << markup;
  }
  EXPECT_TRUE(fixedPageData_extract(nullptr).ids.empty());
}

TEST(FixedSvgImage, OnlyAnSvgWhoseFirstElementIsAnImage) {
  struct Case {
    const char* svg;
    const char* href;  // null: none
  } cases[] = {
      {"<svg xmlns:xlink=\"x\"><image width=\"1\" xlink:href=\"brevel:embed:0003?mime=image/jpeg\""
       "/></svg>",
       "brevel:embed:0003?mime=image/jpeg"},
      {"<svg:svg><svg:image href=\"a.png\"/><svg:rect/></svg:svg>", "a.png"},
      {"<svg><g/><image href=\"a.png\"/></svg>", nullptr},
      {"<svg><image width=\"1\"/></svg>", nullptr},
      {"<svg><image href=\"a.png\"/>", nullptr},
      {"<svg><image href=\"a.png\"></svg>", nullptr},
      {"not markup at all", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows that a failed search leaves the caller's string alone.
    std::string out = "untouched";
    const bool found = svgSingleRasterImageURI(c.svg, std::strlen(c.svg), out);
    EXPECT_EQ(found, c.href != nullptr) << c.svg;
    EXPECT_EQ(out, c.href ? c.href : "untouched") << c.svg;
  }
  std::string out;
  // The length of 5 is deliberately nonzero: a null pointer has to be refused whatever length
  // comes with it.
  EXPECT_FALSE(svgSingleRasterImageURI(nullptr, 5, out));
}

TEST(FixedScript, NumbersInThePosixLocaleTextEscapedAndBounded) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string returned by the
  // query.
  const std::string saved = previous ? previous : "C";
  // A locale with a decimal comma, where one is installed.
  const bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  char buffer[64];
  // With a decimal comma, plain printf formatting would write 1,500000, which a script reads as
  // two arguments.
  ASSERT_TRUE(fixedScript_format(buffer, sizeof buffer, "zoomViewAt(%d, %d, %f);", 3, -4, 1.5));
  EXPECT_STREQ(buffer, "zoomViewAt(3, -4, 1.500000);");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  setlocale(LC_NUMERIC, saved.c_str());
  (void)comma;

  char small[16];
  // The text needs 21 characters and a terminator, more than 16, and the buffer ends up empty
  // instead of holding a cut-off script. With 12 it takes 13 and fits.
  EXPECT_FALSE(fixedScript_format(small, sizeof small, "showPage(%d);", 1234567890));
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(fixedScript_format(small, sizeof small, "showPage(%d);", 12));

  // Both kinds of quote are escaped, so the result fits a literal in either. The bytes E2 80 A8
  // and E2 80 A9 are the line and paragraph separators, while a lone E2 80 passes through
  // unchanged.
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"page-spread-left", "page-spread-left"},
      {"it's", "it\\'s"},
      {"a\\b", "a\\\\b"},
      {"\"q\"", "\\\"q\\\""},
      {"two\nlines\r", "two\\nlines\\r"},
      {"sep\xE2\x80\xA8par\xE2\x80\xA9", "sep\\u2028par\\u2029"},
      {"\xE2\x80", "\xE2\x80"},
      {"');evil('", "\\');evil(\\'"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixedScript_escape(c.text), c.escaped) << c.text;
  EXPECT_EQ(fixedScript_escape(nullptr), "");
}

}  // namespace
