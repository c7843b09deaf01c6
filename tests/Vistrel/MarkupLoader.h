// A fragment loader over one document of given markup, for tests that need
// particular content (tables, regions, lists) in a reader view: loading any
// position writes the markup once as the whole document, so byte locations
// are offsets into the markup. The window it reports (first loaded, next position) can be set to
// stand for a book whose other fragments are elsewhere.
#pragma once

#include <memory>
#include <string>

#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"

namespace vistrel_test {

class MarkupLoader : public VLX::ReaderInternal::IFragmentLoader {
 public:
  MarkupLoader(WebCoreDOMUpdater* updater, std::string markup)
      : updater_(updater), markup_(std::move(markup)) {}

  bool loadFragment(int64_t, VLX::ReaderInternal::EDomChange& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    if (range_) return true;
    range_.reset(updater_->insertHTMLContent(markup_.data(), markup_.size(), "/",
                                             VLX::ReaderInternal::IDOMUpdater::InsertAsChild, 0));
    change = VLX::ReaderInternal::kDomSkeletonReplaced;
    return range_ != nullptr;
  }
  int64_t getFirstLoadedPosition() override { return first_; }
  int64_t getLastLoadedPosition() override { return static_cast<int64_t>(markup_.size()); }
  int64_t getNextPosition() override { return next_; }
  bool hasNextFragment() override { return next_ >= 0; }
  bool firstLoadedFragmentIsFirstOfSkeleton() override { return true; }
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override {
    return {};
  }

  // The window the loader reports from now on (next < 0: no next fragment).
  void setWindow(int64_t first, int64_t next) {
    first_ = first;
    next_ = next;
  }

 private:
  std::unique_ptr<WebCoreDOMUpdater> updater_;
  std::string markup_;
  int64_t first_ = 0;
  int64_t next_ = -1;
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> range_;
};

// A reader view of width x height showing markup through a MarkupLoader.
struct MarkupView {
  ReaderView view;
  MarkupLoader* loader = nullptr;
  MarkupView(const std::string& markup, int width = 300, int height = 400, int columns = 1,
             int gap = 0, bool fixed = false, float scale = 1) {
    WebCoreRenderingSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fontSize = 16;
    settings.columnCount = columns;
    settings.spaceBetweenColumns = gap;
    settings.scale = scale;
    view.init(settings, fixed, "en");
    loader = new MarkupLoader(view.createDOMUpdater(), markup);
    view.setFragmentLoader(loader);
  }
};

}  // namespace vistrel_test
