// One entry found by a dictionary lookup.
#pragma once

#include "Foundation/StrDescriptor.h"
#include "VLX/Reader/IDictionaryLookup.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

class DictionaryResult : public virtual Reader::IDictionaryResult {
 public:
  const char* getDictionaryWord() const override { return word_.getData(); }
  const char* getGrammaticalFeatures() const override { return features_.getData(); }
  Reader::Position getFirstPositionId() const override { return first_; }
  Reader::Position getLastPositionId() const override { return last_; }

  // Texts are UTF-8 bytes; a position of 0xFFFFFFFF is the invalid one.
  void setData(const StrDescriptor& word, const StrDescriptor& features, unsigned int start,
               unsigned int end);

 private:
  ZTM::Foundation::UString word_;
  ZTM::Foundation::UString features_;
  Reader::Position first_;
  Reader::Position last_;
};

}  // namespace ReaderInternal
}  // namespace VLX
