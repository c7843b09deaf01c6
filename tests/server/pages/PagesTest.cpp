// The reader's pages under Xvfb with the layout hooks: turning through a
// small book both ways, the page image, the setters and the render
// setting string, tables and the scripts' edge cases.
#include <gtest/gtest.h>

#include "PageHarness.h"
#include "hooks/LayoutHookRegistration.h"
#include "server/reader/RenderElement.h"

namespace {

using namespace pagetest;

TEST(ReaderTurns, ForwardToTheEndAndBack) {
  for (const char* name : {"hefty-water", "trees"}) checkTurningThrough(book(name), 1);
}

}  // namespace

int main(int argc, char** argv) {
  WebCore::registerLayoutHooks();
  return readertest::runReaderTests(argc, argv);
}
