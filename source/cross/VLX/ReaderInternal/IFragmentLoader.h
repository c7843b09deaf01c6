// How a viewer is fed book markup: a window of fragments of one skeleton at
// a time, written into the viewer's document through its DOM updater. The
// viewer owns the loader it is given and deletes it through the virtual
// destructor. The page renderer also asks it for the page properties of the
// skeleton that holds the first loaded leaf fragment.
//
// Every operation has a neutral answer (nothing loaded, no change, no
// provider), so a loader overrides only what it serves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VLX {
namespace Reader {
class IResourceProvider;
}
namespace ReaderInternal {

// The skeleton of the first loaded leaf fragment and its page properties
// (texts such as "facing-page-left"); the list is shared, never null, and
// empty when nothing is loaded or the skeleton has no page properties.
struct SkeletonPageMetadata {
  int skeletonId = -1;
  std::shared_ptr<const std::vector<std::string>> properties =
      std::make_shared<const std::vector<std::string>>();
};

// How far a load changed the document.
enum EDomChange {
  kDomNoChange = 0,          // nothing changed
  kDomFragmentsChanged = 1,  // fragments of the loaded skeleton came or went
  kDomSkeletonReplaced = 2,  // another skeleton replaced the whole document
};

enum ELoadingDirection {
  kLoadTowardsEnd = 1,
  kLoadTowardsStart = 2,
  kLoadBothWays = 3,
};

class IFragmentLoader {
 public:
  // Loads the fragment holding position (and its skeleton when needed).
  virtual bool loadFragment(int64_t position, EDomChange& change) {
    (void)position;
    change = kDomNoChange;
    return false;
  }
  virtual int64_t getPreviousPosition() { return -1; }
  virtual int64_t getNextPosition() { return -1; }
  virtual int64_t getFirstLoadedPosition() { return -1; }
  virtual int64_t getLastLoadedPosition() { return -1; }
  virtual bool firstLoadedFragmentIsFirstOfSkeleton() { return false; }
  virtual bool hasNextFragment() { return false; }
  virtual bool hasPreviousFragment() { return false; }
  // Drop the loaded fragments wholly before (front) or after (back) position.
  virtual bool removeFragmentsFront(int64_t position, EDomChange& change) {
    (void)position;
    change = kDomNoChange;
    return false;
  }
  virtual bool removeFragmentsBack(int64_t position, EDomChange& change) {
    (void)position;
    change = kDomNoChange;
    return false;
  }
  // Load one more fragment before the first or after the last loaded one.
  virtual bool addFragmentFront(EDomChange& change) {
    change = kDomNoChange;
    return false;
  }
  virtual bool addFragmentBack(EDomChange& change) {
    change = kDomNoChange;
    return false;
  }
  virtual bool reloadResources() { return false; }
  // The source of the loaded markup's resources, not owned; may be null.
  virtual const Reader::IResourceProvider* getResourceProvider() const { return nullptr; }
  virtual SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf() const = 0;
  // Loads what other has loaded.
  virtual bool synchronizeLoader(IFragmentLoader& other, EDomChange& change) {
    (void)other;
    change = kDomNoChange;
    return false;
  }
  virtual bool loadAllFragmentsForSkeleton(ELoadingDirection direction) {
    (void)direction;
    return false;
  }
  virtual bool operator==(const IFragmentLoader& other) const { return this == &other; }
  virtual bool operator!=(const IFragmentLoader& other) const { return !(*this == other); }
  virtual ~IFragmentLoader() = default;
};

}  // namespace ReaderInternal
}  // namespace VLX
