/*
 * Walks a viewer's elements in order and appends the matching framework objects to the page. For
 * each element, convert filters it against the visible band, moves its rectangle into page
 * coordinates, decides whether it starts a line, updates the link run and then creates the object
 * for its type. The Converter carries the current link, line and word from one element to the
 * next, so the result depends on the order of the elements. Elements the filter rejects leave that
 * state untouched.
 */
#include "VLX/ReaderInternal/PageElementsConversionWebCore.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "VLX/ReaderInternal/CharacterPageElement.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TablePageElementWebCore.h"
#include "VLX/ReaderInternal/TogglablePageElementWebCore.h"
#include "VLX/ReaderInternal/WordPageElement.h"

namespace VLX {
namespace ReaderInternal {

using ZTM::Foundation::Rectangle;

namespace {

constexpr int kText = 0, kImage = 1, kTable = 4, kRegion = 5, kDecoration = 7;
// The store item id that follows "ctid=" in a store link.
constexpr size_t kItemIdLength = 10;

Reader::Position conversionPosition(int value) {
  return PositionUtils::createPosition(value);
}
long long conversionPositionOf(const Reader::Position& p) {
  return p.getData().getInt64();
}

// Sums are made in long long so that a far-off edge cannot overflow int. Rectangles that merely
// touch do not intersect. For a = (10, 90, 50, 20) and b = (0, 0, 100, 100) the edges are 10, 90,
// 60 and 100, giving (10, 90, 50, 10).
bool intersectBand(const Rectangle& a, const Rectangle& b, Rectangle& out) {
  const long long left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const long long right = std::min<long long>(0LL + a.x + a.width, 0LL + b.x + b.width);
  const long long bottom = std::min<long long>(0LL + a.y + a.height, 0LL + b.y + b.height);
  if (right <= left || bottom <= top) return false;
  out = Rectangle(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top));
  return true;
}

// strncmp stops at a terminator, so a text shorter than the prefix compares unequal without being
// read past its end.
bool startsWith(const char* text, const std::string& prefix) {
  return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The state of one conversion: the link run, the line and the current
// word of the word iterator.
class Converter {
 public:
  Converter(const ViewerPageFrame& frame, const PageConversionSources& sources, DocumentPage& page)
      : frame_(frame), sources_(sources), page_(page) {}

  void convert(const WebCorePageElement& element);

 private:
  // The logical axis is the one along which lines follow each other: y in horizontal writing, x in
  // vertical writing.
  int logicalTop(const Rectangle& r) const { return frame_.horizontal ? r.y : r.x; }
  int logicalBottom(const Rectangle& r) const {
    return frame_.horizontal ? r.y + r.height : r.x + r.width;
  }
  int lineExtent(const Rectangle& r) const { return frame_.horizontal ? r.height : r.width; }
  void link(const char* href, const Reader::Position& start, const Reader::Position& end);
  void text(const WebCorePageElement& element, PageElementBoundary& boundary,
            const Reader::Position& start, const Reader::Position& end);
  // Hands the element to the page and records whether it is a word. Passing null for other kinds
  // keeps later text from joining a word that is no longer last. lastWord_ is still used after the
  // handover, so the page must keep the element alive.
  void append(PageElement* element, WordPageElement* word) {
    page_.addElement(element);
    lastWord_ = word;
  }

  const ViewerPageFrame& frame_;
  const PageConversionSources& sources_;
  DocumentPage& page_;
  Link* link_ = nullptr;  // the current link run, owned by the page
  // The page's last element when it is a word this conversion appended
  // (the pages of two viewers never share a position).
  WordPageElement* lastWord_ = nullptr;
  int lineTop_ = -1;
  int lineBottom_ = -1;
  bool wordValid_ = false;
  long long wordStart_ = 0;
  long long wordEnd_ = 0;
};

void Converter::convert(const WebCorePageElement& element) {
  if (element.width == 0 || element.height == 0) return;
  const int type = element.type;
  const bool spanning = type == kTable || type == kRegion;
  Rectangle rect(element.x + frame_.dx, element.y + frame_.dy, element.width, element.height);
  const Rectangle band =
      frame_.horizontal
          ? Rectangle(frame_.dx, frame_.dy + frame_.top, frame_.width, frame_.bottom - frame_.top)
          : Rectangle(frame_.dx + frame_.top, frame_.dy, frame_.bottom - frame_.top, frame_.height);
  if (!spanning && (logicalTop(rect) < logicalTop(band) || logicalTop(rect) > logicalBottom(band)))
    return;
  // A table can be wider than what is shown of it, so its boundary takes the visible part while
  // the full element size stays available for the table object below.
  if (type == kTable) {
    rect.x = element.visibleX + frame_.dx;
    rect.width = element.visibleWidth;
  }
  Rectangle visible;
  if (!intersectBand(rect, band, visible)) return;
  // Drops an element cut across its line: with a band ending at 800, text at y = 790 and 20 high
  // shows only 10 and is left out. Being cut along the line is allowed, and the box then keeps its
  // full size.
  if (!spanning && lineExtent(rect) > lineExtent(visible)) return;

  Rectangle box = rect;
  const bool atOrigin = frame_.dx == 0 && frame_.dy == 0;
  if (atOrigin) {
    // In vertical writing x is mirrored further down, so subtracting the margin here adds it in
    // the end. With width 600, x 100, element width 20, margin 30 and top 0, box.x becomes 70 and
    // then 600 - 70 - 20 = 510, against 480 without a margin.
    box.x += frame_.horizontal ? frame_.horizontalMargin : -frame_.horizontalMargin;
    box.y += frame_.verticalMargin;
  }
  if (frame_.horizontal)
    box.y -= frame_.top;
  else
    box.x -= frame_.top;

  bool startsLine = false;
  // An element belongs to the current line while its logical top lies within the line's inclusive
  // range, which grows with taller members. After y 100 with height 20 the range is 100 to 119; y
  // 105 with height 30 stays and extends it to 134; y 135 starts a new line, as does a top above
  // 100.
  if (type != -1 && !spanning) {
    const int top = logicalTop(box), bottom = logicalBottom(box) - 1;
    if (top > lineBottom_ || top < lineTop_) {
      lineTop_ = top;
      lineBottom_ = bottom;
      startsLine = true;
    } else {
      lineBottom_ = std::max(lineBottom_, bottom);
    }
  }
  // Mirroring has to follow the line test, which relies on logical coordinates that grow from line
  // to line.
  if (!frame_.horizontal) box.x = frame_.width - box.x - box.width;

  const Reader::Position start = conversionPosition(element.startPosition);
  const Reader::Position end = conversionPosition(element.endPosition);
  PageElementBoundary boundary(type == kText && element.utf8Text ? element.utf8Text : "", box,
                               startsLine);
  // An element without an address ends the link run, whatever its type, so equal addresses on both
  // sides of it give two links.
  if (element.href && *element.href)
    link(element.href, start, end);
  else
    link_ = nullptr;

  switch (type) {
    case kText:
      text(element, boundary, start, end);
      break;
    case kImage:
      append(new ImagePageElement(element.srcValue ? element.srcValue : "", boundary, start, end),
             nullptr);
      break;
    case kTable: {
      const TableInfo* info = element.tableInfo;
      // Without table information the three shifts are 0.
      append(new TablePageElementWebCore(
                 start, end, boundary, info ? info->shift : 0, info ? info->maxShift : 0,
                 info ? info->minShift : 0, frame_.horizontal ? element.width : box.width,
                 frame_.horizontal ? box.height : element.height, sources_.viewer),
             nullptr);
      break;
    }
    case kRegion: {
      const ActiveRegionInfo* region = element.activeRegion;
      const char* source = region && region->sourceId ? region->sourceId : "";
      const char* target = region && region->targetId ? region->targetId : "";
      append(new TogglablePageElementWebCore(start, end, boundary, source, target,
                                             region ? region->ordinal : 0, region && region->isOn,
                                             sources_.viewer),
             nullptr);
      break;
    }
    case kDecoration:
      // Bypasses append, so lastWord_ survives and text on both sides of a decoration can still
      // form one word.
      page_.addDecorativeRectangle(box);
      break;
    default:
      // Other types create no object, but they have already taken part in the link run and, except
      // for -1, in the line tracking.
      break;
  }
}

void Converter::text(const WebCorePageElement& element, PageElementBoundary& boundary,
                     const Reader::Position& start, const Reader::Position& end) {
  WordPageElement* word = lastWord_;
  const long long at = element.startPosition;
  if (!sources_.words) {
    // Without a word iterator, pieces that report the same start position are one word laid out in
    // several runs; each adds a boundary, and the end only ever moves forward.
    if (word && conversionPositionOf(word->getId()) == at) {
      if (conversionPositionOf(end) > conversionPositionOf(word->getEndId())) word->setEndId(end);
      word->addBoundaries(boundary);
    } else {
      auto* fresh = new WordPageElement(start, end, boundary);
      append(fresh, fresh);
    }
    return;
  }
  Tavo8SDK::IWordIterator& words = *sources_.words;
  auto read = [&]() {
    Tavo8SDK::ManagedPtr<Tavo8SDK::IWord> next;
    if (words.next(next) == 0 && next != nullptr) {
      wordStart_ = next->getPosition();
      wordEnd_ = next->getEndPosition();
    } else {
      // An empty range matches no position, so after a failed read the character opens a word of
      // its own.
      wordStart_ = wordEnd_ = 0;
    }
  };
  // The iterator is positioned once per conversion and then only advances, so text is expected in
  // ascending position order; an earlier position does not rewind it.
  if (!wordValid_) {
    wordValid_ = true;
    wordStart_ = wordEnd_ = 0;
    words.gotoPosition(static_cast<uint32_t>(element.startPosition));
    if (words.hasNext()) read();
  }
  while (at > wordEnd_ && words.hasNext()) read();
  // The first character of a word fails the strict comparison and opens the word; the rest join
  // it. For a range of 10 to 12, position 10 creates the word and 11 and 12 are added. If the
  // page's word began at 11 instead, its id differs from wordStart_ and 12 opens another word.
  if (at > wordStart_ && at <= wordEnd_ && word &&
      conversionPositionOf(word->getId()) == wordStart_) {
    word->addCharacterElement(new CharacterPageElement(start, boundary));
    word->setEndId(end);
    word->addBoundaries(boundary);
  } else {
    auto* fresh = new WordPageElement(start, end, boundary);
    fresh->addCharacterElement(new CharacterPageElement(start, boundary));
    append(fresh, fresh);
  }
}

void Converter::link(const char* href, const Reader::Position& start, const Reader::Position& end) {
  Tavo8SDK::IContentProvider* content = sources_.content;
  if (!content) return;
  const int kind = content->getLinkType(href);
  if (kind == Tavo8SDK::IContentProvider::LINK_TYPE_POSITION) {
    uint32_t target = 0;
    // A nonzero result means the address has no position: no link is made and the run ends.
    if (content->getPositionForLink(target, href) != 0) {
      link_ = nullptr;
      return;
    }
    // Neighbouring elements with the same target extend one link instead of adding one each. The
    // type test must come first, since it is what makes the static_cast valid.
    if (link_ && link_->getType() == Reader::ILink::eLinkInternal &&
        conversionPositionOf(static_cast<InternalLink*>(link_)->getTarget()) == target) {
      link_->updateAnchorEnd(end);
      return;
    }
    link_ = new InternalLink(start, end, PositionUtils::createPosition(target));
    page_.addLink(link_);
    return;
  }
  if (kind != Tavo8SDK::IContentProvider::LINK_TYPE_UNKNOWN) {
    link_ = nullptr;
    return;
  }
  // Built on first use, because the addresses are objects of another source file whose
  // initialisation order relative to this one is not fixed.
  static const std::string detail = std::string(NorvanLink::kUrlDetail.getData()) + "?ctid=";
  static const std::string buy = std::string(NorvanLink::kUrlBuy.getData()) + "?ctid=";
  const bool isDetail = startsWith(href, detail);
  if (isDetail || startsWith(href, buy)) {
    const auto targetType = isDetail ? Reader::INorvanLink::eNorvanLinkShowBookDetail
                                     : Reader::INorvanLink::eNorvanLinkBuy;
    if (link_ && link_->getType() == Reader::ILink::eLinkNorvan &&
        static_cast<NorvanLink*>(link_)->getTargetType() == targetType) {
      link_->updateAnchorEnd(end);
      return;
    }
    // The matched prefix contains "ctid=", so the search finds it, and 5 is its length. At most
    // ten characters are kept: "ctid=ABCDEFGHIJ&x=1" gives "ABCDEFGHIJ", and a shorter rest is
    // taken whole.
    const char* id = std::strstr(href, "ctid=") + 5;
    const std::string item(id, std::min(std::strlen(id), kItemIdLength));
    link_ = new NorvanLink(start, end, targetType, ZTM::Foundation::UString(item.c_str()));
    page_.addLink(link_);
    return;
  }
  if (link_ && link_->getType() == Reader::ILink::eLinkExternal &&
      std::strcmp(static_cast<ExternalLink*>(link_)->getUrl(), href) == 0) {
    link_->updateAnchorEnd(end);
    return;
  }
  link_ = new ExternalLink(start, end, href);
  page_.addLink(link_);
}

}  // namespace

void convertPageElements(const std::vector<WebCorePageElement>& elements,
                         const ViewerPageFrame& frame, const PageConversionSources& sources,
                         DocumentPage& page) {
  // A fresh Converter per call keeps lines, words and links from running on from one viewer's
  // elements into the next viewer's.
  Converter converter(frame, sources, page);
  for (const WebCorePageElement& element : elements) converter.convert(element);
}

}  // namespace ReaderInternal
}  // namespace VLX
