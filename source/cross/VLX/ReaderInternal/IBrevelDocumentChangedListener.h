// What a version-8 document tells the viewers that registered with it:
// the book's resources changed (a resource container was attached), so
// resources loaded earlier may now come from elsewhere.
//
// The document holds listeners by pointer without owning them; a listener
// deregisters itself before it dies.
#pragma once

namespace VLX {
namespace ReaderInternal {

class IBrevelDocumentChangedListener {
 public:
  virtual void notifyResourcesChanged() = 0;
  virtual ~IBrevelDocumentChangedListener() = default;
};

}  // namespace ReaderInternal
}  // namespace VLX
