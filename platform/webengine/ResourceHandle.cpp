/*
 * Starts a load by handing a new handle to the one hook shared by the process.
 */
#include "platform/webengine/ResourceHandle.h"

namespace WebCore {

RefPtr<ResourceHandle> ResourceHandle::create(const ResourceRequest& request,
                                              ResourceHandleClient* client) {
  // The RefPtr holds the handle before the hook sees it, since its count starts at zero.
  RefPtr<ResourceHandle> handle(new ResourceHandle(request, client));
  if (ParseCustomUrlFunction hook = ResourceHandleManager::sharedInstance()->parseCustomUrl())
    handle->answered_ = hook(handle.get());
  return handle;
}

ResourceHandleManager* ResourceHandleManager::sharedInstance() {
  static ResourceHandleManager manager;
  return &manager;
}

}  // namespace WebCore
