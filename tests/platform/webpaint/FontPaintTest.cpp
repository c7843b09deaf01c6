// Text painted in the faces that a page's @font-face rules load, in every
// container books embed them in, in small capitals, in the style of a
// paragraph's first line, and in weights and styles that its faces lack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderText.h"
#include "support/WebFontFiles.h"

namespace {

using namespace paint_test;

constexpr int kWidth = 300, kHeight = 80;

// An HTML page of the tests' size laid out and painted.
std::unique_ptr<ImageBuffer> paintPage(const std::string& html) {
  return paint_test::paintHtml(html, kWidth, kHeight);
}

// The line painted in the face that the rule loads from url (none when
// empty), served with the given bytes.
std::unique_ptr<ImageBuffer> paintInFace(const std::string& family, const std::string& url,
                                         const std::string& bytes) {
  ImageHost host({{"brevel:/book/fonts/" + url, bytes, ""}});
  const std::string rule =
      url.empty() ? ""
                  : "@font-face { font-family: " + family + "; src: url(../fonts/" + url + ") }";
  PicturePage page("<!DOCTYPE html><style>" + rule + " p { margin: 0; font: 32px " + family +
                       ", serif }</style><p>Hello, w\xC3\xB6rld</p>",
                   "text/html", kWidth, kHeight, "brevel:/book/text/page.html");
  page.frame()->view()->layout();
  return page.paintView(kWidth, kHeight);
}

int differingPixels(ImageBuffer& a, ImageBuffer& b) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) n += a.pixelAt(x, y) != b.pixelAt(x, y);
  return n;
}

// A face packed as WOFF or WOFF2 paints the same pixels as the TrueType
// face it holds (HarfBuzz shaped the packed files into missing-glyph
// boxes); a damaged one falls back to the next family, as a face that does
// not load does.
TEST(FontFaces, WebFontFilesPaintAsTheFaceTheyHold) {
  const testsupport::WebFontFiles& files = testsupport::web_font_files();
  ASSERT_FALSE(files.woff.empty()) << "sfnt2woff did not run (scripts/install-deps)";
  ASSERT_FALSE(files.woff2.empty()) << "woff2_compress did not run (scripts/install-deps)";
  const auto fallback = paintInFace("Book", "", "");
  const auto truetype = paintInFace("BookTTF", "f.ttf", files.truetype);
  ASSERT_TRUE(fallback && truetype);
  ASSERT_GT(differingPixels(*fallback, *truetype), 500) << "the face is not the fallback's";
  struct Case {
    const char* family;
    const char* url;
    const std::string bytes;
    bool painted;  // in the face, else in the fallback
  } cases[] = {
      {"BookWOFF", "f.woff", files.woff, true},
      {"BookWOFF2", "f.woff2", files.woff2, true},
      {"BookCut", "cut.woff2", files.woff2.substr(0, files.woff2.size() / 2), false},
  };
  for (const Case& c : cases) {
    const auto painted = paintInFace(c.family, c.url, c.bytes);
    ASSERT_TRUE(painted) << c.family;
    EXPECT_EQ(differingPixels(*painted, c.painted ? *truetype : *fallback), 0) << c.family;
  }
}

// A web font's file draws what it is whatever its rule says, as browsers
// draw it: a bold file under a rule of normal weight is not emboldened
// again for a bold style, nor an oblique one slanted again for an italic
// style (they were drawn doubly bold and doubly slanted); a regular file
// under a rule of normal weight and style is emboldened from 600 and
// slanted.
TEST(FontFaces, AFaceIsNotEmboldenedOrSlantedWhereItsFileIsBoldOrOblique) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  ImageHost host(
      {{"brevel:/book/fonts/bold.ttf", testsupport::read_bytes(dejavu + "DejaVuSans-Bold.ttf"), ""},
       {"brevel:/book/fonts/oblique.ttf",
        testsupport::read_bytes(dejavu + "DejaVuSans-Oblique.ttf"), ""},
       {"brevel:/book/fonts/regular.ttf", testsupport::read_bytes(dejavu + "DejaVuSans.ttf"), ""}});
  // Each file under a family of its own.
  auto paint = [](const std::string& file, const char* style) {
    const std::string family = "Face" + file.substr(0, file.find('.'));
    PicturePage page("<!DOCTYPE html><style>@font-face { font-family: " + family +
                         "; src: url(../fonts/" + file + ") } p { margin: 0; font: 32px " + family +
                         ", serif; " + style + " }</style><p>Hello, world</p>",
                     "text/html", kWidth, kHeight, "brevel:/book/text/page.html");
    page.frame()->view()->layout();
    return page.paintView(kWidth, kHeight);
  };
  struct Case {
    const char* file;
    const char* style;
    bool synthetic;  // drawn otherwise than the file's plain face
  } cases[] = {
      {"bold.ttf", "font-weight: bold", false},
      {"oblique.ttf", "font-style: italic", false},
      {"regular.ttf", "font-weight: bold", true},
      {"regular.ttf", "font-style: italic", true},
      // From 600, as for a fallback face (more than 200 above it before).
      {"regular.ttf", "font-weight: 600", true},
      {"regular.ttf", "font-weight: 550", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.style);
    const auto plain = paint(c.file, "");
    const auto styled = paint(c.file, c.style);
    ASSERT_TRUE(plain && styled);
    if (c.synthetic)
      EXPECT_GT(differingPixels(*styled, *plain), 500);
    else
      EXPECT_EQ(differingPixels(*styled, *plain), 0);
  }
}

// CSS font matching chooses a family's face for the style among all its
// @font-face rules, those that failed to load too; when the chosen face
// failed (its file missing, or no font), the next family of the list draws
// in that style, as in browsers. (The font configuration took the family's
// nearest face that loaded: a family whose regular file was missing drew
// its italic face for upright text, one whose italic or bold was missing
// slanted or emboldened its regular face.)
TEST(FontFaces, AFamilyWhoseChosenFaceFailedGivesWayToTheNextFamily) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  ImageHost host(
      {{"brevel:/book/fonts/regular.ttf", testsupport::read_bytes(dejavu + "DejaVuSans.ttf"), ""},
       {"brevel:/book/fonts/oblique.ttf",
        testsupport::read_bytes(dejavu + "DejaVuSans-Oblique.ttf"), ""},
       {"brevel:/book/fonts/broken.ttf", "not a font", ""}});
  auto paint = [](const std::string& rules, const std::string& style) {
    PicturePage page("<!DOCTYPE html><style>" + rules + " p { margin: 0; font-size: 32px; " +
                         style + " }</style><p>Hello, world</p>",
                     "text/html", kWidth, kHeight, "brevel:/book/text/page.html");
    page.frame()->view()->layout();
    return page.paintView(kWidth, kHeight);
  };
  auto face = [](const char* family, const char* file, const char* descriptors = "") {
    return std::string("@font-face { font-family: ") + family + "; src: url(../fonts/" + file +
           "); " + descriptors + " } ";
  };
  const struct {
    const char* what;
    std::string rules;
    const char* style;       // with the family list "F, serif"
    const char* serifStyle;  // the same style in serif alone
    bool serif;              // drawn as serif, else not
  } cases[] = {
      {"italic missing", face("F1", "regular.ttf") + face("F1", "none.ttf", "font-style: italic"),
       "font-family: F1, serif; font-style: italic", "font-style: italic", true},
      {"regular missing", face("F2", "none.ttf") + face("F2", "oblique.ttf", "font-style: italic"),
       "font-family: F2, serif", "", true},
      {"bold no font", face("F3", "regular.ttf") + face("F3", "broken.ttf", "font-weight: bold"),
       "font-family: F3, serif; font-weight: bold", "font-weight: bold", true},
      {"600 takes the failed bold",
       face("F4", "regular.ttf") + face("F4", "none.ttf", "font-weight: bold"),
       "font-family: F4, serif; font-weight: 600", "font-weight: 600", true},
      {"the regular face loaded",
       face("F5", "regular.ttf") + face("F5", "none.ttf", "font-style: italic"),
       "font-family: F5, serif", "", false},
      {"no italic declared", face("F6", "regular.ttf"),
       "font-family: F6, serif; font-style: italic", "font-style: italic", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drawn = paint(c.rules, c.style);
    const auto serif = paint("", std::string("font-family: serif; ") + c.serifStyle);
    ASSERT_TRUE(drawn && serif);
    if (c.serif)
      EXPECT_EQ(differingPixels(*drawn, *serif), 0);
    else
      EXPECT_GT(differingPixels(*drawn, *serif), 500);
  }
}

// CSS font matching: the width nearest first, then the slant (italic and
// oblique alike), then the weight in its order (from 400 to 500 the lighter
// before those past 500) or its range; of faces of one style, each
// character from the last declared that covers it; a face whose unicode
// ranges leave out the space is never the primary font, though the family
// before it is not installed. The widths are Chromium's, its faces loaded.
// (The font configuration chose the nearest weight and style whatever the
// width and ranges, the first declared of faces alike, and a face of a
// range for all text.)
TEST(FontFaces, CSSFontMatchingChoosesTheFacesThatDrawAStyle) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  ImageHost host(
      {{"brevel:/book/fonts/sans.ttf", testsupport::read_bytes(dejavu + "DejaVuSans.ttf"), ""},
       {"brevel:/book/fonts/serif.ttf", testsupport::read_bytes(dejavu + "DejaVuSerif.ttf"), ""},
       {"brevel:/book/fonts/mono.ttf", testsupport::read_bytes(dejavu + "DejaVuSansMono.ttf"), ""},
       {"brevel:/book/fonts/light.ttf",
        testsupport::read_bytes(dejavu + "DejaVuSans-ExtraLight.ttf"), ""}});
  const std::string rules =
      "@font-face{font-family:A;src:url(../fonts/sans.ttf);font-weight:300}"
      "@font-face{font-family:A;src:url(../fonts/serif.ttf);font-weight:600}"
      "@font-face{font-family:A;src:url(../fonts/mono.ttf);font-weight:800}"
      "@font-face{font-family:B;src:url(../fonts/sans.ttf);font-style:italic}"
      "@font-face{font-family:B;src:url(../fonts/serif.ttf);font-style:oblique}"
      "@font-face{font-family:C;src:url(../fonts/sans.ttf);font-stretch:condensed}"
      "@font-face{font-family:C;src:url(../fonts/serif.ttf);font-stretch:expanded}"
      "@font-face{font-family:D;src:url(../fonts/sans.ttf);font-weight:100 400}"
      "@font-face{font-family:D;src:url(../fonts/serif.ttf);font-weight:500 900}"
      "@font-face{font-family:E;src:url(../fonts/sans.ttf);unicode-range:U+61-7A}"
      "@font-face{font-family:E;src:url(../fonts/mono.ttf)}"
      "@font-face{font-family:E2;src:url(../fonts/mono.ttf)}"
      "@font-face{font-family:E2;src:url(../fonts/sans.ttf);unicode-range:U+61-7A}"
      "@font-face{font-family:F;src:url(../fonts/sans.ttf);unicode-range:U+30-39}"
      "@font-face{font-family:L;src:url(../fonts/light.ttf);font-weight:100;"
      "font-style:oblique;unicode-range:U+41-5A}";
  const struct {
    const char* style;
    const char* text;
    float width;
  } cases[] = {
      {"font-family:A;font-weight:400", "Hello World 123", 127.13f},
      {"font-family:A;font-weight:450", "Hello World 123", 127.13f},
      {"font-family:A;font-weight:550", "Hello World 123", 132},
      {"font-family:A;font-weight:700", "Hello World 123", 144.5f},
      {"font-family:B", "Hello World 123", 132},
      {"font-family:B;font-style:italic", "Hello World 123", 132},
      {"font-family:C", "Hello World 123", 127.13f},
      {"font-family:C;font-stretch:expanded", "Hello World 123", 132},
      {"font-family:D;font-weight:100", "Hello World 123", 127.13f},
      {"font-family:D;font-weight:450", "Hello World 123", 132},
      {"font-family:E", "Hello World 123", 144.5f},
      {"font-family:E2", "Hello World 123", 126.92f},
      {"font-family:F, monospace", "Hello World 123", 146.14f},
      {"font-family:Alt, L;font-weight:800", "sit To sit", 76.55f},
      {"font-family:L;font-weight:400", "sit To sit", 69.09f},
  };
  std::string body;
  for (size_t i = 0; i < std::size(cases); ++i)
    body += "<p><span id=s" + std::to_string(i) + " style='" + cases[i].style + "'>" +
            cases[i].text + "</span></p>";
  PicturePage page("<!DOCTYPE html><style>" + rules +
                       " body { font: 16px serif } p { margin: 0 }</style>" + body,
                   "text/html", 600, 800, "brevel:/book/text/page.html");
  page.frame()->view()->layout();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Element* span = page.document()->getElementById(fromUTF8("s" + std::to_string(i)));
    const RenderObject* text = span ? page.frame()->view()->firstRendererOf(span) : nullptr;
    text = text ? text->firstChild() : nullptr;
    ASSERT_TRUE(text && text->isText()) << cases[i].style;
    float width = 0;
    for (InlineTextBox* b = static_cast<const RenderText*>(text)->firstTextBox(); b;
         b = b->nextTextBox())
      width += b->logicalWidth();
    EXPECT_NEAR(width, cases[i].width, 0.05) << cases[i].style;
  }
}

// A rule's src: a missing file, or a format the engine cannot read, passes
// to the next source; a later src replaces an earlier one, unless it does
// not read.
TEST(FontFaces, TheFirstReadableSourceThatLoadsIsTaken) {
  const testsupport::WebFontFiles& files = testsupport::web_font_files();
  const auto fallback = paintInFace("Book", "", "");
  const auto truetype = paintInFace("BookTTF", "f.ttf", files.truetype);
  ASSERT_TRUE(fallback && truetype);
  const struct {
    const char* family;
    const char* src;
    bool painted;  // in the face, else in the fallback
  } cases[] = {
      {"Missing", "src: url(../fonts/none.ttf), url(../fonts/f.ttf)", true},
      {"Bulletproof",
       "src: url(../fonts/f.eot); src: url(../fonts/f.eot?#iefix) format('embedded-opentype'), "
       "url(../fonts/f.ttf) format('truetype')",
       true},
      {"Local", "src: local('No Such Face'), url(../fonts/f.ttf) format(truetype)", true},
      {"SvgOnly", "src: url(../fonts/f.ttf) format('svg')", false},
      {"BadLater", "src: url(../fonts/f.ttf); src: bogus", true},
      {"MissingLater", "src: url(../fonts/f.ttf); src: url(../fonts/none.ttf)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    ImageHost host({{"brevel:/book/fonts/f.ttf", files.truetype, ""},
                    {"brevel:/book/fonts/f.eot", "not a font", ""}});
    PicturePage page("<!DOCTYPE html><style>@font-face { font-family: " + std::string(c.family) +
                         "; " + c.src + " } p { margin: 0; font: 32px " + c.family +
                         ", serif }</style><p>Hello, w\xC3\xB6rld</p>",
                     "text/html", kWidth, kHeight, "brevel:/book/text/page.html");
    page.frame()->view()->layout();
    const auto painted = page.paintView(kWidth, kHeight);
    ASSERT_TRUE(painted);
    EXPECT_EQ(differingPixels(*painted, c.painted ? *truetype : *fallback), 0);
  }
}

// Small capitals paint as the capitals they are measured as: lower-case
// letters as capitals of 70 % of the size, the others as they are (they
// painted as lower-case letters at the capitals' advances).
TEST(SmallCapitals, PaintAsCapitalsOfTheSmallerSize) {
  auto paint = [](const std::string& markup) {
    return paintPage(
        "<!DOCTYPE html><body style='margin:0'><p style=\"margin:0;font:40px 'DejaVu Serif'\">" +
        markup + "</p>");
  };
  const auto small = paint("<span style='font-variant:small-caps'>Sm\u00E5ll 1a</span>");
  const auto spelled = paint(
      "S<span style='font-size:28px'>M\u00C5LL</span> 1<span style='font-size:28px'>A</span>");
  const auto lower = paint("Sm\u00E5ll 1a");
  ASSERT_TRUE(small && spelled && lower);
  EXPECT_GT(differingPixels(*small, *lower), 500);
  EXPECT_EQ(differingPixels(*small, *spelled), 0);
  // All small capitals: the capitals, digits and spaces too, under either
  // property name.
  for (const char* rule : {"font-variant:all-small-caps", "font-variant-caps:all-small-caps"}) {
    SCOPED_TRACE(rule);
    const auto all = paint(std::string("<span style='") + rule + "'>Sm\u00E5ll 1a</span>");
    const auto allSpelled = paint("<span style='font-size:28px'>SM\u00C5LL 1A</span>");
    ASSERT_TRUE(all && allSpelled);
    EXPECT_EQ(differingPixels(*all, *allSpelled), 0);
  }
  // A letter and the mark over it are one small capital, and text shaped
  // whole (Arabic) is drawn in the smaller face where all-small-caps
  // measures it there (the mark was drawn alone on a dotted circle, the
  // letter with it and the Arabic at the full size).
  const struct {
    const char* styled;
    const char* spelled;
  } marked[] = {
      {"<span style='font-variant:small-caps'>i\u0307x\u0302</span>",
       "<span style='font-size:28px'>I\u0307X\u0302</span>"},
      {"<span style='font-variant:all-small-caps'>\u0628\u0627\u0644</span>",
       "<span style='font-size:28px'>\u0628\u0627\u0644</span>"},
  };
  for (const auto& c : marked) {
    SCOPED_TRACE(c.styled);
    const auto styled = paint(c.styled);
    const auto spelled = paint(c.spelled);
    ASSERT_TRUE(styled && spelled);
    EXPECT_EQ(differingPixels(*styled, *spelled), 0);
  }
}

// Words whose texts an inline's edge or a soft hyphen parts paint as the
// words written whole where they do not break: a soft hyphen draws nothing
// (in small capitals the letter before it was drawn at the full size); a
// text that starts inside a ligature of the text before it is shaped
// apart from it, as the same letters with a joiner that takes no room
// between them paint (its "fi" was drawn over the "c", the ligature's first
// letter alone with the room of all three); marks parted from their letter
// are drawn over it (alone, on a dotted circle); and letters of a joining
// script keep their joined forms on both sides (each part was drawn as a
// word of its own, unjoined, past its room). Arabic glyphs stand where the
// parts' advances put them, within a few pixels' antialiasing of the
// word drawn whole.
TEST(Ligatures, WordsPartedByInlineEdgesPaintAsTheyAreWritten) {
  auto paint = [](const std::string& family, const std::string& markup) {
    return paintPage(
        "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
        "<body style='margin:0'><p style=\"margin:0;font:40px '" +
        family + "'\">" + markup + "</p>");
  };
  const struct {
    const char* family;
    const char* parted;
    const char* whole;
    int tolerance;
  } cases[] = {
      {"DejaVu Serif", "<span style='font-variant:small-caps'>af&shy;fair</span>",
       "<span style='font-variant:small-caps'>affair</span>", 0},
      {"DejaVu Serif", "dif<a id=p12></a>ficult", "dif&#x200C;ficult", 0},
      {"DejaVu Serif", "baf<span></span>fling of<span>fi</span>ce",
       "baf&#x200C;fling of&#x200C;fi&#x200C;ce", 0},
      {"DejaVu Sans",
       "e<span style='color:red'>&#x301;</span>te a<span>&#x301;&#x323;</span>b "
       "a&#x301;<span>&#x323;</span>b",
       "e&#x301;te a&#x301;&#x323;b a&#x301;&#x323;b", 0},
      {"DejaVu Sans", "\u0627\u0644\u0644\u0651<span>\u064E</span>\u0647",
       "\u0627\u0644\u0644\u0651\u064E\u0647", 20},
      // A first letter of the paragraph's own style parts its word too.
      {"DejaVu Serif", "<style>p::first-letter{color:black}</style>e&#x301;te", "e&#x301;te", 0},
      {"DejaVu Serif", "<style>p::first-letter{color:black}</style>fish", "f&#x200C;ish", 0},
      {"DejaVu Sans", "<style>p::first-letter{color:black}</style>\u0645\u062D\u0645\u062F",
       "\u0645\u062D\u0645\u062F", 20},
      {"DejaVu Sans", "\u0628<span>\u064E</span>\u0628", "\u0628\u064E\u0628", 20},
      {"DejaVu Sans", "\u0628<span>\u0628</span>\u062A", "\u0628\u0628\u062A", 20},
      {"DejaVu Sans", "\u0645<span>\u062D</span>\u0645", "\u0645\u062D\u0645", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parted);
    const auto parted = paint(c.family, c.parted), whole = paint(c.family, c.whole);
    ASSERT_TRUE(parted && whole);
    if (c.tolerance == 0) {
      EXPECT_EQ(differingPixels(*parted, *whole), 0);
    } else {
      EXPECT_LE(differingPixels(*parted, *whole), c.tolerance);
    }
  }
}

// Text an override sets in the other direction paints in the override's:
// Hebrew in a left-to-right bdo stands in the order it is written, as the
// same letters written the other way round stand in a right-to-left run
// (it was drawn right to left), and Latin in a right-to-left one reversed.
TEST(Overrides, OverriddenTextPaintsInTheOverridesDirection) {
  auto paint = [](const std::string& markup) {
    return paintPage(
        "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
        "<body style='margin:0'><p style=\"margin:0;font:32px 'DejaVu Sans'\">" +
        markup + "</p>");
  };
  const struct {
    const char* overridden;
    const char* plain;
  } cases[] = {
      {"<bdo dir=ltr>\u05D0\u05D1\u05D2\u05D3</bdo>", "\u05D3\u05D2\u05D1\u05D0"},
      {"<bdo dir=ltr>\u05D0\u05D1 \u05D2\u05D3</bdo>", "\u05D3\u05D2 \u05D1\u05D0"},
      {"<bdo dir=rtl>ae\u0301bc</bdo>", "cbe\u0301a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overridden);
    const auto overridden = paint(c.overridden), plain = paint(c.plain);
    ASSERT_TRUE(overridden && plain);
    EXPECT_EQ(differingPixels(*overridden, *plain), 0);
  }
}

// The first line paints in its ::first-line style, as it is measured: a
// one-line paragraph styled through ::first-line paints as the paragraph
// given that style (the line broke by the style but painted in the
// paragraph's own font, case and spacing).
TEST(FirstLine, TheFirstLinePaintsInItsOwnStyle) {
  auto paint = [](const std::string& sheet) {
    PicturePage page("<!DOCTYPE html><style>p { margin: 0; font: 20px 'DejaVu Serif' } " + sheet +
                         "</style><p>Sm\u00E5ll words 1a</p>",
                     "text/html", kWidth, kHeight, "brevel:/book/text/page.html");
    page.frame()->view()->layout();
    return page.paintView(kWidth, kHeight);
  };
  const auto plain = paint("");
  ASSERT_TRUE(plain);
  for (const char* style : {"font-size: 30px", "text-transform: uppercase", "letter-spacing: 3px",
                            "font-weight: bold", "font-variant: small-caps"}) {
    SCOPED_TRACE(style);
    const auto firstLine = paint(std::string("p::first-line { ") + style + " }");
    const auto whole = paint(std::string("p { ") + style + " }");
    ASSERT_TRUE(firstLine && whole);
    EXPECT_GT(differingPixels(*whole, *plain), 100);
    EXPECT_EQ(differingPixels(*firstLine, *whole), 0);
  }
}

// What the ink of a painted line shows: how much of it there is, how far
// its top half leans right of its bottom half, and where the red marker
// after the text starts.
struct Ink {
  long dark = 0;    // the sum of the darkness of every grey pixel
  double lean = 0;  // mean x of the top half's ink less the bottom half's
  int marker = -1;  // the first column of red, -1 when none
};

Ink inkOf(ImageBuffer& bitmap) {
  Ink ink;
  int top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = bitmap.pixelAt(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 200 && g < 60 && b < 60) {
        if (ink.marker < 0 || x < ink.marker) ink.marker = x;
      } else if (r == g && g == b && r < 255) {
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  double sum[2] = {0, 0}, weight[2] = {0, 0};
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = bitmap.pixelAt(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r != g || g != b || r == 255) continue;
      ink.dark += 255 - r;
      const int half = 2 * (y - top) < bottom - top ? 0 : 1;
      sum[half] += double(x) * (255 - r), weight[half] += 255 - r;
    }
  if (weight[0] > 0 && weight[1] > 0) ink.lean = sum[0] / weight[0] - sum[1] / weight[1];
  return ink;
}

// A face is drawn emboldened where the style asks for a weight that it
// lacks (more than 200 above its own, or 600 and more for a fallback face),
// and slanted where the style is italic and the face upright, at its own
// advances, as browsers draw them: the ideographs of a Latin paragraph,
// which come from a fallback face taken in its regular weight and style,
// were drawn light and upright under a bold or italic style (the headings
// of Japanese books).
TEST(SyntheticStyles, FacesLackingAWeightOrStyleAreDrawnEmboldenedOrSlanted) {
  auto paint = [](const std::string& family, const std::string& style) {
    auto bitmap =
        paintPage("<!DOCTYPE html><body style='margin:10px'><p style=\"margin:0;font:32px " +
                  family + ";" + style +
                  "\">\u65E5\u672C\u8A9E<span style='display:inline-block;width:8px;"
                  "height:8px;background:red'></span></p>");
    return bitmap ? inkOf(*bitmap) : Ink();
  };
  struct Case {
    const char* name;
    const char* family;  // the ideographs: IPAMincho, as fallback or as the family
    const char* style;
    bool bold;
    const char* upright;  // the style without its slant; null when upright
  } cases[] = {
      {"fallback regular", "'DejaVu Serif'", "", false, nullptr},
      {"fallback bold", "'DejaVu Serif'", "font-weight:bold", true, nullptr},
      {"fallback 600", "'DejaVu Sans'", "font-weight:600", true, nullptr},
      {"fallback 500", "'DejaVu Sans'", "font-weight:500", false, nullptr},
      {"fallback italic", "'DejaVu Serif'", "font-style:italic", false, ""},
      {"fallback oblique", "'DejaVu Sans'", "font-style:oblique", false, ""},
      {"fallback bold italic", "'DejaVu Serif'", "font-weight:bold;font-style:italic", true,
       "font-weight:bold"},
      {"own face italic", "IPAMincho", "font-style:italic", false, ""},
      // A face is emboldened for more than 200 above its weight.
      {"own face 600", "IPAMincho", "font-weight:600", false, nullptr},
      // Neither where font-synthesis forbids it.
      {"fallback bold, none", "'DejaVu Serif'", "font-weight:bold;font-synthesis:none", false,
       nullptr},
      {"own face bold, none", "IPAMincho", "font-weight:bold;font-synthesis:none", false, nullptr},
      {"own face italic, weight", "IPAMincho", "font-style:italic;font-synthesis:weight", false,
       nullptr},
      {"fallback bold italic, style", "'DejaVu Serif'",
       "font-weight:bold;font-style:italic;font-synthesis:style", false,
       "font-weight:bold;font-synthesis:style"},
      {"fallback bold, weight", "'DejaVu Sans'", "font-weight:bold;font-synthesis:weight", true,
       nullptr},
  };
  const Ink plain = paint("IPAMincho", "");
  // A face that fontconfig emboldens is not emboldened again.
  const Ink ownBold = paint("IPAMincho", "font-weight:bold");
  ASSERT_GT(plain.dark, 0);
  ASSERT_GT(plain.marker, 0);
  EXPECT_GT(ownBold.dark, plain.dark * 1.15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ink ink = paint(c.family, c.style);
    if (c.bold) {
      EXPECT_GT(ink.dark, plain.dark * 1.15);
      EXPECT_LT(ink.dark, ownBold.dark * 1.25);
    } else {
      EXPECT_NEAR(double(ink.dark), double(plain.dark), plain.dark * 0.05);
    }
    // A quarter of the height between the halves' middles: about 3 px.
    if (c.upright) {
      EXPECT_GT(ink.lean - paint(c.family, c.upright).lean, 2.0);
    } else if (!c.bold) {
      EXPECT_NEAR(ink.lean, plain.lean, 0.5);
    }
    // The ideographs keep their advances.
    EXPECT_EQ(ink.marker, plain.marker);
  }
  // Upright in a vertical line, an ideograph of a fallback face is slanted
  // in its own frame as in a horizontal one (it was drawn upright).
  auto paintColumn = [](const std::string& style) {
    auto bitmap = paintPage(
        "<!DOCTYPE html><body style='margin:10px;writing-mode:vertical-rl'><p "
        "style=\"margin:0;font:32px 'DejaVu Serif';" +
        style + "\">\u65E5</p>");
    return bitmap ? inkOf(*bitmap) : Ink();
  };
  const Ink upright = paintColumn(""), slanted = paintColumn("font-style:italic");
  ASSERT_GT(upright.dark, 0);
  EXPECT_GT(slanted.lean - upright.lean, 2.0);
  EXPECT_NEAR(double(slanted.dark), double(upright.dark), upright.dark * 0.05);
}

}  // namespace
