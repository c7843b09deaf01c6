// Child frames painted in their iframe's content box: the child's canvas
// and content there, clipped to the box, at the child view's scroll
// position, frames inside frames, and nothing for a frame that failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"

namespace childframe_paint_test {
namespace {

using namespace paint_test;

// Loads a small main page from in-memory files, has its iframes load their documents through the
// same client, and checks single pixels of what gets painted. The FramedPage constructor does all
// the loading, and the tests look at child frames straight after it, so they rely on the loads
// being over by then. Each call of paint() lays out again and draws on a new white bitmap, so a
// test can change a child's view between two paints and compare them.
constexpr int kSize = 200;

// Writes what loads deliver and makes a child frame for every iframe.
struct FrameHost : QuietLoaderClient {
  // One client serves the main frame and its descendants; the loader passed in says whose document
  // the bytes go to.
  void committedLoad(DocumentLoader* loader, const char* data, int length) override {
    loader->writer()->addData(data, static_cast<size_t>(length));
  }
  Frame* createFrame(const KURL&, const std::string&, Element* owner) override {
    // Passing this client on lets iframes inside the child come back here too. leakRef() hands the
    // new reference over with the plain pointer; without it the temporary would drop that
    // reference on return.
    return Frame::create(owner->document()->frame()->page(), owner, this).leakRef();
  }
};

class FramedPage {
 public:
  // The main page goes into the host together with the test's own files, so a test must not add
  // another brevel:/main.html.
  FramedPage(const std::string& markup, std::vector<ImageHost::File> files)
      : host_(withMain(markup, std::move(files))) {
    clients_.chromeClient = &chrome_;
    page_ = std::make_unique<Page>(clients_);
    // A plain pointer that holds no reference: it is not to be used once page_ is reset.
    frame_ = Frame::create(page_.get(), nullptr, &client_).get();
    frame_->createView(kSize, kSize, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                       ScrollbarAlwaysOff, true);
    frame_->loader()->init();
    // EXPECT, since gtest's ASSERT macros return from the function and cannot stand in a
    // constructor; a failed load is recorded and the test runs on.
    EXPECT_TRUE(frame_->loader()->load(ResourceRequest(KURL("brevel:/main.html"))));
  }
  // The frame is detached while its page and the clients still exist; only then does the page go.
  ~FramedPage() {
    frame_->loader()->detachFromParent();
    page_.reset();
  }
  Frame* frame() const { return frame_; }
  std::unique_ptr<ImageBuffer> paint() {
    std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(kSize, kSize);
    frame_->view()->layout();
    frame_->view()->paint(bitmap->context(), {0, 0, kSize, kSize});
    return bitmap;
  }

 private:
  static std::vector<ImageHost::File> withMain(const std::string& markup,
                                               std::vector<ImageHost::File> files) {
    files.push_back({"brevel:/main.html", "<body style='margin:0'>" + markup, ""});
    return files;
  }
  ImageHost host_;
  EmptyChromeClient chrome_;
  PageClients clients_;
  FrameHost client_;
  std::unique_ptr<Page> page_;
  Frame* frame_ = nullptr;
};

// A frame at (20, 20) of 100 x 60 without a border.
const char* const kFrame =
    "<iframe id=f src='child.html' style='border:0;width:100px;height:60px;margin:20px'></iframe>";

// A point in the main page's view, not the child's, and the exact colour expected there.
struct Probe {
  int x, y;
  uint32_t argb;
};

TEST(ChildFramePaint, ChildContentIsPaintedInTheContentBoxAndClipped) {
  struct Case {
    const char* what;
    std::string child;
    std::vector<Probe> probes;
  };
  // The box covers x 20 to 119 and y 20 to 79. A child's point is moved by 20 both ways: the div
  // at 50 in the second case covers x 70 to 79 and y 20 to 29, so 65 lies left of it and row 35
  // below it.
  const std::vector<Case> cases = {
      {"the child's canvas fills the box",
       "<body style='background:#0f0'>",
       {{25, 25, colors::kGreen},
        {115, 75, colors::kGreen},
        {10, 10, colors::kWhite},
        {125, 50, colors::kWhite},
        {50, 85, colors::kWhite}}},
      {"content placed in the child's coordinates",
       "<body style='margin:0'><div style='margin-left:50px;width:10px;height:10px;"
       "background:#00f'></div>",
       {{75, 25, colors::kBlue}, {65, 25, colors::kWhite}, {75, 35, colors::kWhite}}},
      {"content wider and taller than the box is clipped",
       "<body style='margin:0'><div style='width:1000px;height:1000px;background:#f00'></div>",
       {{60, 50, colors::kRed},
        {130, 50, colors::kWhite},
        {60, 90, colors::kWhite},
        {180, 180, colors::kWhite}}},
      {"a transparent child shows the page behind",
       "<p style='margin:0'></p>",
       {{60, 50, colors::kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramedPage page(kFrame, {{"brevel:/child.html", c.child, ""}});
    std::unique_ptr<ImageBuffer> bitmap = page.paint();
    ASSERT_TRUE(bitmap);
    for (const Probe& p : c.probes)
      EXPECT_EQ(bitmap->pixelAt(p.x, p.y), p.argb) << p.x << "," << p.y;
  }
}

TEST(ChildFramePaint, FrameOfAnSVGPictureShowsThePicture) {
  // The host answers with the picture's type: the child is an SVG document.
  FramedPage page(kFrame, {{"brevel:/child.html",
                            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='60'>"
                            "<rect x='0' y='0' width='50' height='60' fill='#00f'/></svg>",
                            "image/svg+xml"}});
  Frame* child = page.frame()->tree()->child(0);
  ASSERT_TRUE(child && child->document());
  // Parsed as HTML, the same bytes would have an html root with the svg inside it.
  EXPECT_TRUE(child->document()->documentElement() &&
              child->document()->documentElement()->localName() == u"svg");
  std::unique_ptr<ImageBuffer> bitmap = page.paint();
  // The rectangle ends at x = 20 + 50 = 70; 90 is still in the frame but beside it.
  EXPECT_EQ(bitmap->pixelAt(40, 50), colors::kBlue);
  EXPECT_EQ(bitmap->pixelAt(90, 50), colors::kWhite);
}

// A host that names no type (a resource provider gives bytes alone): a
// name ending in ".svg" is an SVG document, anything else HTML.
TEST(ChildFramePaint, AnUntypedFrameIsAnSVGPictureByItsName) {
  // The same bytes and an empty type for each name, so only the name can decide.
  const std::string picture =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='60'>"
      "<rect x='0' y='0' width='50' height='60' fill='#00f'/></svg>";
  for (const char* name : {"child.svg", "Child.SVG?x=1#y", "child.html", "child.svgz"}) {
    SCOPED_TRACE(name);
    // "Child.SVG?x=1#y" counts as SVG: letter case, query and fragment must not matter.
    const bool svg = std::string(name).find(".svgz") == std::string::npos &&
                     std::string(name).find(".html") == std::string::npos;
    FramedPage page(std::string("<iframe src='") + name +
                        "' style='border:0;width:150px;height:100px'></iframe>",
                    {{std::string("brevel:/") + name, picture, ""}});
    Frame* child = page.frame()->tree()->child(0);
    ASSERT_TRUE(child && child->document() && child->document()->documentElement());
    EXPECT_EQ(child->document()->documentElement()->localName() == u"svg", svg);
  }
}

TEST(ChildFramePaint, ChildViewPaintsAtItsScrollPosition) {
  FramedPage page(kFrame, {{"brevel:/child.html",
                            "<body style='margin:0'><div style='height:100px;background:#f00'>"
                            "</div><div style='height:100px;background:#0f0'></div>",
                            ""}});
  std::unique_ptr<ImageBuffer> top = page.paint();
  EXPECT_EQ(top->pixelAt(60, 30), colors::kRed);
  Frame* child = page.frame()->tree()->child(0);
  ASSERT_TRUE(child && child->view());
  // The content is 200 px high in a 60 px box, so 100 is within the 140 px of scrolling. Row 30
  // then shows the child's row 10 + 100 = 110, and row 75 its row 155, both green.
  child->view()->setScrollPosition({0, 100});
  std::unique_ptr<ImageBuffer> scrolled = page.paint();
  EXPECT_EQ(scrolled->pixelAt(60, 30), colors::kGreen);
  EXPECT_EQ(scrolled->pixelAt(60, 75), colors::kGreen);
  EXPECT_EQ(scrolled->pixelAt(60, 85), colors::kWhite);
}

TEST(ChildFramePaint, FramesInsideFramesAndFailedFrames) {
  FramedPage nested(kFrame, {{"brevel:/child.html",
                              "<body style='margin:0;background:#00f'><iframe src='inner.html' "
                              "style='border:0;width:20px;height:20px;margin:10px'></iframe>",
                              ""},
                             {"brevel:/inner.html", "<body style='background:#0f0'>", ""}});
  std::unique_ptr<ImageBuffer> bitmap = nested.paint();
  // The inner frame starts at 20 + 10 = 30 and ends before 50, so 25 and 55 fall on the child's
  // own blue either side.
  EXPECT_EQ(bitmap->pixelAt(25, 25), colors::kBlue);
  EXPECT_EQ(bitmap->pixelAt(35, 35), colors::kGreen);
  EXPECT_EQ(bitmap->pixelAt(55, 35), colors::kBlue);
  // The default 2 px border around an empty frame whose source is missing.
  FramedPage missing("<iframe src='gone.html' style='margin:20px'></iframe>", {});
  std::unique_ptr<ImageBuffer> empty = missing.paint();
  EXPECT_EQ(empty->pixelAt(100, 60), colors::kWhite);
  // The border covers columns 20 and 21; its shade is left open, only that it is drawn.
  EXPECT_NE(empty->pixelAt(21, 60), colors::kWhite);
}

}  // namespace
}  // namespace childframe_paint_test
