/*
 * Turns a small tab-separated text file into a document, its pages and a viewer that can be
 * stepped through without a layout engine. The builder reads the file into a FixtureBook, fills
 * the document's info from the header lines and hands the page lines to the document. Those lines
 * stay as text until createPage builds a page from them, a new one on each call, which the caller
 * must delete. The viewer owns one such page at a time and replaces it in show, through which its
 * page moves pass. Field counts are checked once, in read, and the code that builds pages relies
 * on that.
 */
#include "support/fixturekind/FixtureDocument.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VLX/Reader/ITogglablePageElement.h"
#include "VLX/Reader/PageSnapshotInfo.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/JavascriptLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TooltipLink.h"
#include "VLX/ReaderInternal/WordPageElement.h"

namespace fixturekind {

using namespace VLX::ReaderInternal;
using VLX::Reader::Position;
using ZTM::Foundation::Rectangle;

namespace {

// Text that does not start with a number becomes position 0, since strtoll reports no error here.
Position pos(const std::string& text) {
  return PositionUtils::createPosition(std::strtoll(text.c_str(), nullptr, 10));
}
// The reverse of pos, used to compare positions as plain numbers.
long long id(const Position& position) {
  return position.getData().getInt64();
}

// An empty field between two tabs is kept, but one after the last tab is lost: "a, tab, tab, b"
// gives three fields, "a, tab" only one. An element line that ends with an empty TEXT therefore
// counts as short in read. An empty line gives no fields.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

std::vector<Rectangle> rects(const std::string& text) {
  std::vector<Rectangle> out;
  std::stringstream in(text);
  std::string one;
  while (std::getline(in, one, ';')) {
    Rectangle r;
    // A piece without four numbers is skipped: "10,20,30,8;x" gives one rectangle.
    if (std::sscanf(one.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height) == 4)
      out.push_back(r);
  }
  // The result has at least one rectangle, because callers take the first boundary without
  // checking.
  if (out.empty()) out.emplace_back();
  return out;
}

// Boundaries with the text on the first; a rectangle starts a line when
// its y differs from the previous one on the page.
std::vector<PageElementBoundary> boundaries(const std::string& text, const std::string& rectText,
                                            int& lastY) {
  std::vector<PageElementBoundary> out;
  for (const Rectangle& r : rects(rectText)) {
    // With lastY at -1 and rectangles at y 20, 20 and 40, the line-start flags are true, false,
    // true. lastY goes back to the caller, so an element that continues the same line does not
    // start a new one.
    out.emplace_back(out.empty() ? text.c_str() : "", r, r.y != lastY);
    lastY = r.y;
  }
  return out;
}

template <typename E>
void addRest(E* element, const std::vector<PageElementBoundary>& list) {
  // Starts at 1 because the element's constructor has already taken the first boundary.
  for (size_t i = 1; i < list.size(); ++i) element->addBoundaries(list[i]);
}

// A panel that a tap switches on and off; its ordinal orders the stepping.
class FixtureTogglable : public PageElement, public virtual VLX::Reader::ITogglablePageElement {
 public:
  FixtureTogglable(const Position& start, const Position& end, const PageElementBoundary& b,
                   int ordinal)
      : PageElement(start, end, b), ordinal_(ordinal) {}
  EElementType getType() const override { return eElementTogglable; }
  // The cast to the interface comes before the pointer turns into void*, because with several
  // bases the interface part can lie at another address than the object. A caller has to cast the
  // result back to ITogglablePageElement.
  const void* getUnsafeItem(EElementType type) const override {
    return type == eElementTogglable ? static_cast<const ITogglablePageElement*>(this) : nullptr;
  }
  int getOrdinal() const override { return ordinal_; }
  bool isOn() const override { return on_; }
  void toggle() override { on_ = !on_; }

 private:
  int ordinal_;
  // A panel starts switched off on each newly built page, so its state is lost when the viewer
  // shows another page or the same one again.
  bool on_ = false;
};

// Fields 2 to 5 are start, end, rectangles and text. Gives a new element, or null for an unknown
// kind; lastY has moved on by then, so the rectangles of an unknown kind still affect the line
// starts after it.
PageElement* makeElement(const std::vector<std::string>& f, int& lastY) {
  const std::vector<PageElementBoundary> list = boundaries(f[5], f[4], lastY);
  const std::string& kind = f[1];
  PageElement* element = nullptr;
  if (kind == "word") {
    auto* word = new WordPageElement(pos(f[2]), pos(f[3]), list[0]);
    addRest(word, list);
    return word;
  }
  PageElementBoundary first = list[0];
  // For these kinds the last field is a resource id or an ordinal, not text on the page, so it is
  // taken out of the boundary.
  first.text.copyFrom("");
  if (kind == "image") element = new ImagePageElement(f[5].c_str(), first, pos(f[2]), pos(f[3]));
  if (kind == "audio")
    element = new AudioPageElement(f[5].c_str(), first, pos(f[2]), pos(f[3]), true);
  if (kind == "video")
    element = new VideoPageElement(f[5].c_str(), first, pos(f[2]), pos(f[3]), true);
  if (kind == "togglable")
    element = new FixtureTogglable(pos(f[2]), pos(f[3]), first,
                                   static_cast<int>(std::strtol(f[5].c_str(), nullptr, 10)));
  if (element)
    for (size_t i = 1; i < list.size(); ++i) {
      PageElementBoundary b = list[i];
      element->addBoundaries(b);
    }
  return element;
}

// Field 4 is the target, and its meaning depends on the kind: a position for internal, a number
// for footnote, and plain text for the others. An unknown kind gives null.
Link* makeLink(const std::vector<std::string>& f) {
  const std::string& kind = f[1];
  const Position start = pos(f[2]);
  const Position end = pos(f[3]);
  if (kind == "internal") return new InternalLink(start, end, pos(f[4]));
  if (kind == "external") return new ExternalLink(start, end, f[4].c_str());
  if (kind == "javascript") return new JavascriptLink(start, end, f[4].c_str());
  if (kind == "footnote")
    return new FootnoteLink(start, end, std::strtoll(f[4].c_str(), nullptr, 10));
  if (kind == "tooltip") return new TooltipLink(start, end, f[4].c_str());
  return nullptr;
}

}  // namespace

FixturePage::FixturePage(long long first, long long last, unsigned int type)
    : first_(first), last_(last), type_(type) {}

Position FixturePage::getFirstPositionId() const {
  return PositionUtils::createPosition(first_);
}
Position FixturePage::getLastPositionId() const {
  return PositionUtils::createPosition(last_);
}

VLX::Reader::IPageSnapshotInfo* FixturePage::createPageSnapshotInfo() const {
  return new VLX::Reader::PageSnapshotInfo(getFirstPositionId(), nullptr);
}

Position FixtureInfo::getMaxPositionId() const {
  return PositionUtils::createPosition(maxPosition);
}

// Lines are appended to pages and header without clearing them, so start with a fresh book. After
// a failure the lines read so far remain in it.
bool FixtureBook::read(const std::string& path, std::string& error) {
  // A fixture is a small regular file: a device or a FIFO is not read (it
  // could block the open or never end).
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a fixture book";
    return false;
  }
  std::ifstream in(path);
  std::string line;
  // The first line must match exactly; even a carriage return left at its end makes the file fail.
  if (!in || !std::getline(in, line) || line != "fixture-book") {
    error = "not a fixture book";
    return false;
  }
  while (std::getline(in, line)) {
    std::vector<std::string> f = fields(line);
    if (f.empty()) continue;
    // The count includes the keyword itself. Later code indexes these fields without checking, up
    // to f[5] for an element, so a line kind that gains a field needs a higher number here.
    const size_t need = f[0] == "page"                     ? 4
                        : f[0] == "element"                ? 6
                        : f[0] == "char" || f[0] == "link" ? 5
                                                           : 2;
    if (f.size() < need) {
      error = "short line: " + line;
      return false;
    }
    // The page line opens a new entry and is then stored as its first line, so createPage has a
    // page before it meets any content.
    if (f[0] == "page") pages.emplace_back();
    if (f[0] == "page" || f[0] == "element" || f[0] == "char" || f[0] == "link") {
      if (pages.empty()) {
        error = "content before the first page";
        return false;
      }
      pages.back().push_back(line);
    } else {
      // Unknown keywords also land here, and createFixtureInfo passes over them.
      header.push_back(f);
    }
  }
  return true;
}

// The same info object goes to the base class and is kept here under its own type, which gives
// access to startPosition.
FixtureDocument::FixtureDocument(FixtureInfo* info, const char* path, FixtureBook book)
    : BrevelDocument(info, path), info_(info), book_(std::move(book)) {}

VLX::Reader::IDocumentViewer* FixtureDocument::createViewer(
    const VLX::Reader::IRenderingSettings& settings, VLX::Reader::IJavascriptCallbacks*,
    bool) const {
  // The viewer keeps a reference to this document, so the document must outlive it.
  auto* viewer = new FixtureViewer(*this, nullptr);
  viewer->applySettings(settings);
  return viewer;
}

VLX::Reader::IDocumentViewer* FixtureDocument::createViewer(VLX::Reader::IDocumentIndex* index,
                                                            VLX::Reader::IJavascriptCallbacks*,
                                                            bool) const {
  return new FixtureViewer(*this, index);
}

Position FixtureDocument::getStartReadingPositionId() const {
  // Without a start line this is position -1, which lies on no page with ordinary positions, and
  // gotoStartReadingPage then returns false.
  return PositionUtils::createPosition(info_->startPosition);
}

FixturePage* FixtureDocument::createPage(size_t index) const {
  if (index >= book_.pages.size()) return nullptr;
  FixturePage* page = nullptr;
  WordPageElement* word = nullptr;
  // Starts afresh for each page, so the first rectangle begins a line unless its y is -1.
  int lastY = -1;
  for (const std::string& line : book_.pages[index]) {
    const std::vector<std::string> f = fields(line);
    if (f[0] == "page") {
      page = new FixturePage(std::strtoll(f[1].c_str(), nullptr, 10),
                             std::strtoll(f[2].c_str(), nullptr, 10),
                             static_cast<unsigned int>(std::strtoul(f[3].c_str(), nullptr, 10)));
    } else if (f[0] == "element") {
      PageElement* element = makeElement(f, lastY);
      // Only a word directly before them takes characters; after an image or another kind, char
      // lines are ignored until the next word.
      word = element && f[1] == "word" ? static_cast<WordPageElement*>(element) : nullptr;
      page->addElement(element);
    } else if (f[0] == "char" && word) {
      // The copy also keeps the characters from changing lastY for the next element.
      int charY = lastY;  // characters lie on their word's line
      const std::vector<PageElementBoundary> list = boundaries(f[4], f[3], charY);
      word->addCharacterElement(new CharacterPageElement(pos(f[1]), list[0]));
    } else if (f[0] == "link") {
      page->addLink(makeLink(f));
    }
  }
  return page;
}

FixtureViewer::FixtureViewer(const FixtureDocument& document, VLX::Reader::IDocumentIndex* index)
    : DocumentViewer(document, index), document_(document) {
  // Stays null for a book without pages.
  page_ = document_.createPage(0);
}

FixtureViewer::~FixtureViewer() {
  delete page_;
}

bool FixtureViewer::applySettings(const VLX::Reader::IRenderingSettings& settings) {
  this->settings() = settings;
  return true;
}

bool FixtureViewer::show(size_t index) {
  // The new page is built before anything changes, so an index past the end leaves the old page in
  // place and calls no listener.
  FixturePage* page = document_.createPage(index);
  if (!page) return false;
  // These listeners run while the old page is still current; the two calls below run once page_
  // and current_ agree on the new one. Pointers got from getCurrentPage before the move are
  // invalid after the delete.
  notifyPreGotoPageListeners();
  delete page_;
  page_ = page;
  current_ = index;
  notifyPostGotoPageListeners();
  notifyPageChangedListeners();
  return true;
}

bool FixtureViewer::nextPage() {
  return hasNextPage() && show(current_ + 1);
}
bool FixtureViewer::previousPage() {
  // The check comes first because current_ is unsigned: at page 0, subtracting 1 would wrap to a
  // huge index.
  return hasPreviousPage() && show(current_ - 1);
}

bool FixtureViewer::gotoStartReadingPage() {
  return gotoPositionId(document_.getStartReadingPositionId());
}

// Builds each page in turn only to read its range, and the first match wins. Both ends belong to
// the page: with pages 1 to 9 and 10 to 19, position 9 gives 0, 10 gives 1 and 25 gives -1.
long long FixtureViewer::pageHolding(long long position) const {
  for (size_t i = 0; i < document_.pageCount(); ++i) {
    FixturePage* page = document_.createPage(i);
    const bool holds =
        id(page->getFirstPositionId()) <= position && position <= id(page->getLastPositionId());
    delete page;
    if (holds) return static_cast<long long>(i);
  }
  return -1;
}

bool FixtureViewer::gotoPositionId(const Position& position) {
  const long long index = pageHolding(id(position));
  if (index < 0 || !show(static_cast<size_t>(index))) return false;
  // Counted only after the page was shown, and also when the position lies on the current page,
  // which is then rebuilt. Stepping with nextPage or previousPage does not count.
  ++moves;
  return true;
}

// Gives the first position of the page holding this one, without moving the viewer: with a page
// from 10 to 19, 12 becomes 10. A position on no page comes back unchanged.
Position FixtureViewer::calculateAlignedPosition(const Position& position) {
  const long long index = pageHolding(id(position));
  if (index < 0) return position;
  FixturePage* page = document_.createPage(static_cast<size_t>(index));
  const Position start = page->getFirstPositionId();
  delete page;
  return start;
}

VLX::Reader::IDocumentInfo* FixtureBuilder::createDocumentInfo(
    const char* path, VLX::Reader::EDocumentErrorType& error) const {
  return createFixtureInfo(path, error);
}

FixtureInfo* FixtureBuilder::createFixtureInfo(const char* path,
                                               VLX::Reader::EDocumentErrorType& error) const {
  // Set first so that the early return below carries it; it is replaced only once the info is
  // complete.
  error = VLX::Reader::kDocumentErrorCannotOpen;
  FixtureBook book;
  std::string reason;
  if (!path || !book.read(path, reason)) return nullptr;
  auto* info = new FixtureInfo();
  for (const std::vector<std::string>& f : book.header) {
    // An info line may lack its value, since read asks for two fields only; the value is then
    // empty. When a key is repeated, the last line wins.
    const std::string value = f.size() > 2 ? f[2] : "";
    if (f[0] == "maxposition") info->maxPosition = std::strtoll(f[1].c_str(), nullptr, 10);
    if (f[0] == "start") info->startPosition = std::strtoll(f[1].c_str(), nullptr, 10);
    if (f[0] == "layout") info->fixedLayout = f[1] == "fixed";
    if (f[0] != "info") continue;
    if (f[1] == "title") info->setTitle(value.c_str());
    if (f[1] == "author") info->setAuthor(value.c_str());
    if (f[1] == "publisher") info->setPublisher(value.c_str());
    if (f[1] == "language") info->setBaseLanguage(value.c_str());
  }
  error = VLX::Reader::kDocumentErrorNone;
  return info;
}

VLX::Reader::IBrevelDocument* FixtureBuilder::createBrevelDocument(
    const char* path, VLX::Reader::EDocumentErrorType& error) const {
  FixtureInfo* info = createFixtureInfo(path, error);
  if (!info) return nullptr;
  // createFixtureInfo drops the book it parsed and returns only the info, so the pages are read
  // again here.
  FixtureBook book;
  std::string reason;
  book.read(path, reason);
  return new FixtureDocument(info, path, std::move(book));
}

}  // namespace fixturekind
