// bookview v8page: the version-8 page of a book position, as the page
// reads it from its viewer: one line per element boundary ("element TYPE
// START END X Y W H NEWLINE TEXT"), per link ("link TYPE START END
// TARGET"), per decorative rectangle ("decor X Y W H"), then "page FIRST
// LAST TOP TYPE" and "snapshot HEX" (the page snapshot's bytes, "-" when
// empty). -png OUT renders the page into a PNG.
//
// The page's viewers are the viewer library's exported viewer behind the
// page's viewer seam, as the version-8 viewer makes them.
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "RunWithUsage.h"
#include "SettingsArgs.h"
#include "Subcommands.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Reader/IPageSnapshotInfo.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "VLX/ReaderInternal/PositionData.h"

// Puts together a single DocumentPageWebCore for one book position and prints what it holds. page
// wires up the parts in a fixed order: document, content provider, engine settings, viewer,
// fragment loader, the jump to the position, and then the page object over that viewer, refreshed
// before printPage reads it. The page object gets plain pointers to several of these, so they are
// declared before it and destroyed after it. The text is printed and flushed ahead of the optional
// PNG, so a failed render still leaves it complete.
const char* const kV8PageUsage =
    "v8page BOOK POSITION [NAME=VALUE...] [-png OUT]   the version-8 page at POSITION: element "
    "TYPE START END X Y W H NEWLINE TEXT, link TYPE START END TARGET, decor X Y W H, page FIRST "
    "LAST TOP TYPE, snapshot HEX; -png renders it";

namespace {

using VLX::ReaderInternal::IPageViewerWebCore;

long long id(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

void printPage(const VLX::ReaderInternal::DocumentPageWebCore& page) {
  const auto& elements = page.getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const auto& element = elements.getItem(i);
    const auto* base = dynamic_cast<const VLX::ReaderInternal::PageElement*>(&element);
    // Boundaries are read through PageElement, so an element of another class prints no line.
    if (!base) continue;
    const auto& boundaries = base->getBoundaries();
    // An element with several boundaries prints a line for each of them, with the same type and
    // positions but that boundary's own rectangle, line flag and text.
    for (unsigned long b = 0; b < boundaries.getCount(); ++b) {
      const auto& boundary = boundaries.getItem(b);
      const ZTM::Foundation::Rectangle& r = boundary.rectangle;
      std::printf("element %u %lld %lld %d %d %d %d %d %s\n",
                  static_cast<unsigned>(element.getType()), id(element.getId()),
                  id(element.getEndId()), r.x, r.y, r.width, r.height, boundary.startsLine ? 1 : 0,
                  boundary.text.getData() ? boundary.text.getData() : "");
    }
  }
  for (unsigned long i = 0; i < page.getLinks().getCount(); ++i) {
    const VLX::Reader::ILink& link = page.getLinks().getItem(i);
    std::string target = "-";
    // The item is asked for by kind, and static_cast does not check the class, so the enumerator
    // and the cast type have to stay paired. The first kind that gives an item decides the target:
    // a position, a URL, or a type and an id joined by a colon. A link with none of them keeps
    // "-".
    if (const auto* internal = static_cast<const VLX::Reader::IInternalLink*>(
            link.getUnsafeItem(VLX::Reader::ILink::eLinkInternal)))
      target = std::to_string(id(internal->getTarget()));
    else if (const auto* external = static_cast<const VLX::Reader::IExternalLink*>(
                 link.getUnsafeItem(VLX::Reader::ILink::eLinkExternal)))
      target = external->getUrl();
    else if (const auto* store = static_cast<const VLX::Reader::INorvanLink*>(
                 link.getUnsafeItem(VLX::Reader::ILink::eLinkNorvan)))
      target = std::to_string(store->getTargetType()) + ":" + store->getCTID().getData();
    std::printf("link %u %lld %lld %s\n", static_cast<unsigned>(link.getType()),
                id(link.getAnchorStart()), id(link.getAnchorEnd()), target.c_str());
  }
  const auto& decorations = page.getDecorativeRectangles();
  for (unsigned long i = 0; i < decorations.getCount(); ++i) {
    const auto& r = decorations.getItem(i);
    std::printf("decor %d %d %d %d\n", r.x, r.y, r.width, r.height);
  }
  std::printf("page %lld %lld %lld %u\n", id(page.getFirstPositionId()),
              id(page.getLastPositionId()), id(page.getTopPositionId()), page.getPageType());
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> snapshot(page.createPageSnapshotInfo());
  // Gets two lower-case digits per byte, so the bytes 0x0a 0xff become "0aff". It stays empty when
  // there is no snapshot, no buffer or a length of 0, and is then printed as "-".
  std::string hex;
  if (snapshot && snapshot->getBuffer())
    for (unsigned long i = 0; i < snapshot->getBuffer()->getLength(); ++i) {
      // Room for two digits and the closing NUL.
      char two[3];
      std::snprintf(two, sizeof two, "%02x", snapshot->getBuffer()->getData()[i]);
      hex += two;
    }
  std::printf("snapshot %s\n", hex.empty() ? "-" : hex.c_str());
}

bool writePng(const VLX::ReaderInternal::DocumentPageWebCore& page, int width, int height,
              const char* path) {
  // BGRX is the byte order of cairo's RGB24 on a little-endian machine, where a pixel is a 32-bit
  // word with blue in the lowest byte and the top byte unused. The rows can therefore be copied
  // below without swapping channels.
  VLX::Graphics::Bitmap bitmap(width, height);
  if (!bitmap.getPixels() || !page.render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 0))
    return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards;
  // without them it may work from stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo chooses its own stride, which may be more than width * 4,
  // while the bitmap is read as tightly packed rows. The size_t casts keep the offsets from
  // overflowing int.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + size_t(y) * stride, bitmap.getPixels() + size_t(y) * width * 4,
                size_t(width) * 4);
  cairo_surface_mark_dirty(surface);
  // The outcome is stored first so that the surface is destroyed whether or not the write worked.
  const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

int page(int argc, char** argv) {
  if (argc < 3) return 2;
  char* end = nullptr;
  errno = 0;
  const long long position = std::strtoll(argv[2], &end, 10);
  // The upper bound is the largest 32-bit value, so the later cast to unsigned int for
  // gotoPosition keeps the number: 4294967295 passes and 4294967296 is refused.
  if (!*argv[2] || *end || errno || position < 0 || position > 0xFFFFFFFFLL) return 2;
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(600);
  settings.setHeight(800);
  const char* png = nullptr;
  for (int i = 3; i < argc; ++i) {
    // Tested before the settings, so OUT is taken as it stands even when it contains '='. A -png
    // with nothing after it goes on to applySetting like any other argument, and of two -png
    // options the later one counts.
    if (!std::strcmp(argv[i], "-png") && i + 1 < argc) {
      png = argv[++i];
      continue;
    }
    std::string error;
    if (!bookview::applySetting(settings, argv[i], error)) {
      std::fprintf(stderr, "bookview v8page: %s\n", error.c_str());
      return 2;
    }
  }
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  VLX::ReaderInternal::BrevelDocumentBuilderWebCore builder;
  std::unique_ptr<VLX::Reader::IBrevelDocument> opened(
      builder.createBrevelDocument(argv[1], error));
  auto* document = dynamic_cast<VLX::ReaderInternal::BrevelDocumentWebCore*>(opened.get());
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  // A missing document, one of another class and one without a book manager end in the same
  // message. The content provider is asked for last because the call goes through the manager.
  if (!document || document->getBookManager() == nullptr ||
      document->getBookManager()->getContentProvider(content) != 0) {
    std::fprintf(stderr, "bookview v8page: %s: not a readable version-8 book (error %d)\n", argv[1],
                 static_cast<int>(error));
    return 1;
  }
  document->getBookManager()->getMetadataProvider(metadata);
  const VLX::Reader::IDocumentInfo& info = document->getDocumentInfo();
  WebCoreRenderingSettings webCore;
  // Comes after the book is opened because the conversion also takes the document's info. When it
  // fails there is no page area to lay out, and nothing further is started.
  if (!VLX::ReaderInternal::DocumentViewerWebCore::convertToWebCoreSettings(settings, webCore,
                                                                            info)) {
    std::fprintf(stderr, "bookview v8page: the page has no room inside its margins\n");
    return 1;
  }
  VLX::ReaderInternal::PageViewerFactoryVistrel factory;
  std::unique_ptr<IPageViewerWebCore> viewer =
      factory.createViewer(webCore, info.isFixedLayout(), info.getBaseLanguage());
  if (!viewer) {
    std::fprintf(stderr, "bookview v8page: the viewer cannot start\n");
    return 1;
  }
  VLX::ReaderInternal::TargetedResourceSelector& selector = document->getResourceSelector();
  // Set before gotoPosition, so that the viewer has a loader when it jumps. The loader writes back
  // into this same viewer through the viewer's own DOM updater, and it takes its resources from
  // the document's selector.
  viewer->setFragmentLoader(
      new VLX::ReaderInternal::FragmentLoader(viewer->createDOMUpdater(), content, selector));
  if (!viewer->gotoPosition(static_cast<unsigned int>(position))) {
    std::fprintf(stderr, "bookview v8page: %s: no page at %lld\n", argv[1], position);
    return 1;
  }
  VLX::ReaderInternal::DocumentPageWebCore result(viewer.get(), content, metadata, &settings,
                                                  nullptr, document, &selector, &factory);
  result.refreshPageElements();
  printPage(result);
  std::fflush(stdout);
  if (png && !writePng(result, settings.getWidth(), settings.getHeight(), png)) {
    std::fprintf(stderr, "bookview v8page: the page cannot be rendered into %s\n", png);
    return 1;
  }
  return 0;
}

}  // namespace

int bookview_v8page(int argc, char** argv) {
  return bookview::runWithUsage(page, kV8PageUsage, argc, argv);
}
