// The owning array, its adaptors, the array iterator and the callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ZTM/Foundation/ArgCallback.h"
#include "ZTM/Foundation/ArrayAdaptor.h"
#include "ZTM/Foundation/ArrayIterator.h"
#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/Rectangle.h"

using namespace ZTM::Foundation;

namespace {

// Counts live instances, so that a test sees which objects were destroyed.
struct Counted {
  // Shared by all instances, so each test must leave it at 0 for the next one to count correctly.
  static int live;
  int value = 0;
  Counted() { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

}  // namespace

// The inner block ends the array's life before the last check, which makes the destructor's work
// visible.
TEST(VectorArray, SetCountGrowsWithFreshObjectsAndShrinksByDeleting) {
  {
    VectorArray<Counted> array;
    array.setCount(3);
    EXPECT_EQ(array.getCount(), 3u);
    EXPECT_EQ(Counted::live, 3);
    array.getItem(0).value = 7;
    // The address is kept to show that shrinking leaves the surviving object in place instead of
    // copying it.
    Counted* first = &array.getItem(0);
    array.setCount(1);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(&array.getItem(0), first) << "the first object is kept";
    EXPECT_EQ(array.getItem(0).value, 7);
    // Item 0 still holds 7, so a value of 0 in item 1 shows that the new slot is not a copy of its
    // neighbour.
    array.setCount(2);
    EXPECT_EQ(array.getItem(1).value, 0) << "growing yields a fresh object";
    array.empty();
    EXPECT_EQ(array.getCount(), 0u);
    EXPECT_EQ(Counted::live, 0);
    // empty() has already brought the counter to 0; two new objects give the destructor something
    // to delete.
    array.setCount(2);
  }
  EXPECT_EQ(Counted::live, 0) << "the destructor deletes every object";
}

TEST(VectorArray, IndexOutOfRangeThrows) {
  VectorArray<int> array;
  EXPECT_THROW(array.getItem(0), std::out_of_range);
  array.setCount(2);
  // The const reference selects the const overload of getItem, which must check its index too.
  // With a count of 2, index 1 is the last valid one.
  const VectorArray<int>& constant = array;
  EXPECT_NO_THROW(constant.getItem(1));
  EXPECT_THROW(constant.getItem(2), std::out_of_range);
}

TEST(ArrayAdaptors, PresentAnArrayAsItsBaseType) {
  // Buffer is the stored type and IBuffer the type callers see; the converter maps one to the
  // other.
  ArrayWithAdaptor<IBuffer, Buffer, IdentityTypeConverter<IBuffer, Buffer>> buffers;
  buffers.getVectorArray().setCount(2);
  buffers.getVectorArray().getItem(1).copyFrom("xy");
  IAlterableArray<IBuffer>& seen = buffers;
  EXPECT_EQ(seen.getCount(), 2u);
  EXPECT_EQ(seen.getItem(1).getLength(), 2u);
  // Resizing through the interface must reach the stored array, not a separate count.
  seen.setCount(3);
  EXPECT_EQ(buffers.getVectorArray().getCount(), 3u);

  ArrayWithAdaptor<Rectangle, Rectangle, IdentityTypeConverter<Rectangle, Rectangle>> rects;
  rects.setCount(1);
  // getItem returns a reference into the stored array, so assigning to it changes the element.
  rects.getItem(0) = Rectangle(1, 2, 3, 4);
  const IArray<Rectangle>& view = rects;
  EXPECT_EQ(view.getItem(0), Rectangle(1, 2, 3, 4));

  VectorArray<Buffer> source;
  source.setCount(1);
  // The adaptor holds a pointer to the source, which must outlive it; declaring the source first
  // ensures that.
  ArrayAdaptor<IBuffer, Buffer, IdentityTypeConverter<IBuffer, Buffer>> borrowed(&source);
  // Growing after the adaptor was made shows that the count is asked for on each call and not kept
  // from construction.
  source.setCount(4);
  EXPECT_EQ(borrowed.getCount(), 4u) << "an adaptor forwards to its source";
}

TEST(ArrayIterator, WalksAnArrayAndStopsAtItsEnd) {
  VectorArray<int> empty;
  ArrayIterator<int> overEmpty(&empty);
  EXPECT_TRUE(overEmpty.isNull());
  overEmpty.first();
  EXPECT_TRUE(overEmpty.isNull());

  VectorArray<int> two;
  two.setCount(2);
  two.getItem(0) = 10;
  two.getItem(1) = 20;
  // Construction does not position the iterator: first() has to come before getItem().
  ArrayIterator<int> it(&two);
  EXPECT_TRUE(it.isNull()) << "a fresh iterator is null";
  it.next();
  EXPECT_TRUE(it.isNull()) << "and does not move";
  it.first();
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(it.getItem(), 10);
  it.next();
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(it.getItem(), 20);
  // Moving on from the last item makes the iterator null, and a further next() keeps it so.
  it.next();
  EXPECT_TRUE(it.isNull());
  it.next();
  EXPECT_TRUE(it.isNull());
  // first() also rewinds an iterator that has run off the end.
  it.first();
  EXPECT_EQ(it.getItem(), 10);
}

namespace {

struct Listener {
  std::vector<std::string> heard;
  // The text is copied into a std::string, so the caller's pointer need not outlive the call.
  void onText(const char* text) { heard.push_back(text); }
  void onNumber(long long n) { heard.push_back(std::to_string(n)); }
};

}  // namespace

TEST(ArgCallback, CallsTheBoundMethodOrNothing) {
  Listener listener;
  ArgCallback<Listener, const char*> text(&listener, &Listener::onText);
  ArgCallback<Listener, long long> number(&listener, &Listener::onNumber);
  IArgCallback<const char*>& asInterface = text;
  asInterface.execute("a");
  number.execute(42);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"a", "42"}));

  // With either the object or the method missing, execute() does nothing, and the listener still
  // has its two earlier entries.
  ArgCallback<Listener, const char*> noObject(nullptr, &Listener::onText);
  ArgCallback<Listener, const char*> noMethod(&listener, nullptr);
  noObject.execute("b");
  noMethod.execute("c");
  EXPECT_EQ(listener.heard.size(), 2u);
}
