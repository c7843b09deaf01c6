// bookview vistrel-render BOOK and vistrel-dom: a version-8 book through the
// viewer library's Vistrel class, fed by the fragment loader over the
// content SDK; the page painted by the buffer renderer (vistrel-render) or
// the view's document serialised (vistrel-dom). vistrel-render of an HTML
// file keeps its older form (vistrel_render.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NumberArgs.h"
#include "RgbxPng.h"
#include "RunWithUsage.h"
#include "Subcommands.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "Vistrel/Vistrel.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "VistrelBook.h"
#include "VistrelViewerBook.h"
#include "platform/webengine/EngineString.h"

// Both commands take the same path: parseBookArgs fills a BookArgs, and openOnPage turns it into a
// Vistrel standing on the wanted page. From there renderBook paints into a memory buffer and
// writes it as a PNG, while domOfBook runs a script in the loaded document and prints the result
// as UTF-8. The handlers return 2 for bad usage, 1 after a message about what failed and 0 on
// success. The render entry point first decides whether its operand is an HTML file, which another
// command handles.
const char* const kVistrelBookRenderUsage =
    "vistrel-render BOOK [SETTINGS] [-from POS] [-page N] [-margins H,V] -o OUT.png   page N "
    "(default 1) from the byte position POS (default the book's start) of a version-8 book "
    "through the viewer library (printed: page NUMBER TOP BOTTOM, the page's logical top and "
    "bottom in the "
    "view's document), painted into a buffer of the page (width x height, default "
    "600 x 800) with margins of H and V pixels (default 0,0); SETTINGS are NAME=VALUE of the "
    "viewer's settings record, language= and fixedLayout= (default the book's language); "
    "vistrel-render FILE.html [-w W] [-h H] -o OUT.png paints an HTML "
    "file through a reader frame";
const char* const kVistrelDomUsage =
    "vistrel-dom BOOK [SETTINGS] [-from POS] [-page N] [-margins H,V]   the document of the view "
    "that vistrel-render paints, serialised";

namespace {

// Bounds the page's width and height and each margin, so a painted side is at most 8192 + 2 * 8192
// = 24576 pixels.
constexpr int kMaxPageSide = 8192;

using bookview::parseNumber;

// A from of -1 means that no position was given; 0 cannot mark this, being a valid position. page
// counts from 1, starting at the page where from lands.
struct BookArgs {
  std::string book, out;
  bookview::VistrelOptions options;
  long from = -1, page = 1;
  int marginH = 0, marginV = 0;
};

// 2 for bad usage, else 0.
int parseBookArgs(int argc, char** argv, bool wantsOutput, BookArgs& args) {
  // The defaults go in before the arguments are read, so that a NAME=VALUE argument can replace
  // them.
  WebCoreRenderingSettings& s = args.options.settings;
  s.width = 600;
  s.height = 800;
  s.fontSize = 16;
  s.columnCount = 1;
  s.textColor.red = s.textColor.green = s.textColor.blue = 0;
  s.textColor.createColorString();
  s.backgroundColor.red = s.backgroundColor.green = s.backgroundColor.blue = 255;
  s.backgroundColor.createColorString();
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but comes last matches none of the branches for it and ends in
    // the '-' branch as bad usage. The same happens to -o when no output is wanted.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-from") && hasValue) {
      if (!parseNumber(argv[++i], 0, 0xFFFFFFFFL, args.from)) return 2;
    } else if (!std::strcmp(argv[i], "-page") && hasValue) {
      if (!parseNumber(argv[++i], 1, 100000, args.page)) return 2;
    } else if (!std::strcmp(argv[i], "-margins") && hasValue) {
      if (!f_parse_int_pair(argv[++i], 0, kMaxPageSide, args.marginH, args.marginV)) return 2;
    } else if (wantsOutput && !std::strcmp(argv[i], "-o") && hasValue) {
      args.out = argv[++i];
    } else if (argv[i][0] == '-') {
      return 2;
    } else if (args.book.empty()) {
      // The first bare argument is the book and later ones are settings, so BOOK has to precede
      // the settings, though options may come before it.
      args.book = argv[i];
    } else if (std::string error; !bookview::applyVistrelSetting(args.options, argv[i], error)) {
      std::fprintf(stderr, "bookview: %s; the settings are:", error.c_str());
      bookview::printVistrelSettingNames(stderr);
      return 2;
    }
  }
  if (args.book.empty() || (wantsOutput && args.out.empty())) return 2;
  // Checked after the loop because settings may change the size at any point. The margins are not
  // part of it; renderBook adds them later.
  if (s.width < 1 || s.width > kMaxPageSide || s.height < 1 || s.height > kMaxPageSide) {
    std::fprintf(stderr, "bookview: the page's width and height lie within 1 to %d px\n",
                 kMaxPageSide);
    return 2;
  }
  return 0;
}

// The viewer on the wanted page of the book; null after saying why.
std::unique_ptr<Vistrel> openOnPage(const char* command, const BookArgs& args) {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  std::string error;
  if (!vistrel_test::SdkFragmentLoader::openBook(args.book.c_str(), content, error)) {
    std::fprintf(stderr, "bookview %s: %s\n", command, error.c_str());
    return nullptr;
  }
  // A language= setting wins; the book is asked only when there is none.
  const std::string language =
      args.options.language.empty() ? bookview::bookLanguageOf(args.book) : args.options.language;
  std::unique_ptr<Vistrel> viewer(
      Vistrel::create(args.options.settings, args.options.fixedLayout, language.c_str()));
  if (!viewer) {
    std::fprintf(stderr, "bookview %s: the viewer cannot start\n", command);
    return nullptr;
  }
  auto* updater = dynamic_cast<WebCoreDOMUpdater*>(viewer->createDOMUpdater());
  // The loader has to be set before the first goto below, since the view gets the book's text
  // through it.
  viewer->setFragmentLoader(new vistrel_test::SdkFragmentLoader(updater, content));
  // from was limited to 0xFFFFFFFF when parsed, so the cast to unsigned keeps its value.
  const bool placed =
      args.from >= 0 ? viewer->gotoPosition(unsigned(args.from)) : viewer->gotoFirstPage();
  if (!placed) {
    std::fprintf(stderr, "bookview %s: %s: no page at the %s\n", command, args.book.c_str(),
                 args.from >= 0 ? "position" : "start");
    return nullptr;
  }
  // Page N is N - 1 turns away from the starting page: page 1 makes no turn, page 3 makes two.
  // With -from 5000, -page 2 is thus the page after the one at 5000, not the book's second page.
  // Running out of pages on the way is an error, and the last page is not shown in its place.
  for (long page = 1; page < args.page; ++page) {
    bool notFirst = false;
    if (!viewer->nextPage(notFirst)) {
      std::fprintf(stderr, "bookview %s: %s: no page %ld\n", command, args.book.c_str(), args.page);
      return nullptr;
    }
  }
  return viewer;
}

// Looks only at the text after the last dot, ignoring case: "A.HTML" matches, "a.html.bak" does
// not, and neither does a path without a dot.
bool looksLikeHtml(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot &&
         (!strcasecmp(dot, ".html") || !strcasecmp(dot, ".htm") || !strcasecmp(dot, ".xhtml"));
}

int renderBook(int argc, char** argv) {
  BookArgs args;
  if (parseBookArgs(argc, argv, true, args) != 0) return 2;
  std::unique_ptr<Vistrel> viewer = openOnPage("vistrel-render", args);
  if (!viewer) return 1;
  // The margins enlarge the picture and leave the page's own size alone: width 600 with a
  // horizontal margin of 20 gives 640 pixels.
  const int width = args.options.settings.width + 2 * args.marginH;
  const int height = args.options.settings.height + 2 * args.marginV;
  // Four bytes per pixel. The product is taken in size_t because the largest allowed picture,
  // 24576 x 24576 x 4 bytes, exceeds the range of int.
  std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, 0);
  VLX::Graphics::EColorByteOrder order;
  viewer->render(pixels.data(), args.marginH, args.marginV, width, height, true, order);
  // Printed before the PNG is written, so this line appears even when writing then fails.
  std::printf("page\t%d\t%d\t%d\n", viewer->getPageNumber(), viewer->getLogicalPageTop(),
              viewer->getLogicalPageBottom());
  if (!f_write_rgbx_png(pixels.data(), width, height, args.out)) {
    std::fprintf(stderr, "bookview vistrel-render: %s: cannot be written\n", args.out.c_str());
    return 1;
  }
  return 0;
}

int domOfBook(int argc, char** argv) {
  BookArgs args;
  if (parseBookArgs(argc, argv, false, args) != 0) return 2;
  std::unique_ptr<Vistrel> viewer = openOnPage("vistrel-dom", args);
  if (!viewer) return 1;
  // The doctype only when the document has one: without it the document is
  // in quirks mode, and a browser shown the text must see the same. The
  // engine's scripts have no document.doctype: the node is looked up among
  // the document's children.
  static const char16_t kScript[] =
      u"(function () { var n = document.firstChild;"
      u" while (n && n.nodeType != 10) n = n.nextSibling;"
      u" return n ? '<!DOCTYPE ' + n.nodeName + '>\\n' : ''; })() + "
      u"document.documentElement.outerHTML";
  // evaluate() takes unsigned short units, a different type from char16_t, hence the copy.
  // std::end lies past the literal's closing zero, so the copied script is still zero-terminated.
  std::vector<unsigned short> script(std::begin(kScript), std::end(kScript));
  // The returned array is owned here and freed with delete[]; null means that there is no result.
  std::unique_ptr<unsigned short[]> markup(viewer->evaluate(script.data()));
  if (!markup) {
    std::fprintf(stderr, "bookview vistrel-dom: %s: the document cannot be serialised\n",
                 args.book.c_str());
    return 1;
  }
  std::u16string text;
  // Copies up to the terminating zero, turning the units back into char16_t for toUTF8.
  for (const unsigned short* p = markup.get(); *p; ++p) text.push_back(char16_t(*p));
  const std::string utf8 = WebCore::toUTF8(text);
  std::printf("%s\n", utf8.c_str());
  return 0;
}

}  // namespace

int bookview_vistrel_book_render(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') {
      // Only the first argument without a leading '-' decides, so a later operand cannot turn a
      // book run into an HTML one.
      if (looksLikeHtml(argv[i])) return bookview_vistrel_render(argc, argv);
      break;
    }
  return bookview::runWithUsage(renderBook, kVistrelBookRenderUsage, argc, argv);
}

int bookview_vistrel_dom(int argc, char** argv) {
  return bookview::runWithUsage(domOfBook, kVistrelDomUsage, argc, argv);
}
