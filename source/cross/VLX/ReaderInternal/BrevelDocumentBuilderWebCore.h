// The document builder of version-8 books, the first one the document
// factory asks. It opens the book with the content SDK, fills its
// document information from the SDK's metadata and makes the document.
//
// Error types: 0 success; 2 the file is not a readable version-8 book (no
// book manager, no metadata provider or no book metadata); 4 the document
// could not be made. createDocumentInfo may hand back the information it
// filled so far together with error 2; the caller owns it then.
//
// Stateless; never throws.
#pragma once

#include "VLX/Reader/IBrevelDocumentBuilder.h"
#include "VLX/ReaderInternal/DocumentInfoTavo8.h"

namespace VLX {
namespace ReaderInternal {

class BrevelDocumentBuilderWebCore : public virtual Reader::IBrevelDocumentBuilder,
                                     public FAllocated {
 public:
  Reader::IDocumentInfo* createDocumentInfo(const char* path,
                                            Reader::EDocumentErrorType& error) const override;
  Reader::IBrevelDocument* createBrevelDocument(const char* path,
                                                Reader::EDocumentErrorType& error) const override;
  virtual DocumentInfoTavo8* createDocumentInfoInternal(const char* path,
                                                        Reader::EDocumentErrorType& error) const;

  // Fills the information from the book's metadata in the documented
  // order: the table-of-contents flag and the cover, then the values of
  // the book record. False (those values left at their defaults) when the
  // provider gives no book record.
  static bool fillDocumentInfo(DocumentInfoTavo8& info, Tavo8SDK::IMetadataProvider& metadata);

  // A new builder for the factory's table (null when memory runs out).
  static Reader::IBrevelDocumentBuilder* make();
  // Puts make into the factory's version-8 slot.
  static void install();
};

}  // namespace ReaderInternal
}  // namespace VLX
