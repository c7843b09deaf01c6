// bookview render: composes one page of a page-image fixture (PageFixture.h)
// with the rendering framework's page renderer, as the previewer's draw
// call does (byte order RGBA), and writes it as PNG.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PageFixture.h"
#include "RunWithUsage.h"
#include "SettingsArgs.h"
#include "SiblingProgram.h"
#include "Subcommands.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/ReaderInternal/DocumentInfo.h"

const char* const kRenderUsage =
    "render FILE N OUT.png [NAME=VALUE...]   composes page N (from 1) of a page-image fixture "
    "(binary PPM images, one per page; a \"# cover\" comment makes a page the centred cover, "
    "\"# properties P...\" gives its skeleton page properties and makes the book fixed-layout) "
    "inside the settings' margins and writes it as PNG: render WIDTH HEIGHT TYPE (the page-type "
    "bits); any other FILE is a book (see render BOOK)";

namespace {

using VLX::Reader::Position;

// What the page renderer asks of the book: its layout and reading direction.
class FixtureInfo : public VLX::ReaderInternal::DocumentInfo {
 public:
  // Whether the layout is fixed is the one answer that varies; the other methods return constants,
  // with null for each kind of metadata.
  explicit FixtureInfo(bool fixed) : fixed_(fixed) {}
  char* createStringFromMetadata(const char*) const override { return nullptr; }
  char* createStringFromMetadata(int) const override { return nullptr; }
  int* createIntFromMetadata(const char*) const override { return nullptr; }
  int* createIntFromMetadata(int) const override { return nullptr; }
  ZTM::Foundation::IBuffer* createBufferFromMetadata(const char*) const override { return nullptr; }
  ZTM::Foundation::IBuffer* createBufferFromMetadata(int) const override { return nullptr; }
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      const char*) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      int) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(const char*) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(int) const override { return nullptr; }
  Position getMaxPositionId() const override { return Position(); }
  long long getLocationFromPositionId(const Position&) const override { return 0; }
  bool hasAudioMedia() const override { return false; }
  bool hasVideoMedia() const override { return false; }
  bool isFixedLayout() const override { return fixed_; }
  int getOriginalWidth() const override { return 0; }
  int getOriginalHeight() const override { return 0; }
  int getReadingDirection() const override { return 1; }
  int getBookFileType() const override { return 2; }

 private:
  bool fixed_;
};

// Supplies the skeleton properties of a single page when its type is worked out. It keeps its own
// copy of the list.
class FixtureLoader : public VLX::ReaderInternal::IFragmentLoader {
 public:
  explicit FixtureLoader(const std::vector<std::string>& properties) : properties_(properties) {}
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override {
    VLX::ReaderInternal::SkeletonPageMetadata metadata;
    metadata.skeletonId = 0;
    // Each call wraps a new copy in a shared pointer, so the metadata stays valid after the loader
    // is gone.
    metadata.properties = std::make_shared<const std::vector<std::string>>(properties_);
    return metadata;
  }

 private:
  std::vector<std::string> properties_;
};

int fail(const char* file, const std::string& what) {
  std::fprintf(stderr, "bookview render: %s: %s\n", file, what.c_str());
  return 1;
}

// The page's pixels as the renderer takes them: 3 bytes per pixel, rows
// padded to 4 bytes, bottom-up for a cover (as decoded cover images are).
std::vector<unsigned char> sourceRows(const bookview::FixturePageImage& page) {
  const size_t row = static_cast<size_t>(page.width) * 3;
  // Rounds up to a multiple of 4: a width of 5 has 15 bytes per row and a stride of 16, while a
  // width of 4 has 12 and stays at 12. The added bytes remain zero from the vector's initial fill.
  const size_t stride = (row + 3) & ~size_t{3};
  std::vector<unsigned char> out(stride * static_cast<size_t>(page.height), 0);
  for (int y = 0; y < page.height; ++y) {
    // In a cover of height 3, rows 0, 1, 2 go to 2, 1, 0; other pages keep their order.
    const int to = page.cover ? page.height - 1 - y : y;
    std::copy(page.rgb.begin() + static_cast<long>(row * y),
              page.rgb.begin() + static_cast<long>(row * (y + 1)),
              out.begin() + static_cast<long>(stride * to));
  }
  return out;
}

bool writePng(const VLX::Graphics::Bitmap& bitmap, const char* path) {
  const int w = bitmap.getWidth(), h = bitmap.getHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns a surface in an error state, not null, so it is still destroyed.
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
  // without the latter it may go on using what it held before.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The bitmap's rows follow each other without padding at 4 bytes per pixel, while cairo's
      // rows are stride bytes apart, so the two sides are indexed differently.
      const unsigned char* p = bitmap.getPixels() + (static_cast<size_t>(y) * w + x) * 4;
      // Cairo takes a pixel as one native 32-bit number with red above green above blue. Bytes 10
      // 20 30 (hex) become 0xFF102030 on any byte order. The bitmap's fourth byte is not used.
      reinterpret_cast<uint32_t*>(data + static_cast<size_t>(stride) * y)[x] =
          0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

// Runs bookview-vistrel's render with the same arguments.
int renderBook(int argc, char** argv) {
  // argv starts at the subcommand's name, so a program name is put in front and the list closed
  // with a null: "render BOOK 3 OUT.png" becomes "bookview render BOOK 3 OUT.png".
  std::vector<char*> args{const_cast<char*>("bookview")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  return bookview::execSibling("bookview-vistrel", args.data());
}

int render(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* file = argv[1];
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file, "cannot be read");
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  std::vector<bookview::FixturePageImage> pages;
  std::string error;
  // Passing the file on takes both conditions: no page was read, and the error begins with that
  // text. A fixture that breaks after its first page still has pages and is reported here. This
  // comes before N and the settings are checked, so for a book that is left to the other program.
  if (!bookview::readPageFixture(bytes, pages, error)) {
    // No image at all: a book, which bookview-vistrel opens and draws.
    if (pages.empty() && error.rfind("not a binary PPM image at byte", 0) == 0)
      return renderBook(argc, argv);
    return fail(file, error);
  }
  char* end = nullptr;
  const long number = std::strtol(argv[2], &end, 10);
  // An empty N has to be tested separately: strtol reads nothing and leaves end at the terminating
  // zero, which looks like a complete number.
  if (!*argv[2] || *end || number < 1) return 2;
  VLX::Reader::RenderingSettings settings;
  for (int i = 4; i < argc; ++i) {
    std::string why;
    if (!bookview::applySetting(settings, argv[i], why)) return fail(argv[i], why);
  }
  // number is at least 1 by now, so the cast cannot wrap and the index below cannot go under 0.
  if (static_cast<size_t>(number) > pages.size())
    return fail(file, "has " + std::to_string(pages.size()) + " pages");
  const bookview::FixturePageImage& page = pages[static_cast<size_t>(number) - 1];

  bool fixed = false;
  // One page with properties makes the whole fixture fixed-layout, including pages that have none
  // themselves.
  for (const auto& p : pages) fixed = fixed || !p.properties.empty();
  const FixtureInfo info(fixed);
  const FixtureLoader loader(page.properties);
  using VLX::GraphicsInternal::PageRenderingHelper;
  // The type is only reported in the printed row; the drawing below does not depend on it.
  const unsigned int type = PageRenderingHelper::getPageType(page.cover, info, &loader);

  const std::vector<unsigned char> source = sourceRows(page);
  // The bitmap has the size of the settings' page, not of the image. A failed allocation shows as
  // null pixels, tested before drawing.
  VLX::Graphics::Bitmap bitmap(settings.getWidth(), settings.getHeight());
  if (!bitmap.getPixels()) return fail(file, "the page size cannot be allocated");
  // page.cover is passed here as well as deciding the row order in sourceRows, so the two uses
  // must stay in step: the renderer is told it is a cover exactly when the rows are bottom-up.
  if (!PageRenderingHelper::renderPage(
          source.data(), source.size(), VLX::Graphics::eColorByteOrderRGBX, page.width, page.height,
          bitmap, VLX::Graphics::eColorByteOrderRGBA, settings, 3, page.cover))
    return fail(file, "page " + std::to_string(number) + " is larger than the settings' page");
  if (!writePng(bitmap, argv[3])) return fail(argv[3], "cannot be written");
  std::printf("render\t%d\t%d\t%u\n", bitmap.getWidth(), bitmap.getHeight(), type);
  return 0;
}

}  // namespace

int bookview_render(int argc, char** argv) {
  return bookview::runWithUsage(render, kRenderUsage, argc, argv);
}
