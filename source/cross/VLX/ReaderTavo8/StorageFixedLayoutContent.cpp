/*
 * Serves the fixed-layout indexer straight from the book's storage, without a content provider.
 * Fragments and skeletons come from the SDK's getInstance() calls, whose codes are passed through,
 * and `out` is set only on code 0.
 */
#include "VLX/ReaderTavo8/IFixedLayoutContent.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::ManagedPtr;

int StorageFixedLayoutContent::getFragment(ManagedPtr<Tavo8SDK::IFragment>& out,
                                           unsigned int index) {
  // Only the book's first fragment is reached by index; the rest by walking.
  if (index != 0) return 2;
  // getInstance() fills a pointer to the concrete class, so a local receives it before it is
  // handed on as the interface.
  ManagedPtr<Tavo8SDK::Fragment> fragment;
  const int code = Tavo8SDK::Fragment::getInstance(fragment, storage_, uint32_t{0});
  if (code == 0) out = fragment.get();
  return code;
}

int StorageFixedLayoutContent::getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>& out,
                                           unsigned int skeletonId) {
  ManagedPtr<Tavo8SDK::Skeleton> skeleton;
  const int code = Tavo8SDK::Skeleton::getInstance(skeleton, storage_, skeletonId);
  if (code == 0) out = skeleton.get();
  return code;
}

bool StorageFixedLayoutContent::hasBigCoverArt() {
  Tavo8SDK::CoverImageMetaData cover;
  // Index 0xFFFFFFFF counts as no cover; every other value, 0 included, counts as one.
  return storage_.get() && storage_->getCoverImageMetaData(cover) == 0 &&
         cover.coverIndex != 0xFFFFFFFFu;
}

}  // namespace ReaderInternal
}  // namespace VLX
