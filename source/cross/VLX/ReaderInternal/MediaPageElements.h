// Images, audio and video placeholders of a page.
//
// Kind parts of their records (PageElement.h):
//   image, type 2:   imageId  string
//   audio, type 8:   audioId  string;  hasControl  u8
//   video, type 16:  videoId  string;  hasControl  u8
// Identifiers are the UTF-8 names of the resources.
#pragma once

#include "VLX/ReaderInternal/PageElement.h"

namespace VLX {
namespace ReaderInternal {

class ImagePageElement : public PageElement, public virtual Reader::IImagePageElement {
 public:
  ImagePageElement(const char* imageId, const PageElementBoundary& boundary,
                   const Reader::Position& start, const Reader::Position& end);
  // Reads a whole image record; see isReadable().
  ImagePageElement(std::vector<unsigned char>& bytes, unsigned int& offset);

  EElementType getType() const override { return eElementImage; }
  const void* getUnsafeItem(EElementType type) const override;
  const char* getImageId() const override { return imageId_.getData(); }

  // Write: base part, then the id. Read: the id only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ZTM::Foundation::UString imageId_;
};

class AudioPageElement : public PageElement, public virtual Reader::IAudioPageElement {
 public:
  AudioPageElement(const char* audioId, const PageElementBoundary& boundary,
                   const Reader::Position& start, const Reader::Position& end, bool hasControl);
  AudioPageElement(std::vector<unsigned char>& bytes, unsigned int& offset);

  EElementType getType() const override { return eElementAudio; }
  const void* getUnsafeItem(EElementType type) const override;
  const char* getAudioId() const override { return audioId_.getData(); }
  bool hasControl() const override { return hasControl_; }

  // Write: base part, the id and the control flag. Read: id and flag only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ZTM::Foundation::UString audioId_;
  bool hasControl_ = false;
};

class VideoPageElement : public PageElement, public virtual Reader::IVideoPageElement {
 public:
  VideoPageElement(const char* videoId, const PageElementBoundary& boundary,
                   const Reader::Position& start, const Reader::Position& end, bool hasControl);
  VideoPageElement(std::vector<unsigned char>& bytes, unsigned int& offset);

  EElementType getType() const override { return eElementVideo; }
  const void* getUnsafeItem(EElementType type) const override;
  const char* getVideoId() const override { return videoId_.getData(); }
  bool hasControl() const override { return hasControl_; }

  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ZTM::Foundation::UString videoId_;
  bool hasControl_ = false;
};

}  // namespace ReaderInternal
}  // namespace VLX
