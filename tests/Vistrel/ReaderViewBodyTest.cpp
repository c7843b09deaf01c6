// The body's inline style that the reader view writes from its settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace reader_view_body_test {
namespace {

// The style text the engine keeps after the view wrote the body style of
// a one-paragraph book in language.
std::string bodyStyle(const char* language, int alignment, int colorMode, float percent,
                      int fontSize = 16, int spacing = 0) {
  ReaderView view;
  WebCoreRenderingSettings s;
  s.width = 300;
  s.height = 400;
  s.fontSize = fontSize;
  s.additionalLineSpacing = spacing;
  s.textAlignment = alignment;
  s.colorMode = colorMode;
  s.textColor.red = s.textColor.green = s.textColor.blue = 0;
  s.textColor.createColorString();
  s.backgroundColor.red = s.backgroundColor.green = s.backgroundColor.blue = 255;
  s.backgroundColor.createColorString();
  delete[] s.defaultFontFace;
  s.defaultFontFace = new char[2]{'F', 0};
  view.init(s, false, language);
  std::unique_ptr<WebCoreDOMUpdater> updater(view.createDOMUpdater());
  const std::string html = "<html><head></head><body><p>x</p></body></html>";
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> range(updater->insertHTMLContent(
      html.data(), html.size(), "/", VLX::ReaderInternal::IDOMUpdater::InsertAsChild, 0));
  if (!range) return "(no skeleton)";
  view.setPublisherLineHeightPercent(percent);
  if (!view.updateBodyWithSettings(*view.getSettings())) return "(refused)";
  return WebCore::toUTF8(view.document()->body()->getAttribute(u"style"));
}

// What the engine keeps of the written style: every declaration, the
// logical top and bottom margins included (the engine folds the four
// margins into one shorthand when all are set).
TEST(ReaderViewBody, StylePerLanguage) {
  const std::string run =
      "overflow-wrap: break-word; overflow: hidden; width: auto; height: auto; ";
  const std::string tail =
      "font-size: 16px; line-height: %; text-align: justify; color: rgb(0, 0, 0); "
      "background-color: rgb(255, 255, 255); font-family: \"F\", serif;";
  auto with = [&](const char* margins, const char* lineHeight) {
    std::string t = tail;
    t.replace(t.find('%'), 1, lineHeight);
    return run + margins + t;
  };
  EXPECT_EQ(bodyStyle("en", 3, 2, -100), with("margin-top: 0px; margin-bottom: 0px; ", "1.25"));
  EXPECT_EQ(bodyStyle("ja", 3, 2, -100), with("margin: 0.5em 0.5em 0px; ", "1.75"));
  EXPECT_EQ(bodyStyle("zh", 3, 2, -100), with("margin: 0px 0.5em; ", "1.25"));
}

TEST(ReaderViewBody, EdgeCases) {
  const std::string english = bodyStyle("en", 4, 0, 150);
  EXPECT_NE(english.find(" line-height: 1.5;"), std::string::npos) << english;
  EXPECT_EQ(english.find("text-align"), std::string::npos) << "code 4 with no publisher text";
  EXPECT_EQ(english.find("color"), std::string::npos) << "colour mode 0";
}

// The link colour setting colours the book's links (the view writes it to
// the body's link attributes), unless the book's sheet colours them. (The
// engine read no link attribute: links stayed blue.)
TEST(ReaderViewBody, TheLinkColourSettingColoursTheLinks) {
  auto linkColor = [](const char* book) {
    ReaderView view;
    WebCoreRenderingSettings s;
    s.width = 300;
    s.height = 400;
    s.fontSize = 16;
    s.linkColor = new char[8]{'#', 'f', 'f', '0', '0', '0', '0', 0};
    view.init(s, false, "en");
    std::unique_ptr<WebCoreDOMUpdater> updater(view.createDOMUpdater());
    const std::string html = std::string("<html><head></head><body>") + book + "</body></html>";
    std::unique_ptr<VLX::ReaderInternal::IDOMRange> range(updater->insertHTMLContent(
        html.data(), html.size(), "/", VLX::ReaderInternal::IDOMUpdater::InsertAsChild, 0));
    if (!range || !view.updateBodyWithSettings(*view.getSettings())) return std::string("(none)");
    WebCore::Element* link = view.document()->getElementById(u"t");
    if (!link) return std::string("(no link)");
    WebCore::CSSComputedStyleDeclaration style(link, WebCore::PseudoId::None);
    return WebCore::toUTF8(style.getPropertyValue(u"color"));
  };
  EXPECT_EQ(linkColor("<p><a id='t' href='x.html'>x</a></p>"), "rgb(255, 0, 0)");
  EXPECT_EQ(linkColor("<style>a{color:green}</style><p><a id='t' href='x.html'>x</a></p>"),
            "rgb(0, 128, 0)");
}

// The unitless line height: the publisher's percentage plus the extra
// spacing, or 1.125 font sizes and 2 px plus the spacing (half a line more
// in Japanese); none for a font size of 0.
TEST(ReaderViewBody, LineHeights) {
  const struct {
    const char* language;
    float percent;
    int fontSize, spacing;
    const char* lineHeight;
  } cases[] = {
      {"en", 150, 20, 4, " line-height: 1.7;"},    {"ja", 150, 20, 4, " line-height: 1.7;"},
      {"en", -100, 16, 0, " line-height: 1.25;"},  {"zh", -100, 16, 0, " line-height: 1.25;"},
      {"ja", -100, 16, 0, " line-height: 1.75;"},  {"en", -100, 20, 4, " line-height: 1.425;"},
      {"ja", -100, 20, 4, " line-height: 1.925;"}, {"en", 150, 0, 4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.percent) + " " +
                 std::to_string(c.fontSize) + " " + std::to_string(c.spacing));
    const std::string style = bodyStyle(c.language, 3, 2, c.percent, c.fontSize, c.spacing);
    if (c.lineHeight)
      EXPECT_NE(style.find(c.lineHeight), std::string::npos) << style;
    else
      EXPECT_EQ(style.find("line-height"), std::string::npos) << style;
  }
}

TEST(ReaderView, StrCompare) {
  EXPECT_TRUE(strCompare(nullptr, nullptr));
  EXPECT_FALSE(strCompare(nullptr, ""));
  EXPECT_FALSE(strCompare("a", nullptr));
  EXPECT_TRUE(strCompare("ab", "ab"));
  EXPECT_FALSE(strCompare("ab", "ac"));
}

}  // namespace
}  // namespace reader_view_body_test
