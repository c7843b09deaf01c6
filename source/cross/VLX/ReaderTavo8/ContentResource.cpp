/*
 * Takes the resource's content address and length at construction; a null resource leaves the
 * defaults.
 */
#include "VLX/ReaderTavo8/ContentResource.h"

ContentResource::ContentResource(Tavo8SDK::ManagedPtr<Tavo8SDK::IResource>& resource)
    : resource_(resource) {
  if (resource_ == nullptr) return;
  data_ = resource_->getContent();
  length_ = resource_->getContentLength();
}
