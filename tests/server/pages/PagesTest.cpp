// The reader's pages under Xvfb with the layout hooks: turning through a
// small book both ways, the page image, the setters and the render
// setting string, tables and the scripts' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "PageHarness.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "server/reader/RenderElement.h"

namespace {

using namespace pagetest;

TEST(ReaderTurns, ForwardToTheEndAndBack) {
  for (const char* name : {"hefty-water", "trees"}) checkTurningThrough(book(name), 1);
}

// The page image: a 4-bit grey BMP of the view's size whose text boxes
// hold dark pixels and whose side margins are white.
TEST(ReaderImage, FourBitGreyPageOfTheViewSize) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  ASSERT_TRUE(waitImage());
  const http_request_info& r = reader->pendingRequest();
  ASSERT_TRUE(r.image);
  ASSERT_GT(r.imageLength, 118);
  const uint8_t* bmp = r.image;
  auto u32 = [&](int at) {
    return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(10), 118u);  // pixel data offset of the 4-bit form
  EXPECT_EQ(static_cast<int>(u32(18)), readertest::kScreenWidth);
  EXPECT_EQ(static_cast<int>(u32(22)), -readertest::kScreenHeight);
  EXPECT_EQ(bmp[28], 4);
  const int stride = ((readertest::kScreenWidth + 1) / 2 + 3) & ~3;
  ASSERT_EQ(r.imageLength, 118 + stride * readertest::kScreenHeight);
  auto grey = [&](int x, int y) {
    const uint8_t b = bmp[118 + y * stride + x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
  };
  const ListedPage page = currentList();
  int checked = 0;
  for (const ListedElement& e : page.elements) {
    if (e.type != 0 || e.width < 4 || e.height < 4) continue;
    int darkest = 15;
    for (int y = e.y; y < e.y + e.height && y < readertest::kScreenHeight; ++y)
      for (int x = e.x; x < e.x + e.width && x < readertest::kScreenWidth; ++x)
        darkest = std::min(darkest, grey(x, y));
    EXPECT_LT(darkest, 8) << e.text;
    ++checked;
  }
  EXPECT_GT(checked, 10);
  // ImageMagick reads it as a grey image of the view's size.
  const std::string path = readertest::writeFile(
      "page.bmp", std::string(reinterpret_cast<const char*>(bmp), r.imageLength));
  EXPECT_EQ(testsupport::run_command("identify -format '%w %h' " + testsupport::quoted(path)).out,
            "600 800");
  for (int y = 0; y < readertest::kScreenHeight; y += 7)
    for (int x : {0, 5, 10, readertest::kScreenWidth - 10, readertest::kScreenWidth - 1})
      ASSERT_EQ(grey(x, y), 15) << x << "," << y;
}

// The 4-bit grey page image of the pending request, row by row.
struct GreyPage {
  std::string bytes;
  int stride = ((readertest::kScreenWidth + 1) / 2 + 3) & ~3;
  bool ok() const {
    return bytes.size() == 118 + static_cast<size_t>(stride) * readertest::kScreenHeight;
  }
  int at(int x, int y) const {
    const uint8_t b = static_cast<uint8_t>(bytes[118 + y * stride + x / 2]);
    return x % 2 ? b & 0x0F : b >> 4;
  }
};

GreyPage pendingImage() {
  const http_request_info& r = reader->pendingRequest();
  GreyPage page;
  if (r.image) page.bytes.assign(reinterpret_cast<const char*>(r.image), r.imageLength);
  return page;
}

// Opened at a line inside a chapter's first page, that page is laid out
// backwards and ends there; turning back onto it lays it out again from the
// chapter's start, as tall as a page, and it is listed only down to the
// page given. Its image must end there too: white past the end (below it,
// or left of it in vertical text), the forward image's pixels before it,
// every listed word dark and nothing dark outside the listed lines. The
// forward image of that page is the same before and after.
TEST(ReaderImage, ABackwardPageEndedShortIsBlankPastItsEnd) {
  const int w = readertest::kScreenWidth, h = readertest::kScreenHeight;
  for (const char* name : {"hefty-water", "kusamakura-preview"}) {
    SCOPED_TRACE(name);
    const std::string path = book(name);
    // The first page of the first chapter with six lines of text on it.
    ListedPage forward;
    GreyPage forwardImage;
    long start = -1;
    auto sixth = [&] {
      return std::find_if(forward.elements.begin(), forward.elements.end(),
                          [](const ListedElement& e) { return e.line == 5 && e.type == 0; });
    };
    for (long chapter : skeletonStarts(path)) {
      ASSERT_TRUE(openPage(path, chapter));
      ASSERT_TRUE(waitImage());
      forward = currentList();
      forwardImage = pendingImage();
      start = chapter;
      if (sixth() != forward.elements.end()) break;
    }
    ASSERT_TRUE(forwardImage.ok());
    // The first element of the sixth line starts the page given.
    const auto line = sixth();
    ASSERT_NE(line, forward.elements.end());
    const bool vertical = line->horizontal == 0;
    ASSERT_TRUE(openPage(path, line->start));
    ASSERT_TRUE(waitImage());
    ASSERT_TRUE(currentList().prePage);
    const int given = turnedPage().first;
    auto firstGiven = std::find_if(forward.elements.begin(), forward.elements.end(),
                                   [&](const ListedElement& e) { return e.start == given; });
    ASSERT_NE(firstGiven, forward.elements.end()) << given;
    // The page given begins on this row (on this column's right edge).
    const int end = vertical ? firstGiven->x + firstGiven->width : firstGiven->y;
    auto past = [&](int x, int y) { return vertical ? x < end : y >= end; };

    newRequest();
    ASSERT_EQ(reader->turnPage(-1), 0);
    ASSERT_TRUE(waitElements() && waitImage());
    const ListedPage back = currentList();
    const GreyPage backImage = pendingImage();
    ASSERT_TRUE(backImage.ok());
    // The list holds the forward page's elements before the page given.
    std::vector<int> expected, listed;
    for (const ListedElement& e : forward.elements)
      if (e.start < given) expected.push_back(e.start);
    for (const ListedElement& e : back.elements) listed.push_back(e.start);
    EXPECT_EQ(listed, expected);
    ASSERT_GT(vertical ? w - end : end, 20);
    // Before the end the forward image's pixels, past it nothing but white.
    bool forwardInkPast = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!past(x, y)) {
          ASSERT_EQ(backImage.at(x, y), forwardImage.at(x, y)) << x << "," << y;
          continue;
        }
        ASSERT_EQ(backImage.at(x, y), 15) << x << "," << y;
        forwardInkPast = forwardInkPast || forwardImage.at(x, y) < 8;
      }
    EXPECT_TRUE(forwardInkPast) << "the forward page has text past the end";
    // Image and list agree: each listed word is dark, and nothing dark lies
    // outside the listed lines (the span of their boxes, which holds the
    // decorations between words, and 2 px around it for anti-aliasing).
    std::vector<bool> covered(w * h, false);
    std::map<int, std::array<int, 4>> lines;  // line -> left, top, right, bottom
    for (const ListedElement& e : back.elements) {
      if (e.type == 0 && e.width >= 4 && e.height >= 4) {
        int darkest = 15;
        for (int y = e.y; y < std::min(e.y + e.height, h); ++y)
          for (int x = e.x; x < std::min(e.x + e.width, w); ++x)
            darkest = std::min(darkest, backImage.at(x, y));
        EXPECT_LT(darkest, 8) << e.text;
      }
      std::array<int, 4>& b =
          lines.try_emplace(e.line, std::array<int, 4>{e.x, e.y, e.x, e.y}).first->second;
      b = {std::min(b[0], e.x), std::min(b[1], e.y), std::max(b[2], e.x + e.width),
           std::max(b[3], e.y + e.height)};
    }
    for (const auto& [line, b] : lines)
      for (int y = std::max(b[1] - 2, 0); y < std::min(b[3] + 2, h); ++y)
        for (int x = std::max(b[0] - 2, 0); x < std::min(b[2] + 2, w); ++x)
          covered[y * w + x] = true;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!covered[y * w + x]) {
          ASSERT_GE(backImage.at(x, y), 8) << "dark outside the listed lines at " << x << "," << y;
        }
      }
    // The forward page, opened again, is painted whole as before.
    ASSERT_TRUE(openPage(path, start));
    ASSERT_TRUE(waitImage());
    EXPECT_TRUE(pendingImage().bytes == forwardImage.bytes);
  }
}

// Every setter re-paginates once and changes the render setting string;
// the same value again changes nothing.
TEST(ReaderSettings, SettersRepaginateOnceAndChangeTheRenderSetting) {
  struct Case {
    const char* name;
    std::function<bool()> set;
  };
  const std::vector<Case> cases = {
      {"font family", [] { return reader->changeWebkitFontFamily("serif"); }},
      {"font size", [] { return reader->changeWebkitFontSize(30); }},
      {"line spacing", [] { return reader->changeWebkitLineSpacing(2); }},
      {"layout", [] { return reader->changeLayout(600, 800, 40, 40); }},
  };
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  for (const Case& c : cases) {
    const std::string before = reader->getRenderSettingStr();
    const int paginations = reader->getPaginationCount();
    newRequest();
    EXPECT_TRUE(c.set()) << c.name;
    EXPECT_EQ(reader->getPaginationCount(), paginations + 1) << c.name;
    EXPECT_NE(reader->getRenderSettingStr(), before) << c.name;
    const std::string after = reader->getRenderSettingStr();
    const int again = reader->getPaginationCount();
    EXPECT_FALSE(c.set()) << c.name;
    EXPECT_EQ(reader->getPaginationCount(), again) << c.name;
    EXPECT_EQ(reader->getRenderSettingStr(), after) << c.name;
  }
}

TEST(ReaderSettings, EdgeCases) {
  reader->closeBook();
  reader->setFontFamily("monospace");
  ASSERT_TRUE(reader->setFontFamily("serif"));
  EXPECT_TRUE(reader->setFontFamily("sansserif"));
  EXPECT_STREQ(reader->getFontFamily(), "sans-serif");
  EXPECT_TRUE(reader->setFontFamily("sansserif"));
  EXPECT_STREQ(reader->getFontFamily(), "sansserif");
  reader->setFontSize(24);
  EXPECT_FALSE(reader->setFontSize(24.1f));
  EXPECT_TRUE(reader->setFontSize(25));
  EXPECT_FLOAT_EQ(reader->getZoomLevel(), 25.0f / 24);
  reader->setFontSize(24);
  const struct {
    int spacing;
    float level;
  } levels[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.2f}, {3, 1.4f}, {4, 1.0f}};
  for (const auto& l : levels) {
    reader->setLineSpacing(l.spacing);
    EXPECT_FLOAT_EQ(reader->getLineHeightLevel(), l.level) << l.spacing;
  }
  reader->setLineSpacing(0);
  char* remove = FolioLens::removeElementScript("nrvnSpace");
  EXPECT_STREQ(remove,
               "var element = document.getElementById(\"nrvnSpace\");if(element)element."
               "parentNode.removeChild(element);");
  g_free(remove);
  // Text arguments go in as script strings.
  char* hostile = FolioLens::removeElementScript("a\");alert(1);//");
  EXPECT_NE(std::string(hostile).find("a\\\");alert(1);//"), std::string::npos) << hostile;
  g_free(hostile);
}

// With fewer than two page boundaries there are no page arrays: the page
// top is 0 and the offset stays.
TEST(ReaderPages, PaginationReadyWithoutPageArrays) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  reader->releasePageInfo();
  const long offset = reader->getOffset();
  newRequest();
  WebCore::Document* document = webkit_web_view_get_dom_document(reader->webKitWebView());
  WebCore::ExceptionCode ec = 0;
  document->body()->setInnerHTML(u"", ec);
  reader->handlePaginationReady();
  EXPECT_EQ(reader->getOffset(), offset);
  EXPECT_TRUE(reader->pendingRequest().elementReady);
}

// The first table of a book, turning forward from its start: the table's
// start byte, or -1.
int findTable(const std::string& path) {
  if (!openPage(path, 0)) return -1;
  for (int page = 0; page < 60; ++page) {
    for (const ListedElement& e : currentList().elements)
      if (e.type == 2) return e.start;
    if (!currentList().nextPage) break;
    newRequest();
    if (reader->turnPage(1) != 0 || !waitElements()) break;
  }
  return -1;
}

std::string scriptText(const char* script) {
  char* value = reader->scriptResult(script);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

// Moving a wide table sideways, its reset, and the table's markup in the
// content viewer window.
TEST(ReaderTables, MoveResetAndTheViewer) {
  const int offset = findTable(book("internallinks"));
  ASSERT_GE(offset, 0) << "no table in the book";
  const int half = readertest::kScreenWidth / 2;
  // Moved twice to the left: a full screen width beyond where it began.
  reader->moveTable(offset, 1);
  const std::string id = reader->getSelectTableId();
  const int first = reader->getSelectTableShift();
  reader->moveTable(offset, 1);
  EXPECT_EQ(reader->getSelectTableShift(), first + half);
  const int tableOffset = reader->getSelectTableOffset();
  ASSERT_NE(tableOffset, -1);
  const std::string table = "document.getElementById('" + id + "')";
  // The book's tables have no id of their own.
  EXPECT_EQ(id, "nrvnSelectTableId-" + std::to_string(tableOffset));
  EXPECT_EQ(scriptText((table + ".getAttribute('id')").c_str()), id);
  EXPECT_EQ(scriptText((table + ".style.marginLeft").c_str()), std::to_string(first + half) + "px");
  // Floated right, it moves the other way.
  reader->runScript("test", g_strdup((table + ".style.cssFloat='right';").c_str()));
  reader->moveTable(offset, -1);
  EXPECT_EQ(scriptText((table + ".style.marginRight").c_str()), "-" + std::to_string(first) + "px");
  // The reset restores the table's own style and forgets the selection.
  reader->moveTable(offset, 0);
  EXPECT_EQ(reader->getSelectTableOffset(), -1);
  EXPECT_EQ(reader->getSelectTableShift(), 0);
  EXPECT_EQ(scriptText((table + ".hasAttribute('nrvnSelectTableOldStyle')").c_str()), "false");
  EXPECT_EQ(scriptText((table + ".style.marginLeft").c_str()), "");
  // An offset that is not a table's moves nothing.
  reader->moveTable(0, 1);
  EXPECT_EQ(reader->getSelectTableOffset(), -1);

  // The viewer shows the table's markup; one viewer at a time.
  ASSERT_EQ(viewerHandle, nullptr);
  reader->changeWebkitFontFamily("serif");
  EXPECT_EQ(reader->openViewer("table", std::to_string(offset).c_str()), 0);
  ASSERT_NE(viewerHandle, nullptr);
  const std::string markup = reader->viewerContent();
  EXPECT_EQ(reader->viewerContentType(), "string");
  EXPECT_EQ(markup.rfind("<html>\n<head", 0), 0u) << markup.substr(0, 80);
  EXPECT_NE(markup.find("<style>td{ white-space: nowrap; }"), std::string::npos);
  EXPECT_NE(markup.find(" *{ font-family: serif !important; }"), std::string::npos);
  EXPECT_NE(markup.find("<table"), std::string::npos);
  EXPECT_EQ(markup.substr(markup.size() - 16), "\n</body>\n</html>");
  VIEW_INFO* open = viewerHandle;
  reader->openViewer("image", "brevel:embed:0001?mime=image/png");
  EXPECT_EQ(viewerHandle, open);
  FolioLens::closeViewer();
  EXPECT_EQ(viewerHandle, nullptr);
  // With the book's embedded fonts chosen there is no font rule.
  reader->changeWebkitFontFamily("embedded_font");
  char* embedded = reader->getTableHTMLForViewerByByteOffset(offset, nullptr);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(std::string(embedded).find("font-family"), std::string::npos);
  g_free(embedded);
  // A picture opens as an image element, an SVG resource in a frame.
  reader->openViewer("image", "brevel:embed:0001?mime=image/png");
  EXPECT_EQ(reader->viewerContent(), "<img src=\"brevel:embed:0001?mime=image/png\" />");
  EXPECT_EQ(reader->viewerContentType(), "string");
  FolioLens::closeViewer();
  reader->openViewer("image", "brevel:embed:0002?mime=image/svg+xml");
  EXPECT_EQ(reader->viewerContentType(), "frame");
  FolioLens::closeViewer();
  reader->changeWebkitFontFamily("serif");
}

// With "use_8bit" the page image is the 8-bit grey form of a full render of
// the view, pixel for pixel as tests/oracles/greyimage.py converts one
// (pictures on the page are dithered, so their boxes are left out).
TEST(ReaderImage, EightBitPixelsFollowTheGreyFormula) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  ASSERT_TRUE(waitImage());
  newRequest(false);
  ASSERT_EQ(reader->turnPage(1), 0);
  ASSERT_TRUE(waitElements());
  ASSERT_TRUE(waitImage());
  const http_request_info& r = reader->pendingRequest();
  ASSERT_TRUE(r.image);
  const int width = readertest::kScreenWidth, height = readertest::kScreenHeight;
  const int stride = (width + 3) & ~3;
  ASSERT_EQ(r.imageLength, 1078 + stride * height);
  EXPECT_EQ(r.image[28], 8);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  webkit_web_view_render_to_cairo_surface_full(reader->webKitWebView(), surface);
  cairo_surface_flush(surface);
  const int surfaceStride = cairo_image_surface_get_stride(surface);
  const std::string raw = readertest::writeFile(
      "surface.raw",
      std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                  static_cast<size_t>(surfaceStride) * height));
  cairo_surface_destroy(surface);
  const std::string out = readertest::scratch + "/oracle.bmp";
  using testsupport::quoted;
  testsupport::run_command(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/greyimage.py") +
      " --surface " + quoted(raw) + " " + std::to_string(width) + " " + std::to_string(height) +
      " " + std::to_string(surfaceStride) + " " + quoted(out));
  std::ifstream in(out, std::ios::binary);
  const std::string oracle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(oracle.size(), static_cast<size_t>(r.imageLength));
  std::vector<bool> picture(static_cast<size_t>(width) * height, false);
  for (const ListedElement& e : currentList().elements)
    if (e.type == 1)
      for (int y = std::max(e.y, 0); y < std::min(e.y + e.height, height); ++y)
        for (int x = std::max(e.x, 0); x < std::min(e.x + e.width, width); ++x)
          picture[static_cast<size_t>(y) * width + x] = true;
  int compared = 0, dark = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (picture[static_cast<size_t>(y) * width + x]) continue;
      const size_t at = 1078 + static_cast<size_t>(y) * stride + x;
      ASSERT_EQ(r.image[at], static_cast<uint8_t>(oracle[at])) << x << "," << y;
      ++compared;
      if (r.image[at] < 128) ++dark;
    }
  EXPECT_GT(compared, width * height / 2);
  EXPECT_GT(dark, 100) << "a page of text";
}

// The first picture's source on the first pages of a book, or empty.
std::string firstPicture(const std::string& path) {
  if (!openPage(path, 0)) return "";
  for (int page = 0; page < 20; ++page) {
    for (const ListedElement& e : currentList().elements)
      if (e.type == 1 && e.source.rfind("brevel:embed:", 0) == 0) return e.source;
    if (!currentList().nextPage) break;
    newRequest();
    if (reader->turnPage(1) != 0 || !waitElements()) break;
  }
  return "";
}

// A resource link opens the image view: the picture fitted into the area
// inside the margins, turned when it is wider than high; a picture whose
// size cannot be read gets no image-view script.
TEST(ReaderImageView, ResourceLinksFitThePicture) {
  const std::string path = book("figure-gallery-bindings");
  const std::string source = firstPicture(path);
  ASSERT_FALSE(source.empty()) << "no picture in the book";
  const std::string link = source.substr(0, source.find('?'));
  // Its size as ImageMagick reads the resource's bytes.
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource;
  ASSERT_EQ(reader->getFragProvider()->getResource(resource, link.c_str()), 0) << link;
  const std::string file = readertest::writeFile(
      "picture", std::string(reinterpret_cast<const char*>(resource->getContent()),
                             resource->getContentLength()));
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(testsupport::run_command("identify -format '%w %h' " +
                                                 testsupport::quoted(file) + "[0]")
                            .out.c_str(),
                        "%d %d", &width, &height),
            2);
  reader->setLayout(600, 800, 20, 20);
  newRequest();
  EXPECT_EQ(reader->jumpToLink(link.c_str()), 0);
  EXPECT_TRUE(reader->isImageViewerActive());
  char* script = reader->imageViewerScript();
  ASSERT_TRUE(script);
  int boxW = 0, boxH = 0, top = 0, left = 0;
  const char* sizes = std::strstr(script, "vImg.style.width");
  ASSERT_TRUE(sizes) << script;
  ASSERT_EQ(std::sscanf(sizes,
                        "vImg.style.width = \"%dpx\";  vImg.style.height = \"%dpx\";vImg.style."
                        "top = \"%dpx\"; vImg.style.left = \"%dpx\";",
                        &boxW, &boxH, &top, &left),
            4)
      << script;
  const bool turned = std::strstr(script, "rotate(-90deg)") != nullptr;
  g_free(script);
  EXPECT_EQ(turned, height < width);
  // The box keeps the picture's proportions, fills the area (560 x 800) in
  // one direction and is centred in the other.
  const int shownW = turned ? boxH : boxW, shownH = turned ? boxW : boxH;
  EXPECT_TRUE(shownW == 560 || shownH == 800) << shownW << " x " << shownH;
  EXPECT_LE(shownW, 560);
  EXPECT_LE(shownH, 800);
  EXPECT_NEAR(static_cast<double>(boxW) / boxH,
              turned ? static_cast<double>(height) / width : static_cast<double>(width) / height,
              0.02);
  EXPECT_EQ(top, (800 - shownH) / 2);
  EXPECT_EQ(left, (560 - shownW) / 2);
  reader->closeBook();

  // The same book with that picture's bytes cut short: no size, no script.
  const int index = std::stoi(link.substr(13), nullptr, 32) - 1;
  const std::string copy = readertest::scratch + "/cut.qxj3";
  ASSERT_EQ(testsupport::run_command(
                testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                testsupport::quoted(std::string(TEST_DATA_DIR) + "/../Tavo8SDK/edit_book.py") +
                " " + testsupport::quoted(path) + " " + testsupport::quoted(copy) + " cut:res" +
                std::to_string(index) + ":4")
                .status,
            0);
  ASSERT_TRUE(openPage(copy, 0));
  newRequest();
  EXPECT_EQ(reader->jumpToLink(link.c_str()), 0);
  EXPECT_TRUE(reader->isImageViewerActive());
  EXPECT_EQ(reader->imageViewerScript(), nullptr);
  reader->closeBook();
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
