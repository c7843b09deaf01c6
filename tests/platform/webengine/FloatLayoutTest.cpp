// What flows beside floats: a line whose first piece does not fit beside
// them goes below them; a block that starts its own formatting context (an
// overflow block, a flow root, a table, a block picture) narrows beside the
// floats along its whole height or goes below where it does not fit;
// clearance on empty blocks; floats of a block whose margins collapse
// through its top. Boxes of fixed sizes stand for words, so nothing depends
// on the fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"

namespace float_layout_test {
namespace {

using webengine_test::LaidOut;
using webengine_test::layOut;

std::string piece(const char* id, int w, int h = 10) {
  return std::string("<span id=") + id + " style='display:inline-block;width:" + std::to_string(w) +
         "px;height:" + std::to_string(h) + "px'></span>";
}

std::string box(const char* style) {
  return std::string("<div style='") + style + "'></div>";
}

TEST(FloatLayout, LinesAndBlocksBesideFloatsOrBelowThem) {
  // The view is 600 wide; each float leaves a band of 200 (or 450).
  struct Case {
    const char* what;
    std::string markup;
    std::vector<int> rect;  // of #t; -1: not checked
  } cases[] = {
      {"a piece that fits stays beside",
       box("float:left;width:400px;height:50px") + "<div>" + piece("t", 150) + "</div>",
       {400, 0, 150, 10}},
      {"a piece too wide goes below",
       box("float:left;width:400px;height:50px") + "<div>" + piece("t", 250) + "</div>",
       {0, 50, 250, 10}},
      {"to the first float that ends",
       box("float:left;width:400px;height:50px") + box("float:right;width:100px;height:80px") +
           "<div>" + piece("t", 450) + "</div>",
       {0, 50, 450, 10}},
      // A content box of no width is no narrower beside a float reaching
      // into it: its line stays there (it went below the float), as in
      // Chromium; one of some width goes below.
      {"a line of a block of no width",
       "<div style='width:0;padding-left:20px'>" +
           box("float:left;width:35px;height:10px;margin-left:-20px") + piece("t", 50) + "</div>",
       {35, 0, 50, 10}},
      {"a line of a narrow block",
       "<div style='width:10px;padding-left:20px'>" +
           box("float:left;width:35px;height:10px;margin-left:-20px") + piece("t", 50) + "</div>",
       {20, 10, 50, 10}},
      // The end edges of the inlines that close after a line's last piece
      // count where it is fitted beside the floats, before a trailing space
      // too: it goes below (it stayed beside the float, overflowing the
      // block). The x is Chromium's.
      {"end edges after the last piece",
       box("float:left;width:400px;height:50px") +
           "<div><span id=t style='white-space:nowrap;padding-right:30px;margin-right:30px'>" +
           piece("a", 150) + piece("b", 10) + "</span> </div>",
       {0, -1, 190, -1}},
      {"end edges of an inline closing after a space",
       box("float:left;width:400px;height:50px") +
           "<div><span id=t style='white-space:nowrap;margin-right:50px'>" + piece("a", 150) +
           piece("b", 10) + " </span></div>",
       {0, -1, 160, -1}},
      {"end edges that fit",
       box("float:left;width:400px;height:50px") +
           "<div><span id=t style='white-space:nowrap;padding-right:20px;margin-right:20px'>" +
           piece("a", 150) + piece("b", 10) + "</span></div>",
       {400, -1, 180, -1}},
      {"a later piece wraps beside",
       box("float:left;width:400px;height:50px") + "<div>" + piece("a", 150) + " " +
           piece("t", 150) + "</div>",
       {400, -1, 150, 10}},
      {"an overflow block narrows",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;height:20px'></div>",
       {400, 0, 200, 20}},
      {"beside a right float",
       box("float:right;width:150px;height:50px") +
           "<div id=t style='display:flow-root;height:20px'></div>",
       {0, 0, 450, 20}},
      // A float wider than its block stays at its place where no float
      // narrows the block's room (it went below a float outside that room),
      // and goes below one that does. Chromium's boxes.
      {"a float too wide beside a float outside its block",
       box("float:right;width:10px;height:60px") + "<div style='width:60px'>" +
           "<div id=t style='float:left;width:80px;height:20px'></div></div>",
       {0, 0, 80, 20}},
      {"a float too wide beside a float narrowing its block",
       box("float:left;width:10px;height:60px") + "<div style='width:60px'>" +
           "<div id=t style='float:left;width:80px;height:20px'></div></div>",
       {0, 60, 80, 20}},
      // A block picture needs the width its percentages give of its
      // containing block: too wide for the band, it goes below the float
      // (it overlapped the float); one wider than its block stays where no
      // float narrows the block (it went below a float outside the block).
      {"a percentage picture too wide for the band",
       box("float:left;width:400px;height:50px") +
           "<div><img id=t style='display:block;width:80%;height:20px'></div>",
       {0, 50, 480, 20}},
      {"a percentage picture that fits the band",
       box("float:left;width:400px;height:50px") +
           "<div><img id=t style='display:block;width:30%;height:20px'></div>",
       {400, 0, 180, 20}},
      {"a picture wider than its block beside a float outside it",
       box("float:right;width:100px;height:50px") +
           "<div style='width:300px'><img id=t style='display:block;width:900px;height:20px'>"
           "</div>",
       {0, 0, 900, 20}},
      {"too wide for the band",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;width:300px;height:20px'></div>",
       {0, 50, 300, 20}},
      // A block of auto width shrinks into the band whatever its content
      // (which overflows), down to its borders and padding; a min-width
      // holds. A margin on the floats' side reaches over them: only what
      // lies past their edge counts. Chromium's boxes. (A block went below
      // when its content was wider than the band, and its margins were
      // taken inside the band, percentages of the band.)
      {"wider content than the band",
       box("float:left;width:400px;height:50px") + "<div id=t style='overflow:hidden'>" +
           piece("p", 250) + "</div>",
       {400, 0, 200, 10}},
      {"padding wider than the band",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;padding:0 120px'>" + piece("p", 50) + "</div>",
       {0, 50, 600, 10}},
      {"a min-width wider than the band",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;min-width:300px'>" + piece("p", 50) + "</div>",
       {0, 50, 600, 10}},
      {"a margin narrower than the float",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;margin-left:250px'>" + piece("p", 50) + "</div>",
       {400, 0, 200, 10}},
      {"a margin past the float",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;margin-left:450px'>" + piece("p", 50) + "</div>",
       {450, 0, 150, 10}},
      {"a negative margin",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;margin-left:-20px'>" + piece("p", 50) + "</div>",
       {400, 0, 200, 10}},
      // A negative margin widens a box beside floats on neither side (it
      // reached past the band on the side without a float); where no
      // float narrows the line it does. Chromium's boxes.
      {"a negative margin on the side without a float",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;margin-right:-20px'>" + piece("p", 50) + "</div>",
       {400, 0, 200, 10}},
      {"a negative margin away from a right float",
       box("float:right;width:100px;height:50px") +
           "<div id=t style='overflow:hidden;margin-left:-20px'>" + piece("p", 50) + "</div>",
       {0, 0, 500, 10}},
      {"a negative margin with no float beside",
       "<div id=t style='overflow:hidden;margin-right:-20px'>" + piece("p", 50) + "</div>",
       {0, 0, 620, 10}},
      {"a percentage margin is of the containing block",
       box("float:left;width:100px;height:50px") +
           "<div id=t style='overflow:hidden;margin-right:25%;height:10px'></div>",
       {100, 0, 350, 10}},
      {"percentage margins on both sides",
       box("float:left;width:100px;height:50px") +
           "<div id=t style='overflow:hidden;margin:0 10%;height:10px'></div>",
       {100, 0, 440, 10}},
      {"a margin on the side without floats",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;margin-right:50px'>" + piece("p", 50) + "</div>",
       {400, 0, 150, 10}},
      {"a table",
       box("float:left;width:400px;height:50px") +
           "<table id=t style='border-spacing:0'><tr><td style='padding:0'>" + piece("c", 50) +
           "</td></tr></table>",
       {400, 0, 50, -1}},
      // A percentage width is one of the containing block, not of the band
      // (it was taken of the band, and a table too wide for it stayed
      // beside the float, narrowed).
      {"a percentage table keeps its width beside",
       box("float:left;width:300px;height:50px") +
           "<table id=t width='40%' style='border-spacing:0'><tr><td></td></tr></table>",
       {300, 0, 240, -1}},
      {"centred in the band",
       box("float:left;width:300px;height:50px") +
           "<table id=t style='width:40%;margin:0 auto;border-spacing:0'><tr><td></td></tr>"
           "</table>",
       {330, 0, 240, -1}},
      // So are its percentage margins and padding (they were of the band:
      // the table stood 4 px into the float, its padding narrower).
      {"a table's percentage margin and padding beside",
       box("float:left;width:100px;height:50px") +
           "<table id=t style='border-spacing:0;margin-left:10%;padding-left:5%'><tr><td "
           "style='padding:0'>" +
           piece("c", 50) + "</td></tr></table>",
       {100, 0, 80, -1}},
      {"a percentage table too wide goes below",
       box("float:left;width:300px;height:50px") +
           "<table id=t width='90%' style='border-spacing:0'><tr><td></td></tr></table>",
       {0, 50, 540, -1}},
      {"a percentage overflow block",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;width:30%;padding:0 5px;height:20px'></div>",
       {400, 0, 190, 20}},
      {"a percentage overflow block too wide goes below",
       box("float:left;width:400px;height:50px") +
           "<div id=t style='overflow:hidden;width:40%;height:20px'></div>",
       {0, 50, 240, 20}},
      // Floats beside the box's height count, not only those beside its
      // top; Chromium's boxes. (Only the floats at its top were avoided,
      // so the box overlapped a wider float below them.)
      {"beside a wider float lower down",
       box("float:left;width:70px;height:40px") +
           box("float:left;clear:left;width:130px;height:40px") +
           "<div id=t style='overflow:hidden;height:60px'></div>",
       {130, 0, 470, 60}},
      {"beside a wider right float lower down",
       box("float:right;width:100px;height:40px") +
           box("float:right;clear:right;width:300px;height:40px") +
           "<div id=t style='display:flow-root;height:60px'></div>",
       {0, 0, 300, 60}},
      {"down past floats of both sides",
       box("float:left;width:500px;height:30px") + box("float:right;width:200px;height:40px") +
           "<div id=t style='overflow:hidden;height:60px'></div>",
       {0, 30, 400, 60}},
      {"a table below a float it does not fit beside",
       box("float:left;width:70px;height:40px") +
           box("float:left;clear:left;width:550px;height:40px") +
           "<table id=t style='border-spacing:0'><tr><td style='padding:0'>" +
           box("width:100px;height:60px") + "</td></tr></table>",
       {0, 80, 100, -1}},
      {"a block picture beside a wider float lower down",
       box("float:left;width:70px;height:40px") +
           box("float:left;clear:left;width:130px;height:40px") +
           "<video id=t style='display:block;width:100px;height:60px'></video>",
       {130, 0, 100, 60}},
      {"a box that ends above the wider float",
       box("float:left;width:70px;height:40px") +
           box("float:left;clear:left;width:130px;height:40px") +
           "<div id=t style='overflow:hidden;height:30px'></div>",
       {70, 0, 530, 30}},
      // A float that starts below a line's top but beside its height
      // narrows the whole line; Chromium's boxes. (Only the floats at the
      // line's top counted, so the piece stood over the lower float.)
      {"beside a float that starts within the line's height",
       box("float:left;width:100px;height:5px") +
           box("float:left;clear:left;width:300px;height:30px") + "<div style='line-height:20px'>" +
           piece("t", 250) + "</div>",
       {300, 0, 250, 10}},
      {"below it when too wide beside it",
       box("float:left;width:100px;height:5px") +
           box("float:left;clear:left;width:300px;height:30px") + "<div style='line-height:20px'>" +
           piece("t", 350) + "</div>",
       {0, 35, 350, 10}},
      {"beside a float that starts within a picture's height",
       box("float:left;width:100px;height:25px") +
           box("float:left;clear:left;width:300px;height:30px") + "<div style='line-height:20px'>" +
           piece("t", 250, 40) + "</div>",
       {300, 0, 250, 40}},
      {"below it when that picture is too wide beside it",
       box("float:left;width:100px;height:25px") +
           box("float:left;clear:left;width:300px;height:30px") + "<div style='line-height:20px'>" +
           piece("t", 350, 40) + "</div>",
       {0, 55, 350, 40}},
      // The line after a br that clears goes below the floats it clears.
      {"a clearing br",
       box("float:left;width:400px;height:50px") + "<div>" + piece("a", 100) + "<br clear=all>" +
           piece("t", 100) + "</div>",
       {0, 50, 100, 10}},
      {"a br that clears the other side",
       box("float:left;width:400px;height:50px") + "<div>" + piece("a", 100) +
           "<br style='clear:right'>" + piece("t", 100) + "</div>",
       {400, 10, 100, 10}},
      // A block that does not wrap keeps its lines beside the floats, as
      // browsers do; a nowrap inline in a block that wraps goes below.
      {"a nowrap block keeps its line beside",
       box("float:left;width:400px;height:50px") + "<div style='white-space:nowrap'>" +
           piece("t", 250) + "</div>",
       {400, 0, 250, 10}},
      {"a pre block keeps its line beside",
       box("float:left;width:400px;height:50px") + "<div style='white-space:pre'>" +
           piece("t", 250) + "</div>",
       {400, 0, 250, 10}},
      {"a nowrap inline goes below",
       box("float:left;width:400px;height:50px") + "<div><span style='white-space:nowrap'>" +
           piece("t", 250) + "</span></div>",
       {0, 50, 250, 10}},
      // A float met on the line narrows it: what does not fit beside goes
      // below, on the first line still (it stayed beside, past the edge).
      {"a float met on the line",
       "<div><span style='float:left;width:400px;height:50px'></span>" + piece("t", 250) + "</div>",
       {0, 50, 250, 10}},
      {"below a float met on the first line, indented",
       "<div style='text-indent:30px'><span style='float:left;width:400px;height:50px'></span>" +
           piece("t", 250) + "</div>",
       {30, 50, 250, 10}},
      // A float that clears the one before goes below the line's top and
      // takes nothing from it (its width was taken, and t wrapped).
      {"a clearing float leaves the line its width",
       "<div><span style='float:left;width:100px;height:10px'></span>"
       "<span style='float:left;clear:left;width:100px;height:10px'></span>" +
           piece("a", 250) + " " + piece("t", 200) + "</div>",
       {350, 0, 200, 10}},
      // A float in an inline that only shows its edges stands beside that
      // line, not below it.
      {"beside a line of inline edges",
       "<div><b style='padding:0 2px;font-size:16px;line-height:20px'>"
       "<span id=t style='float:right;width:100px;height:40px'></span></b></div>",
       {500, 0, 100, 40}},
      // A float met after the break that ends its line goes with the next
      // line, as browsers hand it on: one inside an inline that opens at the
      // break and goes on past it; one in an inline that closes at the break
      // and one before the inline opens stay (it stood beside the first
      // line, which it had narrowed).
      {"handed on inside an inline going on past the break",
       "<div>" + piece("a", 300) + " <i><span id=t style='float:right;width:100px;height:20px'>" +
           "</span> " + piece("b", 250) + "</i></div>",
       {500, 10, 100, 20}},
      {"kept in an inline closing at the break",
       "<div>" + piece("a", 300) + " <i><span id=t style='float:right;width:100px;height:20px'>" +
           "</span></i> " + piece("b", 250) + "</div>",
       {500, 0, 100, 20}},
      {"kept before an inline opening at the break",
       "<div>" + piece("a", 300) +
           " <span id=t style='float:right;width:100px;height:20px'></span> <i>" + piece("b", 250) +
           "</i></div>",
       {500, 0, 100, 20}},
      // A float before any content of its line is placed at once where it
      // fits at or below the line's top, beside the line (it went below the
      // line, 10 pixels lower).
      {"a leading float below a short one, beside its line",
       box("float:left;width:500px;height:10px") +
           "<div><span id=t style='float:left;width:200px;height:20px'></span>" +
           "<span style='display:inline-block;width:50px;height:20px'></span></div>",
       {0, 10, 200, 20}},
      // The lines of a block centred by its auto margins flow around the
      // floats where the block stands (they were placed as if it stood at
      // the left, so the float narrowed none of them).
      {"beside a float in a centred block",
       box("float:right;width:200px;height:50px") + "<div style='width:300px;margin:auto'>" +
           piece("a", 150) + " " + piece("t", 120) + "</div>",
       {150, 10, 120, 10}},
      {"a block picture",
       box("float:left;width:400px;height:50px") + "<video id=t style='display:block'></video>",
       {0, 50, 300, 150}},
      {"a plain block does not narrow",
       box("float:left;width:400px;height:50px") + "<div id=t style='height:20px'></div>",
       {0, 0, 600, 20}},
      {"an empty block clears",
       box("float:left;width:400px;height:50px") + "<div id=t style='clear:left'></div>",
       {0, 50, 600, 0}},
      // An empty block below floats by clearance: what follows it counts
      // from where the margins at its top would have put its edge, with
      // all its margins collapsed together and with the next ones, and
      // none of them collapses with its parent's bottom margin (a margin
      // after it collapsed through the parent; the next block stood lower
      // by the margins at its top, and one below floats that end above it
      // by its bottom margin). Chromium's boxes.
      {"an empty block's bottom margin below floats",
       box("float:left;width:300px;height:60px") +
           "<div id=t><div style='clear:left;margin-bottom:25px'></div></div>",
       {0, 0, 600, 85}},
      {"an empty block's negative bottom margin below floats",
       box("float:left;width:300px;height:60px") +
           "<div id=t><div style='clear:left;margin-bottom:-8px'></div></div>",
       {0, 0, 600, 52}},
      {"after an empty block below floats, the margins inside it",
       box("float:left;width:300px;height:60px") +
           "<div><div style='clear:left;margin:-8px 0 -20px'><div style='margin-bottom:10px'>"
           "</div></div><div id=t></div></div>",
       {0, 48, 600, 0}},
      {"after an empty block below floats, the next margin",
       box("float:left;width:300px;height:60px") +
           "<div><div style='clear:left;margin:16px 0'></div>"
           "<div id=t style='margin-top:16px;height:5px'></div></div>",
       {0, 60, 600, 5}},
      {"an empty block clearing floats that end above it",
       box("float:right;width:50px;height:30px") +
           "<div id=t><div style='height:100px'></div>"
           "<div style='clear:both;margin-bottom:20px'></div></div>",
       {0, 0, 600, 120}},
      {"floats move with a collapsed margin",
       "<div><p style='margin:30px 0 0;height:10px'></p>" +
           box("float:left;width:10px;height:40px") + "</div><div id=t style='clear:left'></div>",
       {0, 80, 600, 0}},
      // A block whose children's margins collapse through its top (past
      // empty blocks too) flows round the floats from before it where it
      // stands, its own floats too: the float ends above its second line
      // (the lines were narrowed, and the float placed, as if the block
      // stood 15 or 25 px higher). Chromium's boxes.
      {"lines below a float that ends above them, margins collapsed through",
       piece("x", 50) + box("float:left;width:400px;height:30px") +
           "<div><p style='margin:15px 0 0'>" + piece("a", 150) + " " + piece("t", 150) +
           "</p></div>",
       {0, 35, 150, 10}},
      {"a float below one that ends above it, margins collapsed through",
       piece("x", 50) + box("float:left;width:100px;height:30px") +
           "<div><span id=t style='float:left;width:50px;height:10px'></span>"
           "<div style='margin-top:25px'></div></div>",
       {0, 35, 50, 10}},
      {"a line below a float, margins collapsed through an empty block",
       piece("x", 50) + box("float:left;width:100px;height:30px") +
           "<div><div></div><div><div style='margin-top:25px'>" + piece("t", 40) +
           "</div></div></div>",
       {0, 35, 40, 10}},
      // A block of vertical lines beside floats needs its own width, not
      // its height (it went below the float), and in a right-to-left block
      // stands at the band's right (it stood over the float).
      {"a vertical block beside a float",
       box("float:right;width:550px;height:50px") +
           "<div id=t style='writing-mode:vertical-lr;width:20px;height:100px'></div>",
       {0, 0, 20, 100}},
      {"a vertical block beside a float, right to left",
       "<div dir=rtl>" + box("float:right;width:100px;height:50px") +
           "<div id=t style='writing-mode:vertical-lr;width:20px;height:100px'></div></div>",
       {480, 0, 20, 100}},
      // After content on a line, a float whose clearance would move it
      // below the line's top goes below the line; one without, or one at
      // the line's start, stays (Chromium's boxes: the cleared float stood
      // inside the line).
      {"a float cleared after content on the line",
       "<div style='line-height:20px'>" + box("float:right;width:10px;height:6px") +
           piece("x", 30) + "<span id=t style='float:right;clear:right;width:10px;height:5px'>" +
           "</span>" + piece("y", 30) + "</div>",
       {590, 20, 10, 5}},
      {"a float clearing nothing after content on the line",
       "<div style='line-height:20px'>" + box("float:right;width:10px;height:6px") +
           piece("x", 30) + "<span id=t style='float:left;clear:left;width:10px;height:5px'>" +
           "</span>" + piece("y", 30) + "</div>",
       {0, 0, 10, 5}},
      // A block that clears a float of no height at the top of its parent
      // has clearance there: its margin goes (it collapsed through the
      // parent, as with no float).
      {"clearing a float of no height",
       box("float:left;width:131px;height:0") + "<p id=t style='clear:left;margin-top:16px'>" +
           piece("x", 50) + "</p>",
       {0, 0, 600, 10}},
      {"a cleared float at a line's start",
       box("float:right;width:10px;height:6px") +
           "<div style='line-height:20px'><span id=t style='float:right;clear:right;width:10px;"
           "height:5px'></span>" +
           piece("y", 30) + "</div>",
       {590, 6, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LaidOut laid = layOut("<!DOCTYPE html><body style='margin:0;font-size:0'>" + c.markup);
    const std::vector<int> r = laid.rect("t");
    ASSERT_EQ(r.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      if (c.rect[k] >= 0) {
        EXPECT_EQ(r[k], c.rect[k]) << "field " << k;
      }
    }
  }
}

// A float met inside a line stands beside it when it fits there with the
// end edges of the inlines closed before it and of those closing right
// after it, and up to a layout unit more; else it goes below the line,
// which keeps what it holds. A float that fits narrows the line from
// there on: the rest of a line that may not break overflows beside it (the
// line does not go below the float), one that may breaks; collapsible
// spaces just before it count for nothing. Lines of 300 px;
// the boxes are Chromium's. (A line numbered by a float after a note
// link with an end margin lost its last word to the next line; the rest of
// an unbreakable line went below the float met in it.)
TEST(FloatLayout, AFloatMetInALineFitsWithTheEdgesAroundIt) {
  auto floated = [](const char* width) {
    return std::string("<span id=f style='float:right;height:10px;width:") + width + "'></span>";
  };
  const struct {
    const char* what;
    std::string markup;
    std::vector<int> t, f;  // the boxes of #t and #f
  } cases[] = {
      {"an end margin before it",
       piece("a", 250) + "<span style='margin-right:30px'>" + piece("t", 10) + "</span>" +
           floated("20px"),
       {250, 0, 10, 10},
       {280, 10, 20, 10}},
      {"no end margin",
       piece("a", 250) + "<span>" + piece("t", 10) + "</span>" + floated("20px"),
       {250, 0, 10, 10},
       {280, 0, 20, 10}},
      {"an end margin right after it",
       piece("a", 250) + "<span style='margin-right:30px'>" + piece("t", 10) + floated("20px") +
           "</span>",
       {250, 0, 10, 10},
       {280, 10, 20, 10}},
      {"a layout unit over",
       piece("t", 250) + floated("50.015625px"),
       {0, 0, 250, 10},
       {250, 0, 50, 10}},
      {"two layout units over",
       piece("t", 250) + floated("50.03125px"),
       {0, 0, 250, 10},
       {250, 10, 50, 10}},
      {"an unbreakable rest overflows beside it",
       "<span style='white-space:nowrap'>" + piece("a", 200) + floated("50px") + piece("t", 80) +
           "</span>",
       {200, 0, 80, 10},
       {250, 0, 50, 10}},
      {"a rest that may break wraps",
       piece("a", 200) + floated("50px") + " " + piece("t", 80),
       {0, 10, 80, 10},
       {250, 0, 50, 10}},
      // Collapsible spaces before it take no room, wrapping or not; kept
      // ones do. (A float after a space of text that does not wrap went
      // below the line.)
      {"a collapsible space before it",
       "<span style='white-space:nowrap'>" + piece("a", 250) + " " + floated("50px") +
           piece("t", 10) + "</span>",
       {255, 0, 10, 10},
       {250, 0, 50, 10}},
      {"a kept space before it",
       "<span style='white-space:pre-wrap'>" + piece("a", 250) + " " + floated("50px") +
           piece("t", 10) + "</span>",
       {255, 0, 10, 10},
       {250, 10, 50, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LaidOut laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><div style='width:300px;overflow:hidden;"
        "line-height:0'>" +
        c.markup + "</div>");
    EXPECT_EQ(laid.rect("t"), c.t);
    EXPECT_EQ(laid.rect("f"), c.f);
  }
}

TEST(FloatLayout, ManyFloatsAndDeepNestingStayBounded) {
  // Each block starts a formatting context beside a float that leaves it
  // too little room: each goes below its float, level after level.
  std::string nested;
  for (int i = 0; i < 200; ++i)
    nested +=
        box("float:left;width:590px;height:1px") + "<div style='overflow:hidden;min-width:20px'>";
  const LaidOut laid =
      layOut("<!DOCTYPE html><body style='margin:0'>" + nested + "<span id=t>x</span>");
  EXPECT_EQ(laid.rect("t").size(), 4u);
  std::string many;
  for (int i = 0; i < 1200; ++i) many += box("float:left;width:1px;height:1px");
  const LaidOut wide = layOut("<!DOCTYPE html><body style='margin:0'>" + many +
                              "<div id=t style='overflow:hidden;width:600px'></div>");
  EXPECT_EQ(wide.rect("t")[1], 2);  // below the two rows of floats
  // Blocks within blocks, each laid out where its margins do not put it
  // (an empty first child and a margin collapsing through), beside a tall
  // float: laid out again where they stand, within bounds.
  std::string collapsing;
  for (int i = 0; i < 200; ++i) collapsing += "<div><div></div><div style='margin-top:1px'>";
  const LaidOut deep =
      layOut("<!DOCTYPE html><body style='margin:0;font-size:0'>" + piece("x", 5) +
             box("float:left;width:50px;height:2000px") + collapsing + piece("t", 10));
  EXPECT_EQ(deep.rect("t")[0], 50);
}

// A float met after an inline's start edges at a line's start stands on
// that line: a word too long for the room beside it overflows there, where
// one met before any edge sends the line below it; a float that earlier
// floats push below the line's top takes the line with it. Boxes as Chromium
// lays them out. (The line went below its own float, past the edges.)
TEST(FloatLayout, AFloatAfterInlineEdgesAtALinesStartStandsOnThatLine) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px 'DejaVu Serif'} p{margin:0;width:472px}"
      "</style><p id=p1><em id=e1 style='padding-left:48px'><span style='float:right;"
      "width:200px;height:16px'></span>extraordinarythismountainiswithmountainhisandgarden</em>"
      "</p><p id=p2><em id=e2><span style='float:right;width:200px;height:16px'></span>"
      "extraordinarythismountainiswithmountainhisandgarden</em></p>"
      "<div style='float:left;width:500px;height:30px'></div><p id=p3><em id=e3 "
      "style='border-left:4px solid'><span id=f3 style='float:left;width:74px;height:14px'>"
      "</span>of quietly</em></p>");
  webengine_test::expectBoxesNear(laid, {
                                            {"p1", 0, 0, 472, 19},
                                            {"e1", 0, 0, 503, 19},
                                            {"p2", 0, 19, 472, 35},
                                            {"e2", 0, 35, 455, 19},
                                            {"p3", 0, 54, 472, 49},
                                            {"e3", 74, 84, 80, 19},
                                            {"f3", 0, 84, 74, 14},
                                        });
}

// A page of paragraphs without margins in 16 px DejaVu Serif (sheet adds to
// that) and the boxes Chromium gives its elements.
struct FloatPage {
  const char* sheet;
  std::string body;
  std::vector<webengine_test::ExpectedBox> boxes;
};

void expectPages(const std::vector<FloatPage>& pages) {
  for (const FloatPage& page : pages) {
    SCOPED_TRACE(page.body);
    const LaidOut laid =
        layOut(std::string("<!DOCTYPE html><style>body{margin:0;font:16px 'DejaVu Serif'} "
                           "p{margin:0}") +
               page.sheet + "</style>" + page.body);
    webengine_test::expectBoxesNear(laid, page.boxes);
  }
}

// Inline edges at a line's start are content of the line: a float met
// after them that does not fit beside them goes below the line, which
// stays where it is (it went below the float). The end edges of an inline
// that closes right after a float at a line's start are not before it: the
// float stands at the line's top and the line goes below it, or beside it
// where it fits.
TEST(FloatLayout, AFloatThatDoesNotFitBesideInlineEdgesGoesBelowTheLine) {
  expectPages({
      {"",
       "<p id=p1 style='width:157px'><em id=e1 style='padding-left:35px'><span id=f1 "
       "style='float:right;width:198px;height:24px'></span>quietly</em> river</p>"
       "<p id=p2 style='width:155px'><em id=e2 style='border-left:4px solid'><span id=f2 "
       "style='float:left;width:199px;height:10px'></span>an</em></p>",
       {{"p1", 0, 0, 157, 19},
        {"e1", 0, 0, 91, 19},
        {"f1", -41, 19, 198, 24},
        {"p2", 0, 19, 155, 43},
        {"e2", 0, 43, 24, 19},
        {"f2", 0, 62, 199, 10}}},
      {"p{width:152px}",
       "<p id=p1><em id=e1 style='padding-right:10px'><span id=f1 style='float:right;"
       "width:277px;height:20px'></span></em>more</p><p id=p2><em id=e2 style='padding-right:10px'>"
       "<span id=f2 style='float:right;width:100px;height:20px'></span></em>more text here</p>",
       {{"p1", 0, 0, 152, 39},
        {"e1", 0, 20, 10, 19},
        {"f1", -125, 0, 277, 20},
        {"p2", 0, 39, 152, 57},
        {"e2", 0, 39, 10, 19},
        {"f2", 52, 39, 100, 20}}},
  });
}

// A float placed inside a line's first piece (a word it stands in), or met
// after inline edges at its start, narrows the line where floats already
// narrowed the band the line starts in: a word too long for what is left
// takes the line below them, the float with it (it stayed above, the word
// overflowing beside it); beside a band that was whole the line stays,
// overflowing (the word was cut at the float).
TEST(FloatLayout, AFloatInsideALinesFirstWordNarrowsItBesideEarlierFloats) {
  expectPages({
      {"",
       "<p id=p1 style='width:311px'><span style='float:left;width:114px;height:39px'></span>"
       "dogs<span id=f1 style='float:right;width:119px;height:11px'></span>bankslazy</p>"
       "<p id=p2 style='width:366px'>of<span id=f2 style='float:right;width:125px;height:39px'>"
       "</span>extraordinarythismountainiswithmountainhis</p>",
       {{"p1", 0, 0, 311, 58},
        {"f1", 192, 39, 119, 11},
        {"p2", 0, 58, 366, 19},
        {"f2", 241, 58, 125, 39}}},
      {"body{width:584px}",
       "<div style='float:right;width:177px;height:11px'></div><p id=p><em id=e "
       "style='border-left:1px solid'><span id=f style='float:left;width:46px;height:30px'>"
       "</span>extraordinarythismountainiswithmountainhis</em></p>",
       {{"p", 0, 0, 584, 30}, {"e", 46, 11, 368, 19}, {"f", 0, 11, 46, 30}}},
  });
}

// A float of no width narrows no line (the lines beside it ran to its
// edge), while clearance still goes past it.
TEST(FloatLayout, AFloatOfNoWidthNarrowsNoLine) {
  const std::string noWidth =
      "<p style='width:261px'><span style='float:right;height:38px'></span></p>";
  expectPages({
      {"",
       noWidth +
           "<p id=a>one two three four five six seven eight nine ten eleven twelve thirteen "
           "fourteen fifteen sixteen seventeen eighteen nineteen twenty</p>" +
           noWidth + "<p id=b>extraordinarywithriverthethepleasantitislazy</p>" + noWidth +
           "<p id=c style='clear:both'>x</p>",
       {{"a", 0, 0, 600, 38}, {"b", 0, 38, 600, 19}, {"c", 0, 95, 600, 19}}},
  });
}

// The spaces and tabs that pre-wrap keeps at a line's end hang past the
// room beside a float: the line stays beside it (it went below the float).
TEST(FloatLayout, SpacesThatHangDoNotTakeALineBelowTheFloats) {
  const std::string left = "<span style='float:left;width:33px;height:52px'></span>";
  const std::string right = "<span style='float:right;width:33px;height:52px'></span>";
  std::vector<FloatPage> pages;
  const struct {
    std::string body;
    float x;  // of the first word
  } cases[] = {
      {"<p style='white-space:pre-wrap'>" + left + "<b id=t>extraordinary</b>  ab      </p>", 33},
      {"<p style='white-space:pre-wrap'>" + left + "<b id=t>extraordinary</b>  ab\t\t\t\t</p>", 33},
      {"<p>" + left + "<b id=t>extraordinary</b> <span style='white-space:pre-wrap'>ab" +
           "          </span></p>",
       33},
      {"<p style='white-space:pre-wrap;direction:rtl'>" + left +
           "<b id=t>extraordinary</b>  ab      </p>",
       48},
      {"<p style='white-space:pre-wrap'>" + right + "<b id=t>extraordinary</b>  ab      </p>", 0},
  };
  for (const auto& c : cases) pages.push_back({"p{width:200px}", c.body, {{"t", c.x, 0, 122, 19}}});
  // Where the line goes on after the spaces, its next word starts the next
  // line, beside the float too.
  pages.push_back({"p{width:200px}",
                   "<p style='white-space:pre-wrap'>" + left +
                       "<b id=t>extraordinary</b>  ab      <b id=x>x</b></p>",
                   {{"t", 33, 0, 122, 19}, {"x", 33, 19, 10, 19}}});
  expectPages(pages);
}

// A block that clears a float keeps its margin out of its parent's (the
// parent stays where it is), but a formatting context of its own or a
// picture goes below the float with its margin collapsed with the
// parent's all the same: the parent moves down by it (it stayed).
TEST(FloatLayout, AFormattingContextThatClearsCollapsesItsMarginWithItsParent) {
  const struct {
    std::string child;
    float parentY, parentHeight, childY, childWidth;
  } cases[] = {
      {"<hr id=c style='clear:left'>", 27, 15, 40, 600},
      {"<div id=c style='clear:left;margin-top:8px;height:2px;overflow:hidden'></div>", 27, 15, 40,
       600},
      {"<img id=c style='display:block;clear:left;margin-top:8px;height:2px;width:5px'>", 27, 15,
       40, 5},
      {"<div id=c style='clear:left;margin-top:8px;height:2px'></div>", 19, 23, 40, 600},
      // A margin that passes the float leaves no clearance either way.
      {"<div id=c style='clear:left;margin-top:30px;height:2px;display:flow-root'></div>", 49, 2,
       49, 600},
  };
  std::vector<FloatPage> pages;
  for (const auto& c : cases)
    pages.push_back(
        {"",
         "an<div style='float:left;width:10px;height:40px'></div><div id=p>" + c.child + "</div>",
         {{"p", 0, c.parentY, 600, c.parentHeight}, {"c", 0, c.childY, c.childWidth, 2}}});
  expectPages(pages);
}

// Past floats of one side wider than the line a band of no width is left,
// where a formatting context of its own that may shrink to nothing still
// fits, its content overflowing (it went below the float); a box with
// borders does not, nor does any beside floats of both sides that overlap.
TEST(FloatLayout, ABoxThatMayShrinkToNothingFitsPastAFloatWiderThanTheLine) {
  const std::string text = "<div id=b style='overflow:hidden'>text</div>";
  expectPages({
      {"", "<div style='float:left;width:600px;height:50px'></div>" + text, {{"b", 600, 0, 0, 19}}},
      {"", "<div style='float:right;width:600px;height:50px'></div>" + text, {{"b", 0, 0, 0, 19}}},
      {"",
       "<div style='float:left;width:600px;height:50px'></div><hr id=b>",
       {{"b", 0, 50, 600, 2}}},
      {"",
       "<section style='width:584px'><div style='float:left;width:300px;height:10px'></div>"
       "<div style='float:right;width:300px;height:40px'></div>" +
           text + "</section>",
       {{"b", 0, 10, 284, 19}}},
  });
}

// A table beside floats needs its percentage padding too, which its widths
// from the content leave out: where that does not fit beside them it goes
// below (it stood beside them, overflowing the line).
TEST(FloatLayout, ATableBesideFloatsNeedsItsPercentagePadding) {
  const std::string floating = "<div style='float:left;width:136px;height:20px'></div>";
  expectPages({
      {"",
       floating + "<table id=a style='padding:37%'><tr><td>the</td></tr></table>",
       {{"a", 0, 20, 476.2f, 469}}},
      {"",
       floating + "<table id=b style='padding:30%'><tr><td>the</td></tr></table>",
       {{"b", 136, 0, 392.2f, 385}}},
  });
}

// A line that does not wrap stays beside the floats however narrow the band
// (overflowing it), but where floats of both sides overlap over its height,
// one starting below its top, there is no band: it goes below the float
// that ends first (it stood beside the lower one, over the other).
TEST(FloatLayout, ALineThatDoesNotWrapGoesBelowFloatsThatLeaveNoBand) {
  const struct {
    std::string floats, line;
    float x, y, width;  // of the line's text
  } cases[] = {
      {"<div style='float:left;width:200px;height:10px'></div>"
       "<div style='float:right;width:250px;height:40px'></div>",
       "<pre><b id=a>12</b></pre>", 0, 10, 22},
      {"<div style='float:right;width:300px;height:10px'></div>"
       "<div style='float:left;width:150px;height:40px'></div>",
       "<p style='white-space:nowrap'><b id=a>12 34</b></p>", 150, 10, 50},
      // Floats of one side, however wide, and floats that leave a band.
      {"<div style='float:left;width:100px;height:10px'></div>"
       "<div style='float:left;width:350px;height:40px'></div>",
       "<pre><b id=a>12</b></pre>", 350, 0, 22},
      {"<div style='float:left;width:200px;height:10px'></div>"
       "<div style='float:right;width:150px;height:40px'></div>",
       "<pre><b id=a>12</b></pre>", 200, 0, 22},
      {"<div style='float:right;width:300px;height:10px'></div>"
       "<div style='float:left;width:50px;height:40px'></div>",
       "<p style='white-space:nowrap'><b id=a>12 34 56 78 90 12 34</b></p>", 50, 0, 189},
  };
  std::vector<FloatPage> pages;
  for (const auto& c : cases)
    pages.push_back({"pre{margin:0;font:inherit}",
                     "<section style='width:400px'>" + c.floats + c.line + "</section>",
                     {{"a", c.x, c.y, c.width, 19}}});
  expectPages(pages);
}

}  // namespace
}  // namespace float_layout_test
