// What the page renderer asks of a version-8 fragment loader: the page
// properties of the skeleton that holds the first loaded leaf fragment.
// The version-8 binding implements it over the viewer library.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VLX {
namespace ReaderInternal {

// The skeleton of the first loaded leaf fragment and its page properties
// (texts such as "facing-page-left"); the list is shared, never null, and
// empty when nothing is loaded or the skeleton has no page properties.
struct SkeletonPageMetadata {
  int skeletonId = -1;
  std::shared_ptr<const std::vector<std::string>> properties =
      std::make_shared<const std::vector<std::string>>();
};

class IFragmentLoader {
 public:
  virtual SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf() const = 0;
  virtual ~IFragmentLoader() = default;
};

}  // namespace ReaderInternal
}  // namespace VLX
