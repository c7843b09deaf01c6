// One piece of markup that a DOM updater put into a document. Destroying a
// range does not remove its nodes.
#pragma once

namespace VLX {
namespace ReaderInternal {

class IDOMRange {
 public:
  // True when the piece's nodes were deleted.
  virtual bool removeHTMLContent() = 0;
  // A new range over the same piece, owned by the caller.
  virtual IDOMRange* copy() = 0;
  virtual ~IDOMRange() = default;
};

}  // namespace ReaderInternal
}  // namespace VLX
