// One speech break of a page, built by a viewer from its layout's speech
// break elements.
#pragma once

#include "VLX/Reader/ISpeechBreaker.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

class SpeechBreaker : public virtual Reader::ISpeechBreaker {
 public:
  SpeechBreaker(const Reader::Position& start, const Reader::Position& end,
                const ZTM::Foundation::UString& metadata)
      : start_(start), end_(end), metadata_(metadata) {}

  Reader::Position getId() const override { return start_; }
  Reader::Position getEndId() const override { return end_; }
  const char* getMetadata() const override { return metadata_.getData(); }

 private:
  Reader::Position start_;
  Reader::Position end_;
  ZTM::Foundation::UString metadata_;
};

}  // namespace ReaderInternal
}  // namespace VLX
