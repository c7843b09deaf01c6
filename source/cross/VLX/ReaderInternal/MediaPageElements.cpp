/*
 * Moves image, audio and video elements between memory and page records. Writing appends the base
 * part and then the kind part; a reading constructor lets the base consume its part and then calls
 * serialize for the rest at the same running offset. The three classes share one helper for the
 * kind part, so a change to it changes all three record layouts. A kind part that fails goes
 * through refuse and makes serialize answer false.
 */
#include "VLX/ReaderInternal/MediaPageElements.h"

#include "ZTM/Foundation/Serializer.h"

namespace VLX {
namespace ReaderInternal {

using ZTM::Foundation::serializeBool;
using ZTM::Foundation::serializeUString;

namespace {

// The kind part of a media record: the id and, for audio and video, the
// control flag. On write the base part has been appended already.
bool serializeMedia(ZTM::Foundation::UString& id, bool* hasControl,
                    std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  // The id comes first, and a failed id ends the work before the flag is touched. An audio id of
  // two bytes takes 4 + 2 bytes and the flag one more, 7 in all; the same id for an image takes 6.
  if (!serializeUString(id, bytes, offset, write)) return false;
  // This tests the pointer, not the flag's value: null means that the kind has no flag field,
  // while a false flag is still stored.
  return !hasControl || serializeBool(*hasControl, bytes, offset, write);
}

}  // namespace

ImagePageElement::ImagePageElement(const char* imageId, const PageElementBoundary& boundary,
                                   const Reader::Position& start, const Reader::Position& end)
    : PageElement(start, end, boundary), imageId_(imageId) {}

ImagePageElement::ImagePageElement(std::vector<unsigned char>& bytes, unsigned int& offset)
    : PageElement(bytes, offset) {
  // The serialize called here is the image's own, which in read mode takes the id alone. Reading
  // the base part again would consume bytes of the id as anchors.
  if (isReadable()) serialize(bytes, offset, false);
}

const void* ImagePageElement::getUnsafeItem(EElementType type) const {
  // The void pointer must hold the address of the interface part, which can differ from that of
  // the element, so the cast comes first. A type other than image gives null.
  return type == eElementImage ? static_cast<const Reader::IImagePageElement*>(this) : nullptr;
}

bool ImagePageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset,
                                 bool write) {
  // The base part must precede the id, since the reading constructor consumes them in that order.
  if (write) PageElement::serialize(bytes, offset, true);
  if (serializeMedia(imageId_, nullptr, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

AudioPageElement::AudioPageElement(const char* audioId, const PageElementBoundary& boundary,
                                   const Reader::Position& start, const Reader::Position& end,
                                   bool hasControl)
    : PageElement(start, end, boundary), audioId_(audioId), hasControl_(hasControl) {}

AudioPageElement::AudioPageElement(std::vector<unsigned char>& bytes, unsigned int& offset)
    : PageElement(bytes, offset) {
  // The flag starts false through its member initializer and is replaced when the record's kind
  // part is read.
  if (isReadable()) serialize(bytes, offset, false);
}

const void* AudioPageElement::getUnsafeItem(EElementType type) const {
  return type == eElementAudio ? static_cast<const Reader::IAudioPageElement*>(this) : nullptr;
}

bool AudioPageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset,
                                 bool write) {
  if (write) PageElement::serialize(bytes, offset, true);
  // Passing the address of the flag is what adds the flag field to the record; the image passes
  // null here.
  if (serializeMedia(audioId_, &hasControl_, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

VideoPageElement::VideoPageElement(const char* videoId, const PageElementBoundary& boundary,
                                   const Reader::Position& start, const Reader::Position& end,
                                   bool hasControl)
    : PageElement(start, end, boundary), videoId_(videoId), hasControl_(hasControl) {}

VideoPageElement::VideoPageElement(std::vector<unsigned char>& bytes, unsigned int& offset)
    : PageElement(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* VideoPageElement::getUnsafeItem(EElementType type) const {
  return type == eElementVideo ? static_cast<const Reader::IVideoPageElement*>(this) : nullptr;
}

bool VideoPageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset,
                                 bool write) {
  if (write) PageElement::serialize(bytes, offset, true);
  // Same layout as the audio kind part, so the type in the base part is what tells the two records
  // apart.
  if (serializeMedia(videoId_, &hasControl_, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
