// A fragment loader over a version-8 book read through the content SDK, for
// driving a reader view with real book markup in tests and tools. It keeps
// a run of consecutive fragments of one top-level skeleton in the view's
// document, grows or shrinks it one fragment at either end, and reports
// every change as it happened: 0 nothing, 1 fragments came or went, 2 a new
// skeleton replaced the document. Book resources ("brevel:" names) are
// read from the book itself.
//
// Positions are the SDK's unsigned 32-bit byte positions, carried as int64;
// -1 means none. A fragment whose skeleton sits inside another skeleton is
// not loaded (the load fails): the books tomeforge writes have none.
//
// Ownership: the loader owns its DOM updater and the ranges it inserted;
// the view that is given the loader owns the loader. Destroying the loader
// leaves the document's markup in place. Engine thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "VLX/Reader/IResourceProvider.h"
#include "VLX/ReaderInternal/IDOMRange.h"
#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "tavo8sdk/ContentProvider.h"

class WebCoreDOMUpdater;

namespace vistrel_test {

// The book's resources by their "brevel:" names.
class SdkResourceProvider : public VLX::Reader::IResourceProvider {
 public:
  explicit SdkResourceProvider(Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content)
      : content_(std::move(content)) {}
  ZTM::Foundation::IBuffer* createResource(const char* name) const override;

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content_;
};

class SdkFragmentLoader : public VLX::ReaderInternal::IFragmentLoader {
 public:
  using Change = VLX::ReaderInternal::EDomChange;

  // Opens the version-8 book at path; false with the reason in error.
  static bool openBook(const char* path, Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider>& out,
                       std::string& error);

  // Takes ownership of updater (made by the view that gets this loader).
  SdkFragmentLoader(WebCoreDOMUpdater* updater,
                    Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content);
  ~SdkFragmentLoader() override;
  SdkFragmentLoader(const SdkFragmentLoader&) = delete;
  SdkFragmentLoader& operator=(const SdkFragmentLoader&) = delete;

  // Brings in the fragment holding position: nothing when it is loaded
  // already; added at the end it continues, else the run is replaced by it
  // (1); from another skeleton, the skeleton and the fragment (2).
  bool loadFragment(int64_t position, Change& change) override;
  // The last position of the fragment before the run, the first of the one
  // after it; -1 when there is none, 0 when nothing is loaded.
  int64_t getPreviousPosition() override;
  int64_t getNextPosition() override;
  // The run's first position and its last (start + length - 1); -1 when
  // nothing is loaded.
  int64_t getFirstLoadedPosition() override;
  int64_t getLastLoadedPosition() override;
  bool firstLoadedFragmentIsFirstOfSkeleton() override;
  bool hasNextFragment() override;
  bool hasPreviousFragment() override;
  // Drops the fragments that end at or before position (front) or start at
  // or after it (back); the last loaded fragment always stays.
  bool removeFragmentsFront(int64_t position, Change& change) override;
  bool removeFragmentsBack(int64_t position, Change& change) override;
  // One more fragment of the loaded skeleton at that end; nothing (0) at
  // the skeleton's bounds.
  bool addFragmentFront(Change& change) override;
  bool addFragmentBack(Change& change) override;
  bool loadAllFragmentsForSkeleton(VLX::ReaderInternal::ELoadingDirection direction) override;
  // Takes the markup out and inserts the skeleton and the run again.
  bool reloadResources() override;
  const VLX::Reader::IResourceProvider* getResourceProvider() const override { return &resources_; }
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override;
  // Loads other's run when other is an SdkFragmentLoader holding one.
  bool synchronizeLoader(IFragmentLoader& other, Change& change) override;
  // Equal when both hold the same first and last positions.
  bool operator==(const IFragmentLoader& other) const override;

  // The loaded skeleton's id, or -1; the number of loaded fragments.
  int64_t loadedSkeleton() const { return skeleton_ != nullptr ? skeleton_->id() : -1; }
  size_t loadedCount() const { return run_.size(); }

 private:
  struct Loaded {
    Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment;
    std::unique_ptr<VLX::ReaderInternal::IDOMRange> range;
  };

  // The fragment's markup at its skeleton link; false when refused.
  bool insert(Loaded& piece);
  bool insertSkeleton();
  // Takes every fragment's markup out and forgets the run.
  void clearRun();
  // Starts over with fragment as the whole run of its (top-level) skeleton.
  bool replaceDocument(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& fragment, Change& change);
  // The neighbour of the run's first (last) fragment; empty when none.
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> neighbour(bool next);
  bool addAt(bool back, Change& change);
  bool ownSkeleton(Tavo8SDK::IFragment& fragment) const;

  std::unique_ptr<WebCoreDOMUpdater> updater_;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content_;
  SdkResourceProvider resources_;
  Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton> skeleton_;  // empty: nothing loaded
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> skeletonRange_;
  std::deque<Loaded> run_;  // book order, consecutive
};

}  // namespace vistrel_test
