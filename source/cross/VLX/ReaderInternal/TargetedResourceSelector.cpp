/*
 * Fetches a named resource through a content provider, trying a resource container before the book
 * itself. getTargetedResource takes the container id from getContainerIdForResource, and any
 * non-zero result from that read leads on to the plain read. Whichever read succeeds, its resource
 * is wrapped in a new ContentResource.
 */
#include "VLX/ReaderInternal/TargetedResourceSelector.h"

#include <new>
#include <vector>

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::IResource;
using Tavo8SDK::IResourceContainer;
using Tavo8SDK::ManagedPtr;

TargetedResourceSelector::TargetedResourceSelector() : preferContainer(true) {}

TargetedResourceSelector::TargetedResourceSelector(ManagedPtr<Tavo8SDK::IBookManager> manager,
                                                   bool prefer)
    : bookManager(manager), preferContainer(prefer) {}

TargetedResourceSelector& TargetedResourceSelector::operator=(
    const TargetedResourceSelector& other) {
  bookManager = other.bookManager;
  preferContainer = other.preferContainer;
  return *this;
}

unsigned int TargetedResourceSelector::getContainerIdForResource(const char*) const {
  if (bookManager == nullptr) return 0;
  std::vector<ManagedPtr<IResourceContainer>> containers;
  if (bookManager->getResourceContainersInfo(containers) != 0 || containers.empty()) return 0;
  return containers.back()->getResourceContainerId();
}

ContentResource* TargetedResourceSelector::getTargetedResource(
    const char* name, ManagedPtr<Tavo8SDK::IContentProvider>& contentProvider) const {
  if (contentProvider == nullptr) return nullptr;
  ManagedPtr<IResource> resource;
  // The order of these tests matters: the null check guards the manager call, and the container is
  // read only when the book has containers and they are preferred.
  if (bookManager != nullptr && bookManager->bookContainsResourceContainers() && preferContainer &&
      contentProvider->getResourceFromContainer(resource, name, getContainerIdForResource(name)) ==
          0)
    return new (std::nothrow) ContentResource(resource);
  if (contentProvider->getResource(resource, name) != 0) return nullptr;
  // The non-throwing new makes an allocation failure return null, which callers cannot tell from a
  // missing resource.
  return new (std::nothrow) ContentResource(resource);
}

}  // namespace ReaderInternal
}  // namespace VLX
