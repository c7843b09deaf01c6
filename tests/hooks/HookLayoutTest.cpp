// The layout hooks registered in the engine and laid out through it: the
// justification threshold per language (a hanging mark left out), the line
// breaker's start and end rules, NextLineCheck and the font hook's
// collapsing and expansion over the engine's width iterator and fonts.
// Fonts are pinned by tests/data/webengine/fonts.conf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RegisteredHooks.h"
#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/WidthIterator.h"
#include "support/TestPaths.h"

namespace hook_layout_test {
namespace {

using namespace WebCore;

class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  void TearDown() override { FontCache::release(); }
};
const auto* const kPinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

struct Laid {
  std::unique_ptr<LanguageOptions> options;  // outlives the document that points at it
  RefPtr<Document> document;
  std::unique_ptr<FrameView> view;

  RenderText* textOf(const char* id) const {
    Element* element = document->getElementById(fromUTF8(id));
    for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder())
      if (o->node() == element)
        for (RenderObject* t = o; t; t = t->nextInPreOrder(o))
          if (t->isText() && !t->isBR()) return static_cast<RenderText*>(t);
    return nullptr;
  }
  std::vector<InlineTextBox*> lines(const char* id) const {
    std::vector<InlineTextBox*> boxes;
    if (RenderText* t = textOf(id))
      for (InlineTextBox* b = t->firstTextBox(); b; b = b->nextTextBox()) boxes.push_back(b);
    return boxes;
  }
};

// Lays out markup with the hooks registered and the options of locale
// (none: the neutral default) as the document's.
Laid layOut(const std::string& markup, const char* locale, int width = 600) {
  Laid laid;
  if (locale) laid.options.reset(LanguageOptions::getOptionsFor(locale));
  laid.document = Document::create(nullptr);
  EXPECT_TRUE(laid.document->writeUTF8(markup));
  laid.document->finishParsing();
  laid.document->setLanguageOptions(laid.options.get());
  laid.view = std::make_unique<FrameView>(width, 800);
  laid.view->setDocument(laid.document.get());
  laid.view->layout();
  return laid;
}

using HookLayout = hooks_test::RegisteredHooks;

float monoAdvance() {
  FontDescription description;
  description.families = {FontFamilyName{fromUTF8("monospace"), true}};
  const Font font(description);
  const UChar a = 'a';
  return font.width(TextRun{&a, 1});
}

TEST_F(HookLayout, RegistrationInstallsBothHooksOnceAndKeepsAnEarlierProvider) {
  EXPECT_NE(dynamic_cast<FontHelperImpl*>(staticFontHelper()), nullptr);
  const Laid laid = layOut("<p id=p>x</p>", "en");
  EXPECT_NE(dynamic_cast<RenderHelperImpl*>(laid.document->renderHelper()), nullptr);
  EXPECT_FALSE(registerLayoutHooks());
}

// A line of 10 columns whose first line holds 7 or 6 of them: English (0.33)
// justifies the 70 % line only; Japanese and Chinese (0.2) neither; the
// neutral options (1.0) both.
TEST_F(HookLayout, ALineIsJustifiedOnlyBelowTheLanguagesFreeShare) {
  const float column = monoAdvance();
  ASSERT_GT(column, 0);
  const int width = static_cast<int>(column * 10) + 1;
  struct Case {
    const char* locale;
    bool seventy, sixty;
  } cases[] = {
      {"en", true, false}, {"ja_JP", false, false}, {"zh_CN", false, false}, {nullptr, true, true}};
  for (const Case& c : cases) {
    for (const auto& [text, expected] :
         {std::pair{"aaa aaa bbbbbbbbbb", c.seventy}, std::pair{"aa aaa bbbbbbbbbb", c.sixty}}) {
      const std::string markup =
          "<body style='margin:0'><p id=p style='font:16px monospace;text-align:justify;"
          "margin:0;width:" +
          std::to_string(width) + "px'>" + text + "</p>";
      const Laid laid = layOut(markup, c.locale);
      const std::vector<InlineTextBox*> lines = laid.lines("p");
      ASSERT_GE(lines.size(), 2u) << text;
      // The free space went to the first line's boxes.
      float expansion = 0;
      for (const InlineTextBox* box : lines)
        if (box->y() == lines[0]->y()) expansion += box->expansion();
      const bool justified = expansion > 0;
      EXPECT_EQ(justified, expected) << (c.locale ? c.locale : "neutral") << " " << text;
    }
  }
}

// The slot over the engine's run: a closing full stop that overflows the
// line is left out of the measure before the threshold is applied.
TEST_F(HookLayout, AHangingStopIsLeftOutOfTheJustificationTest) {
  const Laid laid = layOut("<p id=p>\xE4\xBA\xBA\xE4\xBA\xBA\xE3\x80\x82</p>", "ja_JP");
  RenderText* text = laid.textOf("p");
  ASSERT_NE(text, nullptr);
  RenderHelper* hook = laid.document->renderHelper();
  const BidiRun run{text, 0, 3, 0, nullptr};
  const float stop = 16;  // U+3002 at the 16 px default size, full width
  for (const auto& [total, expectedTotal, expected] :
       {std::tuple{104.0f, 104.0f - stop, true}, std::tuple{99.0f, 99.0f, true},
        std::tuple{90.0f, 90.0f, true}, std::tuple{70.0f, 70.0f, false}}) {
    float totalWidth = total;
    bool justify = false;
    hook->RenderBlockLineLayoutPreProcess(nullptr, &run, false, 100, totalWidth, justify);
    EXPECT_NEAR(totalWidth, expectedTotal, 0.5f) << total;
    EXPECT_EQ(justify, expected) << total;
  }
  float totalWidth = 50;
  bool justify = false;
  hook->RenderBlockLineLayoutPreProcess(nullptr, nullptr, false, 100, totalWidth, justify);
  EXPECT_TRUE(justify);  // no run: nothing to judge
}

// Lines of three ideographs: a character the Japanese options refuse at a
// line start (after three ideographs) or end (after two) that the engine's
// own breaking lets through stays off that edge in Japanese, and lands on
// it in English, which refuses nothing.
TEST_F(HookLayout, JapaneseLinesKeepTheStartAndEndRules) {
  struct Case {
    char16_t c;
    bool atStart;
  } cases[] = {{0x00B7, true}, {0x2113, true}, {0x33CB, true}, {0x0023, false}, {0xFF03, false}};
  for (const Case& c : cases) {
    std::u16string text(c.atStart ? 3 : 2, u'\u4EBA');
    text += c.c;
    text += u"\u4EBA\u4EBA\u4EBA\u4EBA\u4EBA";
    const std::string markup =
        "<body style='margin:0'><p id=p style='margin:0;width:48px'>" + toUTF8(text) + "</p>";
    for (const char* locale : {"ja_JP", "en"}) {
      const Laid laid = layOut(markup, locale);
      RenderText* rendered = laid.textOf("p");
      ASSERT_NE(rendered, nullptr);
      const String& chars = rendered->text();
      const std::vector<InlineTextBox*> lines = laid.lines("p");
      ASSERT_GT(lines.size(), 1u);
      bool onEdge = false;
      for (size_t i = 0; i < lines.size(); ++i) {
        const InlineTextBox* box = lines[i];
        if (box->len() == 0) continue;
        if (c.atStart && i > 0) onEdge |= chars[box->start()] == c.c;
        if (!c.atStart && i + 1 < lines.size())
          onEdge |= chars[box->start() + box->len() - 1] == c.c;
      }
      EXPECT_EQ(onEdge, std::string(locale) == "en") << locale << " " << std::hex << int{c.c};
    }
  }
}

TEST_F(HookLayout, NextLineCheckAnswersThroughTheEnginesInterface) {
  const Laid laid = layOut("<p>x</p>", "en");
  RenderHelper* hook = laid.document->renderHelper();
  for (const auto& [c, expected] : {std::pair<UChar, bool>{'.', true},
                                    {',', true},
                                    {';', false},
                                    {0x3002, false},
                                    {0xFF0C, false}}) {
    bool result = !expected;
    hook->NextLineCheck(c, result);
    EXPECT_EQ(result, expected) << std::hex << int{c};
  }
}

// The font hook over the engine's width iterator: in Japanese text an
// opening corner bracket after a closing one loses half its width before
// it, the buffer's last glyph shrinking; a custom font is left alone.
TEST_F(HookLayout, CollapsingThroughTheWidthIterator) {
  std::unique_ptr<LanguageOptions> japanese(LanguageOptions::getOptionsFor("ja_JP"));
  FontDescription description;
  description.families = {FontFamilyName{fromUTF8("IPAMincho")}};
  const Font font(description);
  const std::u16string text = u"\u4EBA\u300D\u300C\u4EBA";
  const TextRun run{text.data(), static_cast<unsigned>(text.size())};
  WidthIterator plain(&font, run, nullptr);
  GlyphBuffer plainBuffer;
  plain.advance(run.length, &plainBuffer);
  WidthIterator collapsed(&font, run, japanese.get());
  GlyphBuffer buffer;
  collapsed.advance(run.length, &buffer);
  ASSERT_EQ(buffer.size(), 4u);
  const float bracket = plainBuffer.advanceAt(2);
  ASSERT_GT(bracket, 0);
  // The opening bracket after a closing one collapses before it: half its
  // width comes off the closing bracket's glyph.
  EXPECT_NEAR(buffer.advanceAt(1), plainBuffer.advanceAt(1) - bracket / 2, 0.01f);
  EXPECT_NEAR(collapsed.runWidthSoFar(), plain.runWidthSoFar() - bracket / 2, 0.01f);
}

// A document given other options between two layouts shapes its texts
// with them, not as the layout before did.
TEST_F(HookLayout, ADocumentsNewOptionsShapeItsTextsAnew) {
  const std::string markup =
      "<body style='margin:0'><p id=p style='font:20px IPAMincho;margin:0'>"
      "\u4EBA\u300D\u300C\u4EBA\u3001\u300C\u4EBA\u300D</p>";
  auto width = [](const Laid& laid) {
    float sum = 0;
    for (const InlineTextBox* box : laid.lines("p")) sum += box->logicalWidth();
    return sum;
  };
  Laid laid = layOut(markup, "ja_JP");
  const float japanese = width(laid);
  const float english = width(layOut(markup, "en_US"));
  ASSERT_LT(japanese, english);  // the brackets collapse in Japanese only
  std::unique_ptr<LanguageOptions> other(LanguageOptions::getOptionsFor("en_US"));
  laid.document->setLanguageOptions(other.get());
  laid.view->setNeedsLayout();
  laid.view->layout();
  EXPECT_FLOAT_EQ(width(laid), english);
  laid.document->setLanguageOptions(laid.options.get());
  laid.view->setNeedsLayout();
  laid.view->layout();
  EXPECT_FLOAT_EQ(width(laid), japanese);
}

// Justification space after the last ideograph of a run, through the
// engine's font hook interface: the buffer's last advance grows with it.
TEST_F(HookLayout, ExpansionGoesAfterTheLastIdeographOnly) {
  FontHelper* hook = staticFontHelper();
  ASSERT_NE(hook, nullptr);
  struct Case {
    unsigned index;
    std::u16string_view chars;
    float left;
    bool grows;
  } cases[] = {{1, u"\u4EBA\u4EBA", 2.0f, true},    {0, u"\u4EBA\u4EBA", 2.0f, false},
               {1, u"\u4EBA\u3002", 2.0f, false},   {0, u"\u4EBA", 2.0f, false},
               {1, u"\u4EBA\u4EBA", 1.9995f, true}, {1, u"\u4EBA\u4EBA", 1.9f, false}};
  for (const Case& c : cases) {
    GlyphBuffer buffer;
    buffer.add(1, nullptr, 10);
    float left = c.left, width = 10;
    bool after = false;
    hook->ProcessExpansion(c.chars.data(), c.index, static_cast<unsigned>(c.chars.size()), 2.0f,
                           left, after, width, &buffer);
    EXPECT_EQ(after, c.grows) << c.index << " " << c.left;
    EXPECT_FLOAT_EQ(buffer.advanceAt(0), c.grows ? 12.0f : 10.0f);
    EXPECT_FLOAT_EQ(width, c.grows ? 12.0f : 10.0f);
  }
}

// The opening of the Japanese chapter as the book sets it: vertical-rl,
// justified lines of 1.75, ruby and sesame marks, in IPA Mincho.
const char kVerticalChapter[] =
    "<html style='writing-mode:vertical-rl;font:18.6667px IPAMincho'><body style='margin:0'>"
    "<style>p{margin:0;line-height:1.75;text-align:justify;text-indent:1em}rt{font-size:50%}"
    ".s{text-emphasis-style:sesame}</style>"
    "<p id=p><ruby>山路<rt>やまみち</rt></ruby>を登りながら、こう考えた。<ruby>智<rt>ち</rt>"
    "</ruby>に働けば<ruby>角<rt>かど</rt></ruby>が立つ。<ruby>情<rt>じょう</rt></ruby>に<ruby>棹"
    "<rt>さお</rt></ruby>させば流される。意地を通せば窮屈だ。とかくに<strong "
    "class=s>人の世</strong>"
    "は住みにくい。住みにくさが高じると、安い所へ引き越したくなる。</p>";

TEST_F(HookLayout, JapaneseVerticalChapterThroughTheHooks) {
  // The reader publishes the book's options for the font hook; it owns
  // them and takes them back when the book closes.
  const std::unique_ptr<LanguageOptions> book(LanguageOptions::getOptionsFor("ja_JP"));
  const hooks_test::PublishedOptionsScope published(book.get());
  FontCache::singleton().invalidate();
  const Laid laid = layOut(kVerticalChapter, "ja_JP", 600);
  RenderObject* p = nullptr;
  Element* element = laid.document->getElementById(fromUTF8("p"));
  for (RenderObject* o = laid.view->renderView(); o; o = o->nextInPreOrder())
    if (o->node() == element) p = o;
  ASSERT_NE(p, nullptr);
  auto* block = static_cast<RenderBlock*>(p);
  ASSERT_GE(block->lines().size(), 2u);
  // Lines run down the page and stack leftwards from its right edge.
  const IntRect box = p->absoluteBoundingBoxRect();
  EXPECT_EQ(box.x + box.width, 600);
  EXPECT_EQ(box.height, 800);
  // A vertical font's ideographs advance by 0.97 em (the Japanese options).
  const float em = 18.6667f;
  bool measured = false;
  for (RenderObject* o = p; o; o = o->nextInPreOrder(p)) {
    if (!o->isText() || o->parent()->isRubyText() || o->parent()->isRubyBase()) continue;
    auto* text = static_cast<RenderText*>(o);
    for (size_t i = 0; i < text->text().size(); ++i)
      if (text->text()[i] == u'\u5C71' || text->text()[i] == u'\u767B') {  // an ideograph
        EXPECT_NEAR(text->shaped().advances[i], em * 0.97f, 0.05f);
        measured = true;
      }
  }
  EXPECT_TRUE(measured);
  // No line starts with a mark the Japanese rules keep off a line start.
  for (RenderObject* o = p; o; o = o->nextInPreOrder(p)) {
    if (!o->isText()) continue;
    auto* text = static_cast<RenderText*>(o);
    for (InlineTextBox* b = text->firstTextBox(); b; b = b->nextTextBox()) {
      if (!b->len() || b->x() > block->borders().left + em * 1.5f) continue;  // not at a start
      const UChar first = text->text()[b->start()];
      EXPECT_TRUE(first != u'\u3001' && first != u'\u3002') << "a line starts with a stop";
    }
  }
  // Justified lines: each full line reaches the end of the column, the ruby
  // runs taking their share.
  for (size_t i = 0; i + 1 < block->lines().size(); ++i) {
    const RootInlineBox* line = block->lines()[i].get();
    const InlineBox* last = line->leaves().back();
    EXPECT_NEAR(last->x() + last->logicalWidth(), block->contentWidth(), 1.0f) << "line " << i;
  }
}

// Under vertical-rl blocks the render hook maps ruby boxes and gives the
// line boxes of inlines: the same places the engine finds without it.
TEST_F(HookLayout, FlippedBlocksMapRubyAndLineBoxesWhereTheEngineDoes) {
  const char* markup =
      "<body style='margin:0;writing-mode:vertical-rl;font:20px/40px IPAMincho'>"
      "<p id=p style='margin:0 0 0 30px;height:200px'>漢字<ruby id=r>漢<rt id=t>かん</rt></ruby>"
      "を書く。<span id=s>縦書きの文章は右から左へ進む</span></p>";
  auto boxesOf = [&](const Laid& laid) {
    std::vector<IntRect> out;
    for (const char* id : {"r", "t"}) {
      Element* element = laid.document->getElementById(fromUTF8(id));
      for (RenderObject* o = laid.view->renderView(); o; o = o->nextInPreOrder())
        if (o->node() == element) out.push_back(o->absoluteBoundingBoxRect());
    }
    Element* span = laid.document->getElementById(fromUTF8("s"));
    for (RenderObject* o = laid.view->renderView(); o; o = o->nextInPreOrder())
      if (o->node() == span) static_cast<RenderInline*>(o)->absoluteRects(out);
    return out;
  };
  const std::vector<IntRect> hooked = boxesOf(layOut(markup, "ja_JP"));
  WebKitExtensionRegistry::Release();
  const std::vector<IntRect> engine = boxesOf(layOut(markup, "ja_JP"));
  ASSERT_EQ(hooked.size(), engine.size());
  ASSERT_GE(hooked.size(), 4u);  // the run, its annotation and two line boxes
  for (size_t i = 0; i < hooked.size(); ++i) {
    EXPECT_EQ(hooked[i].x, engine[i].x) << i;
    EXPECT_EQ(hooked[i].y, engine[i].y) << i;
    EXPECT_EQ(hooked[i].width, engine[i].width) << i;
    EXPECT_EQ(hooked[i].height, engine[i].height) << i;
  }
  EXPECT_GT(hooked[1].x, hooked[0].x);  // the annotation right of its base
}

}  // namespace
}  // namespace hook_layout_test
