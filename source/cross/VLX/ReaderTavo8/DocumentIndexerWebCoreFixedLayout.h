// The indexer of fixed-layout version-8 books: nothing is laid out; every
// skeleton is one page (a pair in two-column display when its page
// properties ask for facing pages or a spread), found by walking the
// book's fragments. Up to 20 fragment steps per progressive update.
#pragma once

#include <memory>

#include "VLX/Reader/IBrevelDocument.h"
#include "VLX/Reader/IDocumentIndexer.h"
#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderTavo8/IFixedLayoutContent.h"

namespace VLX {
namespace ReaderInternal {

class DocumentIndexerWebCoreFixedLayout : public virtual Reader::IDocumentIndexer {
 public:
  static constexpr int kStepsPerUpdate = 20;

  // The document is borrowed; the content is the indexer's.
  DocumentIndexerWebCoreFixedLayout(const Reader::IBrevelDocument& document,
                                    std::unique_ptr<IFixedLayoutContent> content)
      : document_(document), content_(std::move(content)) {}
  // Over the book's manager (the version-8 document's).
  DocumentIndexerWebCoreFixedLayout(const Reader::IBrevelDocument& document,
                                    Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager)
      : DocumentIndexerWebCoreFixedLayout(
            document, std::make_unique<BookManagerFixedLayoutContent>(manager)) {}

  Reader::IDocumentIndex* createIndex(const Reader::IRenderingSettings& settings,
                                      const Reader::IDocumentIndexerListener* listener) override;
  Reader::IDocumentIndex* createProgressiveIndex(
      const Reader::IRenderingSettings& settings) override;
  bool updateProgressiveIndex(Reader::IDocumentIndex& index) override;

  // Whether `current` begins a page; `next` receives the fragment to go on
  // from, with the end-of-book and has-next flags (both cleared by the
  // caller). A skeleton that cannot be read counts as having no page
  // properties.
  static bool determineFragmentPosition(IFixedLayoutContent& content,
                                        const Reader::IDocumentInfo& info,
                                        const Reader::IRenderingSettings& settings,
                                        Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& current,
                                        Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& next,
                                        bool& endOfBook, bool& hasNext);

 private:
  // One round: records the current fragment's position when it begins a
  // page and moves on; true when the book ended.
  bool round(const Reader::IRenderingSettings& settings,
             Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& current, PositionList& starts,
             const Reader::IDocumentIndexerListener* listener);
  // Position 0 first when the book has a big cover and its first fragment
  // begins elsewhere.
  void addCoverStart(const Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& first, PositionList& starts);

  const Reader::IBrevelDocument& document_;
  std::unique_ptr<IFixedLayoutContent> content_;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> current_;  // during progressive indexing
  DocumentIndex* progressive_ = nullptr;               // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
