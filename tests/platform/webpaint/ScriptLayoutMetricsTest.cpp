// Scripts read the layout of the frame's view: offset, client and scroll
// sizes of laid-out elements.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/ScriptController.h"

namespace {

using namespace WebCore;
using paint_test::PicturePage;

TEST(ScriptLayoutMetrics, ElementsReportTheirLaidOutBoxes) {
  // The view is 600 wide and 800 high. The second div is wider than that, so it overflows
  // sideways, while the content's height of 160 stays well short of the view.
  PicturePage page(
      "<body style='margin:0'><div id=a style='margin-top:10px;height:50px;"
      "border:5px solid black'></div><div id=w style='width:900px;height:20px'></div>"
      "<div id=t style='margin:10px;width:100px;height:50px;transform:scale(2) rotate(10deg)'>"
      "</div></body>",
      "text/html", 600, 800, "brevel:/book/page.html");
  ScriptController* script = page.frame()->script();
  // Offset sizes include the borders (50 + 5 + 5 = 60), client sizes leave them out (600 - 10 =
  // 590). The last case's top is 10 + 60 + 20 + 10 = 100. The created paragraph is never inserted,
  // so it has no box and reports 0.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"document.getElementById('a').offsetTop", "10"},
      {"document.getElementById('a').offsetHeight", "60"},
      {"document.getElementById('a').offsetWidth", "600"},
      {"document.getElementById('a').clientWidth", "590"},
      {"document.getElementById('a').clientHeight", "50"},
      {"document.body.offsetWidth", "600"},
      {"document.documentElement.scrollWidth", "900"},
      {"document.documentElement.scrollHeight", "800"},
      {"document.createElement('p').offsetWidth", "0"},
      // As in browsers, a transform leaves the laid-out box.
      {"var t = document.getElementById('t'); [t.offsetLeft, t.offsetTop, t.offsetWidth, "
       "t.offsetHeight, t.clientWidth, t.clientHeight].join()",
       "10,100,100,50,100,50"},
  };
  // Early enough after the load, as the markup holds no script of its own.
  page.frame()->settings()->setJavaScriptEnabled(true);
  // Results are compared as text, so numbers and the joined list share one table.
  for (const Case& c : cases)
    EXPECT_EQ(toUTF8(script->executeScript(fromUTF8(c.expression)).toString()), c.value)
        << c.expression;
}

}  // namespace
