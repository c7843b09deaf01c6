// bookview render of a book that the document factory opens (bookview's
// render passes every file that is not a page-image fixture here): the
// pages as the previewer's reader window draws them. The book opens with
// the reader window's settings (margins 37 and 17, line spacing 5, blue
// links; margins 0 for fixed layout) under the NAME=VALUE settings, its
// viewer opens on the first page, nextPage turns to page N, and each page
// renders with byte order RGBA into a PNG without its alpha.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "RgbxPng.h"
#include "RunWithUsage.h"
#include "SettingsArgs.h"
#include "Subcommands.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IDocumentViewer.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "support/fixturekind/FixtureDocument.h"

// Turns a page argument and an output pattern into PNG files by walking a viewer forwards from
// page 1. Control runs straight through renderDocument: it checks the arguments, opens the book,
// lays the defaults and then the user's settings into one RenderingSettings, makes the viewer from
// that and loops over the pages. The document has to come before the settings, because its
// fixed-layout flag decides the margins. The result is 2 for bad page arguments, 1 for a failure
// already reported on stderr and 0 for success.
const char* const kRenderDocumentUsage =
    "render BOOK N[-M] OUT.png [NAME=VALUE...]   page N of a book the document factory opens, "
    "as the previewer draws it (its settings: margins 37 and 17, line spacing 5, blue links, "
    "margins 0 for fixed layout; then NAME=VALUE), as an RGB PNG: render WIDTH HEIGHT TYPE; "
    "N-M writes pages N to M, or to the last page, each at OUT with its %d the page number";

namespace {

// The comma expression runs both installs for their effect during static initialisation and yields
// true just to have a value to store. v8.cpp and v8nav.cpp call the builder's install too, so it
// has to bear repeated calls in one program.
const bool renderFactoryInstalled =
    (VLX::ReaderInternal::BrevelDocumentBuilderWebCore::install(),
     VLX::ReaderInternal::PageViewerFactoryVistrel::install(), true);

int renderFail(const char* what, const std::string& why) {
  std::fprintf(stderr, "bookview render: %s: %s\n", what, why.c_str());
  return 1;
}

// "N" or "N-M", 1 <= N <= M.
bool parsePageRange(const char* text, long& first, long& last) {
  char* end = nullptr;
  errno = 0;
  first = std::strtol(text, &end, 10);
  // end == text means that no digit was read, and errno catches a number too large for long. A
  // leading minus gives a value below 1 and fails here, so a '-' left in an accepted argument is
  // the range separator.
  if (end == text || errno || first < 1) return false;
  last = first;
  if (*end == '-') {
    const char* second = end + 1;
    last = std::strtol(second, &end, 10);
    if (end == second || errno || last < first) return false;
  }
  return *end == '\0';
}

// OUT with its one "%d" replaced by the page number (a single page: OUT).
bool pagePath(const std::string& pattern, bool range, long page, std::string& path) {
  const size_t at = pattern.find("%d");
  if (!range) {
    path = pattern;
    return true;
  }
  // The npos test comes first, so at + 2 cannot wrap round. With "p%d.png" and page 12, at is 1
  // and the path becomes "p" + "12" + ".png".
  if (at == std::string::npos || pattern.find("%d", at + 2) != std::string::npos) return false;
  path = pattern.substr(0, at) + std::to_string(page) + pattern.substr(at + 2);
  return true;
}

void applyReaderWindowDefaults(VLX::Reader::RenderingSettings& settings, bool fixedLayout) {
  settings.setHorizontalMargin(fixedLayout ? 0 : 37);
  settings.setVerticalMargin(fixedLayout ? 0 : 17);
  settings.setAdditionalLineSpacing(5);
  settings.setLinkColor(VLX::Graphics::RGBColor(0, 0, 255));
}

bool renderCurrentPage(const VLX::Reader::IDocumentPage& page, int width, int height,
                       const std::string& path) {
  VLX::Graphics::Bitmap bitmap(width, height);
  if (!bitmap.getPixels()) return false;
  // The sides are widened before multiplying so that a large page does not overflow int.
  std::memset(bitmap.getPixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  page.render(bitmap, VLX::Graphics::eColorByteOrderRGBA, 0.0, 0.0, 1.0);
  return f_write_rgbx_png(bitmap.getPixels(), width, height, path);
}

int renderDocument(int argc, char** argv) {
  long first = 0, last = 0;
  if (argc < 4 || !parsePageRange(argv[2], first, last)) return 2;
  const bool range = std::strchr(argv[2], '-') != nullptr;
  const std::string pattern = argv[3];
  std::string path;
  // Tried with the first page so that a bad pattern fails before the book is opened. The call in
  // the loop has the same pattern and range, so its result needs no second check.
  if (!pagePath(pattern, range, first, path)) return renderFail(argv[3], "needs one %d");

  VLX::Reader::BrevelDocumentFactory factory;
  factory.addBrevelDocumentBuilder(new fixturekind::FixtureBuilder());
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      factory.createBrevelDocument(argv[1], error));
  if (!document)
    return renderFail(argv[1], "no document kind opens it (error " +
                                   std::to_string(static_cast<int>(error)) + ")");
  VLX::Reader::RenderingSettings settings;
  applyReaderWindowDefaults(settings, document->getDocumentInfo().isFixedLayout());
  for (int i = 4; i < argc; ++i) {
    std::string why;
    if (!bookview::applySetting(settings, argv[i], why)) return renderFail(argv[i], why);
  }
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer(
      document->createViewer(settings, nullptr, true));
  if (!viewer) return renderFail(argv[1], "the document gives no viewer");
  for (long n = 1;; ++n) {
    const VLX::Reader::IDocumentPage* page = viewer->getCurrentPage();
    if (!page) return renderFail(argv[1], "the viewer has no page " + std::to_string(n));
    // Earlier pages are turned through but not rendered: for 3-5 the loop turns from 1 to 2 to 3,
    // then writes 3, 4 and 5.
    if (n >= first) {
      pagePath(pattern, range, n, path);
      if (!renderCurrentPage(*page, settings.getWidth(), settings.getHeight(), path))
        return renderFail(path.c_str(), "cannot be rendered and written");
      std::printf("render\t%d\t%d\t%u\n", settings.getWidth(), settings.getHeight(),
                  page->getPageType());
    }
    if (n == last) break;
    // The book ended before page M. Ahead of the first wanted page that is an error; inside the
    // range it just ends the output, so 3-10 on a five-page book writes 3, 4 and 5 and succeeds.
    if (!viewer->nextPage()) {
      if (n < first) return renderFail(argv[1], "has " + std::to_string(n) + " pages");
      break;
    }
  }
  viewer.reset();
  return 0;
}

}  // namespace

int bookview_render_document(int argc, char** argv) {
  return bookview::runWithUsage(renderDocument, kRenderDocumentUsage, argc, argv);
}
