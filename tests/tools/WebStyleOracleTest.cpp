// bookview web-style and web-script against headless Chromium
// (tests/oracles/chromium_page.py style / script): every element's computed
// style for a list of properties on the style fixtures of
// tests/data/webengine/style and on corpus chapters (a missing corpus fails
// the test), and the reader's document scripts run in both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webstyle_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;

// A shell argument that may hold single quotes.
std::string shellArg(const std::string& text) {
  // Inside single quotes the shell takes everything literally, including dollar signs, double
  // quotes and line ends, which the scripts below contain. Only the single quote needs care: it
  // closes the string, adds an escaped quote and opens the string again, so it's becomes
  // 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The tool and the oracle below are command prefixes that accept the same argument tail, so a test
// can build that tail once and append it to both.
std::string styleTool() {
  return quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}
std::string styleOracle() {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/chromium_page.py");
}

// Properties whose computed values need no layout.
const char kProperties[] =
    "display color background-color font-family font-size font-weight font-style font-variant "
    "line-height text-align text-indent margin-top margin-right margin-bottom margin-left "
    "padding-top padding-right padding-bottom padding-left border-top-width border-right-width "
    "border-bottom-width border-left-width border-top-style border-right-style "
    "border-left-style border-top-color border-right-color border-bottom-color "
    "border-left-color border-top-left-radius border-top-right-radius outline-width "
    "outline-style outline-color writing-mode text-orientation text-combine-upright "
    "text-emphasis-style text-emphasis-color vertical-align float clear white-space "
    "text-decoration-line text-decoration-style text-decoration-color list-style-type "
    "list-style-position direction unicode-bidi visibility position z-index opacity content "
    "letter-spacing word-spacing text-transform overflow-x overflow-y word-break overflow-wrap "
    "line-break hyphens ruby-position box-decoration-break page-break-before page-break-inside "
    "orphans widows transform box-shadow text-shadow counter-increment counter-reset max-width "
    "min-height quotes zoom border-spacing border-collapse";

void expectSameStyles(const std::string& root, const std::string& file) {
  // kProperties goes in without quotes on purpose: the shell splits it at the spaces into one
  // argument for each property. The pieces of that literal must therefore keep a space where they
  // join.
  const std::string args = " -root " + quoted(root) + " " + quoted(file) + " " + kProperties;
  const testsupport::CommandRun ours = run_command(styleTool() + " web-style" + args);
  const testsupport::CommandRun chromium = run_command(styleOracle() + " style" + args);
  // These assertions leave only this helper, so the calling loop goes on to the next file after a
  // failure.
  ASSERT_EQ(ours.status, 0) << file;
  ASSERT_EQ(chromium.status, 0) << file;
  // Two empty or nearly empty outputs would compare equal; the size floor makes sure that there
  // were styles to compare.
  EXPECT_GT(ours.out.size(), 1000u) << file;
  EXPECT_EQ(ours.out, chromium.out) << file;
}

TEST(WebStyleOracle, ChromiumComputesTheSameStylesForTheFixtures) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const std::string dir = std::string(TEST_DATA_DIR) + "/webengine/style";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".html") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  // Without this count a folder with no fixtures would pass, since the loop would compare nothing.
  EXPECT_GE(files.size(), 8u);
  for (const std::string& file : files) expectSameStyles(dir, file);
}

TEST(WebStyleOracle, ChromiumComputesTheSameStylesForCorpusChapters) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  testsupport::ScratchFolder dir("webstyle-corpus");
  std::vector<std::vector<std::string>> books;
  std::string why;
  // Whole spines are unpacked rather than single documents, because the styles of a chapter depend
  // on the style sheets beside it.
  ASSERT_TRUE(
      testsupport::unpack_book_spines(testsupport::book_corpus_dir(), dir.path(), books, why))
      << why;
  // The vertical sheet with @font-face, the right-to-left book, the poem
  // with its namespaced selectors and the georgia chapters.
  const char* wanted[] = {"kusamakura-preview", "regime-anticancer-arabic", "wasteland",
                          "georgia-cfi"};
  // Counts the files compared over all the wanted books, as a book absent from the corpus is
  // passed over silently by the loop.
  int compared = 0;
  for (const auto& spine : books)
    for (const std::string& file : spine)
      for (const char* book : wanted) {
        const std::string root = dir.path() + "/" + book;
        // rfind with position 0 is a starts-with test. The added slash stops a book's name from
        // matching a longer folder name that begins with it, such as "wasteland" and
        // "wasteland-x".
        if (file.rfind(root + "/", 0) != 0) continue;
        // The book's own folder is the root, so that paths in the chapter can reach the rest of
        // that book.
        expectSameStyles(root, file);
        ++compared;
      }
  // The floor is on the total, not on each book: it catches an empty or badly matched corpus, but
  // one missing book can go unnoticed if the others supply six files.
  EXPECT_GE(compared, 6);
}

// The reader's scripts: same value, serialisation and styles in both.
const char kScriptProperties[] =
    "display color text-decoration-line line-height text-align margin-top margin-right "
    "margin-bottom margin-left padding-top padding-left opacity clear";

// text is passed to both engines as a single shell argument; name appears only in failure
// messages.
struct ReaderScript {
  const char* name;
  const char* text;
};
// Each script runs in a process of its own on the page as loaded from disk, so no entry sees the
// effect of an earlier one: "filler removal" does not find the element that "filler" added. The
// last script ends in an expression, so its value is the rule count after two insertions at index
// 0, which leave the "*,q" rule ahead of the "img" rule. That script needs a page with at least
// one style sheet.
const ReaderScript kReaderScripts[] = {
    {"page breaks",
     "\nvar pageBreaks = document.querySelectorAll('[data-NrvnPageBreak=\"always\"]');\nfor (var "
     "i = 0; i < pageBreaks.length; i++) {\n   pageBreaks[i].style.clear = 'both';\n}\n"},
    {"ruby refresh",
     "var ruby_tags = document.getElementsByTagName('ruby');if (ruby_tags.length > 0) {    var s "
     "= document.body.style;    s.setProperty('display','none');}var ruby_tags = "
     "document.getElementsByTagName('ruby');if (ruby_tags.length > 0) {    var s = "
     "document.body.style;    s.setProperty('display','block');}"},
    {"filler",
     "var e = document.getElementById('nrvnSpace');if (!e) {var body = document.body;var cs = "
     "document.defaultView.getComputedStyle(body, null);var writingMode = "
     "cs.getPropertyValue('-webkit-writing-mode');var div = document.createElement('div');div.id "
     "= 'nrvnSpace';var sizeToAdd = '600px';if (writingMode == 'vertical-rl') {   div.style.width "
     "= sizeToAdd;} else {   div.style.height = sizeToAdd;}div.style.opacity = "
     "0;div.style.border = 'none';div.style.outline = 'none';div.style.clear = "
     "'both';document.body.appendChild(div);}"},
    {"filler removal",
     "var e = document.getElementById('nrvnSpace');if (e) {e.parentNode.removeChild(e);}"},
    {"link style",
     "var style = document.createElement('style'),    rules = document.createTextNode('a[href] "
     "{text-decoration: underline !important;}');style.type = "
     "'text/css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild("
     "style);"},
    {"Japanese link style",
     "var style = document.createElement('style');var rules;var writingMode = "
     "document.defaultView.getComputedStyle(document.body,'').getPropertyValue('-webkit-writing-"
     "mode');if (writingMode == 'vertical-rl') {    rules = document.createTextNode('a[href], "
     "a[class] {text-decoration: overline;}');} else {    rules = "
     "document.createTextNode('a[href], a[class] {text-decoration: underline;}');}style.type = "
     "'text/css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild("
     "style);"},
    {"Japanese line spacing",
     "var computedLineHeight = "
     "document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if("
     "computedLineHeight == null || computedLineHeight == 'normal') {    "
     "document.body.style.lineHeight = '1.75';}"},
    {"default justification",
     "var computedAlign = "
     "document.defaultView.getComputedStyle(document.body).getPropertyValue('text-align');if("
     "computedAlign == null || computedAlign == 'auto' || computedAlign == '-webkit-auto') {    "
     "document.body.style.textAlign = 'justify';}"},
    {"English margins",
     "document.body.style.marginLeft = '12px'; document.body.style.marginRight = '5px'; "
     "document.body.style.padding = 0;"},
    {"body basic style",
     "var b = document.body.style; b.display = 'block'; b.setProperty('background', 'none', "
     "'important'); document.body.removeAttribute('bgColor'); b.setProperty('width', 'auto', "
     "'important'); b.setProperty('height', 'auto', 'important'); b.overflowX = 'hidden'; "
     "b.wordWrap = 'break-word'; var sheet = document.styleSheets[0]; sheet.insertRule('img { "
     "clear:both !important; }', 0); sheet.insertRule('*,q { color: #000000 !important; "
     "background-color: #FFFFFF !important; }', 0); sheet.cssRules.length"},
};

TEST(WebScriptOracle, ReaderScriptsLeaveTheSameDocumentInBothEngines) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const std::string dir = std::string(TEST_DATA_DIR) + "/webengine/script";
  // Several scripts branch on the writing mode. The horizontal page and the vertical-rl page
  // between them take both branches, and every script runs on both pages.
  for (const char* page : {"book.html", "vertical.html"}) {
    const std::string file = dir + "/" + page;
    for (const ReaderScript& script : kReaderScripts) {
      // The script needs shellArg for its quotes and line ends, while the property list again
      // stays unquoted so that it splits into separate arguments.
      const std::string args = " -root " + quoted(dir) + " " + quoted(file) + " " +
                               shellArg(script.text) + " " + kScriptProperties;
      const testsupport::CommandRun ours = run_command(styleTool() + " web-script" + args);
      const testsupport::CommandRun chromium = run_command(styleOracle() + " script" + args);
      // An assertion here ends the whole test, unlike the one in expectSameStyles, so the scripts
      // after a failed run are not tried.
      ASSERT_EQ(ours.status, 0) << script.name;
      ASSERT_EQ(chromium.status, 0) << script.name;
      EXPECT_EQ(ours.out, chromium.out) << page << ": " << script.name;
    }
  }
}

// The CJK margin scripts read getPropertyCSSValue, which Chromium lacks:
// their results are checked against values worked out by hand.
std::string baseMarginScript(int left, int right) {
  // This is only the opening part of a function body. It declares bodyStyle, fontSizePX,
  // emMarginLogicalLeft and emMarginLogicalRight, which the two scripts below go on to use under
  // these names, so renaming one here breaks both.
  char buffer[2048];
  // The margins are pixel counts divided by the font size inside the script, where division keeps
  // fractions. With an 18px font a left margin of 36 gives 36 / 18 = 2em, while 0 gives 0 and is
  // raised to the 0.50em minimum. The padding is cleared last, before either caller's own part
  // runs.
  std::snprintf(buffer, sizeof buffer,
                "     var bodyStyle = document.defaultView.getComputedStyle(document.body,'');\n"
                "     var fontSizePX = "
                "bodyStyle.getPropertyCSSValue('font-size').getFloatValue(CSSPrimitiveValue.CSS_"
                "PX);\n     var minMarginSize = %.2f;\n     /* Make sure we have enough margin "
                "to allow for hanging punctuation */     var emMarginLogicalLeft = "
                "Math.max(%i/fontSizePX, minMarginSize);\n     var emMarginLogicalRight = "
                "Math.max(%i/fontSizePX, minMarginSize);\n     document.body.style.padding = 0;\n",
                0.5, left, right);
  return buffer;
}

std::string japaneseMarginScript(int left, int right, int top) {
  // snprintf cuts text that does not fit instead of writing past the end, so the finished script,
  // shared opening included, has to stay below 2048 characters to arrive whole.
  char buffer[2048];
  // The values must follow the order of the format: the shared opening, the 0.5 factor, then the
  // top margin. The string returned by baseMarginScript lives until this whole statement ends, so
  // its c_str() stays valid during the call. The enclosing function keeps the script's variables
  // out of the page's global scope.
  std::snprintf(
      buffer, sizeof buffer,
      "(function() {%s     var writingMode = bodyStyle.getPropertyValue('-webkit-writing-mode');\n"
      "     var logicalTopMinimumMargin = Math.floor(%.2f * fontSizePX);\n     var "
      "physicalTopMargin = logicalTopMinimumMargin + %i;\n     if (writingMode == 'vertical-rl') "
      "{\n         document.body.style.marginTop = emMarginLogicalLeft + 'em';\n         "
      "document.body.style.marginBottom = emMarginLogicalRight + 'em';\n         "
      "document.body.style.marginRight = logicalTopMinimumMargin + 'px';/*Margin dwellers*/\n     "
      "} else {\n         document.body.style.marginLeft = emMarginLogicalLeft + 'em';\n         "
      "document.body.style.marginRight = emMarginLogicalRight + 'em';\n         "
      "document.body.style.marginTop = physicalTopMargin + 'px'; /*Margin dwellwers*/\n     "
      "}\n})();",
      baseMarginScript(left, right).c_str(), 0.5, top);
  // The result type is std::string, so the text is copied out before the local buffer goes away.
  return buffer;
}

// Both side margins are set first, and the width left over is then measured in character cells.
// Padding takes up the part of a cell that remains, half on each side, so that the text width is a
// whole number of cells: with 18px type in 800px, 755px are left after the margins, two paddings
// of 8.5px take 17, and 738 is exactly 41 x 18. A font size of zero gives a count of zero and no
// padding instead of a division by zero.
std::string chineseMarginScript(int left, int right) {
  char buffer[2048];
  // The side paddings are assigned after the shared opening has set all padding to 0. In the other
  // order that reset would wipe them out.
  std::snprintf(
      buffer, sizeof buffer,
      "(function() {%s     document.body.style.marginLeft = emMarginLogicalLeft + 'em';\n     "
      "document.body.style.marginRight = emMarginLogicalRight + 'em';\n     var gridCount = "
      "fontSizePX? (window.outerWidth - fontSizePX * (emMarginLogicalLeft + "
      "emMarginLogicalRight)) / fontSizePX : 0;\n     var emPadding = gridCount? (gridCount - "
      "Math.floor(gridCount)) / 2 : 0;\n     document.body.style.paddingLeft  = emPadding + "
      "'em';\n     document.body.style.paddingRight = emPadding + 'em';\n})();",
      baseMarginScript(left, right).c_str());
  return buffer;
}

TEST(WebScriptOracle, CjkMarginScriptsGiveTheExpectedMargins) {
  const std::string dir = std::string(TEST_DATA_DIR) + "/webengine/script";
  // Appended to a script, this makes its own last expression the value that the tool prints. The
  // inline style comes first and shows the units the script wrote; the computed values after it
  // show the pixels they came to. Joining with a bar keeps everything on one line, as the check
  // below reads only the first line.
  const std::string probe =
      "; var b = document.body.style; var c = getComputedStyle(document.body); [b.cssText, "
      "c.marginTop, c.marginRight, c.marginBottom, c.marginLeft, c.paddingLeft].join('|')";
  // expected is the probe's value alone, without the "result" label in front. The order of
  // declarations in it follows the order in which the script set them, so reordering assignments
  // in a script changes the expected text as well.
  struct Case {
    const char* page;
    std::string script;
    const char* expected;
  } cases[] = {
      // Body 18px, horizontal: 36 / 18 = 2em, 9 / 18 below the 0.5em floor;
      // the top is floor(0.5 x 18) + 12.
      {"book.html", japaneseMarginScript(36, 4, 12),
       "color: rgb(34, 34, 34); padding: 0px; margin-left: 2em; margin-right: 0.5em; margin-top: "
       "21px;|21px|9px|8px|36px|0px"},
      // Body 20px, vertical-rl: the inline margins go to top and bottom and
      // the margin dweller to the right.
      {"vertical.html", japaneseMarginScript(30, 0, 12),
       "padding: 0px; margin-top: 1.5em; margin-bottom: 0.5em; margin-right: "
       "10px;|30px|10px|10px|8px|0px"},
      // 800 px window: (800 - 18 x 2.5) / 18 = 41.94 cells, the 0.94 split
      // into two paddings of 0.472222em (8.5px); the body keeps its 8px
      // top and bottom margins.
      {"book.html", chineseMarginScript(36, 9),
       "color: rgb(34, 34, 34); padding: 0px 0.472222em; margin-left: 2em; margin-right: "
       "0.5em;|8px|9px|8px|36px|8.5px"},
  };
  for (const Case& c : cases) {
    const std::string file = dir + "/" + c.page;
    const testsupport::CommandRun ours =
        run_command(styleTool() + " web-script " + quoted(file) + " " + shellArg(c.script + probe));
    ASSERT_EQ(ours.status, 0);
    // Only the first output line is compared, the one holding the value; what the tool prints
    // after it is left unchecked.
    EXPECT_EQ(ours.out.substr(0, ours.out.find('\n')), std::string("result\t") + c.expected)
        << c.page;
  }
}

TEST(WebScriptOracle, ToolsRefuseBadUsage) {
  const std::string fixture = std::string(TEST_DATA_DIR) + "/webengine/script/book.html";
  EXPECT_EQ(run_command(styleTool() + " web-style 2>/dev/null").status, 2);
  // A file without any property is a usage error too, not a request for an empty listing.
  EXPECT_EQ(run_command(styleTool() + " web-style " + quoted(fixture) + " 2>/dev/null").status, 2);
  // Here the message is checked rather than the status, as it has to name the property that was
  // refused.
  EXPECT_EQ(
      run_command(styleTool() + " web-style " + quoted(fixture) + " no-such-property 2>&1").out,
      "bookview: unknown property no-such-property\n");
  EXPECT_EQ(run_command(styleTool() + " web-script 2>/dev/null").status, 2);
  const testsupport::CommandRun missing =
      run_command(styleTool() + " web-script /nonexistent/file.html 1 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out,
            "bookview web-script: /nonexistent/file.html: No such file or directory\n");
  // The fixture exists but lies outside the given root, and that is a failure with status 1, not a
  // usage error.
  const testsupport::CommandRun outside =
      run_command(styleTool() + " web-style " + quoted(fixture) + " -root /proc color 2>&1");
  EXPECT_EQ(outside.status, 1);
  const testsupport::CommandRun thrown =
      run_command(styleTool() + " web-script " + quoted(fixture) + " 'throw 1' 2>/dev/null");
  // A script that throws does not make the tool fail: it exits with 0 and reports that there is no
  // result.
  EXPECT_EQ(thrown.status, 0);
  // Twelve characters are the whole first line: "result" is 6, the tab 1, "none" 4 and the line
  // end 1.
  EXPECT_EQ(thrown.out.substr(0, 12), "result\tnone\n");
}

}  // namespace
}  // namespace webstyle_test
