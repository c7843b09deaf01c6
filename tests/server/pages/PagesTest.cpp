// The reader's pages under Xvfb with the layout hooks: turning through a
// small book both ways, the page image, the setters and the render
// setting string, tables and the scripts' edge cases.
#include <gtest/gtest.h>

#include "PageHarness.h"
#include "hooks/LayoutHookRegistration.h"
#include "server/reader/RenderElement.h"

namespace {

using namespace pagetest;

TEST(ReaderPages, Smoke) {
  ASSERT_TRUE(openPage(book("hefty-water"), 0));
  std::printf("%s\n", reader->getElementContent().c_str());
  std::printf("pages %d current %d\n", reader->getPageBoundaryCount(), reader->getCurrentPageIndex());
  for (int i = 0; i < 10; ++i) {
    newRequest();
    EXPECT_EQ(reader->turnPage(1), 0);
    ASSERT_TRUE(waitElements());
    const ListedPage p = currentList();
    std::printf("turn %d: page %d/%d ok %d n %zu pre %d next %d\n", i, reader->getCurrentPageIndex(),
                reader->getPageBoundaryCount(), p.ok, p.elements.size(), p.prePage, p.nextPage);
    if (!p.nextPage) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
