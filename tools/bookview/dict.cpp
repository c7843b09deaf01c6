// bookview dict: a word looked up in a version-7 dictionary book, as the
// rendering framework's dictionary lookup finds it.
#include <cstdio>
#include <memory>
#include <string>

#include "RunWithUsage.h"
#include "Subcommands.h"
#include "VLX/ReaderInternal/DictionaryLookup.h"
#include "VLX/ReaderInternal/PositionData.h"

// Opens a dictionary book, prints its two languages, then prints one line for each entry found for
// a word. A wrong argument count returns 2 and a book that does not open returns 1, while a word
// without entries still returns 0 after the languages line.
const char* const kDictUsage =
    "dict FILE WORD   looks WORD (UTF-8) up in a dictionary book: languages SOURCE TARGET, "
    "then result WORD FEATURES FIRST LAST per entry found (FEATURES as \" (label, ...)\", - "
    "when empty; LAST -1 when the entry gives no length)";

namespace {

// Hands back the pointer it was given, not a copy, so the text has to stay alive until it is
// printed.
const char* orDash(const char* text) {
  return text && *text ? text : "-";
}

int dict(int argc, char** argv) {
  if (argc != 3) return 2;
  VLX::ReaderInternal::DictionaryLookup lookup;
  if (!lookup.open(argv[1])) {
    std::fprintf(stderr, "bookview dict: %s: not a version-7 book that opens\n", argv[1]);
    return 1;
  }
  std::printf("languages\t%s\t%s\n", orDash(lookup.getSourceLanguage()),
              orDash(lookup.getTargetLanguage()));
  // Declared after lookup, so the results are freed before the lookup that made them.
  std::unique_ptr<ZTM::Foundation::IArray<VLX::Reader::IDictionaryResult>> results(
      lookup.createLookupResults(argv[2]));
  // A null result list is treated like an empty one.
  for (unsigned long i = 0; results && i < results->getCount(); ++i) {
    const VLX::Reader::IDictionaryResult& r = results->getItem(i);
    std::printf("result\t%s\t%s\t%lld\t%lld\n", orDash(r.getDictionaryWord()),
                orDash(r.getGrammaticalFeatures()), r.getFirstPositionId().getData().getInt64(),
                r.getLastPositionId().getData().getInt64());
  }
  return 0;
}

}  // namespace

int bookview_dict(int argc, char** argv) {
  return bookview::runWithUsage(dict, kDictUsage, argc, argv);
}
