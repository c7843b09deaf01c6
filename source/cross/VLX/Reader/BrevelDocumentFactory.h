// Opens a book by asking its builders in order and keeping the first
// result.
//
// The three built-in builders (version 8, version 7, page image) belong to
// the document bindings, which lie above the framework: each binding puts
// its builder's maker into its slot of the built-in table when it is
// loaded. A factory makes one builder per filled slot, in slot order,
// skipping empty slots; builders added later come after them.
#pragma once

#include <vector>

#include "VLX/Reader/IBrevelDocumentBuilder.h"

namespace VLX {
namespace Reader {

class BrevelDocumentFactory {
 public:
  enum EBuiltInBuilder { kBuilderVersion8 = 0, kBuilderVersion7 = 1, kBuilderPageImage = 2 };
  static constexpr int kBuiltInBuilderCount = 3;
  using BuilderMaker = IBrevelDocumentBuilder* (*)();

  // Fills (or, with null, empties) a slot of the built-in table.
  static void setBuiltInBuilder(EBuiltInBuilder slot, BuilderMaker maker);
  static BuilderMaker getBuiltInBuilder(EBuiltInBuilder slot);

  BrevelDocumentFactory();
  BrevelDocumentFactory(const BrevelDocumentFactory&) = delete;
  BrevelDocumentFactory& operator=(const BrevelDocumentFactory&) = delete;
  // Deletes the builders in list order.
  virtual ~BrevelDocumentFactory();

  // Appends a builder, which the factory owns from then on; null is ignored.
  void addBrevelDocumentBuilder(const IBrevelDocumentBuilder* builder);

  // The first builder's document; null with the last builder's error when
  // none made one.
  IBrevelDocument* createBrevelDocument(const char* path, EDocumentErrorType& error) const;
  IDocumentInfo* createDocumentInfo(const char* path, EDocumentErrorType& error) const;

 private:
  std::vector<const IBrevelDocumentBuilder*> builders_;
};

}  // namespace Reader
}  // namespace VLX
