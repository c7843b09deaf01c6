// Looks words up in a version-7 dictionary book: the headword index
// (default index 0), the grammatical labels (6), the search's second index
// (7) and the readings of CJK dictionaries (9), searched by the framework's
// dictionary search chosen by the book's input language.
//
// States: closed (after construction and release), open after a
// successful open; a second open closes the first book. Lookups do not
// change the lookup. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "TavoFormat/Index.h"
#include "VLX/Reader/IDictionaryLookup.h"
#include "VLX/ReaderInternal/DictionaryResult.h"
#include "ZTM/Foundation/ArrayAdaptor.h"

class DictionarySearch;
class EBookPDB;
class PalmDatabase;
struct DictionarySearchResult;

namespace VLX {
namespace ReaderInternal {

class DictionaryLookup : public virtual Reader::IDictionaryLookup {
 public:
  using ResultList = ZTM::Foundation::ArrayWithAdaptor<
      Reader::IDictionaryResult, DictionaryResult,
      ZTM::Foundation::IdentityTypeConverter<Reader::IDictionaryResult, DictionaryResult>>;

  DictionaryLookup();
  DictionaryLookup(const DictionaryLookup&) = delete;
  DictionaryLookup& operator=(const DictionaryLookup&) = delete;
  ~DictionaryLookup() override;

  // Opens the book at `path` (closing what was open); false when it cannot
  // be opened or read. Missing default indexes are no error.
  bool open(const char* path);
  // Closes the book and its indexes; the language texts keep their values.
  void release();

  ZTM::Foundation::IArray<Reader::IDictionaryResult>* createLookupResults(
      const char* word) const override;
  const char* getSourceLanguage() const override { return sourceLanguage_.getData(); }
  const char* getTargetLanguage() const override { return targetLanguage_.getData(); }

  // The search a dictionary of this input language runs: CJK for Chinese,
  // Japanese and Korean (by primary language), alphabetic otherwise.
  static bool usesCJKSearch(uint16_t inputLanguage);

 private:
  // Appends the result of one hit; nothing for a hit whose base entry has
  // no text start.
  void addResult(const DictionarySearchResult& hit, const StrDescriptor& word,
                 ResultList& results) const;
  StrDescriptor featuresOf(const IndexState& entry) const;

  EBookPDB* book_ = nullptr;
  PalmDatabase* database_ = nullptr;  // owned by the book
  std::unique_ptr<DictionarySearch> search_;
  // Searches move the indexes' current records.
  mutable Index main_;
  mutable Index labels_;
  mutable Index second_;
  mutable Index readings_;
  uint16_t inputLanguage_ = 0;
  uint16_t outputLanguage_ = 0;
  ZTM::Foundation::UString sourceLanguage_;
  ZTM::Foundation::UString targetLanguage_;
};

}  // namespace ReaderInternal
}  // namespace VLX
