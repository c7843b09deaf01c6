/*
 * Serves the fixed-layout indexer from the SDK's book manager. The content provider is fetched by
 * the first getFragment() and kept; getSkeleton() does not fetch it, so a fragment must be asked
 * for before a skeleton. Failures come back as non-zero codes: 2 for this class's own refusals,
 * the SDK's codes passed through unchanged.
 */
#include "VLX/ReaderTavo8/IFixedLayoutContent.h"
#include "tavo8sdk/MetadataProvider.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::ManagedPtr;

int BookManagerFixedLayoutContent::getFragment(ManagedPtr<Tavo8SDK::IFragment>& out,
                                               unsigned int index) {
  if (content_.get() == nullptr) {
    if (manager_.get() == nullptr) return 2;
    ManagedPtr<Tavo8SDK::IContentProvider> provider;
    const int code = manager_->getContentProvider(provider);
    if (code != 0) return code;
    // Kept only after a successful fetch, so a failed one is tried again on the next call.
    content_ = provider;
  }
  // The provider finds fragments by position; the first one holds 0.
  if (index != 0) return 2;
  return content_->getFragment(out, 0);
}

int BookManagerFixedLayoutContent::getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>& out,
                                               unsigned int skeletonId) {
  if (content_.get() == nullptr) return 2;
  return content_->getSkeleton(out, skeletonId);
}

bool BookManagerFixedLayoutContent::hasBigCoverArt() {
  if (manager_.get() == nullptr) return false;
  ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  return manager_->getMetadataProvider(metadata) == 0 && metadata.get() &&
         metadata->hasBigCoverArt();
}

}  // namespace ReaderInternal
}  // namespace VLX
