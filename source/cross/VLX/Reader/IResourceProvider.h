// What hands out the bytes of a book's resources by name: documents, and
// the viewer library's resource requests.
#pragma once

#include "ZTM/Foundation/IBuffer.h"

namespace VLX {
namespace Reader {

class IResourceProvider {
 public:
  virtual ~IResourceProvider() = default;
  // A new buffer with the named resource's bytes, owned by the caller;
  // null when there is none.
  virtual ZTM::Foundation::IBuffer* createResource(const char* name) const = 0;
};

}  // namespace Reader
}  // namespace VLX
