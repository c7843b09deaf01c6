// Page elements and links of every kind, with their descriptions in the
// JSON form of tests/oracles/vlx_records.py, and the page cache's way of
// storing them: a u32 kind code ahead of each record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/JavascriptLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TooltipLink.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "VLX/ReaderInternal/ZoomableLink.h"
#include "ZTM/Foundation/Serializer.h"

namespace recordsamples {

using namespace VLX::ReaderInternal;
using VLX::Reader::ILink;
using VLX::Reader::IPageElement;
using VLX::Reader::Position;
using ZTM::Foundation::Rectangle;

// Makes the positions of the samples below. Samples, JSON text and functions go together: a new
// sample needs its JSON line at the same place in the order, and a new kind needs a case in the
// write, read and same functions.
inline Position at(long long id) {
  return PositionUtils::createPosition(id);
}

// Makes one boundary: a piece of text, its rectangle and whether it starts a line. A word may hold
// several.
inline PageElementBoundary run(const char* text, int x, int y, int width, int height,
                               bool startsLine) {
  return PageElementBoundary(text, Rectangle(x, y, width, height), startsLine);
}

using Elements = std::vector<std::unique_ptr<PageElement>>;
using Links = std::vector<std::unique_ptr<Link>>;

// A word of two runs, an ideographic word with its characters, a word
// without a position, an image, audio, video and a lone character.
inline Elements sampleElements() {
  // The order here is the order of the records and of the lines in kSampleElementsJson.
  Elements out;
  auto hello =
      std::make_unique<WordPageElement>(at(100), at(102), run("Hel", 10, 20, 30, 12, true));
  // The word is built with one run and an end of 102, then grows: the second run makes its text
  // "Hello", and setEndId moves the end to 104, which is what the JSON line expects.
  hello->addBoundaries(run("lo", 0, 34, 15, 12, true));
  hello->setEndId(at(104));
  out.push_back(std::move(hello));

  // Each of the two characters takes three bytes in UTF-8, so the text length in bytes is 6. The
  // character boxes, 20 wide at x 5 and x 25, together cover the word's box of 40.
  auto cjk = std::make_unique<WordPageElement>(
      at(200), at(201), run("\xE4\xB8\xAD\xE6\x96\x87", 5, 5, 40, 20, false));
  // The new object is handed to the word; this function keeps no pointer with which to delete it.
  cjk->addCharacterElement(
      new CharacterPageElement(at(200), run("\xE4\xB8\xAD", 5, 5, 20, 20, false)));
  cjk->addCharacterElement(
      new CharacterPageElement(at(201), run("\xE6\x96\x87", 25, 5, 20, 20, false)));
  out.push_back(std::move(cjk));

  // Invalid positions, empty text, negative coordinates and a zero size at once: the signs must
  // survive the record.
  out.push_back(
      std::make_unique<WordPageElement>(Position(), Position(), run("", -3, -4, 0, 0, false)));
  out.push_back(std::make_unique<ImagePageElement>("images/cover.jpg",
                                                   run("", 0, 0, 600, 800, true), at(7), at(7)));
  // Audio sets the control flag and the video below clears it, so both values pass through a
  // record.
  out.push_back(std::make_unique<AudioPageElement>("audio-1", run("", 1, 2, 3, 4, false), at(8),
                                                   at(9), true));
  // The literal is split because a hex escape takes every hex digit that follows: "\xADdeo" would
  // swallow the d and e. The box uses both ends of the int range, the lower one written as
  // -2147483647 - 1 because 2147483648 does not fit in an int. The start lies after the end, and
  // the record must keep both as given.
  out.push_back(std::make_unique<VideoPageElement>(
      "v\xC3\xAD"
      "deo",
      run("", -2147483647 - 1, 2147483647, 10, 20, true), at(9223372036854775807LL), at(0), false));
  // A character as a record of its own, outside any word; here it goes through the character case
  // of writeElement and readElement.
  out.push_back(
      std::make_unique<CharacterPageElement>(at(55), run("\xE3\x81\x82", 1, 1, 9, 9, true)));
  return out;
}

// The same elements as vlx_records.py describes them.
inline const char* const kSampleElementsJson =
    R"({"type":1,"start":100,"end":104,"boundaries":[{"text":"Hel","x":10,"y":20,"width":30,"height":12,"startsLine":true},{"text":"lo","x":0,"y":34,"width":15,"height":12,"startsLine":true}],"text":"Hello","characters":[]}
{"type":1,"start":200,"end":201,"boundaries":[{"text":"中文","x":5,"y":5,"width":40,"height":20,"startsLine":false}],"text":"中文","characters":[{"type":64,"start":200,"end":200,"boundaries":[{"text":"中","x":5,"y":5,"width":20,"height":20,"startsLine":false}],"text":"中"},{"type":64,"start":201,"end":201,"boundaries":[{"text":"文","x":25,"y":5,"width":20,"height":20,"startsLine":false}],"text":"文"}]}
{"type":1,"start":-1,"end":-1,"boundaries":[{"text":"","x":-3,"y":-4,"width":0,"height":0,"startsLine":false}],"text":"","characters":[]}
{"type":2,"start":7,"end":7,"boundaries":[{"text":"","x":0,"y":0,"width":600,"height":800,"startsLine":true}],"imageId":"images/cover.jpg"}
{"type":8,"start":8,"end":9,"boundaries":[{"text":"","x":1,"y":2,"width":3,"height":4,"startsLine":false}],"audioId":"audio-1","hasControl":true}
{"type":16,"start":9223372036854775807,"end":0,"boundaries":[{"text":"","x":-2147483648,"y":2147483647,"width":10,"height":20,"startsLine":true}],"videoId":"vídeo","hasControl":false}
{"type":64,"start":55,"end":55,"boundaries":[{"text":"あ","x":1,"y":1,"width":9,"height":9,"startsLine":true}],"text":"あ"}
)";

// At least one link of each kind. As with the elements, the order must match the JSON text, and a
// test also picks the store link by its index 7, so insert nothing before it without changing that
// test.
inline Links sampleLinks() {
  Links out;
  out.push_back(std::make_unique<InternalLink>(at(1), at(5), at(900)));
  // The query characters and the %20 must come back as written, neither decoded nor escaped again.
  out.push_back(std::make_unique<ExternalLink>(at(6), at(9), "https://example.org/a?b=1&c=%20"));
  // An empty address on a link whose anchor starts and ends at the same position.
  out.push_back(std::make_unique<ExternalLink>(at(10), at(10), ""));
  out.push_back(std::make_unique<JavascriptLink>(at(11), at(12), "show('n\xC3\xBCte');"));
  // A negative id shows that the footnote number keeps its sign.
  out.push_back(std::make_unique<FootnoteLink>(at(13), at(14), -77));
  out.push_back(std::make_unique<TooltipLink>(at(15), at(16), "a tip"));
  // 1099511627776 is 2^40, so an id cut to 32 bits would come back as 0. The height of -1 checks a
  // negative size.
  out.push_back(std::make_unique<ZoomableLink>(at(17), at(18), 1099511627776LL, 300, -1));
  // The catalogue id is set here although the record leaves it out, so a link read back can be
  // seen to lack it.
  out.push_back(std::make_unique<NorvanLink>(
      at(19), at(20), VLX::Reader::INorvanLink::eNorvanLinkShowBookDetail, "B00CATALOG"));
  // Three invalid positions, each described as -1 in the JSON text.
  out.push_back(std::make_unique<InternalLink>(Position(), Position(), Position()));
  return out;
}

// One line for each item of sampleLinks(), in the same order. The store link's line has just its
// target type, because the decoder can only show what the record holds.
inline const char* const kSampleLinksJson =
    R"({"type":1,"start":1,"end":5,"target":900}
{"type":2,"start":6,"end":9,"url":"https://example.org/a?b=1&c=%20"}
{"type":2,"start":10,"end":10,"url":""}
{"type":4,"start":11,"end":12,"script":"show('nüte');"}
{"type":8,"start":13,"end":14,"footnoteId":-77}
{"type":16,"start":15,"end":16,"content":"a tip"}
{"type":32,"start":17,"end":18,"zoomableId":1099511627776,"preferredWidth":300,"preferredHeight":-1}
{"type":64,"start":19,"end":20,"targetType":1}
{"type":1,"start":-1,"end":-1,"target":-1}
)";

// Serialises an element of any kind through its own class.
inline void writeElement(PageElement& e, ZTM::Foundation::ByteVector& bytes, unsigned int& offset) {
  // The static_casts rely on getType() naming the element's real class. The final true selects
  // writing; the serializer functions use the same call with false for reading.
  switch (e.getType()) {
    case IPageElement::eElementWord:
      static_cast<WordPageElement&>(e).serialize(bytes, offset, true);
      break;
    case IPageElement::eElementCharacter:
      static_cast<CharacterPageElement&>(e).serialize(bytes, offset, true);
      break;
    case IPageElement::eElementImage:
      static_cast<ImagePageElement&>(e).serialize(bytes, offset, true);
      break;
    case IPageElement::eElementAudio:
      static_cast<AudioPageElement&>(e).serialize(bytes, offset, true);
      break;
    case IPageElement::eElementVideo:
      static_cast<VideoPageElement&>(e).serialize(bytes, offset, true);
      break;
    // An unknown kind adds no record, although writeAll has already written its code by then.
    default:
      break;
  }
}

// Reads one element of the kind `code` names; null for another code.
inline std::unique_ptr<PageElement> readElement(unsigned int code,
                                                ZTM::Foundation::ByteVector& bytes,
                                                unsigned int& offset) {
  // Each constructor reads its record at offset and moves offset past it, which is how readAll
  // finds the next code. A damaged record still gives an object here; readAll asks it through
  // isReadable().
  switch (code) {
    case IPageElement::eElementWord:
      return std::make_unique<WordPageElement>(bytes, offset);
    case IPageElement::eElementCharacter:
      return std::make_unique<CharacterPageElement>(bytes, offset);
    case IPageElement::eElementImage:
      return std::make_unique<ImagePageElement>(bytes, offset);
    case IPageElement::eElementAudio:
      return std::make_unique<AudioPageElement>(bytes, offset);
    case IPageElement::eElementVideo:
      return std::make_unique<VideoPageElement>(bytes, offset);
    // Nothing between a code and its record gives a length, so an unknown record cannot be
    // skipped; null makes readAll stop.
    default:
      return nullptr;
  }
}

// Works as writeElement does for links: the type chooses the cast, and the class writes its own
// record. A type without a case would write nothing after its code.
inline void writeLink(Link& l, ZTM::Foundation::ByteVector& bytes, unsigned int& offset) {
  switch (l.getType()) {
    case ILink::eLinkInternal:
      static_cast<InternalLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkExternal:
      static_cast<ExternalLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkJavascript:
      static_cast<JavascriptLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkFootnote:
      static_cast<FootnoteLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkTooltip:
      static_cast<TooltipLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkZoomable:
      static_cast<ZoomableLink&>(l).serialize(bytes, offset, true);
      break;
    case ILink::eLinkNorvan:
      static_cast<NorvanLink&>(l).serialize(bytes, offset, true);
      break;
  }
}

inline std::unique_ptr<Link> readLink(unsigned int code, ZTM::Foundation::ByteVector& bytes,
                                      unsigned int& offset) {
  // The code is a plain number taken from the bytes and may hold any value, so this switch needs a
  // default where writeLink does without one.
  switch (code) {
    case ILink::eLinkInternal:
      return std::make_unique<InternalLink>(bytes, offset);
    case ILink::eLinkExternal:
      return std::make_unique<ExternalLink>(bytes, offset);
    case ILink::eLinkJavascript:
      return std::make_unique<JavascriptLink>(bytes, offset);
    case ILink::eLinkFootnote:
      return std::make_unique<FootnoteLink>(bytes, offset);
    case ILink::eLinkTooltip:
      return std::make_unique<TooltipLink>(bytes, offset);
    case ILink::eLinkZoomable:
      return std::make_unique<ZoomableLink>(bytes, offset);
    case ILink::eLinkNorvan:
      return std::make_unique<NorvanLink>(bytes, offset);
    default:
      return nullptr;
  }
}

// The page cache's layout: a kind code, then the record, for each item.
template <typename Item, typename Write>
ZTM::Foundation::ByteVector writeAll(const std::vector<std::unique_ptr<Item>>& items, Write write) {
  ZTM::Foundation::ByteVector bytes;
  // One offset runs through the whole loop: the code and then the record are written at it, and
  // each call leaves it at the end of what it wrote.
  unsigned int offset = 0;
  for (const auto& item : items) {
    // Copied to a variable because serializeUInt32 takes the value by reference, as it fills it in
    // when reading.
    unsigned int code = static_cast<unsigned int>(item->getType());
    ZTM::Foundation::serializeUInt32(code, bytes, offset, true);
    write(*item, bytes, offset);
  }
  return bytes;
}

// Reads items until the bytes end; false when a code is unknown or an item
// is unreadable.
template <typename Item, typename Read>
bool readAll(ZTM::Foundation::ByteVector& bytes, std::vector<std::unique_ptr<Item>>& items,
             Read read) {
  unsigned int offset = 0;
  // Success means that the last record ended exactly with the bytes. Empty bytes hold no items and
  // give true.
  while (offset < bytes.size()) {
    unsigned int code = 0;
    if (!ZTM::Foundation::serializeUInt32(code, bytes, offset, false)) return false;
    auto item = read(code, bytes, offset);
    // The null test must come first, as readers return null for an unknown code. On failure the
    // items read earlier stay in the list, so a caller must look at the result before using it.
    if (!item || !item->isReadable()) return false;
    items.push_back(std::move(item));
  }
  return true;
}

// Items are handed to writeElement by base reference, so one list can mix all kinds.
inline ZTM::Foundation::ByteVector writeElements(const Elements& e) {
  return writeAll(e, writeElement);
}
inline ZTM::Foundation::ByteVector writeLinks(const Links& l) {
  return writeAll(l, writeLink);
}
// The bytes are not const because the serializer functions take the same vector for writing. Items
// are appended to out, which is not cleared first.
inline bool readElements(ZTM::Foundation::ByteVector& bytes, Elements& out) {
  return readAll(bytes, out, readElement);
}
inline bool readLinks(ZTM::Foundation::ByteVector& bytes, Links& out) {
  return readAll(bytes, out, readLink);
}

// Whether two elements hold the same positions, boundaries and kind fields.
inline bool sameElement(const PageElement& a, const PageElement& b) {
  // The types are compared first, since the casts below treat b as the class that a has. areEqual
  // covers what all kinds share; the switch adds the fields of each kind.
  if (a.getType() != b.getType() || !a.areEqual(b)) return false;
  switch (a.getType()) {
    case IPageElement::eElementWord: {
      const auto& x = static_cast<const WordPageElement&>(a);
      const auto& y = static_cast<const WordPageElement&>(b);
      // Wrapping one side in a string compares the characters; two bare pointers would compare as
      // addresses.
      if (std::string(x.getText()) != y.getText()) return false;
      // A missing character list counts as 0, so a word without a list equals one whose list is
      // empty.
      const unsigned long nx = x.getCharacterElems() ? x.getCharacterElems()->getCount() : 0;
      const unsigned long ny = y.getCharacterElems() ? y.getCharacterElems()->getCount() : 0;
      if (nx != ny) return false;
      // With both counts at 0 the loop is skipped, so a null list is never followed. The recursion
      // ends in the character case, which has no children.
      for (unsigned long i = 0; i < nx; ++i)
        if (!sameElement(*x.getCharacterElems()->getItem(i), *y.getCharacterElems()->getItem(i)))
          return false;
      return true;
    }
    case IPageElement::eElementCharacter:
      return std::string(static_cast<const CharacterPageElement&>(a).getText()) ==
             static_cast<const CharacterPageElement&>(b).getText();
    case IPageElement::eElementImage:
      return std::string(static_cast<const ImagePageElement&>(a).getImageId()) ==
             static_cast<const ImagePageElement&>(b).getImageId();
    case IPageElement::eElementAudio: {
      const auto& x = static_cast<const AudioPageElement&>(a);
      const auto& y = static_cast<const AudioPageElement&>(b);
      return std::string(x.getAudioId()) == y.getAudioId() && x.hasControl() == y.hasControl();
    }
    case IPageElement::eElementVideo: {
      const auto& x = static_cast<const VideoPageElement&>(a);
      const auto& y = static_cast<const VideoPageElement&>(b);
      return std::string(x.getVideoId()) == y.getVideoId() && x.hasControl() == y.hasControl();
    }
    // A kind without a case is never equal, even to itself, so forgetting to add a new kind makes
    // a comparison fail instead of passing unnoticed.
    default:
      return false;
  }
}

// Whether two links hold the same anchors and target; a store link's
// catalogue id is not compared (its record does not hold it).
inline bool sameLink(const Link& a, const Link& b) {
  // Equal types make the casts below valid for both links; the anchors are common to all kinds and
  // are settled here.
  if (a.getType() != b.getType() || a.getAnchorStart() != b.getAnchorStart() ||
      a.getAnchorEnd() != b.getAnchorEnd())
    return false;
  switch (a.getType()) {
    case ILink::eLinkInternal:
      return static_cast<const InternalLink&>(a).getTarget() ==
             static_cast<const InternalLink&>(b).getTarget();
    case ILink::eLinkExternal:
      return std::string(static_cast<const ExternalLink&>(a).getUrl()) ==
             static_cast<const ExternalLink&>(b).getUrl();
    case ILink::eLinkJavascript:
      return std::string(static_cast<const JavascriptLink&>(a).getScript()) ==
             static_cast<const JavascriptLink&>(b).getScript();
    case ILink::eLinkFootnote:
      return static_cast<const FootnoteLink&>(a).getFootnoteId() ==
             static_cast<const FootnoteLink&>(b).getFootnoteId();
    case ILink::eLinkTooltip:
      return std::string(static_cast<const TooltipLink&>(a).getContent()) ==
             static_cast<const TooltipLink&>(b).getContent();
    // The preferred sizes are part of the record, so they count as well as the id.
    case ILink::eLinkZoomable: {
      const auto& x = static_cast<const ZoomableLink&>(a);
      const auto& y = static_cast<const ZoomableLink&>(b);
      return x.getZoomableId() == y.getZoomableId() &&
             x.getPreferredWidth() == y.getPreferredWidth() &&
             x.getPreferredHeight() == y.getPreferredHeight();
    }
    case ILink::eLinkNorvan:
      return static_cast<const NorvanLink&>(a).getTargetType() ==
             static_cast<const NorvanLink&>(b).getTargetType();
  }
  // Reached only for a type that has no case above; such links count as different.
  return false;
}

}  // namespace recordsamples
