// Full-page images of a corpus book through the viewer: the title page of
// the Arabic book is a JPEG larger than the page (800 x 1158, no size in
// its markup) that the viewer scales into the page and paints there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace sdk_images_test {
namespace {

using vistrel_test::SdkFragmentLoader;

TEST(SdkBookImages, OversizeTitlePageImageIsFittedToThePageAndPainted) {
  struct Case {
    int width, height;
  } cases[] = {{600, 800}, {400, 500}, {700, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ReaderView view;
    WebCoreRenderingSettings s;
    s.width = c.width;
    s.height = c.height;
    s.columnCount = 1;
    view.init(s, false, "ar");
    Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
    std::string error;
    ASSERT_TRUE(SdkFragmentLoader::openBook(
        (sdkbooks::books_dir() + "/regime-anticancer-arabic.tavo").c_str(), content, error))
        << error;
    view.setFragmentLoader(new SdkFragmentLoader(view.createDOMUpdater(), content));
    ASSERT_TRUE(view.gotoFirstPage());

    const std::vector<WebCore::Element*> images = view.document()->getElementsByTagName(u"img");
    ASSERT_EQ(images.size(), 1u);
    const std::string style = WebCore::toUTF8(images[0]->getAttribute(u"style"));
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(style.c_str(), "width: %dpx !important; height: %dpx", &w, &h), 2)
        << style;
    EXPECT_LE(w, c.width);
    EXPECT_LE(h, c.height);
    EXPECT_TRUE(w == c.width || h == c.height) << style << ": as large as the page allows";
    EXPECT_NEAR(double(w) / h, 800.0 / 1158.0, 0.01) << style;
    EXPECT_EQ(view.getLogicalPageTop(), 0);

    // The picture (black type on white) shows on the page.
    std::vector<unsigned char> pixels(size_t(c.width) * c.height * 4, 0);
    VLX::Graphics::EColorByteOrder order;
    ASSERT_TRUE(view.render(pixels.data(), 0, 0, c.width, c.height, false, order));
    size_t dark = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
      if (pixels[i] < 96 && pixels[i + 1] < 96 && pixels[i + 2] < 96) ++dark;
    EXPECT_GT(dark, size_t(c.width) * c.height / 100) << "the title page is blank";
  }
}

}  // namespace
}  // namespace sdk_images_test
