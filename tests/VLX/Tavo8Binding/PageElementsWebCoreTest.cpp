// The version-8 page's table and togglable elements over a recording
// viewer: slides within their limits in the viewer's writing direction,
// the calls that reach the viewer, start positions outside the signed
// 32-bit range, and the kinds each element answers to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TablePageElementWebCore.h"
#include "VLX/ReaderInternal/TogglablePageElementWebCore.h"

namespace page_elements_webcore_test {
namespace {

using VLX::Reader::IPageElement;
using VLX::Reader::ITablePageElement;
using VLX::ReaderInternal::PageElementBoundary;
using VLX::ReaderInternal::PositionUtils;
using VLX::ReaderInternal::TablePageElementWebCore;
using VLX::ReaderInternal::TogglablePageElementWebCore;

// Records each call as a line of text, in order, so a test can check both the arguments and that
// no call was made. The writing direction can be switched before a table is built.
struct RecordingViewer : VLX::ReaderInternal::IPageViewerWebCore {
  bool horizontal = true;
  std::vector<std::string> calls;
  bool isHorizontal() const override { return horizontal; }
  // The viewer takes 32-bit positions while elements hold 64-bit ones, which is why start
  // positions outside that range need tests of their own.
  void shiftTable(int32_t position, int shift) override {
    calls.push_back("shift " + std::to_string(position) + " " + std::to_string(shift));
  }
  void toggleActiveRegion(const char* source, const char* target, bool on) override {
    calls.push_back(std::string("toggle ") + source + " " + target + " " + (on ? "1" : "0"));
  }
};

// An empty boundary will do, since these tests look at shifts, states and kinds but not at
// geometry.
PageElementBoundary box() {
  return PageElementBoundary("", ZTM::Foundation::Rectangle(), false);
}

// The element takes the maximum before the minimum, as this helper does. The viewer is passed by
// address and has to outlive the table.
TablePageElementWebCore table(RecordingViewer& viewer, long long start, int shift, int max,
                              int min) {
  return TablePageElementWebCore(PositionUtils::createPosition(start),
                                 PositionUtils::createPosition(start + 10), box(), shift, max, min,
                                 300, 200, &viewer);
}

TEST(TablePageElementWebCore, SlidesWithinItsLimitsAndTellsTheViewer) {
  // The steps run in sequence on the same two tables, so each starts where the previous one left
  // off and their order matters. Wide goes 0 + 60 = 60, then 120 held at 100, then 100 - 150 = -50
  // held at 0. Directions 0 and 1 raise and lower the horizontal shift, 2 and 3 the vertical one.
  const struct {
    bool horizontal;
    int direction, amount, shift;  // shift after the step
    // False for a step across the viewer's writing direction: it must change neither shift and
    // make no call.
    bool called;
  } steps[] = {
      {true, 0, 60, 60, true},   {true, 0, 60, 100, true}, {true, 1, 150, 0, true},
      {true, 2, 40, 0, false},   {true, 3, 40, 0, false},  {false, 2, 70, 70, true},
      {false, 2, 70, 100, true}, {false, 3, 500, 0, true}, {false, 0, 10, 0, false},
      {false, 1, 10, 0, false},
  };
  RecordingViewer horizontal, vertical;
  vertical.horizontal = false;
  // Both tables get the same limits. The viewer's direction alone decides which axis they apply
  // to, and the other axis reports a maximum of 0.
  TablePageElementWebCore wide = table(horizontal, 40, 0, 100, 0);
  TablePageElementWebCore tall = table(vertical, 40, 0, 100, 0);
  EXPECT_EQ(wide.getHorizontalShiftMax(), 100);
  EXPECT_EQ(wide.getVerticalShiftMax(), 0);
  EXPECT_EQ(tall.getVerticalShiftMax(), 100);
  EXPECT_EQ(tall.getHorizontalShiftMax(), 0);
  for (const auto& s : steps) {
    TablePageElementWebCore& t = s.horizontal ? wide : tall;
    RecordingViewer& v = s.horizontal ? horizontal : vertical;
    SCOPED_TRACE(std::to_string(s.direction) + " by " + std::to_string(s.amount));
    // The record grows over all steps, so each step is judged by how many calls it added.
    const size_t before = v.calls.size();
    t.shiftTable(s.amount, static_cast<ITablePageElement::EShiftDirection>(s.direction));
    EXPECT_EQ(s.horizontal ? t.getHorizontalShift() : t.getVerticalShift(), s.shift);
    EXPECT_EQ(s.horizontal ? t.getVerticalShift() : t.getHorizontalShift(), 0);
    // This has to stop the test on a mismatch, because back() on an empty record would be
    // undefined.
    ASSERT_EQ(v.calls.size(), before + (s.called ? 1 : 0));
    if (s.called) {
      // The viewer is told the resulting shift, not the amount: the second step moves by 60 but
      // reports 100.
      EXPECT_EQ(v.calls.back(), "shift 40 " + std::to_string(s.shift));
    }
  }
  EXPECT_EQ(wide.getDisplayableWidth(), 300);
  EXPECT_EQ(wide.getDisplayableHeight(), 200);
}

TEST(TablePageElementWebCore, StartsOutsideTheSigned32BitRangeNeverReachTheViewer) {
  // The middle two starts lie one past each end of the signed 32-bit range, and 0x7FFFFFFF is its
  // largest value. A negative start such as -5 fits, so the table moves, but the viewer hears
  // nothing.
  const struct {
    long long start;
    int shiftAfter;  // after sliding right by 30
    size_t calls;
  } cases[] = {
      {-5, 30, 0},            // kept in range, never passed on
      {0x80000000LL, 0, 0},   // does not fit: nothing happens
      {-0x80000001LL, 0, 0},  // does not fit either
      {0x7FFFFFFFLL, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    RecordingViewer viewer;
    // With limits of -50 and 50 a slide of 30 is never held back, so a shift of 0 can only mean
    // that the call was ignored.
    TablePageElementWebCore t = table(viewer, c.start, 0, 50, -50);
    t.shiftTable(30, ITablePageElement::eShiftRight);
    EXPECT_EQ(t.getHorizontalShift(), c.shiftAfter);
    EXPECT_EQ(viewer.calls.size(), c.calls);
  }
  // Huge amounts stop at the limits instead of wrapping.
  RecordingViewer viewer;
  TablePageElementWebCore t = table(viewer, 1, 0, 50, -50);
  t.shiftTable(0x7FFFFFFF, ITablePageElement::eShiftRight);
  EXPECT_EQ(t.getHorizontalShift(), 50);
  t.shiftTable(0x7FFFFFFF, ITablePageElement::eShiftLeft);
  // The second slide starts from -50, and -50 - 0x7FFFFFFF lies below the smallest 32-bit int, so
  // this step fails if the sum is formed in 32 bits before it is limited.
  t.shiftTable(0x7FFFFFFF, ITablePageElement::eShiftLeft);
  EXPECT_EQ(t.getHorizontalShift(), -50);
}

TEST(TogglablePageElementWebCore, AsksTheViewerAndKeepsItsOwnState) {
  RecordingViewer viewer;
  TogglablePageElementWebCore on(PositionUtils::createPosition(12),
                                 PositionUtils::createPosition(30), box(), "src", "panel", 3, true,
                                 &viewer);
  // Toggling passes on the element's present state and does not flip it, so two calls in a row
  // send the same "1" and isOn() stays true.
  on.toggle();
  on.toggle();
  EXPECT_TRUE(on.isOn());
  EXPECT_EQ(on.getOrdinal(), 3);
  EXPECT_EQ(viewer.calls, (std::vector<std::string>{"toggle src panel 1", "toggle src panel 1"}));
  TogglablePageElementWebCore far(PositionUtils::createPosition(0x100000000LL),
                                  PositionUtils::createPosition(0x100000001LL), box(), "s", "t", 0,
                                  false, &viewer);
  // The start, 0x100000000, does not fit 32 bits, so no third call is recorded.
  far.toggle();
  EXPECT_EQ(viewer.calls.size(), 2u);
}

TEST(PageElementsWebCore, EachAnswersToItsOwnKindOnly) {
  RecordingViewer viewer;
  TablePageElementWebCore t = table(viewer, 1, 0, 10, 0);
  TogglablePageElementWebCore g(PositionUtils::createPosition(1), PositionUtils::createPosition(2),
                                box(), "", "", 0, false, &viewer);
  EXPECT_EQ(t.getType(), IPageElement::eElementTable);
  EXPECT_EQ(g.getType(), IPageElement::eElementTogglable);
  // The result must be the address of the interface part itself, because callers cast the untyped
  // pointer straight to that interface.
  EXPECT_EQ(t.getUnsafeItem(IPageElement::eElementTable),
            static_cast<const ITablePageElement*>(&t));
  EXPECT_EQ(g.getUnsafeItem(IPageElement::eElementTogglable),
            static_cast<const VLX::Reader::ITogglablePageElement*>(&g));
  // Any other kind gives null, which lets a caller probe an element without knowing its class.
  EXPECT_EQ(t.getUnsafeItem(IPageElement::eElementTogglable), nullptr);
  EXPECT_EQ(g.getUnsafeItem(IPageElement::eElementTable), nullptr);
  EXPECT_EQ(t.getUnsafeItem(IPageElement::eElementWord), nullptr);
}

}  // namespace
}  // namespace page_elements_webcore_test
