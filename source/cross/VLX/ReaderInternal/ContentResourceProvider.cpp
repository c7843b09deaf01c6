/*
 * Passes a resource name on to the selector, and answers null without asking it when the provider,
 * selector or name is null.
 */
#include "VLX/ReaderInternal/ContentResourceProvider.h"

#include "VLX/ReaderInternal/TargetedResourceSelector.h"

namespace VLX {
namespace ReaderInternal {

ZTM::Foundation::IBuffer* ContentResourceProvider::createResource(const char* name) const {
  if (contentProvider == nullptr || !selector || !name) return nullptr;
  return selector->getTargetedResource(name, contentProvider);
}

}  // namespace ReaderInternal
}  // namespace VLX
