// Writes book markup into a viewer's document: a skeleton (target "/")
// becomes the whole document, a fragment goes inside or after the node an
// XPath expression names.
#pragma once

#include <cstdint>

#include "VLX/ReaderInternal/IDOMRange.h"

namespace VLX {
namespace ReaderInternal {

class IDOMUpdater {
 public:
  enum EInsertionType {
    InsertAsChild = 0,    // inside the target (skeleton link type "P")
    InsertAsSibling = 1,  // after the target (link type "S")
  };
  // html need not be terminated; length is its byte count. The result is a
  // new range owned by the caller, or null.
  virtual IDOMRange* insertHTMLContent(const char* html, unsigned long length, const char* xpath,
                                       EInsertionType type, int64_t position) = 0;
  virtual ~IDOMUpdater() = default;
};

}  // namespace ReaderInternal
}  // namespace VLX
