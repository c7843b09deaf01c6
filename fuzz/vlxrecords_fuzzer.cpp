// libFuzzer target for the rendering framework's records: the input's
// first byte picks what the rest is read as.
//   0: page elements as the page cache stores them (a u32 kind code, then
//      the record), read until one is refused;
//   1: links, the same way;
//   2: a position, in its byte form and its decimal form.
// Every element or link read whole is written again, read back and
// compared; a difference is a fault, as is any crash or sanitizer report.
//
// Run with a memory cap, e.g.
//   vlxrecords_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/vlxrecords
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/JavascriptLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/TooltipLink.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "VLX/ReaderInternal/ZoomableLink.h"
#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/Serializer.h"

namespace {

using namespace VLX::ReaderInternal;
using VLX::Reader::ILink;
using VLX::Reader::IPageElement;
using ZTM::Foundation::ByteVector;

template <typename Kind>
void roundTrip(Kind& item) {
  ByteVector again;
  unsigned int offset = 0;
  item.serialize(again, offset, true);
  // The record's type word is written but skipped on reading.
  unsigned int at = 0;
  Kind back(again, at);
  if (!back.isReadable() || at != again.size()) std::abort();
  ByteVector third;
  offset = 0;
  back.serialize(third, offset, true);
  if (third != again) std::abort();
}

template <typename Kind>
bool readElement(ByteVector& bytes, unsigned int& offset) {
  Kind element(bytes, offset);
  if (!element.isReadable()) return false;
  volatile unsigned long sink = element.getCoveringRectangles().getCount();
  (void)sink;
  if constexpr (std::is_same_v<Kind, WordPageElement>) {
    (void)element.getCharacterClosestToPoint(3, 7);
    (void)element.is_ideographic();
  }
  roundTrip(element);
  return true;
}

template <typename Kind>
bool readLink(ByteVector& bytes, unsigned int& offset) {
  Kind link(bytes, offset);
  if (!link.isReadable()) return false;
  roundTrip(link);
  return true;
}

bool readOneElement(unsigned int code, ByteVector& bytes, unsigned int& offset) {
  switch (code) {
    case IPageElement::eElementWord:
      return readElement<WordPageElement>(bytes, offset);
    case IPageElement::eElementCharacter:
      return readElement<CharacterPageElement>(bytes, offset);
    case IPageElement::eElementImage:
      return readElement<ImagePageElement>(bytes, offset);
    case IPageElement::eElementAudio:
      return readElement<AudioPageElement>(bytes, offset);
    case IPageElement::eElementVideo:
      return readElement<VideoPageElement>(bytes, offset);
    default:
      return false;
  }
}

bool readOneLink(unsigned int code, ByteVector& bytes, unsigned int& offset) {
  switch (code) {
    case ILink::eLinkInternal:
      return readLink<InternalLink>(bytes, offset);
    case ILink::eLinkExternal:
      return readLink<ExternalLink>(bytes, offset);
    case ILink::eLinkJavascript:
      return readLink<JavascriptLink>(bytes, offset);
    case ILink::eLinkFootnote:
      return readLink<FootnoteLink>(bytes, offset);
    case ILink::eLinkTooltip:
      return readLink<TooltipLink>(bytes, offset);
    case ILink::eLinkZoomable:
      return readLink<ZoomableLink>(bytes, offset);
    case ILink::eLinkNorvan:
      return readLink<NorvanLink>(bytes, offset);
    default:
      return false;
  }
}

void readPosition(const uint8_t* data, size_t size) {
  VLX::Reader::Position p;
  ZTM::Foundation::Buffer buffer(data, size);
  (void)p.deserializeFromBuffer(buffer);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (p.deserializeFromString(text.c_str())) {
    std::unique_ptr<char[]> written(p.serializeToString());
    VLX::Reader::Position back;
    if (!back.deserializeFromString(written.get()) || back != p) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  if (mode == 2) {
    readPosition(data + 1, size - 1);
    return 0;
  }
  ByteVector bytes(data + 1, data + size);
  unsigned int offset = 0;
  while (offset < bytes.size()) {
    unsigned int code = 0;
    if (!ZTM::Foundation::serializeUInt32(code, bytes, offset, false)) break;
    const bool read =
        mode == 0 ? readOneElement(code, bytes, offset) : readOneLink(code, bytes, offset);
    if (!read) break;
  }
  if (offset > bytes.size()) std::abort();
  return 0;
}
