// Recognises the books of one kind and creates their information and
// documents. A builder always sets the error: kDocumentErrorNone with a
// result, or another value with null (a book of another kind gives
// kDocumentErrorCannotOpen). It deletes what it made on the way to a
// failure and never throws.
#pragma once

#include "VLX/Reader/IBrevelDocument.h"

namespace VLX {
namespace Reader {

class IBrevelDocumentBuilder {
 public:
  virtual IDocumentInfo* createDocumentInfo(const char* path, EDocumentErrorType& error) const = 0;
  virtual IBrevelDocument* createBrevelDocument(const char* path,
                                                EDocumentErrorType& error) const = 0;
  virtual ~IBrevelDocumentBuilder() = default;
};

}  // namespace Reader
}  // namespace VLX
