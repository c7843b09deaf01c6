// The viewer library's source of a version-8 book's resources (images,
// fonts, style sheets): each name, a "brevel:" URI as the viewer received
// it, is read where the resource selector says.
//
// Ownership: keeps a reference to the content provider; the selector is
// not owned and must outlive the provider. Thread safety: none.
#pragma once

#include "VLX/Reader/IResourceProvider.h"
#include "tavo8sdk/ContentProvider.h"

namespace VLX {
namespace ReaderInternal {

class TargetedResourceSelector;

class ContentResourceProvider : public Reader::IResourceProvider {
 public:
  ContentResourceProvider(Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider>& content,
                          const TargetedResourceSelector& selector)
      : contentProvider(content), selector(&selector) {}

  // A new buffer over the resource, owned by the caller; null without a
  // content provider or when the book has no such resource.
  ZTM::Foundation::IBuffer* createResource(const char* name) const override;

 private:
  mutable Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider;
  const TargetedResourceSelector* selector;
};

}  // namespace ReaderInternal
}  // namespace VLX
