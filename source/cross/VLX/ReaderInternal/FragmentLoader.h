// The version-8 fragment loader: keeps a viewer's document filled with a
// contiguous run of fragments of one top-level skeleton, with the
// skeletons above them, read through the content SDK and written through
// the viewer's DOM updater.
//
// The loaded content is a tree of NodeInfo: the root is a top-level
// skeleton, sub-skeletons sit under their parent skeleton, fragments are
// the leaves. Invariants between public calls:
//  - read from left to right, the leaves are the loaded fragments in book
//    order, each the next fragment of the one before;
//  - every skeleton node holds at least one leaf below it (a trim never
//    removes the last loaded fragment);
//  - the document holds exactly the markup of the tree's nodes, each
//    node's range taking out its own markup (a failed insertion leaves
//    nodes without a range).
//
// Failure: content SDK errors are logged at the error level of the
// framework's global logger and answered by the boolean results.
// Ownership: the loader owns its DOM updater, its tree with the ranges and
// its resource provider; the selector must outlive it. Destroying the
// loader leaves the markup in the document. Thread safety: none; a loader
// is used on its viewer's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VLX/ReaderInternal/ContentResourceProvider.h"
#include "VLX/ReaderInternal/IDOMUpdater.h"
#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "tavo8sdk/ContentProvider.h"

namespace VLX {
namespace ReaderInternal {

class TargetedResourceSelector;

// The 90-byte markup that stands in for a fragment holding only white
// space, so that its position still has a node in the document.
extern const char kWhiteSpacePlaceholder[];

// True for tab, line feed, vertical tab, form feed, carriage return and
// space.
bool isASCIISpace(unsigned char c);
// True when the fragment's content is empty or only such bytes.
bool isEmptyFragment(const Tavo8SDK::IFragment& fragment);

// One node of the loaded tree. Members are declared so that destruction
// runs children first, then the range (which leaves its markup in the
// document), then the SDK references.
struct NodeInfo {
  enum Type { kFragment = 0, kSkeleton = 1 };

  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment;  // fragment nodes only
  Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton> skeleton;  // skeleton nodes only
  int type = kFragment;
  std::unique_ptr<IDOMRange> domRange;  // null until inserted
  std::vector<std::unique_ptr<NodeInfo>> children;

  static std::unique_ptr<NodeInfo> forFragment(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> f);
  static std::unique_ptr<NodeInfo> forSkeleton(Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton> s);

  // The fragment's position, the skeleton's id.
  int64_t id() const;
  bool hasSameAttributes(const NodeInfo& other) const {
    return type == other.type && id() == other.id();
  }
  bool isLeaf() const { return children.empty(); }
  // The first and last leaf below the node (the node itself for a leaf).
  NodeInfo* firstFragment();
  NodeInfo* lastFragment();
  // The node whose first child is the first leaf; the node itself when it
  // has no children.
  NodeInfo* getParentSkeletonFromFirstLeaf();
  // Down the first (last) children while they are skeleton nodes: the
  // first whose skeleton id is id, or null.
  NodeInfo* findSkeletonInFirstBranch(uint32_t id);
  NodeInfo* findSkeletonInLastBranch(uint32_t id);
  // A deep copy whose ranges are copies of these ranges.
  std::unique_ptr<NodeInfo> copy() const;
  // Takes over other's range, dropping its own.
  void copyDOMRangeFrom(NodeInfo& other) { domRange = std::move(other.domRange); }
};

class FragmentLoader : public IFragmentLoader {
 public:
  // Takes ownership of updater; nothing is loaded.
  FragmentLoader(IDOMUpdater* updater, Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider>& content,
                 const TargetedResourceSelector& selector);
  ~FragmentLoader() override;
  FragmentLoader(const FragmentLoader&) = delete;
  FragmentLoader& operator=(const FragmentLoader&) = delete;

  bool loadFragment(int64_t position, EDomChange& change) override;
  int64_t getPreviousPosition() override;
  int64_t getNextPosition() override;
  int64_t getFirstLoadedPosition() override;
  int64_t getLastLoadedPosition() override;
  bool firstLoadedFragmentIsFirstOfSkeleton() override;
  bool hasNextFragment() override;
  bool hasPreviousFragment() override;
  // Both answer whether the document changed.
  bool removeFragmentsFront(int64_t position, EDomChange& change) override;
  bool removeFragmentsBack(int64_t position, EDomChange& change) override;
  bool addFragmentFront(EDomChange& change) override;
  bool addFragmentBack(EDomChange& change) override;
  bool reloadResources() override;
  const Reader::IResourceProvider* getResourceProvider() const override {
    return resourceProvider.get();
  }
  SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf() const override;
  bool synchronizeLoader(IFragmentLoader& other, EDomChange& change) override;
  bool loadAllFragmentsForSkeleton(ELoadingDirection direction) override;
  bool operator==(const IFragmentLoader& other) const override;
  bool operator!=(const IFragmentLoader& other) const override { return !(*this == other); }

  // The top-level skeleton's id; -1 when nothing is loaded.
  int64_t rootId() const { return root ? root->id() : -1; }

 private:
  using Branch = std::vector<std::unique_ptr<NodeInfo>>;  // top down, fragment last

  bool insertNode(NodeInfo& node);
  bool insertOwnMarkup(NodeInfo& node);
  bool fillBranch(uint32_t skeletonId, Branch& branch, NodeInfo*& found, bool lastBranch);
  // Attaches branch as the last (back) or first child of parent, each
  // further node below the one before (the top as the root when parent is
  // null), and answers its top node.
  NodeInfo* insertBranch(NodeInfo* parent, Branch& branch, bool back);
  bool addFragment(bool back, EDomChange& change);
  bool removeFragments(int64_t position, bool front, EDomChange& change);
  // The fragment leaves at both ends; null when nothing is loaded.
  const NodeInfo* firstLeaf() const;
  const NodeInfo* lastLeaf() const;
  bool isLoaded(int64_t position) const;
  // Takes the loaded document out and forgets the tree.
  void dropTree();

  std::unique_ptr<IDOMUpdater> domUpdater;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider;
  std::unique_ptr<NodeInfo> root;
  std::unique_ptr<ContentResourceProvider> resourceProvider;
};

}  // namespace ReaderInternal
}  // namespace VLX
