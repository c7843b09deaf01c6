// A resource of a version-8 book, as the content SDK hands it out, seen as
// a framework byte buffer without copying: the buffer holds a reference to
// the resource, so the bytes stay valid while it lives.
#pragma once

#include "ZTM/Foundation/IBuffer.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/Resource.h"

class ContentResource : public virtual ZTM::Foundation::IBuffer {
 public:
  // Reads the content address and length once; null gives none and 0.
  explicit ContentResource(Tavo8SDK::ManagedPtr<Tavo8SDK::IResource>& resource);
  ContentResource(const ContentResource&) = delete;
  ContentResource& operator=(const ContentResource&) = delete;
  ~ContentResource() override = default;

  const unsigned char* getData() const override { return data_; }
  unsigned long getLength() const override { return length_; }

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource_;
  const unsigned char* data_ = nullptr;
  unsigned int length_ = 0;
};
