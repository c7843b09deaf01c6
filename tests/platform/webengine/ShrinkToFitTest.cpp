// Shrink-to-fit widths (floats, positioned boxes, inline-blocks, inline
// tables) and where inline-blocks and inline tables sit on their lines.
// Sizes come from boxes of fixed sizes; baselines are compared between texts
// of one font, so that neither depends on the fonts' metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/RenderText.h"

namespace shrink_to_fit_test {
namespace {

using namespace WebCore;
using webengine_test::LaidOut;
using webengine_test::layOut;

// A box of a fixed size laid out in a line.
std::string piece(int w, int h = 10) {
  return "<span style='display:inline-block;width:" + std::to_string(w) +
         "px;height:" + std::to_string(h) + "px'></span>";
}

// Floats of min-content width (unless the style says otherwise) in a page
// of spaces of no width, one below the other: each as wide as expected.
struct FloatWidth {
  const char* style;
  std::string content;
  int width;
};
void expectFloatWidths(const std::vector<FloatWidth>& cases) {
  std::string markup = "<!DOCTYPE html><body style='margin:0;font-size:0'>";
  for (size_t i = 0; i < cases.size(); ++i)
    markup += "<div id=f" + std::to_string(i) + " style='float:left;clear:left;width:min-content;" +
              cases[i].style + "'>" + cases[i].content + "</div>";
  const LaidOut laid = layOut(markup);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(laid.rect(("f" + std::to_string(i)).c_str())[2], cases[i].width)
        << cases[i].style << " " << cases[i].content;
}

// The absolute top of the first text box inside the element.
int textTop(const LaidOut& laid, const char* id, int line = 0) {
  RenderObject* root = laid.rendererOf(id);
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    if (!o->isText() || o->isBR()) continue;
    int k = 0;
    for (InlineTextBox* b = static_cast<RenderText*>(o)->firstTextBox(); b; b = b->nextTextBox())
      if (k++ == line) return static_cast<int>(o->parent()->localToAbsolute({0, b->y()}).y);
  }
  return -1;
}

TEST(ShrinkToFit, WidthsOfFloatsPositionedBoxesAndInlineBlocks) {
  const std::string two = piece(50) + piece(50);
  const std::string wide = piece(300) + piece(300) + piece(300);
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:0'>"
      "<div id=f style='float:left'>" +
      two +
      "</div>"
      "<div id=br style='float:right'>" +
      piece(50) + "<br>" + piece(70) +
      "</div>"
      "<div style='clear:both'></div>"
      "<div id=abs style='position:absolute;left:100px;top:0'>" +
      wide +
      "</div>"
      "<div id=both style='position:absolute;left:10px;right:20px;top:0'>" +
      piece(5) +
      "</div>"
      "<div id=pos style='position:absolute;left:0;top:0'>" +
      piece(40) +
      "<div style='position:absolute;width:900px'></div></div>"
      "<div style='width:300px'><span id=half style='display:inline-block;width:50%'>" +
      piece(10) + "</span><span id=min style='display:inline-block'>" + piece(320) +
      "</span><span id=edges style='display:inline-block;padding:0 5px;border:2px solid'>" + two +
      "</span></div>" +
      "<div id=inl style='float:left;clear:both'><span style='padding:0 20px;border:solid;"
      "border-width:0 2px;margin:0 3px 0 7px'>" +
      piece(50) +
      "</span></div>"
      "<div id=indent style='float:left;clear:both;text-indent:30px'>" +
      piece(50) +
      "</div>"
      "<div id=floats style='float:left;clear:both'><div style='float:left'>" +
      piece(50) + "</div><div style='float:right'>" + piece(70) +
      "</div></div>"
      "<div id=cleared style='float:left;clear:both'><div style='float:left'>" +
      piece(50) + "</div><div style='float:left;clear:left'>" + piece(70) +
      "</div></div>"
      "<div style='width:300px;clear:both'><div id=nowrap style='float:left'><span "
      "style='white-space:nowrap'>" +
      piece(200) + " " + piece(200) + "</span></div></div>");
  struct Case {
    const char* id;
    int width;
  } cases[] = {
      {"f", 100},       // the widest line of its content
      {"br", 70},       // a forced break ends a line
      {"abs", 500},     // no wider than its containing block leaves it right of left
      {"both", 570},    // left and right: the space between them
      {"pos", 40},      // a positioned descendant takes no part
      {"half", 150},    // a percentage of the container
      {"min", 320},     // never narrower than its widest piece
      {"edges", 114},   // padding and borders around the content
      {"inl", 104},     // an inline's margins, borders and padding
      {"indent", 80},   // the first line's indent
      {"floats", 120},  // floats side by side
      {"cleared", 70},  // a float that clears goes below
      {"nowrap", 400},  // one line that does not wrap, wider than its room
  };
  for (const Case& c : cases) EXPECT_EQ(laid.rect(c.id)[2], c.width) << c.id;
}

TEST(ShrinkToFit, IdeographsMayBreakAnywhereSoTheyShrinkToTheRoom) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:16px'><div style='width:100px'>"
      "<div id=cjk style='float:left'>\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u65E5\u672C"
      "\u8A9E\u306E\u6587\u7AE0\u65E5\u672C\u8A9E\u306E\u6587\u7AE0</div>"
      "<div id=latin style='float:left;clear:left'>Unbreakablewordwiderthanitsroom</div></div>");
  const int cjk = laid.rect("cjk")[2];
  EXPECT_GT(cjk, 0);
  EXPECT_LE(cjk, 100);                    // a line of ideographs breaks between any two
  EXPECT_GT(laid.rect("latin")[2], 100);  // a word does not
}

// The spaces break-spaces keeps take their room in the narrowest content
// (they do not hang), and a text that a negative word-spacing takes below
// nothing takes none, as the lines lay them out: Chromium's widths (the
// spaces counted nothing, and the widest content was narrower than the
// line, which wrapped).
TEST(ShrinkToFit, KeptSpacesCountAndSpacingTakesNothingBelowNothing) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><html><head><meta charset=utf-8></head><body style=\"margin:0;"
      "font:16px/20px 'DejaVu Serif'\"><div id=a style='float:left;width:min-content;"
      "white-space:break-spaces'> </div><div id=b style='float:left;clear:left;"
      "width:min-content;white-space:break-spaces'>abcdef  </div><div id=c style='float:left;"
      "clear:left;width:max-content'><a style='word-spacing:-8px'><img style='width:10px;"
      "height:10px'> </a>\u3002while</div></body></html>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 0, 0, 5.09f, 20},
                                            {"b", 0, 20, 59.47f, 40},
                                            {"c", 0, 60, 69.7f, 20},
                                        });
}

// A word broken at a soft hyphen shows the hyphen, so its narrowest width
// holds it; where hyphens is none the word stays whole; a soft hyphen not
// shown takes no letter spacing. The widths are Chromium's (the hyphen was
// left out, hyphens: none did not keep the word whole, and soft hyphens
// took letter spacing, so a word of a negative spacing wrapped).
TEST(ShrinkToFit, SoftHyphensBreakWordsWithTheirHyphenUnlessHyphensIsNone) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style=\"margin:0;font:10px 'DejaVu Sans Mono'\">"
      "<div id=manual style='float:left;width:min-content'>aaaa&shy;bbbb cc</div>"
      "<div id=none style='float:left;clear:left;width:min-content;hyphens:none'>"
      "aaaa&shy;bbbb cc</div><div id=spaced style='float:left;clear:left;width:max-content;"
      "letter-spacing:4px'>aa&shy;bb&shy;cc</div><div id=spacedMin style='float:left;"
      "clear:left;width:min-content;letter-spacing:4px'>aa&shy;bbbb&shy;cc</div>");
  EXPECT_EQ(laid.rect("manual")[2], 30);     // "aaaa-", 30.1 px
  EXPECT_EQ(laid.rect("none")[2], 48);       // "aaaabbbb", 48.2 px
  EXPECT_EQ(laid.rect("spaced")[2], 60);     // "aabbcc" spaced, 60.1 px
  EXPECT_EQ(laid.rect("spacedMin")[2], 46);  // "bbbb-" spaced, 46.1 px
}

TEST(ShrinkToFit, AFloatThatClearsGoesBelowTheFloatsItClears) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0'>"
      "<div style='float:left;width:50px;height:10px'></div>"
      "<div style='float:right;width:50px;height:30px'></div>"
      "<div id=left style='float:left;clear:left;width:50px;height:10px'></div>"
      "<div id=both style='float:left;clear:both;width:50px;height:10px'></div>"
      "<div id=none style='float:left;width:50px;height:10px'></div>");
  EXPECT_EQ(laid.rect("left"), (std::vector<int>{0, 10, 50, 10}));
  EXPECT_EQ(laid.rect("both"), (std::vector<int>{0, 30, 50, 10}));
  EXPECT_EQ(laid.rect("none"), (std::vector<int>{50, 30, 50, 10}));
}

TEST(ShrinkToFit, InlineBlocksSitOnTheirLastLineAndInlineTablesOnTheirFirstRow) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px serif'>"
      "<p id=one>x <span style='display:inline-block;padding:7px;border:3px solid'>"
      "<span id=oneIn>inside</span></span></p>"
      "<p id=two>x <span style='display:inline-block;padding:7px'>a<br>"
      "<span id=twoIn>b</span></span></p>"
      "<div id=nested>x <span style='display:inline-block'><div>a</div><div style='padding:9px'>"
      "<span id=nestedIn>b</span></div></span></div>"
      "<p id=tab>x <span style='display:inline-table'><span style='display:table-row'>"
      "<span style='display:table-cell;padding:6px'><span id=tabIn>a</span></span></span>"
      "<span style='display:table-row'><span style='display:table-cell;padding:20px'>b</span>"
      "</span></span></p>"
      "<p>x <span id=clip style='display:inline-block;overflow:hidden'>a<br>b</span>"
      "<span id=empty style='display:inline-block;width:5px;height:50px'></span></p>"
      "<p>x <span id=kid style='display:inline-block'><span "
      "style='display:block;overflow:hidden;height:20px;"
      "margin-bottom:7px;position:relative;top:-5px'>a</span></span>"
      "<span id=kidEmpty style='display:inline-block;width:5px;height:27px'></span></p>"
      // overflow: clip makes no scroll container: the box sits on its line.
      "<p id=cl>x <span style='display:inline-block;overflow:clip'>a<br>"
      "<span id=clIn>b</span></span></p>"
      "<p id=clKid>x <span style='display:inline-block'><span style='display:block;"
      "overflow:clip;height:20px;margin-bottom:7px'><span id=clKidIn>a</span></span></span></p>"
      // Lines and children pulled above the box by negative margins.
      "<p id=up>x <span style='display:inline-block'><span style='display:block;"
      "margin-top:-30px'><span id=upIn>b</span></span></span></p>"
      "<p>x <span id=pulled style='display:inline-block'><span style='display:block;"
      "margin-top:-8px;overflow:hidden;height:5px'></span></span>"
      "<span id=pulledEmpty style='display:inline-block;width:5px;height:3px'></span></p>");
  struct Case {
    const char* outer;
    const char* inner;
    int innerLine;
  } cases[] = {
      {"one", "oneIn", 0},        // its line's text and the outer text on one baseline
      {"two", "twoIn", 0},        // the last line, not the first
      {"nested", "nestedIn", 0},  // the last line of its last block
      {"tab", "tabIn", 0},        // the first row of an inline table
      {"cl", "clIn", 0},          // a box that clips alone
      {"clKid", "clKidIn", 0},    // a child that clips alone
      {"up", "upIn", 0},          // a line above the box's top
  };
  for (const Case& c : cases)
    EXPECT_EQ(textTop(laid, c.inner, c.innerLine), textTop(laid, c.outer)) << c.outer;
  // A scroll container sits on its bottom edge, as an empty one; a box
  // whose last child is one sits on that child's bottom margin edge where
  // it stands in the flow, its lines aside (it sat on the child's line), as
  // in Chromium.
  const std::vector<int> clip = laid.rect("clip"), empty = laid.rect("empty");
  EXPECT_EQ(clip[1] + clip[3], empty[1] + empty[3]);
  const std::vector<int> kid = laid.rect("kid"), kidEmpty = laid.rect("kidEmpty");
  EXPECT_EQ(kid[1] + 27, kidEmpty[1] + kidEmpty[3]);
  // That edge 3 px above the box: the box stands 3 px below the baseline
  // (a baseline above the box's top counted as none: it sat on its bottom).
  const std::vector<int> pulled = laid.rect("pulled"), pulledEmpty = laid.rect("pulledEmpty");
  EXPECT_EQ(pulled[1], pulledEmpty[1] + pulledEmpty[3] + 3);
}

// Chromium's widths and places: an inline-block's percentage padding comes
// on top of its content's width (the content was squeezed by it), an empty
// or blank one has no first line to indent, and one whose last line reaches
// below it still sits on that line's baseline (it sat on its bottom edge).
TEST(ShrinkToFit, PercentagePaddingIndentsAndBaselinesOfInlineBlocks) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font:16px serif'>"
      "<div style='width:400px;font-size:0'><span id=pct style='display:inline-block;"
      "padding:0 10%'>" +
      piece(150) + " " + piece(150) +
      "</span></div><div style='font-size:0'>"
      "<span id=blank style='display:inline-block;text-indent:30px'> </span>"
      "<span id=inline style='display:inline-block;text-indent:30px'><i></i></span></div>"
      "<p id=low>x <span id=lowBox style='display:inline-block;height:10px'>" +
      piece(5, 30) + "</span></p><p id=tall>x <span id=tallBox style='display:inline-block'>" +
      piece(5, 30) + "</span></p>");
  EXPECT_EQ(laid.rect("pct"), (std::vector<int>{0, 0, 380, 10}));
  EXPECT_EQ(laid.rect("blank")[2], 0);
  EXPECT_EQ(laid.rect("inline")[2], 30);
  EXPECT_EQ(laid.rect("lowBox")[3], 10);
  EXPECT_EQ(textTop(laid, "low") - laid.rect("lowBox")[1],
            textTop(laid, "tall") - laid.rect("tallBox")[1]);
}

// Widths of min-content, max-content and fit-content (with or without the
// -webkit- prefix) for blocks, as limits and inside a float, as Chromium has
// them (the keywords were dropped: the blocks took the whole line).
TEST(ShrinkToFit, WidthsOfTheContentsNarrowestAndWidest) {
  const std::string two = piece(200) + " " + piece(200);
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:0'>"
      "<div id=fit style='width:fit-content;margin:0 auto;border:1px solid'>" +
      piece(100) +
      "</div><div style='width:300px'><div id=fitNarrow style='width:-webkit-fit-content'>" + two +
      "</div><div id=pctMax style='width:max-content;padding:0 10%'>" + piece(100) +
      "</div><div id=pctFit style='width:fit-content;padding:0 10%'>" + piece(100) +
      "</div><div id=max style='width:max-content'>" + two +
      "</div></div><div id=min style='width:min-content;padding:5px'>" + piece(50) + " " +
      piece(80) + "</div><div id=float style='float:left'><div style='width:min-content'>" +
      piece(30) + " " + piece(40) +
      "</div></div><div id=limit style='clear:both;max-width:min-content'>" + piece(30) + " " +
      piece(40) + "</div><table id=table style='width:max-content'><tr><td>" + piece(20) +
      "</td></tr></table>");
  struct Case {
    const char* id;
    int x, width;
  } cases[] = {
      {"fit", 249, 102},                       // its content's width, centred by its auto margins
      {"fitNarrow", 0, 300},                   // no wider than its room
      {"pctMax", 0, 160},                      // percentage padding on top of the content's width
      {"pctFit", 0, 160},    {"max", 0, 400},  // past its room
      {"min", 0, 90},                          // its widest piece, and its padding
      {"float", 0, 40},                        // a float around it shrinks to it
      {"limit", 0, 40},                        // as a max-width
      {"table", 0, 26},                        // a table sizes by its content anyway
  };
  for (const Case& c : cases) {
    EXPECT_EQ(laid.rect(c.id)[0], c.x) << c.id;
    EXPECT_EQ(laid.rect(c.id)[2], c.width) << c.id;
  }
}

// The min and max widths of a box hold the widths its container's content
// takes from it (a float shrank past its child's min-width), also when
// they are its content's own widths and it has a given width; a min width
// wins over a max width of its content; the first line's indent and an
// inline's start edge go with the picture after them, not as a piece of
// their own. Chromium's widths.
TEST(ShrinkToFit, MinAndMaxWidthsHoldTheWidthsTheContentTakes) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0;font-size:0'>"
      "<div id=minFloat style='float:left'><div style='min-width:300px'>" +
      piece(10) +
      "</div></div><div id=maxFloat style='float:left;clear:left'><div style='max-width:30px'>" +
      piece(20) + " " + piece(20) +
      "</div></div><div id=given style='clear:left;width:200px;max-width:min-content'>" +
      piece(50) + " " + piece(60) +
      "</div><div id=floor style='width:50px;min-width:max-content'>" + piece(50) + " " +
      piece(60) +
      "</div><div style='width:300px'><div id=minWins style='min-width:150px;"
      "max-width:fit-content'>" +
      piece(40) +
      "</div></div><div id=indent style='float:left;width:min-content;text-indent:30px'>" +
      piece(20) + " " + piece(25) +
      "</div><div id=edge style='float:left;clear:left;width:min-content'>" + piece(40) +
      " <span style='padding-left:30px'>" + piece(20) + "</span></div>");
  struct Case {
    const char* id;
    int width;
  } cases[] = {
      {"minFloat", 300}, {"maxFloat", 30}, {"given", 60}, {"floor", 110},
      {"minWins", 150},  {"indent", 50},   {"edge", 50},
  };
  for (const Case& c : cases) EXPECT_EQ(laid.rect(c.id)[2], c.width) << c.id;
}

// Spaces that collapse away at a line's start are no break: the first
// line's indent (a negative one too) and an inline's start edge before them
// go with the piece after them; content of only a float makes no line to
// indent (an empty inline does). Chromium's widths. (The spaces parted them,
// so the narrowest width lost the indent and the edge; a float alone was
// indented.)
TEST(ShrinkToFit, SpacesAtALinesStartDoNotPartTheIndentFromWhatFollows) {
  expectFloatWidths({
      {"text-indent:30px", "  \n  " + piece(20) + " " + piece(10), 50},
      {"", "<span style='padding-left:30px'> " + piece(20) + "</span> " + piece(10), 50},
      {"text-indent:-10px", "  " + piece(40) + " " + piece(10), 30},
      {"width:max-content;text-indent:30px",
       "<span style='float:left;width:20px;height:5px'></span>", 20},
      {"width:max-content;text-indent:30px", "<span></span>", 30},
  });
}

// Inline edges with no content after them before the next break stay with
// the piece before them, as the line layout keeps them on its line: an
// empty inline's (nested ones' too) after a space, an end edge after a
// space or a picture; a start edge goes with what follows it. Chromium's
// widths. (They were pieces of their own, or went with the next piece.)
TEST(ShrinkToFit, EdgesWithoutContentGoWithThePieceBeforeThem) {
  expectFloatWidths({
      {"", piece(40) + " <span style='padding-left:10px'></span>" + piece(20), 50},
      {"", piece(40) + " <i style='padding-left:10px'><b style='margin-right:5px'></b></i>", 55},
      {"", "<span style='padding-right:10px'>" + piece(40) + " </span>" + piece(20), 50},
      {"", "<span style='padding:0 6px'>" + piece(40) + "</span> " + piece(20), 52},
      {"", piece(40) + " <span style='padding-left:10px'>" + piece(35) + "</span>", 45},
  });
}

// The end edges of the inlines that close after the content's last text
// count with each of that text's words, as browsers measure the narrowest
// content: not with a first word that goes on with what came before it
// (a start edge, a word of the text before), nor where anything follows.
// (They counted with its last word alone: shrunk boxes were narrower than
// Chromium's.)
TEST(ShrinkToFit, EndEdgesAfterTheLastTextCountWithEachOfItsWords) {
  const struct {
    const char* content;
    const char* sameAs;  // the content without the quirk: the widest word alone
    int more;            // what it adds
  } cases[] = {
      {"<a style='padding-right:30px'>Readium x y</a>", "Readium", 30},
      {"<a style='padding-right:30px'>x Readium y</a>", "Readium", 30},
      {"<a style='padding:0 30px'>Readium x y</a>", "Readium", 30},
      {"<a style='margin-right:20px'><i style='border-right:5px solid'>x Readium y</i></a>",
       "Readium", 25},
      {"zz <a style='padding-right:30px'>Readium x y</a>", "Readium", 30},
      {"zz<a style='padding-right:30px'>Readium x y</a>", "zzReadium", 0},
      {"<a style='padding-right:30px'>Readium x y</a>z", "Readium", 0},
      {"<a style='padding-right:30px'>Readium <b>x</b> y</a>", "Readium", 0},
  };
  std::string markup = "<!DOCTYPE html><body style='margin:0;font:16px serif'>";
  for (size_t i = 0; i < std::size(cases); ++i)
    markup += "<div id=c" + std::to_string(i) +
              " style='float:left;clear:left;width:min-content'>" + cases[i].content +
              "</div><div id=w" + std::to_string(i) + " style='float:left;clear:left'>" +
              cases[i].sameAs + "</div>";
  const LaidOut laid = layOut(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string c = "c" + std::to_string(i), w = "w" + std::to_string(i);
    EXPECT_EQ(laid.rect(c.c_str())[2], laid.rect(w.c_str())[2] + cases[i].more) << cases[i].content;
  }
}

// The narrowest content breaks within words where word-break breaks them
// all (between letters as between ideographs, not beside the punctuation
// that holds to them) and at every character where the text may wrap
// anywhere (overflow-wrap: anywhere, word-break: break-word, line-break:
// anywhere); overflow-wrap: break-word leaves it its words. Chromium's
// widths. (They were the widest word's.)
TEST(ShrinkToFit, TextThatMayBreakWithinWordsNarrowsTheNarrowestContent) {
  const std::string word = "<span style='font:16px/1 monospace'>abcdefghij klm</span>";
  const std::string punctuated = "<span style='font:16px/1 monospace'>a.b, (c) de</span>";
  const struct {
    const char* style;
    const std::string& text;
    int width;
  } cases[] = {
      {"word-break:break-all", word, 10},         {"overflow-wrap:anywhere", word, 10},
      {"word-break:break-word", word, 10},        {"line-break:anywhere", word, 10},
      {"overflow-wrap:break-word", word, 96},     {"word-break:break-all", punctuated, 29},
      {"overflow-wrap:anywhere", punctuated, 10},
  };
  for (const auto& c : cases) {
    const LaidOut laid = layOut(
        "<!DOCTYPE html><body style='margin:0'><div id=d style='width:"
        "min-content;" +
        std::string(c.style) + "'>" + c.text + "</div>");
    EXPECT_EQ(laid.rect("d")[2], c.width) << c.style << " " << c.text;
  }
}

// The narrowest content breaks where one element's text meets another's
// as the line breaks there: between ideographs, not within a word, not
// before closing punctuation nor after opening; the start edges of the
// element go with its text. Chromium's widths. (It never broke there: a
// cell of Japanese with an emphasised word stood as wide as the characters
// around the element. The edges went with the piece before the break.)
TEST(ShrinkToFit, TheNarrowestContentBreaksWhereTheTextsOfTwoElementsMeet) {
  const struct {
    const char* content;
    int width;
  } cases[] = {
      {"\u3042\u3044<span>\u5730</span>", 16},
      {"\u3042\u3044<b>\u5730</b>\u3046", 16},
      {"ab<b>cd</b>", 32},
      {"ab<b>-cd</b>", 24},
      {"\u3042\u3044<b>\u300d</b>\u3046", 32},
      {"\u300c<b>\u3042</b>\u3044", 32},
      {"abcdefgh<span style='padding-left:10px'>\u6f22</span>", 64},
      {"abcdefgh<span style='border-left:10px solid'>\u6f22</span>", 64},
      {"\u6f22<span style='margin-left:30px'>\u5b57</span>", 46},
      // (Not with the end edges after the element's last piece.)
      {"\u6f22\u5b57<span style='padding:0 6px;border-left:1px solid'>\u6f22\u5b57</span>", 23},
  };
  for (const auto& c : cases) {
    const LaidOut laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0;font:16px IPAMincho'><div id=d "
                           "style='width:min-content'>") +
               c.content + "</div>");
    EXPECT_EQ(laid.rect("d")[2], c.width) << c.content;
  }
}

// A picture of a percentage width may shrink to nothing in the content's
// narrowest width, but not below a fixed min-width (of its border box
// under border-box). Chromium's widths. (It shrank to nothing, so a
// min-content box or a narrow table was none wide.)
TEST(ShrinkToFit, APercentagePictureShrinksNoFurtherThanItsMinWidth) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><div id=a style='width:min-content'><img "
      "style='width:80%;min-width:150px;height:20px;display:block'></div><table id=b "
      "style='width:1px'><tr><td><img style='width:50%;min-width:100px;box-sizing:border-box;"
      "padding:10px;height:20px;display:block'></td></tr></table><div id=c "
      "style='width:min-content'><img style='width:80%;height:20px;display:block'></div>");
  EXPECT_EQ(laid.rect("a")[2], 150);
  EXPECT_EQ(laid.rect("b")[2], 106);
  EXPECT_EQ(laid.rect("c")[2], 0);
}

// Under border-box a min-width or max-width holds the percentage padding
// too, which the widths from the content leave out: an inline-block, a
// float or a positioned box is as wide as its padding where that passes
// the limit (the limit was added to the padding). Chromium's widths.
TEST(ShrinkToFit, BorderBoxLimitsHoldPercentagePadding) {
  const LaidOut laid = layOut(
      "<!DOCTYPE html><body style='margin:0'><div id=a style='padding:10%;min-width:100px;"
      "box-sizing:border-box;display:inline-block'></div><div id=b style='padding:5%;"
      "min-width:300px;box-sizing:border-box;float:left'>abc</div><div id=c style='padding:10%;"
      "max-width:150px;box-sizing:border-box;position:absolute;top:300px'>abc def ghi jkl</div>"
      "<div id=d style='padding:10%;min-width:100px;display:inline-block'></div>");
  const struct {
    const char* id;
    int width;
  } expected[] = {{"a", 120}, {"b", 300}, {"c", 150}, {"d", 220}};
  for (const auto& e : expected) EXPECT_EQ(laid.rect(e.id)[2], e.width) << e.id;
}

// A formatting context of its own, a table or a picture after floats it
// does not clear stands beside them: the widest content holds them and it
// side by side, its margin reaching over them where they are wider, and
// the floats before it no further (it held the wider of them and it).
// Chromium's widths.
TEST(ShrinkToFit, AFormattingContextAfterFloatsStandsBesideThem) {
  const struct {
    const char* after;  // what follows a left float 48 px wide
    int width;
  } cases[] = {
      {"<div style='overflow:hidden;width:30px'></div>", 78},
      {"<div style='float:right;width:30px;height:20px'></div>"
       "<div style='display:flow-root;width:20px'></div>",
       98},
      {"<div style='overflow:hidden;width:30px;margin-left:10px'></div>", 78},
      {"<div style='overflow:hidden;width:30px;margin-left:60px'></div>", 90},
      {"<table style='width:30px;border-spacing:0'><tr><td style='padding:0'></td></tr></table>",
       78},
      {"<img style='display:block;width:20px;height:5px'>", 68},
      {"<div style='overflow:hidden;width:30px'></div><div style='overflow:hidden;width:20px'>"
       "</div>",
       78},
      // A block in the flow, or one that clears the float, goes below it.
      {"<div style='width:30px'></div>", 48},
      {"<div style='overflow:hidden;width:30px;clear:left'></div>", 48},
  };
  for (const auto& c : cases) {
    const LaidOut laid =
        layOut(std::string("<!DOCTYPE html><body style='margin:0'><div id=o style='float:left'>"
                           "<div style='float:left;width:48px;height:20px'></div>") +
               c.after + "</div>");
    EXPECT_EQ(laid.rect("o")[2], c.width) << c.after;
  }
}

}  // namespace
}  // namespace shrink_to_fit_test
