// What the fixed-layout indexer reads of a version-8 book: its fragments
// and skeletons (the book manager's content provider) and whether it has
// a big cover image (its metadata provider).
#pragma once

#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ContentProvider.h"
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

// The same over the content SDK's book manager: its content provider
// (taken once, on the first fragment asked for) and its metadata provider.
class BookManagerFixedLayoutContent : public IFixedLayoutContent {
 public:
  explicit BookManagerFixedLayoutContent(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager)
      : manager_(manager) {}
  int getFragment(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& out, unsigned int index) override;
  int getSkeleton(Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton>& out, unsigned int skeletonId) override;
  bool hasBigCoverArt() override;

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager_;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content_;
};

}  // namespace ReaderInternal
}  // namespace VLX
