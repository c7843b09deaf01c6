// Chooses where a version-8 book's resource is read from: the last
// resource container attached to the book, which holds higher-fidelity
// copies of its images, or the book itself. A small value, copied by
// assignment (the book manager reference is shared).
//
// Failure: SDK errors give a null result; a failed container read falls
// back to the book silently. Thread safety: none.
#pragma once

#include <cstdint>

#include "VLX/ReaderTavo8/ContentResource.h"
#include "tavo8sdk/BookManager.h"

namespace VLX {
namespace ReaderInternal {

class TargetedResourceSelector {
 public:
  // No book manager; containers preferred.
  TargetedResourceSelector();
  TargetedResourceSelector(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                           bool preferContainer);
  TargetedResourceSelector(const TargetedResourceSelector& other) = default;
  TargetedResourceSelector& operator=(const TargetedResourceSelector& other);

  void setPreferContainer(bool prefer) { preferContainer = prefer; }
  void setBookmanager(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager) {
    bookManager = manager;
  }
  bool isContainerPreferred() const { return preferContainer; }

  // The id of the last attached container; 0 without a book manager or
  // containers. The name takes no part in the choice.
  unsigned int getContainerIdForResource(const char* name) const;
  // A new buffer over the named resource (a "brevel:" URI), owned by the
  // caller; null when the provider is empty or neither place has it.
  ContentResource* getTargetedResource(
      const char* name, Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider>& contentProvider) const;

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager;
  bool preferContainer;
};

}  // namespace ReaderInternal
}  // namespace VLX
