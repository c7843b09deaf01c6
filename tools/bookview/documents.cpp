// bookview open, pages, elements, links and text: a book opened through the
// document factory, its information, its pages as the viewer walks them,
// and what a page holds. Output is tab-separated, one record per line, "-"
// standing for none; texts have \t, \n and \\ escaped.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "NumberArgs.h"
#include "SettingsArgs.h"
#include "Subcommands.h"
#include "ToolText.h"
#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IDocumentViewer.h"
#include "VLX/Reader/ILink.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "support/fixturekind/FixtureDocument.h"

// Opens a book through a document factory and prints what it holds, for five subcommands. The open
// subcommand stops at the document and its information; the others go on to a viewer placed on the
// first page and reach later pages by stepping forward one at a time. Pages belong to the viewer,
// so each subcommand keeps the document and viewer in a local object for as long as it uses a
// page. The entry points at the end drop the subcommand's name, so inside the functions argv[0] is
// FILE.
const char* const kOpenUsage =
    "open FILE   opens FILE through the document factory: document KIND ERROR (KIND the "
    "book file type, - when no builder made a document; ERROR the error type), info NAME "
    "VALUE for each document information getter in slot order, start POSITION";
const char* const kPagesUsage =
    "pages FILE [NAME=VALUE...]   walks the pages from the first with nextPage under the "
    "settings: page N FIRST LAST TOP TYPE per page, then pages COUNT";
const char* const kElementsUsage =
    "elements FILE N   the elements of page N: element TYPE START END RECTS TEXT (RECTS "
    "x,y,w,h;... one per run), a word's characters as char START END RECTS TEXT under it";
const char* const kLinksUsage = "links FILE N   the links of page N: link TYPE START END TARGET";
const char* const kTextUsage =
    "text FILE N A B MAX   the text of page N between positions A and B, at most MAX words "
    "(0 all): text TEXT, then rects RECTS covering the range";

namespace {

using bookview::escaped;
using VLX::Reader::ILink;
using VLX::Reader::IPageElement;
using VLX::Reader::Position;

long long id(const Position& position) {
  return position.getData().getInt64();
}

// Rectangles are joined with semicolons, with none before the first; an empty list gives "-" so
// the column is never blank.
std::string rectangles(const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>& list) {
  std::string out;
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    const ZTM::Foundation::Rectangle& r = list.getItem(i);
    if (i) out += ';';
    out += std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.width) + ',' +
           std::to_string(r.height);
  }
  return out.empty() ? "-" : out;
}

// Returns 2, the exit code for bad usage, so a subcommand can return the call directly.
int usageError(const char* usage) {
  std::fprintf(stderr, "usage: bookview %s\n", usage);
  return 2;
}

// Returns 1 for subcommands to pass on as their exit code. Helpers that return a bool or a pointer
// call it for the message alone and drop the result.
int fail(const char* subcommand, const char* file, const char* what) {
  std::fprintf(stderr, "bookview %s: %s: %s\n", subcommand, file, what);
  return 1;
}

using bookview::parseNumber;

// The factory with every document kind this tool knows. The built-in
// slots belong to the bindings linked in; the fixture kind of the tests
// comes after them.
std::unique_ptr<VLX::Reader::IBrevelDocument> openBook(const char* path,
                                                       VLX::Reader::EDocumentErrorType& error) {
  // The factory is local and gone on return, so the document outlives the factory that made it.
  VLX::Reader::BrevelDocumentFactory factory;
  // The builder is handed over as a raw pointer and is not deleted here.
  factory.addBrevelDocumentBuilder(new fixturekind::FixtureBuilder());
  return std::unique_ptr<VLX::Reader::IBrevelDocument>(factory.createBrevelDocument(path, error));
}

// Prints one info line per getter. The sequence of the calls is the slot order that the usage text
// promises, so a new getter has to go in at its own place rather than at the end.
void printInfo(const VLX::Reader::IDocumentInfo& info) {
  using Text = const char* (VLX::Reader::IDocumentInfo::*)() const;
  // Each printed name sits beside the member pointer it stands for. Calling through a pointer to a
  // virtual member still reaches the override of the actual document's class.
  const std::pair<const char*, Text> texts[] = {
      {"getTitle", &VLX::Reader::IDocumentInfo::getTitle},
      {"getAuthor", &VLX::Reader::IDocumentInfo::getAuthor},
      {"getPublisher", &VLX::Reader::IDocumentInfo::getPublisher},
      {"getPublishingDate", &VLX::Reader::IDocumentInfo::getPublishingDate},
      {"getPrimaryWritingMode", &VLX::Reader::IDocumentInfo::getPrimaryWritingMode},
      {"getCtid", &VLX::Reader::IDocumentInfo::getCtid},
      {"getGuid", &VLX::Reader::IDocumentInfo::getGuid},
      {"getBaseLanguage", &VLX::Reader::IDocumentInfo::getBaseLanguage},
      {"getMimeType", &VLX::Reader::IDocumentInfo::getMimeType},
  };
  for (const auto& [name, getter] : texts)
    std::printf("info\t%s\t%s\n", name, escaped((info.*getter)()).c_str());
  std::printf("info\tisSample\t%d\n", info.isSample() ? 1 : 0);
  std::printf("info\tgetClippingLimit\t%g\n", static_cast<double>(info.getClippingLimit()));
  std::printf("info\tgetMaxLocation\t%lld\n", info.getMaxLocation());
  std::printf("info\tgetMaxPositionId\t%lld\n", id(info.getMaxPositionId()));
  const VLX::Graphics::IImageBuffer* cover = info.getCover();
  // Only the size of the cover is printed; a book without one gets "-".
  if (cover)
    std::printf("info\tgetCover\t%dx%d\n", cover->getWidth(), cover->getHeight());
  else
    std::printf("info\tgetCover\t-\n");
  std::printf("info\tgetCoverId\t%s\n", escaped(info.getCoverId()).c_str());
  using Flag = bool (VLX::Reader::IDocumentInfo::*)() const;
  // These are kept apart from the text getters because they return bool, which makes the member
  // pointer a different type, and because the single values printed above come between the two
  // groups.
  const std::pair<const char*, Flag> flags[] = {
      {"hasCoverPage", &VLX::Reader::IDocumentInfo::hasCoverPage},
      {"hasTocPage", &VLX::Reader::IDocumentInfo::hasTocPage},
      {"hasDictionaryLookups", &VLX::Reader::IDocumentInfo::hasDictionaryLookups},
      {"hasAudioMedia", &VLX::Reader::IDocumentInfo::hasAudioMedia},
      {"hasVideoMedia", &VLX::Reader::IDocumentInfo::hasVideoMedia},
      {"isFixedLayout", &VLX::Reader::IDocumentInfo::isFixedLayout},
  };
  for (const auto& [name, getter] : flags)
    std::printf("info\t%s\t%d\n", name, (info.*getter)() ? 1 : 0);
  std::printf("info\tgetOriginalWidth\t%d\n", info.getOriginalWidth());
  std::printf("info\tgetOriginalHeight\t%d\n", info.getOriginalHeight());
  std::printf("info\tgetReadingDirection\t%d\n", info.getReadingDirection());
  // Prints how many chapter records there are, not their contents.
  std::printf("info\tgetChapterMetadatas\t%lu\n", info.getChapterMetadatas().getCount());
  const VLX::Reader::IInnerNavigationOrientation& orientation =
      info.getInnerNavigationOrientation();
  // Three values share one column: "2,1,0" means binding direction 2, landscape supported,
  // portrait not supported.
  std::printf("info\tgetInnerNavigationOrientation\t%d,%d,%d\n",
              static_cast<int>(orientation.getBindingDirection()),
              orientation.supportsLandscape() ? 1 : 0, orientation.supportsPortrait() ? 1 : 0);
  std::printf("info\tgetBookFileType\t%d\n", info.getBookFileType());
}

int open(int argc, char** argv) {
  if (argc != 1) return usageError(kOpenUsage);
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document = openBook(argv[0], error);
  if (!document) {
    // The failure is also a record on standard output, so a reader of the output gets the error
    // number as well as the message on standard error.
    std::printf("document\t-\t%d\n", static_cast<int>(error));
    return fail("open", argv[0], "no document kind opens it");
  }
  // The information is a reference obtained from the document, which stays alive until the
  // function returns.
  const VLX::Reader::IDocumentInfo& info = document->getDocumentInfo();
  std::printf("document\t%d\t%d\n", info.getBookFileType(), static_cast<int>(error));
  printInfo(info);
  std::printf("start\t%lld\n", id(document->getStartReadingPositionId()));
  return 0;
}

// A book and its viewer; the viewer goes first.
struct OpenViewer {
  std::unique_ptr<VLX::Reader::IBrevelDocument> document;
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer;
  // Members would be destroyed in reverse order anyway; the explicit reset keeps the viewer first
  // even if the members are reordered. The unique_ptr members rule out copying and the declared
  // destructor leaves no implicit move, so the struct is passed by reference.
  ~OpenViewer() { viewer.reset(); }
};

// Opens the book and a viewer on its first page; false after a message.
bool openViewer(const char* subcommand, const char* path,
                const VLX::Reader::RenderingSettings& settings, OpenViewer& open) {
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  // The document is stored in the caller's object at once, so on a later failure the caller still
  // owns it and frees it.
  open.document = openBook(path, error);
  if (!open.document) {
    // The temporary message lives until the call to fail ends, which is long enough for its c_str.
    fail(subcommand, path,
         ("no document kind opens it (error " + std::to_string(static_cast<int>(error)) + ")")
             .c_str());
    return false;
  }
  open.viewer.reset(open.document->createViewer(settings, nullptr, false));
  if (!open.viewer) {
    fail(subcommand, path, "the document gives no viewer");
    return false;
  }
  // The viewer is moved to the first page before its current page is asked for. After a true
  // result the caller can count on a current page.
  open.viewer->gotoFirstPage();
  if (!open.viewer->getCurrentPage()) {
    fail(subcommand, path, "the viewer has no page");
    return false;
  }
  return true;
}

int pages(int argc, char** argv) {
  if (argc < 1) return usageError(kPagesUsage);
  VLX::Reader::RenderingSettings settings;
  for (int i = 1; i < argc; ++i) {
    std::string why;
    // Settings are applied before the book is opened, so a bad one returns 2 without opening the
    // file. Arguments take effect in the order given, on one settings object.
    if (!bookview::applySetting(settings, argv[i], why)) {
      std::fprintf(stderr, "bookview pages: %s\n", why.c_str());
      return 2;
    }
  }
  OpenViewer open;
  if (!openViewer("pages", argv[0], settings, open)) return 1;
  long count = 0;
  for (;;) {
    // The page is fetched again after every step instead of keeping the earlier pointer.
    const VLX::Reader::IDocumentPage* page = open.viewer->getCurrentPage();
    if (!page) break;
    ++count;
    std::printf("page\t%ld\t%lld\t%lld\t%lld\t%u\n", count, id(page->getFirstPositionId()),
                id(page->getLastPositionId()), id(page->getTopPositionId()), page->getPageType());
    // Stepping comes after printing, so the last page is printed before nextPage refuses. A book
    // of three pages calls nextPage three times, and the third call ends the loop with count at 3.
    if (!open.viewer->nextPage()) break;
  }
  std::printf("pages\t%ld\n", count);
  return 0;
}

// Page n (from 1) reached with nextPage from the first; null after a
// message.
const VLX::Reader::IDocumentPage* pageNumber(const char* subcommand, const char* path,
                                             const char* number, OpenViewer& open) {
  // The page returned belongs to the viewer in open, so the caller has to keep open alive while it
  // uses the page.
  long long n = 0;
  if (!parseNumber(number, n) || n < 1) {
    // A bad page number is reported like a failure with the book: callers turn the null into exit
    // code 1, not the usage code 2.
    fail(subcommand, path, "the page number must be 1 or more");
    return nullptr;
  }
  // Pages are counted under default settings, so the numbers match those of the pages subcommand
  // when it is run without settings.
  if (!openViewer(subcommand, path, VLX::Reader::RenderingSettings(), open)) return nullptr;
  // The first page is already current, so page n takes n - 1 steps: none for page 1, two for page
  // 3.
  for (long long i = 1; i < n; ++i)
    if (!open.viewer->nextPage()) {
      fail(subcommand, path, ("the book has no page " + std::string(number)).c_str());
      return nullptr;
    }
  return open.viewer->getCurrentPage();
}

// The names are part of the output format. A type without a name here prints as "-" and its
// element is still listed.
const char* elementTypeName(unsigned int type) {
  switch (type) {
    case IPageElement::eElementWord:
      return "word";
    case IPageElement::eElementImage:
      return "image";
    case IPageElement::eElementTable:
      return "table";
    case IPageElement::eElementAudio:
      return "audio";
    case IPageElement::eElementVideo:
      return "video";
    case IPageElement::eElementTogglable:
      return "togglable";
    case IPageElement::eElementCharacter:
      return "char";
    case IPageElement::eElementPlugin:
      return "plugin";
    default:
      return "-";
  }
}

// Asks the element for each interface in turn and uses the first one it gives. Tables, togglables
// and plugins have no case of their own here; an element that gives none of the interfaces ends
// with null, which the caller passes to escaped.
const char* elementText(const IPageElement& element) {
  using namespace VLX::Reader;
  // The static_cast checks nothing at run time, so the interface named in ElementTraits and the
  // one in the cast must be the same.
  if (auto* word = static_cast<const IWordPageElement*>(
          element.getUnsafeItem(ElementTraits<IWordPageElement>::type)))
    return word->getText();
  if (auto* image = static_cast<const IImagePageElement*>(
          element.getUnsafeItem(ElementTraits<IImagePageElement>::type)))
    return image->getImageId();
  if (auto* audio = static_cast<const IAudioPageElement*>(
          element.getUnsafeItem(ElementTraits<IAudioPageElement>::type)))
    return audio->getAudioId();
  if (auto* video = static_cast<const IVideoPageElement*>(
          element.getUnsafeItem(ElementTraits<IVideoPageElement>::type)))
    return video->getVideoId();
  if (auto* character = static_cast<const ICharacterPageElement*>(
          element.getUnsafeItem(ElementTraits<ICharacterPageElement>::type)))
    return character->getText();
  return nullptr;
}

// The tag may fill more than one column: "element\tword" puts the type in the second, while "char"
// stands alone, so character lines have one column fewer than element lines.
void printElement(const char* tag, const IPageElement& element) {
  std::printf("%s\t%lld\t%lld\t%s\t%s\n", tag, id(element.getId()), id(element.getEndId()),
              rectangles(element.getCoveringRectangles()).c_str(),
              escaped(elementText(element)).c_str());
}

int elements(int argc, char** argv) {
  if (argc != 2) return usageError(kElementsUsage);
  // Declared before page because it owns the viewer the page comes from.
  OpenViewer open;
  const VLX::Reader::IDocumentPage* page = pageNumber("elements", argv[0], argv[1], open);
  if (!page) return 1;
  const ZTM::Foundation::IArray<IPageElement>& list = page->getElements();
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    const IPageElement& element = list.getItem(i);
    printElement((std::string("element\t") + elementTypeName(element.getType())).c_str(), element);
    // Every kind's words are the framework's word elements, the only ones
    // that hold characters.
    const auto* word = dynamic_cast<const VLX::ReaderInternal::WordPageElement*>(&element);
    // Null for an element that is not a word, which makes the loop below do nothing.
    const VLX::ReaderInternal::WordPageElement::CharacterList* characters =
        word ? word->getCharacterElems() : nullptr;
    // This list holds pointers, so its items are dereferenced, while the element list above gives
    // references.
    for (unsigned long c = 0; characters && c < characters->getCount(); ++c)
      printElement("char", *characters->getItem(c));
  }
  return 0;
}

// The printed names need not follow the constants: eLinkNorvan prints as "store". Unknown types
// print "-".
const char* linkTypeName(unsigned int type) {
  switch (type) {
    case ILink::eLinkInternal:
      return "internal";
    case ILink::eLinkExternal:
      return "external";
    case ILink::eLinkJavascript:
      return "javascript";
    case ILink::eLinkFootnote:
      return "footnote";
    case ILink::eLinkTooltip:
      return "tooltip";
    case ILink::eLinkZoomable:
      return "zoomable";
    case ILink::eLinkNorvan:
      return "store";
    default:
      return "-";
  }
}

// Works like elementText, with one interface per kind of link. Internal links give the target
// position and footnotes and zoomables a numeric id, which need no escaping; URLs, scripts,
// tooltips and store ids are text and are escaped to keep the record on one line.
std::string linkTarget(const ILink& link) {
  using namespace VLX::Reader;
  if (auto* internal =
          static_cast<const IInternalLink*>(link.getUnsafeItem(LinkTraits<IInternalLink>::type)))
    return std::to_string(id(internal->getTarget()));
  if (auto* external =
          static_cast<const IExternalLink*>(link.getUnsafeItem(LinkTraits<IExternalLink>::type)))
    return escaped(external->getUrl());
  if (auto* script = static_cast<const IJavascriptLink*>(
          link.getUnsafeItem(LinkTraits<IJavascriptLink>::type)))
    return escaped(script->getScript());
  if (auto* footnote =
          static_cast<const IFootnoteLink*>(link.getUnsafeItem(LinkTraits<IFootnoteLink>::type)))
    return std::to_string(footnote->getFootnoteId());
  if (auto* tooltip =
          static_cast<const ITooltipLink*>(link.getUnsafeItem(LinkTraits<ITooltipLink>::type)))
    return escaped(tooltip->getContent());
  if (auto* zoomable =
          static_cast<const IZoomableLink*>(link.getUnsafeItem(LinkTraits<IZoomableLink>::type)))
    return std::to_string(zoomable->getZoomableId());
  if (auto* store =
          static_cast<const INorvanLink*>(link.getUnsafeItem(LinkTraits<INorvanLink>::type)))
    return escaped(store->getCTID().getData());
  return "-";
}

int links(int argc, char** argv) {
  if (argc != 2) return usageError(kLinksUsage);
  OpenViewer open;
  const VLX::Reader::IDocumentPage* page = pageNumber("links", argv[0], argv[1], open);
  if (!page) return 1;
  const ZTM::Foundation::IArray<ILink>& list = page->getLinks();
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    const ILink& link = list.getItem(i);
    // A link of unknown type is still printed with its anchors, so the number of lines equals the
    // number of links on the page.
    std::printf("link\t%s\t%lld\t%lld\t%s\n", linkTypeName(link.getType()),
                id(link.getAnchorStart()), id(link.getAnchorEnd()), linkTarget(link).c_str());
  }
  return 0;
}

int text(int argc, char** argv) {
  if (argc != 5) return usageError(kTextUsage);
  long long a = 0, b = 0, max = 0;
  // MAX is converted to int below, so values outside the 32-bit range are refused first:
  // 3000000000 gives the message instead of a changed number. A and B stay 64-bit and have no such
  // limit. All three are checked before the book is opened.
  if (!parseNumber(argv[2], a) || !parseNumber(argv[3], b) || !parseNumber(argv[4], max) ||
      max < -2147483648LL || max > 2147483647LL)
    return fail("text", argv[0], "A, B and MAX must be whole numbers");
  OpenViewer open;
  const VLX::Reader::IDocumentPage* page = pageNumber("text", argv[0], argv[1], open);
  if (!page) return 1;
  const Position start = VLX::ReaderInternal::PositionUtils::createPosition(a);
  const Position end = VLX::ReaderInternal::PositionUtils::createPosition(b);
  // Held as an array so that it is released with delete[]. The text and the rectangles are made
  // from the same start and end, so the two output lines describe one range.
  std::unique_ptr<char[]> words(page->createText(start, end, static_cast<int>(max)));
  std::unique_ptr<ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>> covering(
      page->createCoveringRectangles(start, end));
  std::printf("text\t%s\n", escaped(words.get()).c_str());
  std::printf("rects\t%s\n", rectangles(*covering).c_str());
  return 0;
}

}  // namespace

// Removes the name from the arguments: for "open FILE" argc falls from 2 to 1 and FILE becomes
// argv[0]. The four entry points below do the same.
int bookview_open(int argc, char** argv) {
  return open(argc - 1, argv + 1);
}
int bookview_pages(int argc, char** argv) {
  return pages(argc - 1, argv + 1);
}
int bookview_elements(int argc, char** argv) {
  return elements(argc - 1, argv + 1);
}
int bookview_links(int argc, char** argv) {
  return links(argc - 1, argv + 1);
}
int bookview_text(int argc, char** argv) {
  return text(argc - 1, argv + 1);
}
