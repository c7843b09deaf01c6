// The version-8 viewer over a corpus book with stand-in viewers of the
// viewer library: the pool's bound, settings refused and rolled back, the
// listener calls of failing jumps, and a fixed-layout book's scale and
// centring margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace {

using VLX::ReaderInternal::BrevelDocumentWebCore;
using VLX::ReaderInternal::DocumentViewerWebCore;
using VLX::ReaderInternal::IFragmentLoader;
using VLX::ReaderInternal::IPageViewerWebCore;
using VLX::ReaderInternal::PositionUtils;

// Shared by the factory and its viewers through references, so it must outlive them both.
struct ViewerLog {
  std::vector<int> applied;  // viewer number per applySettings call
  std::vector<int> appliedWidths;
  // Viewers are numbered from 0, so -1 means that none refuses.
  int refusing = -1;  // the viewer number that refuses settings
  // The scale in the settings of each viewer created, in order of creation.
  std::vector<float> scales;
};

// Turns freely in both directions; records applied settings.
class StandInViewer : public IPageViewerWebCore {
 public:
  StandInViewer(ViewerLog& log, int number) : log_(log), number_(number) {}
  // The viewer owns the loader it was given last and deletes it here.
  ~StandInViewer() override { delete loader_; }
  bool isHorizontal() const override { return true; }
  void shiftTable(int32_t, int) override {}
  void toggleActiveRegion(const char*, const char*, bool) override {}
  // Records the call before answering, so a viewer that refuses appears in the log as well.
  bool applySettings(const WebCoreRenderingSettings& settings, bool) override {
    log_.applied.push_back(number_);
    log_.appliedWidths.push_back(settings.width);
    return number_ != log_.refusing;
  }
  using IPageViewerWebCore::gotoPosition;
  bool gotoPosition(unsigned int) override { return true; }
  bool gotoFirstPage() override { return true; }
  bool hasNextPage() const override { return true; }
  bool hasPreviousPage() const override { return true; }
  // Sets the out parameter and returns true in one step.
  bool nextPage(bool& keep) override { return keep = true; }
  bool previousPage(bool& keep) override { return keep = true; }
  bool synchronizeViewer(const IPageViewerWebCore&) override { return true; }
  IFragmentLoader* getFragmentLoader() const override { return loader_; }
  // Takes over the loader and deletes the one held before; null leaves the viewer without any.
  void setFragmentLoader(IFragmentLoader* loader) override {
    delete loader_;
    loader_ = loader;
  }

 private:
  ViewerLog& log_;
  int number_;
  IFragmentLoader* loader_ = nullptr;
};

class StandInFactory : public VLX::ReaderInternal::IPageViewerFactoryWebCore {
 public:
  explicit StandInFactory(ViewerLog& log) : log_(log) {}
  // Notes the scale that the viewer would be drawn with, then numbers it by order of creation. The
  // numbers start anew with each factory, so log.refusing = 1 means the second viewer made in that
  // test.
  std::unique_ptr<IPageViewerWebCore> createViewer(const WebCoreRenderingSettings& settings, bool,
                                                   const char*) override {
    log_.scales.push_back(settings.scale);
    return std::make_unique<StandInViewer>(log_, made_++);
  }

 private:
  ViewerLog& log_;
  int made_ = 0;
};

// Writes down a number for each callback: 0 and 1 before and after opening, 2 and 3 for closing, 4
// and 5 for going to a page. Comparing the list checks both which calls came and their order.
class CountingListener : public VLX::Reader::IDocumentNavigationListener {
 public:
  void onPreOpen() override { slots.push_back(0); }
  void onPostOpen() override { slots.push_back(1); }
  void onPreClose() override { slots.push_back(2); }
  void onPostClose() override { slots.push_back(3); }
  void onPreGotoPage() override { slots.push_back(4); }
  void onPostGotoPage() override { slots.push_back(5); }
  std::vector<int> slots;
};

std::unique_ptr<BrevelDocumentWebCore> openBook(const std::string& name) {
  const std::string path = sdkbooks::books_dir() + "/" + name + ".qxj3";
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  VLX::Reader::IBrevelDocument* made =
      VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(path.c_str(), error);
  auto* document = dynamic_cast<BrevelDocumentWebCore*>(made);
  // A document of another type is deleted here, as nobody else would own it. The caller gets null
  // in that case and also when the builder made nothing.
  if (!document) delete made;
  return std::unique_ptr<BrevelDocumentWebCore>(document);
}

VLX::Reader::RenderingSettings screen(int width, int height) {
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(width);
  settings.setHeight(height);
  return settings;
}

class ViewerOverStandIns : public ::testing::Test {
 protected:
  void open(const char* book, const VLX::Reader::RenderingSettings& settings) {
    document = openBook(book);
    ASSERT_TRUE(document) << book;
    viewer.reset(DocumentViewerWebCore::create(*document, settings, document->getBookManager(),
                                               true, factory));
    ASSERT_TRUE(viewer);
    // Registered only after creation, so listener calls made while the viewer is being built are
    // not recorded.
    viewer->addListener(&listener);
  }
  void TearDown() override {
    // TearDown also runs when open stopped before there was a viewer, hence the test for null.
    if (viewer) viewer->removeListener(&listener);
    viewer.reset();
  }

  ViewerLog log;
  StandInFactory factory{log};
  CountingListener listener;
  std::unique_ptr<BrevelDocumentWebCore> document;
  std::unique_ptr<DocumentViewerWebCore> viewer;
};

// Mixes page turns, requests for neighbouring pages and jumps, and checks the pool after each of
// 200 steps.
TEST_F(ViewerOverStandIns, PoolNeverPassesThreePairsOnARandomWalk) {
  open("trees", screen(600, 800));
  // The fixed seed makes the walk repeatable: the standard defines the engine's numbers, and
  // taking remainders avoids the library's distributions, whose results may differ between
  // implementations.
  std::mt19937 random(98);
  int largest = 0;
  for (int i = 0; i < 200; ++i) {
    switch (random() % 5) {
      case 0:
        viewer->nextPage();
        break;
      case 1:
        viewer->previousPage();
        break;
      case 2:
        viewer->getNextPage();
        break;
      case 3:
        viewer->getPreviousPage();
        break;
      default:
        viewer->gotoPositionId(PositionUtils::createPosition(random() % 4000));
        break;
    }
    // Stops the test at the first step that exceeds the bound, and names that step.
    ASSERT_LE(viewer->getPoolSize(), DocumentViewerWebCore::kMaxPoolSize) << "step " << i;
    largest = std::max(largest, viewer->getPoolSize());
    // Each pool index is in exactly one role.
    const int roles[] = {viewer->getCurrentViewerIndex(), viewer->getNextViewerIndex(),
                         viewer->getPreviousViewerIndex()};
    // The current role must be filled after each step. The next and previous roles may be empty,
    // shown as -1, and are compared only when they are set.
    EXPECT_NE(roles[0], -1);
    if (roles[1] != -1) {
      EXPECT_NE(roles[1], roles[0]);
    }
    if (roles[2] != -1) {
      EXPECT_NE(roles[2], roles[0]);
    }
    if (roles[1] != -1 && roles[2] != -1) {
      EXPECT_NE(roles[1], roles[2]);
    }
  }
  // Checks that the walk did reach the bound; a pool that stayed small would pass the other checks
  // without testing anything.
  EXPECT_EQ(largest, DocumentViewerWebCore::kMaxPoolSize);
}

TEST_F(ViewerOverStandIns, OneRefusingViewerRollsBackEveryViewerChanged) {
  open("trees", screen(600, 800));
  // Asking for both neighbours brings the pool to three viewers, so the refusing one, number 1,
  // has a viewer before it and one after it.
  ASSERT_TRUE(viewer->getNextPage());
  ASSERT_TRUE(viewer->getPreviousPage());
  ASSERT_EQ(viewer->getPoolSize(), 3);
  // Drops what was recorded during the setup, so that the log holds only the calls of the change
  // under test.
  log.applied.clear();
  log.appliedWidths.clear();
  log.refusing = 1;
  EXPECT_FALSE(viewer->applySettings(screen(500, 800)));
  // Viewers 0 and 1 got the new width, then the old one again; viewer 2
  // was never told.
  EXPECT_EQ(log.applied, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(log.appliedWidths, (std::vector<int>{500, 500, 600, 600}));
  // The stored settings must stay the old ones too, in agreement with what the viewers were given
  // back.
  EXPECT_EQ(viewer->getSettings().getWidth(), 600);
}

// Settings that leave no room for the page are refused before a viewer is told: 600 less twice 300
// leaves a width of 0. The empty log and the unchanged margin show it.
TEST_F(ViewerOverStandIns, RefusedSettingsChangeNothing) {
  open("trees", screen(600, 800));
  log.applied.clear();
  VLX::Reader::RenderingSettings wide = screen(600, 800);
  wide.setHorizontalMargin(300);  // the two margins take the whole width
  EXPECT_FALSE(viewer->applySettings(wide));
  EXPECT_TRUE(log.applied.empty());
  EXPECT_EQ(viewer->getSettings().getHorizontalMargin(), 0);
}

// A jump that fails after it was announced leaves a 4 without its 5; a footnote jump fails without
// any call. The page turn reports 0 and 1 instead. The cases share one viewer and run in order, so
// each starts where the one before it ended.
TEST_F(ViewerOverStandIns, FailingJumpsAndTheirListenerCalls) {
  open("trees", screen(600, 800));
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers; a case gets its
    // viewer as the argument.
    bool (*jump)(DocumentViewerWebCore&);
    bool result;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"location 0", [](DocumentViewerWebCore& v) { return v.gotoLocation(0); }, false, {4}},
      {"location -5", [](DocumentViewerWebCore& v) { return v.gotoLocation(-5); }, false, {4}},
      {"position above 32 bits",
       [](DocumentViewerWebCore& v) {
         // 1 shifted by 33 is 8589934592, above 4294967295, the largest unsigned 32-bit value. The
         // LL suffix is needed to compute it in 64 bits.
         return v.gotoPositionId(PositionUtils::createPosition(1LL << 33));
       },
       false,
       {4}},
      {"footnote", [](DocumentViewerWebCore& v) { return v.gotoFootnote(12); }, false, {}},
      {"position 100",
       [](DocumentViewerWebCore& v) {
         return v.gotoPositionId(PositionUtils::createPosition(100));
       },
       true,
       {4, 5}},
      {"next", [](DocumentViewerWebCore& v) { return v.nextPage(); }, true, {0, 1}},
      {"containing 0, the cover",
       [](DocumentViewerWebCore& v) {
         // The page is looked at only if the jump succeeded, so the result is true just when both
         // hold.
         return v.gotoPageContaining(PositionUtils::createPosition(0), nullptr) &&
                v.getCurrentWebCorePage()->isCoverPage();
       },
       true,
       {4, 5}},
  };
  for (const Case& c : cases) {
    // Each case is judged by its own calls alone, without those of the earlier ones.
    listener.slots.clear();
    EXPECT_EQ(c.jump(*viewer), c.result) << c.name;
    EXPECT_EQ(listener.slots, c.slots) << c.name;
  }
}

// The smaller of the two ratios limits the scale. For example, a page of 1200 by 1000 on this
// screen gives 0.5 and 0.8, so 0.5 is used: the width is filled, and the height of 500 leaves two
// margins of 150.
TEST_F(ViewerOverStandIns, FixedLayoutBookIsScaledAndCentred) {
  open("svg-in-spine", screen(600, 800));
  const VLX::Reader::IDocumentInfo& info = document->getDocumentInfo();
  ASSERT_TRUE(info.isFixedLayout());
  const double ow = VLX::ReaderInternal::getOriginalWidthOrDefault(info);
  const double oh = VLX::ReaderInternal::getOriginalHeightOrDefault(info);
  // Must stop the test when no viewer was made, as the next check reads the first element.
  ASSERT_FALSE(log.scales.empty());
  EXPECT_FLOAT_EQ(log.scales[0], std::min(float(600 / ow), float(800 / oh)));
  // The scaled page plus the two margins fills the limiting side exactly.
  const double s = std::min(600 / ow, 800 / oh);
  const auto& stored = viewer->getSettings();
  // One pixel of play each way allows for whole numbers: a scaled height of 501 leaves 299, which
  // halves to 149, and twice 149 plus 501 is 799.
  EXPECT_LE(2 * stored.getHorizontalMargin() + int(ow * s), 601);
  EXPECT_GE(2 * stored.getHorizontalMargin() + int(ow * s), 599);
  EXPECT_LE(2 * stored.getVerticalMargin() + int(oh * s), 801);
  EXPECT_GE(2 * stored.getVerticalMargin() + int(oh * s), 799);
  // Only the font size changed: limited away, nothing applied, still true.
  log.applied.clear();
  VLX::Reader::RenderingSettings bigger = screen(600, 800);
  bigger.setFontSize(30);
  // The new settings do not carry the margins that the viewer worked out, yet this still counts as
  // no change.
  EXPECT_TRUE(viewer->applySettings(bigger));
  EXPECT_TRUE(log.applied.empty());
}

}  // namespace
