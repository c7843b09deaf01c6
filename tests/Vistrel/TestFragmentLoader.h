// A fragment loader over a table of skeletons, each a list of fragments of
// paragraphs, for driving a reader view without a book: fragment f of
// skeleton s starts at byte location 10000 s + 1000 f. It keeps a window of
// consecutive fragments of one skeleton and reports changes honestly.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "Vistrel/WebCoreDOMUpdater.h"

namespace vistrel_test {

// Stands in for a book's loader with made-up paragraphs. The loaded window is first_ to last_ of
// skeleton_, and ranges_ holds one range for each fragment in it, in the same order; every
// operation has to move the indexes and the deque together. loadFragment starts a window of one
// fragment, the add calls widen it by one, and the remove calls narrow it but leave at least one.
class TestFragmentLoader : public VLX::ReaderInternal::IFragmentLoader {
 public:
  using Change = VLX::ReaderInternal::EDomChange;
  // fragments[s] is the fragment count of skeleton s; each holds `lines`
  // paragraphs.
  TestFragmentLoader(WebCoreDOMUpdater* updater, std::vector<int> fragments, int lines)
      : updater_(updater), counts_(std::move(fragments)), lines_(lines) {}

  // at(2, 3) is 23000. A skeleton can have ten fragments at most, because at(0, 10) would equal
  // at(1, 0).
  static int64_t at(int skeleton, int fragment) { return 10000LL * skeleton + 1000LL * fragment; }

  bool loadFragment(int64_t position, Change& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    // Undoes at() for any position inside a fragment: 23456 gives s = 2 and f = 3. The range check
    // that follows has to pass before counts_ or the window is touched, so a refused position
    // leaves the loader as it was.
    const int s = static_cast<int>(position / 10000), f = static_cast<int>(position % 10000 / 1000);
    if (position < 0 || s >= static_cast<int>(counts_.size()) || f >= counts_[s]) return false;
    if (s == skeleton_ && f >= first_ && f <= last_) return true;
    ranges_.clear();
    if (s != skeleton_) {
      skeleton_ = s;
      // The empty div with id t is where insert() puts the paragraphs, so the skeleton has to be
      // in the document before the first fragment.
      const std::string html =
          "<html><head></head><body style=\"margin: 0px\"><div id=\"t\"></div></body></html>";
      skeletonRange_.reset(
          updater_->insertHTMLContent(html.data(), html.size(), "/",
                                      VLX::ReaderInternal::IDOMUpdater::InsertAsChild, at(s, 0)));
      change = VLX::ReaderInternal::kDomSkeletonReplaced;
    } else {
      change = VLX::ReaderInternal::kDomFragmentsChanged;
    }
    first_ = last_ = f;
    ranges_.push_back(insert(f));
    return true;
  }
  int64_t getPreviousPosition() override {
    // Before any load first_ is 0 and skeleton_ is -1, so this falls through to
    // previousSkeleton(), which answers -1.
    return first_ > 0 ? at(skeleton_, first_ - 1) : previousSkeleton();
  }
  int64_t getNextPosition() override {
    // Without this check, a loader with nothing loaded would index counts_ with -1.
    if (skeleton_ < 0) return -1;
    if (last_ + 1 < counts_[skeleton_]) return at(skeleton_, last_ + 1);
    return skeleton_ + 1 < static_cast<int>(counts_.size()) ? at(skeleton_ + 1, 0) : -1;
  }
  int64_t getFirstLoadedPosition() override { return skeleton_ < 0 ? -1 : at(skeleton_, first_); }
  int64_t getLastLoadedPosition() override {
    // A fragment covers 1000 positions, so the last one of at(2, 3) is 23999.
    return skeleton_ < 0 ? -1 : at(skeleton_, last_) + 999;
  }
  bool firstLoadedFragmentIsFirstOfSkeleton() override { return first_ == 0; }
  bool hasNextFragment() override { return getNextPosition() >= 0; }
  bool hasPreviousFragment() override { return getPreviousPosition() >= 0; }
  bool removeFragmentsFront(int64_t position, Change& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    // Drops the fragments that end before position and keeps the one containing it. With 1 to 3 of
    // skeleton 0 loaded and position 2500, fragment 1 goes because 2000 <= 2500, and fragment 2
    // stays because 3000 is greater.
    while (last_ > first_ && at(skeleton_, first_ + 1) <= position) {
      ranges_.front()->removeHTMLContent();
      ranges_.pop_front();
      ++first_;
      change = VLX::ReaderInternal::kDomFragmentsChanged;
    }
    return true;
  }
  bool removeFragmentsBack(int64_t position, Change& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    // Drops the fragments that start at or after position. With 1 to 3 loaded, 2500 removes only
    // fragment 3, while exactly 2000 removes 2 as well.
    while (last_ > first_ && at(skeleton_, last_) >= position) {
      ranges_.back()->removeHTMLContent();
      ranges_.pop_back();
      --last_;
      change = VLX::ReaderInternal::kDomFragmentsChanged;
    }
    return true;
  }
  bool addFragmentFront(Change& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    if (skeleton_ < 0 || first_ == 0) return false;
    ranges_.push_front(insert(--first_));
    change = VLX::ReaderInternal::kDomFragmentsChanged;
    return true;
  }
  bool addFragmentBack(Change& change) override {
    change = VLX::ReaderInternal::kDomNoChange;
    if (skeleton_ < 0 || last_ + 1 >= counts_[skeleton_]) return false;
    ranges_.push_back(insert(++last_));
    change = VLX::ReaderInternal::kDomFragmentsChanged;
    return true;
  }
  // Ignores the direction and loads both ways. Each loop ends when its add call reaches the
  // skeleton's bound and returns false; with nothing loaded both stop at once and the result is
  // false.
  bool loadAllFragmentsForSkeleton(VLX::ReaderInternal::ELoadingDirection) override {
    Change change;
    while (addFragmentFront(change)) {
    }
    while (addFragmentBack(change)) {
    }
    return skeleton_ >= 0;
  }
  VLX::ReaderInternal::SkeletonPageMetadata getMetadataFromParentSkeletonOfFirstLeaf()
      const override {
    return {};
  }
  int loadedFirst() const { return first_; }
  int loadedLast() const { return last_; }
  int skeleton() const { return skeleton_; }

 private:
  int64_t previousSkeleton() const {
    return skeleton_ > 0 ? at(skeleton_ - 1, counts_[skeleton_ - 1] - 1) : -1;
  }
  // Takes the skeleton from skeleton_, so loadFragment sets that member before calling here.
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> insert(int f) {
    std::string html;
    for (int i = 0; i < lines_; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    return std::unique_ptr<VLX::ReaderInternal::IDOMRange>(updater_->insertHTMLContent(
        html.data(), html.size(), "//*[@id='t']", VLX::ReaderInternal::IDOMUpdater::InsertAsChild,
        at(skeleton_, f)));
  }

  // Declared ahead of the ranges so that it is destroyed after them, members being destroyed in
  // reverse order.
  std::unique_ptr<WebCoreDOMUpdater> updater_;
  std::vector<int> counts_;
  int lines_;
  // skeleton_ is -1 until the first load, and last_ below first_ marks an empty window.
  int skeleton_ = -1, first_ = 0, last_ = -1;
  std::unique_ptr<VLX::ReaderInternal::IDOMRange> skeletonRange_;
  std::deque<std::unique_ptr<VLX::ReaderInternal::IDOMRange>> ranges_;
};

}  // namespace vistrel_test
