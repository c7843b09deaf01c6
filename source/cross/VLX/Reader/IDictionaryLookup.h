// Word lookup in a dictionary book: each result is an entry's display word,
// its grammatical features and the range of the book's text that holds the
// definition. Texts are UTF-8, owned by the object that returns them.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/IArray.h"

namespace VLX {
namespace Reader {

class IDictionaryResult {
 public:
  virtual const char* getDictionaryWord() const = 0;
  // " (label, label)" or empty.
  virtual const char* getGrammaticalFeatures() const = 0;
  virtual Position getFirstPositionId() const = 0;
  // kInvalidPositionId when the entry names no length.
  virtual Position getLastPositionId() const = 0;
  virtual ~IDictionaryResult() = default;
};

class IDictionaryLookup {
 public:
  // A new array owned by the caller (possibly empty); null while the
  // dictionary is not open.
  virtual ZTM::Foundation::IArray<IDictionaryResult>* createLookupResults(
      const char* word) const = 0;
  // ISO 639 tags of the dictionary's input and output languages; empty
  // when the book names none that has a tag.
  virtual const char* getSourceLanguage() const = 0;
  virtual const char* getTargetLanguage() const = 0;
  virtual ~IDictionaryLookup() = default;
};

}  // namespace Reader
}  // namespace VLX
