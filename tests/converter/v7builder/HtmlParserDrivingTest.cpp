// Driving a document through HtmlParser: the two passes, the body, the end
// of the stream, styles read before the body is written, the css fallback.
#include <gtest/gtest.h>

#include "V7BuilderHarness.h"

namespace {

using v7test::Build;

TEST(HtmlParserDriving, WritesTheBodyAndEndsWithOneSpace) {
  Build build;
  const auto r = build.run("<html><head><title>t</title></head><body><p>Hello</p></body></html>");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.stream, "<body><p>Hello</p> ");
}

}  // namespace
