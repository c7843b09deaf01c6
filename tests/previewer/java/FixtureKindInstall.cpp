// The test variant of the rendering library also opens fixture books: the
// fixture kind takes the page-image slot of the document factory when the
// library is loaded.
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "support/fixturekind/FixtureDocument.h"

namespace {

VLX::Reader::IBrevelDocumentBuilder* makeFixtureKindBuilder() {
  return new fixturekind::FixtureBuilder();
}

[[maybe_unused]] const bool kFixtureKindInstalled = [] {
  VLX::Reader::BrevelDocumentFactory::setBuiltInBuilder(
      VLX::Reader::BrevelDocumentFactory::kBuilderPageImage, makeFixtureKindBuilder);
  return true;
}();

}  // namespace
