// The page cache image and the page and settings records of DocumentPage.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "VLX/Graphics/ColorSerializer.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/JavascriptLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/PositionField.h"
#include "VLX/ReaderInternal/TooltipLink.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "VLX/ReaderInternal/ZoomableLink.h"
#include "ZTM/Foundation/Serializer.h"
#include "ZTM/FoundationInternal/FileSystemUtils.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace VLX {
namespace ReaderInternal {

namespace {

using Bytes = std::vector<unsigned char>;
using Reader::ILink;
using Reader::IPageElement;
using Reader::Position;
using ZTM::Foundation::Rectangle;
using ZTM::Foundation::UString;
namespace zf = ZTM::Foundation;

constexpr unsigned int kCacheMagic = 0x3F2F1F0F;
constexpr unsigned int kCacheVersion = 3;
constexpr unsigned int kRepeatBit = 0x80000000u;

bool serializeFloat(float& value, Bytes& bytes, unsigned int& offset, bool write) {
  static_assert(sizeof(float) == 4, "32-bit floats");
  unsigned int bits = 0;
  if (write) std::memcpy(&bits, &value, 4);
  if (!zf::serializeUInt32(bits, bytes, offset, write)) return false;
  if (!write) std::memcpy(&value, &bits, 4);
  return true;
}

void putU32(Bytes& bytes, unsigned int& offset, unsigned int value) {
  zf::serializeUInt32(value, bytes, offset, true);
}

void patchU32(Bytes& bytes, size_t at, unsigned int value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

unsigned int crcOf(const Bytes& bytes, size_t from, size_t to) {
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<unsigned int>(crc32(crc, bytes.data() + from, static_cast<uInt>(to - from)));
}

// Kinds of page element the page record carries.
bool isRecordedElement(unsigned int type) {
  return type == IPageElement::eElementWord || type == IPageElement::eElementImage ||
         type == IPageElement::eElementAudio || type == IPageElement::eElementVideo;
}

bool writeElement(PageElement& element, Bytes& bytes, unsigned int& offset) {
  switch (element.getType()) {
    case IPageElement::eElementWord:
      return static_cast<WordPageElement&>(element).serialize(bytes, offset, true);
    case IPageElement::eElementImage:
      return static_cast<ImagePageElement&>(element).serialize(bytes, offset, true);
    case IPageElement::eElementAudio:
      return static_cast<AudioPageElement&>(element).serialize(bytes, offset, true);
    case IPageElement::eElementVideo:
      return static_cast<VideoPageElement&>(element).serialize(bytes, offset, true);
    default:
      return false;
  }
}

void writeLink(Link& link, unsigned int type, Bytes& bytes, unsigned int& offset) {
  switch (type) {
    case ILink::eLinkInternal:
      static_cast<InternalLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkExternal:
      static_cast<ExternalLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkJavascript:
      static_cast<JavascriptLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkFootnote:
      static_cast<FootnoteLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkTooltip:
      static_cast<TooltipLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkZoomable:
      static_cast<ZoomableLink&>(link).serialize(bytes, offset, true);
      break;
    case ILink::eLinkNorvan:
      static_cast<NorvanLink&>(link).serialize(bytes, offset, true);
      break;
    default:
      break;  // another kind is recorded as its type alone
  }
}

// A new element of a recorded kind read from the record; null for one
// that could not be read whole.
PageElement* readElement(unsigned int type, Bytes& bytes, unsigned int& offset) {
  std::unique_ptr<PageElement> element;
  switch (type) {
    case IPageElement::eElementWord:
      element = std::make_unique<WordPageElement>(bytes, offset);
      break;
    case IPageElement::eElementImage:
      element = std::make_unique<ImagePageElement>(bytes, offset);
      break;
    case IPageElement::eElementAudio:
      element = std::make_unique<AudioPageElement>(bytes, offset);
      break;
    case IPageElement::eElementVideo:
      element = std::make_unique<VideoPageElement>(bytes, offset);
      break;
    default:
      return nullptr;
  }
  return element->isReadable() ? element.release() : nullptr;
}

Link* readLink(unsigned int type, Bytes& bytes, unsigned int& offset) {
  std::unique_ptr<Link> link;
  switch (type) {
    case ILink::eLinkInternal:
      link = std::make_unique<InternalLink>(bytes, offset);
      break;
    case ILink::eLinkExternal:
      link = std::make_unique<ExternalLink>(bytes, offset);
      break;
    case ILink::eLinkJavascript:
      link = std::make_unique<JavascriptLink>(bytes, offset);
      break;
    case ILink::eLinkFootnote:
      link = std::make_unique<FootnoteLink>(bytes, offset);
      break;
    case ILink::eLinkTooltip:
      link = std::make_unique<TooltipLink>(bytes, offset);
      break;
    case ILink::eLinkZoomable:
      link = std::make_unique<ZoomableLink>(bytes, offset);
      break;
    case ILink::eLinkNorvan:
      link = std::make_unique<NorvanLink>(bytes, offset);
      break;
    default:
      return nullptr;
  }
  return link->isReadable() ? link.release() : nullptr;
}

bool isKnownLink(unsigned int type) {
  return type >= ILink::eLinkInternal && type <= ILink::eLinkNorvan && !(type & (type - 1));
}

// A count read from the record whose items take at least `minimum` bytes
// each must fit in what is left.
bool readCount(unsigned int& count, Bytes& bytes, unsigned int& offset, unsigned int minimum) {
  if (!zf::serializeUInt32(count, bytes, offset, false)) return false;
  const uint64_t left = bytes.size() - offset;
  if (uint64_t{count} * minimum > left) {
    offset = static_cast<unsigned int>(bytes.size());
    return false;
  }
  return true;
}

// One entry of the settings record: writing appends the value and its flag;
// checking reads both and compares a flagged value with the current one.
class SettingsRecord {
 public:
  SettingsRecord(Bytes& bytes, unsigned int& offset, bool write)
      : bytes_(bytes), offset_(offset), write_(write) {}

  bool integer(int value, bool flag) {
    int stored = value;
    if (!zf::serializeInt32(stored, bytes_, offset_, write_)) return false;
    return finish(flag, stored == value);
  }
  bool number(float value, bool flag) {
    float stored = value;
    if (!serializeFloat(stored, bytes_, offset_, write_)) return false;
    return finish(flag, stored == value);  // a NaN never matches
  }
  bool text(const char* value, bool flag) {
    UString current(value ? value : "");
    UString stored(current);
    if (!zf::serializeUString(stored, bytes_, offset_, write_)) return false;
    return finish(flag, stored == current);
  }
  bool color(const Graphics::IColor& value, bool flag) {
    Graphics::RGBColor stored(value);
    if (!zf::serializeColor(stored, bytes_, offset_, write_)) return false;
    return finish(flag, stored == Graphics::RGBColor(value));
  }
  bool byte(bool value, bool flag) {
    unsigned int stored = value ? 1 : 0;
    if (write_) {
      zf::serializeBytes(&stored, 1, bytes_, offset_);
    } else {
      if (offset_ >= bytes_.size()) return false;
      stored = bytes_[offset_++];
    }
    return finish(flag, stored == (value ? 1u : 0u));
  }

 private:
  // Writes the flag, or reads it and answers whether the entry matches.
  bool finish(bool flag, bool equal) {
    if (write_) {
      bool f = flag;
      return zf::serializeBool(f, bytes_, offset_, true);
    }
    if (offset_ >= bytes_.size()) return false;
    const bool stored = bytes_[offset_++] != 0;
    return !stored || equal;
  }

  Bytes& bytes_;
  unsigned int& offset_;
  bool write_;
};

// Writes (limitations given) or checks (limitations null: the stored flags
// decide) the 24 entries in record order.
bool settingsEntries(SettingsRecord& r, const Reader::IRenderingSettings& s,
                     const Reader::ISettingsLimitations* l) {
  auto can = [l](bool (Reader::ISettingsLimitations::*q)() const) { return l && (l->*q)(); };
  using L = Reader::ISettingsLimitations;
  return r.integer(s.getTextAlignment(), can(&L::canChangeTextAlignment)) &&
         r.integer(s.getHorizontalMargin(), can(&L::canChangeHorizontalMargin)) &&
         r.integer(s.getVerticalMargin(), can(&L::canChangeVerticalMargin)) &&
         r.integer(s.getAdditionalLineSpacing(), can(&L::canChangeAdditionalLineSpacing)) &&
         r.number(s.getFontSize(), can(&L::canChangeFontSize)) &&
         r.text(s.getDefaultFontFace(), can(&L::canChangeFontFace)) &&
         r.text(s.getDefaultSansSerifFontFace(), can(&L::canChangeSansSerifFontFace)) &&
         r.text(s.getDefaultMonospaceFontFace(), can(&L::canChangeMonospaceFontFace)) &&
         r.text(s.getDefaultFallbackFontFace(), can(&L::canChangeFallbackFontFace)) &&
         r.color(s.getTextColor(), can(&L::canChangeTextColor)) &&
         r.color(s.getBackgroundColor(), can(&L::canChangeBackgroundColor)) &&
         r.color(s.getLinkColor(), can(&L::canChangeLinkColor)) &&
         r.integer(s.getWidth(), can(&L::canChangeWidth)) &&
         r.integer(s.getHeight(), can(&L::canChangeHeight)) &&
         r.integer(s.getColumnCount(), can(&L::canChangeColumnCount)) &&
         r.integer(s.getSpaceBetweenColumns(), can(&L::canChangeSpaceBetweenColumns)) &&
         r.integer(s.getAudioControlMinHeight(), can(&L::canChangeAudioControlMinHeight)) &&
         r.integer(s.getAudioControlMinWidth(), can(&L::canChangeAudioControlMinWidth)) &&
         r.integer(s.getVideoControlMinHeight(), can(&L::canChangeVideoControlMinHeight)) &&
         r.integer(s.getVideoControlMinWidth(), can(&L::canChangeVideoControlMinWidth)) &&
         r.integer(s.getSubpixelRendering(), can(&L::canChangeSubpixelRendering)) &&
         r.number(s.getBackingScaleFactor(), can(&L::canChangeBackingScaleFactor)) &&
         r.integer(s.getColorMode(), can(&L::canChangeColorMode)) &&
         r.byte(s.isPageAlignmentEnforced(), can(&L::canChangeEnforcePageAlignment));
}

}  // namespace

bool DocumentPage::serializeSettings(Bytes& bytes, unsigned int& offset) const {
  if (!settings_ || !limitations_) return false;
  SettingsRecord record(bytes, offset, true);
  return settingsEntries(record, *settings_, limitations_);
}

bool DocumentPage::checkSerializedSettings(const Reader::IRenderingSettings& settings,
                                           const Bytes& bytes, unsigned int& offset) {
  // Reading never changes the vector; the serializers share one signature
  // for both directions.
  SettingsRecord record(const_cast<Bytes&>(bytes), offset, false);
  return settingsEntries(record, settings, nullptr);
}

bool DocumentPage::serialize(Bytes& bytes, unsigned int& offset, bool write) {
  if (!write) {
    Position first, last;
    if (!serializePosition(first, bytes, offset, false) ||
        !serializePosition(last, bytes, offset, false))
      return false;
    unsigned int count = 0;
    if (!readCount(count, bytes, offset, 4)) return false;
    for (unsigned int i = 0; i < count; ++i) {
      unsigned int type = 0;
      if (!zf::serializeUInt32(type, bytes, offset, false)) return false;
      if (!isRecordedElement(type)) continue;  // passed over without its bytes
      PageElement* element = readElement(type, bytes, offset);
      if (!element) return false;
      addElement(element);
    }
    if (!readCount(count, bytes, offset, 4)) return false;
    for (unsigned int i = 0; i < count; ++i) {
      unsigned int type = 0;
      if (!zf::serializeUInt32(type, bytes, offset, false)) return false;
      if (!isKnownLink(type)) continue;
      Link* link = readLink(type, bytes, offset);
      if (!link) return false;
      addLink(link);
    }
    if (!readCount(count, bytes, offset, 16)) return false;
    for (unsigned int i = 0; i < count; ++i) {
      int height = 0, width = 0, x = 0, y = 0;
      zf::serializeInt32(height, bytes, offset, false);
      zf::serializeInt32(width, bytes, offset, false);
      zf::serializeInt32(x, bytes, offset, false);
      zf::serializeInt32(y, bytes, offset, false);
      addDecorativeRectangle(Rectangle(x, y, width, height));
    }
    return true;
  }

  Position first = getFirstPositionId();
  Position last = getLastPositionId();
  if (first == Reader::kInvalidPositionId || last == Reader::kInvalidPositionId) return false;
  serializePosition(first, bytes, offset, true);
  serializePosition(last, bytes, offset, true);
  zf::VectorArray<PageElement*>& elements = elements_.getVectorArray();
  unsigned int count = static_cast<unsigned int>(elements.getCount());
  putU32(bytes, offset, count);
  for (unsigned int i = 0; i < count; ++i) {
    PageElement& element = *elements.getItem(i);
    putU32(bytes, offset, element.getType());
    if (!isRecordedElement(element.getType())) return false;
    writeElement(element, bytes, offset);
  }
  zf::VectorArray<Link*>& links = links_.getVectorArray();
  count = static_cast<unsigned int>(links.getCount());
  putU32(bytes, offset, count);
  for (unsigned int i = 0; i < count; ++i) {
    Link& link = *links.getItem(i);
    const unsigned int type = link.getType();
    putU32(bytes, offset, type);
    writeLink(link, type, bytes, offset);
  }
  count = static_cast<unsigned int>(decorations_.getCount());
  putU32(bytes, offset, count);
  for (unsigned int i = 0; i < count; ++i) {
    Rectangle r = decorations_.getItem(i);
    zf::serializeInt32(r.height, bytes, offset, true);
    zf::serializeInt32(r.width, bytes, offset, true);
    zf::serializeInt32(r.x, bytes, offset, true);
    zf::serializeInt32(r.y, bytes, offset, true);
  }
  return true;
}

bool DocumentPage::assembleCacheImage(Bytes& image) {
  image.clear();
  unsigned int offset = 0;
  putU32(image, offset, kCacheMagic);
  putU32(image, offset, kCacheVersion);
  putU32(image, offset, 0);
  UString path = getFilePath();
  long long firstLocation = getFirstLocation();
  long long lastLocation = getLastLocation();
  Position first = getFirstPositionId();
  Position last = getLastPositionId();
  zf::serializeUString(path, image, offset, true);
  zf::serializeInt64(firstLocation, image, offset, true);
  zf::serializeInt64(lastLocation, image, offset, true);
  serializePosition(first, image, offset, true);
  serializePosition(last, image, offset, true);
  patchU32(image, 8, offset - 12);
  putU32(image, offset, crcOf(image, 0, offset));

  // The settings and page sections: a length field, the record, a CRC of
  // both.
  for (int section = 0; section < 2; ++section) {
    const unsigned int lengthAt = offset;
    putU32(image, offset, 0);
    const bool written =
        section == 0 ? serializeSettings(image, offset) : serialize(image, offset, true);
    if (!written) return false;
    patchU32(image, lengthAt, offset - lengthAt - 4);
    putU32(image, offset, crcOf(image, lengthAt, offset));
  }
  return true;
}

bool DocumentPage::writeToCache(bool) {
  const char* cachePath = settings_ ? settings_->getCachePath() : nullptr;
  if (!cachePath || !*cachePath) return false;
  namespace fi = ZTM::FoundationInternal;
  if (!fi::FileSystemUtils::fileExist(cachePath)) {
    const UString parent = fi::extractParentDirectory(UString(cachePath));
    if (parent.getLength() == 0 || !fi::FileSystemUtils::fileExist(parent.getData())) return false;
    if (!fi::FileSystemUtils::makeDirectory(cachePath)) return false;
  }
  const UString fileName = getFileName();
  if (fileName.getLength() == 0) return false;
  const int maxCaches = settings_->getMaxNumCaches();
  if (!checkCache(cachePath, fileName.getData(), maxCaches)) return false;
  if (maxCaches == 0) return false;
  // The image is assembled and released: no kind of page stores it.
  Bytes image;
  assembleCacheImage(image);
  return false;
}

bool DocumentPage::runLengthEncoding(const unsigned int* source, unsigned long length,
                                     std::vector<unsigned int>& destination,
                                     unsigned long& destinationLength) {
  if (length % 4 != 0) return false;
  const unsigned long words = length / 4;
  destination.assign(2, 0);
  destination[0] = static_cast<unsigned int>(length);
  if (words > 0 && source) {
    // Index of the open run's header; a literal run that lost its only word
    // to a repeat keeps its header, except the very first one.
    size_t header = destination.size();
    destination.push_back(1);
    destination.push_back(source[0]);
    bool repeating = false;
    for (unsigned long i = 1; i < words; ++i) {
      const unsigned int word = source[i];
      if (word == source[i - 1]) {
        if (repeating) {
          ++destination[header];
          continue;
        }
        destination.pop_back();
        if (--destination[header] == 0 && header == 2) destination.pop_back();
        header = destination.size();
        destination.push_back(kRepeatBit | 2);
        destination.push_back(word);
        repeating = true;
      } else if (repeating) {
        header = destination.size();
        destination.push_back(1);
        destination.push_back(word);
        repeating = false;
      } else {
        ++destination[header];
        destination.push_back(word);
      }
    }
  }
  destination[1] = static_cast<unsigned int>((destination.size() - 2) * 4);
  destinationLength = static_cast<unsigned long>(destination.size() * 4);
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
