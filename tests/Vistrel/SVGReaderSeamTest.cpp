// The SVG-reader seam across the shared viewer library: a program with its
// own static copy of the framework loads libVistrel, and the framework's
// image sniffing in the program then recognises SVG images by the reader
// the library installed on load (one seam in the process, not one per
// copy of the framework).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "ZTM/Foundation/Buffer.h"

namespace svg_seam_test {
namespace {

using VLX::GraphicsInternal::ImageBuffer;

std::unique_ptr<ImageBuffer> recognise(const std::string& bytes) {
  return std::unique_ptr<ImageBuffer>(ImageBuffer::createImageBuffer(
      new ZTM::Foundation::Buffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()),
      nullptr));
}

TEST(SVGReaderSeam, LoadingTheViewerLibraryTeachesTheFrameworkSVG) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
      "<rect width=\"30\" height=\"20\"/></svg>";
  ASSERT_EQ(VLX::GraphicsInternal::getSVGImagePropertiesReader(), nullptr);
  EXPECT_EQ(recognise(svg), nullptr) << "nothing is SVG before the library is loaded";

  // Kept loaded: the engine's statics live until exit.
  void* library = dlopen(VISTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  ASSERT_NE(VLX::GraphicsInternal::getSVGImagePropertiesReader(), nullptr)
      << "the library installed its reader in this program's seam";
  const std::unique_ptr<ImageBuffer> image = recognise(svg);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getType(), ImageBuffer::kTypeSVG);
  EXPECT_EQ(image->getWidth(), 30);
  EXPECT_EQ(image->getHeight(), 20);
  EXPECT_EQ(recognise("<html><body>not a picture</body></html>"), nullptr);
}

}  // namespace
}  // namespace svg_seam_test
