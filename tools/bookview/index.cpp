// bookview index: a book opened through the document factory indexed at
// once or progressively with its document's indexer (the generic one for
// a kind without its own), each step printed, and the page-index file
// written.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RunWithUsage.h"
#include "SettingsArgs.h"
#include "Subcommands.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/IDocumentIndexer.h"
#include "VLX/ReaderInternal/DocumentIndexer.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "support/fixturekind/FixtureDocument.h"

const char* const kIndexUsage =
    "index [-progressive] FILE OUT [NAME=VALUE...]   indexes the book with the settings: step N "
    "STARTS LAST COMPLETE per step (STARTS the page starts it added, comma-separated, or -; one "
    "step without -progressive), then writes the page-index file OUT";

namespace {

using VLX::Reader::IDocumentIndex;

int fail(const char* file, const std::string& what) {
  std::fprintf(stderr, "bookview index: %s: %s\n", file, what.c_str());
  return 1;
}

// Prints the page starts from page `from` (1-based) on and the state.
void printStep(int step, const IDocumentIndex& index, int from) {
  std::string starts;
  for (int page = from; page <= index.getPageCount(); ++page) {
    VLX::Reader::Position start;
    if (!index.getPositionFromPage(page, start)) continue;
    if (!starts.empty()) starts += ',';
    starts += std::to_string(start.getData().getInt64());
  }
  std::printf("step\t%d\t%s\t%lld\t%d\n", step, starts.empty() ? "-" : starts.c_str(),
              index.getLastLoadedPosition().getData().getInt64(), index.isCompleteIndex() ? 1 : 0);
}

int indexBook(int argc, char** argv) {
  int at = 1;
  const bool progressive = argc > 1 && !std::strcmp(argv[1], "-progressive");
  if (progressive) ++at;
  if (argc < at + 2) return 2;
  const char* file = argv[at];
  const char* out = argv[at + 1];
  VLX::Reader::RenderingSettings settings;
  for (int i = at + 2; i < argc; ++i) {
    std::string error;
    if (!bookview::applySetting(settings, argv[i], error)) return fail(argv[i], error);
  }
  // The bindings linked in fill the factory's built-in slots; the fixture
  // kind of the tests comes after them.
  VLX::Reader::BrevelDocumentFactory factory;
  factory.addBrevelDocumentBuilder(new fixturekind::FixtureBuilder());
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  std::unique_ptr<VLX::Reader::IBrevelDocument> book(factory.createBrevelDocument(file, error));
  if (!book) return fail(file, "no document kind opens it (error " + std::to_string(error) + ")");
  std::unique_ptr<VLX::Reader::IDocumentIndexer> indexer(book->createIndexer());
  if (!indexer) indexer = std::make_unique<VLX::ReaderInternal::DocumentIndexer>(*book);

  std::unique_ptr<IDocumentIndex> index;
  if (!progressive) {
    index.reset(indexer->createIndex(settings, nullptr));
    if (!index) return fail(file, "cannot be indexed");
    printStep(1, *index, 1);
  } else {
    index.reset(indexer->createProgressiveIndex(settings));
    if (!index) return fail(file, "cannot be indexed");
    // A step that adds nothing and completes nothing would repeat forever.
    for (int step = 1; !index->isCompleteIndex(); ++step) {
      const int before = index->getPageCount();
      if (!indexer->updateProgressiveIndex(*index)) return fail(file, "an update was refused");
      printStep(step, *index, before + 1);
      if (index->getPageCount() == before && !index->isCompleteIndex())
        return fail(file, "indexing makes no progress");
    }
  }
  if (!index->serialize(out)) return fail(out, "cannot be written");
  return 0;
}

}  // namespace

int bookview_index(int argc, char** argv) {
  return bookview::runWithUsage(indexBook, kIndexUsage, argc, argv);
}
