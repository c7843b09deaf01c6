// What the fixed-layout indexer reads of a version-8 book: its fragments
// and skeletons (the book manager's content provider) and whether it has
// a big cover image (its metadata provider).
#pragma once

#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/Skeleton.h"

namespace VLX {
namespace ReaderInternal {

class IFixedLayoutContent {
 public:
  virtual ~IFixedLayoutContent() = default;
  // 0 with the fragment of that index (0 the book's first); another code,
  // `out` unchanged, otherwise.
  virtual int getFragment(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& out, unsigned int index) = 0;
  virtual int getSkeleton(Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton>& out,
                          unsigned int skeletonId) = 0;
  virtual bool hasBigCoverArt() = 0;
};

// The same over a book storage of the content SDK, whose content lookup is
// initialised (TavoFile::initializeContentLookup): the first fragment is
// the one at position 0; the cover is a big one when the book names a
// cover image.
class StorageFixedLayoutContent : public IFixedLayoutContent {
 public:
  explicit StorageFixedLayoutContent(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookStorage> storage)
      : storage_(storage) {}
  int getFragment(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& out, unsigned int index) override;
  int getSkeleton(Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton>& out, unsigned int skeletonId) override;
  bool hasBigCoverArt() override;

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookStorage> storage_;
};

}  // namespace ReaderInternal
}  // namespace VLX
