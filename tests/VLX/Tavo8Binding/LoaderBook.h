// A small in-memory version-8 book for the fragment loader's tests and
// fuzz target: top-level skeletons and nested sub-skeletons with their
// links, fragments in book order at consecutive positions, served through
// the content SDK's interfaces, with failures that tests switch on. A
// list model of what a loader holds and the document that holding gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SdkFakes.h"
#include "VLX/ReaderInternal/IDOMUpdater.h"
#include "support/FragmentFakes.h"
#include "support/textdom/TextDOMUpdater.h"
#include "tavo8sdk/ContentProvider.h"

namespace loaderbook {

using Tavo8SDK::ManagedPtr;

using Link = fragfakes::FakeLink;

// What a test writes to describe one skeleton. id and parent are skeleton ids, not indexes into
// Book::skeletons; parent is wider than an id so that -1 cannot clash with one.
struct SkeletonShape {
  uint32_t id = 0;
  int64_t parent = -1;  // -1: top level
  std::string xpath;    // the parent link; empty: none
  // 0 places the markup inside the link's target. assembled takes other values as beside it, while
  // the loader refuses a type such as 3.
  int linkType = 0;
  std::string content;
  std::vector<std::string> properties;
};

// skeleton names the innermost skeleton that holds the fragment. The order in Book::fragments is
// the book order and positions come from content sizes, so neither is stored here.
struct FragmentSpec {
  uint32_t skeleton = 0;
  std::string xpath;  // empty: no link
  int linkType = 0;
  std::string content;
};

class Book;

// Answers from its own copy of the shape, so a skeleton already handed out keeps its values when a
// test edits the book later. Fragment works the other way and reads the book on each call.
class Skeleton : public Tavo8SDK::ISkeleton {
 public:
  explicit Skeleton(const SkeletonShape& shape) : shape_(shape) {}
  uint32_t id() const override { return shape_.id; }
  bool hasParentSkeleton() const override { return shape_.parent >= 0; }
  uint32_t getParentSkeletonId() const override {
    return shape_.parent >= 0 ? static_cast<uint32_t>(shape_.parent) : 0xFFFFFFFFu;
  }
  // Makes a new link object per call and gives a null pointer when the shape has no XPath, which
  // is how a test cuts a sub-skeleton off from its parent.
  ManagedPtr<Tavo8SDK::ISkeletonLink> getParentSkeletonLink() const override {
    if (shape_.xpath.empty()) return {};
    return ManagedPtr<Tavo8SDK::ISkeletonLink>(new Link(shape_.xpath, shape_.linkType));
  }
  // Not counted from the book: both counts are 0 even for a skeleton that has fragments and
  // sub-skeletons.
  uint32_t getFragmentCount() const override { return 0; }
  uint32_t getSubSkeletonCount() const override { return 0; }
  const char* getContent() const override { return shape_.content.c_str(); }
  uint32_t getContentLength() const override {
    return static_cast<uint32_t>(shape_.content.size());
  }
  bool isPropertySet(const char*) override { return false; }
  int getPropertyList(std::vector<std::string>& list) override {
    list = shape_.properties;
    return 0;
  }
  int getMetadata(std::string&, const char*) override { return 18; }

 private:
  SkeletonShape shape_;
};

// Holds just a book and an index; position, skeleton and content are looked up when asked for, so
// changing the size of an earlier fragment moves this one. The book must outlive it, and the index
// must stay valid.
class Fragment : public Tavo8SDK::IFragment {
 public:
  Fragment(Book* book, size_t index) : book_(book), index_(index) {}
  uint32_t id() const override { return static_cast<uint32_t>(index_); }
  uint32_t getPosition() const override;
  uint32_t getOffset() const override { return 0; }
  uint32_t getSkeletonId() const override;
  ManagedPtr<Tavo8SDK::ISkeletonLink> getSkeletonLink() override;
  const char* getContent() const override;
  uint32_t getContentLength() const override;
  bool hasPreviousFragment() override { return index_ > 0; }
  bool hasNextFragment() override;
  int getPreviousFragment(ManagedPtr<Tavo8SDK::IFragment>& out) override;
  int getNextFragment(ManagedPtr<Tavo8SDK::IFragment>& out) override;

 private:
  Book* book_;
  size_t index_;
};

class Book : public Tavo8SDK::IContentProvider {
 public:
  // Appears in the loader's log lines, which the tests compare as text, so a new number must be
  // carried over to them.
  static constexpr int kFailure = 7;
  std::vector<SkeletonShape> skeletons;
  std::vector<FragmentSpec> fragments;
  // Starting above 0 leaves positions 0 to 99 in front of the book; indexAt resolves them to
  // fragment 0.
  uint32_t base = 100;  // position of the first fragment
  std::set<uint32_t> failingSkeletons;
  std::set<size_t> failingNeighbours;  // fragments whose neighbours do not read
  bool failFragments = false;
  std::map<std::string, std::string> resources;  // name -> bytes

  // Adds up the sizes of the fragments before index, so positions are consecutive without being
  // stored: positionOf(9) is 100 + 8 * 9 + 3 = 175, fragment 8 being 3 bytes long.
  uint32_t positionOf(size_t index) const {
    uint32_t p = base;
    for (size_t i = 0; i < index; ++i) p += static_cast<uint32_t>(fragments[i].content.size());
    return p;
  }
  // One past the last byte, and so the position of the next fragment. The index must name an
  // existing fragment.
  uint32_t endOf(size_t index) const {
    return positionOf(index) + static_cast<uint32_t>(fragments[index].content.size());
  }
  // Null for an unknown id. The pointer goes into the vector and holds only until skeletons is
  // changed.
  const SkeletonShape* skeleton(uint32_t id) const {
    for (const SkeletonShape& s : skeletons)
      if (s.id == id) return &s;
    return nullptr;
  }
  // Climbs the parent ids to a skeleton without one: 11 goes to 10 and then to 0. An unknown id,
  // or a parent that is not in the book, gives back the id passed in. Parents must not form a
  // loop, or the climb would not end.
  uint32_t topOf(uint32_t skeletonId) const {
    const SkeletonShape* s = skeleton(skeletonId);
    while (s && s->parent >= 0) s = skeleton(static_cast<uint32_t>(s->parent));
    return s ? s->id : skeletonId;
  }
  // The fragment holding position, or the first after it; -1 past the end.
  int64_t indexAt(int64_t position) const {
    // The first fragment that ends beyond position is taken: 112 is below 118 and gives 1, 50
    // gives 0, and 204 gives -1. A fragment without content is not found by its own position, as
    // its start and end are equal.
    for (size_t i = 0; i < fragments.size(); ++i)
      if (position < static_cast<int64_t>(endOf(i))) return static_cast<int64_t>(i);
    return -1;
  }

  int getFragment(ManagedPtr<Tavo8SDK::IFragment>& out, uint32_t position) override {
    const int64_t i = indexAt(position);
    if (failFragments || i < 0) return kFailure;
    // A new object for each call, so two reads of one fragment have to be compared by position or
    // id and not by pointer.
    out = new Fragment(this, static_cast<size_t>(i));
    return 0;
  }
  int getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>& out, uint32_t id) override {
    const SkeletonShape* s = skeleton(id);
    if (!s || failingSkeletons.count(id)) return kFailure;
    out = new Skeleton(*s);
    return 0;
  }
  int getResource(ManagedPtr<Tavo8SDK::IResource>& out, const char* name) override {
    // A null name is looked up as an empty one, since std::string cannot be built from null.
    auto found = resources.find(name ? name : "");
    if (found == resources.end()) return kFailure;
    out = new fakes::FakeResource(found->second, found->first);
    return 0;
  }
  // From here on the methods are stubs: they answer unknown, false or kFailure whatever the
  // arguments, and leave the output arguments untouched.
  LinkType getLinkType(const char*) override { return LINK_TYPE_UNKNOWN; }
  int getPositionForLink(uint32_t&, const char*) override { return kFailure; }
  int getFragmentForLink(ManagedPtr<Tavo8SDK::IFragment>&, const char*) override {
    return kFailure;
  }
  int getWordIterator(ManagedPtr<Tavo8SDK::IWordIterator>&, uint32_t, bool) override {
    return kFailure;
  }
  bool isTableOfContentsAvailable() override { return false; }
  int getTableOfContents(ManagedPtr<Tavo8SDK::ITableOfContents>&) override { return kFailure; }
  bool isSecondaryTableOfContentsAvailable() override { return false; }
  int getSecondaryTOCProvider(ManagedPtr<Tavo8SDK::ISecondaryTOCProvider>&) override {
    return kFailure;
  }
  int extractContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return kFailure;
  }
  int extractWords(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return kFailure;
  }
  int extractExactContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return kFailure;
  }
  int getContainerResourceList(uint32_t, std::vector<std::string>&) override { return kFailure; }
  int getResourceFromContainer(ManagedPtr<Tavo8SDK::IResource>&, const char*, uint32_t) override {
    return kFailure;
  }
};

// Fragment's methods are defined after Book because they use its members, and are inline so that
// several source files can include this header.
inline uint32_t Fragment::getPosition() const {
  return book_->positionOf(index_);
}
inline uint32_t Fragment::getSkeletonId() const {
  return book_->fragments[index_].skeleton;
}
inline ManagedPtr<Tavo8SDK::ISkeletonLink> Fragment::getSkeletonLink() {
  const FragmentSpec& f = book_->fragments[index_];
  if (f.xpath.empty()) return {};
  return ManagedPtr<Tavo8SDK::ISkeletonLink>(new Link(f.xpath, f.linkType));
}
inline const char* Fragment::getContent() const {
  return book_->fragments[index_].content.c_str();
}
inline uint32_t Fragment::getContentLength() const {
  return static_cast<uint32_t>(book_->fragments[index_].content.size());
}
inline bool Fragment::hasNextFragment() {
  return index_ + 1 < book_->fragments.size();
}
inline int Fragment::getPreviousFragment(ManagedPtr<Tavo8SDK::IFragment>& out) {
  // failingNeighbours is keyed by the fragment that is asked, and blocks both directions.
  // hasNextFragment does not look at it, so a fragment can announce a neighbour that it then fails
  // to give.
  if (index_ == 0 || book_->failingNeighbours.count(index_)) return 4;
  out = new Fragment(book_, index_ - 1);
  return 0;
}
inline int Fragment::getNextFragment(ManagedPtr<Tavo8SDK::IFragment>& out) {
  if (!hasNextFragment() || book_->failingNeighbours.count(index_)) return 4;
  out = new Fragment(book_, index_ + 1);
  return 0;
}

// Three top-level skeletons. Skeleton 0 nests: its fragments 0 and 1, then
// sub-skeleton 10 with fragments 2 and 3, sub-sub-skeleton 11 with
// fragment 4, fragment 5 back in 10, and fragment 6 in 0. Skeleton 1 holds
// fragments 7 to 9 (8 only white space). Skeleton 2 places fragments 10 and
// 11 beside a paragraph.
inline void fillNestedBook(Book& book) {
  // 35 bytes with a two-character aid, the length that the loader test expects in its log.
  auto body = [](const char* aid) {
    return std::string("<html><body aid=\"") + aid + "\"></body></html>";
  };
  auto at = [](const char* aid) { return std::string("//*[@aid='") + aid + "']"; };
  book.skeletons = {
      {0, -1, "", 0, body("b0"), {"facing-page-left"}},
      {10, 0, at("b0"), 0, "<div aid=\"s10\"></div>", {"rendition:spread-none"}},
      {11, 10, at("s10"), 0, "<div aid=\"s11\"></div>", {}},
      {1, -1, "", 0, body("b1"), {}},
      {2, -1, "", 0, "<html><body aid=\"b2\"><p aid=\"p2\">x</p></body></html>", {}},
  };
  // Gives 9 bytes for a one-digit n and 10 for fragments 10 and 11, so the whole book spans 100 to
  // 204. Tests write such positions out as numbers.
  auto frag = [](uint32_t skeleton, std::string xpath, int type, int n) {
    return FragmentSpec{skeleton, std::move(xpath), type, "<p>f" + std::to_string(n) + "</p>"};
  };
  // Fragment 8 is spelled out because frag would wrap it in a paragraph. Fragments 10 and 11 use
  // link type 1 against p2, which exercises the sibling placement.
  book.fragments = {
      frag(0, at("b0"), 0, 0),   frag(0, at("b0"), 0, 1),   frag(10, at("s10"), 0, 2),
      frag(10, at("s10"), 0, 3), frag(11, at("s11"), 0, 4), frag(10, at("s10"), 0, 5),
      frag(0, at("b0"), 0, 6),   frag(1, at("b1"), 0, 7),   {1, at("b1"), 0, " \t\n"},
      frag(1, at("b1"), 0, 9),   frag(2, at("p2"), 1, 10),  frag(2, at("p2"), 1, 11),
  };
}

// What a loader holds: a run [first, last] of fragment indexes of one
// top-level skeleton, or nothing.
struct Run {
  // first and last are both inclusive and have a meaning only while loaded is true.
  bool loaded = false;
  size_t first = 0;
  size_t last = 0;
};

// The text a document holding run has: the run's skeletons and fragments
// written through a fresh text updater in book order, each sub-skeleton
// before its first loaded fragment.
inline std::string assembled(const Book& book, const Run& run) {
  if (!run.loaded) return "";
  textdom::TextDocument document;
  textdom::TextDOMUpdater updater(document);
  // Declared after the document and updater, so the ranges are destroyed before them, and only
  // once the returned text has been copied.
  std::vector<std::unique_ptr<VLX::ReaderInternal::IDOMRange>> ranges;
  std::set<uint32_t> placed;
  auto type = [](int linkType) {
    return linkType != 0 ? VLX::ReaderInternal::IDOMUpdater::InsertAsSibling
                         : VLX::ReaderInternal::IDOMUpdater::InsertAsChild;
  };
  for (size_t i = run.first; i <= run.last; ++i) {
    const FragmentSpec& f = book.fragments[i];
    const int64_t position = book.positionOf(i);
    std::vector<const SkeletonShape*> chain;
    // Walks from the fragment's skeleton up to the root and inserts at the front, so the chain
    // reads outermost first: 0, 10, 11 for fragment 4. A parent must be in the text before a
    // child's XPath can find it.
    for (const SkeletonShape* s = book.skeleton(f.skeleton); s;
         s = s->parent >= 0 ? book.skeleton(static_cast<uint32_t>(s->parent)) : nullptr)
      chain.insert(chain.begin(), s);
    for (const SkeletonShape* s : chain) {
      // insert answers false in second for a skeleton already written. A new one gets the position
      // of the fragment that brought it in: for a run 3 to 5 skeleton 10 carries 127, not the 118
      // of fragment 2.
      if (!placed.insert(s->id).second) continue;
      ranges.emplace_back(updater.insertHTMLContent(s->content.data(), s->content.size(),
                                                    s->parent < 0 ? "/" : s->xpath.c_str(),
                                                    type(s->linkType), position));
    }
    bool white = true;
    for (char c : f.content)
      white = white && std::string(" \t\n\v\f\r").find(c) != std::string::npos;
    // The placeholder is spelled out here and not taken from the loader's constant, so a change to
    // that constant shows up as a difference in text.
    const std::string markup = white ? "<span rel='tavo8-all-white-space-range-placeholder' "
                                       "style='visibility:hidden !important'/>"
                                     : f.content;
    ranges.emplace_back(updater.insertHTMLContent(markup.data(), markup.size(), f.xpath.c_str(),
                                                  type(f.linkType), position));
  }
  return document.text;
}

// One loader operation, as the model test and the fuzz target draw them.
struct Step {
  // kCount must stay last, since the test draws kinds modulo it. A new kind also needs its own
  // case in the test's switch, whose default reloads, and in Model::apply, whose default refuses.
  enum Kind { kLoad, kFront, kBack, kTrimFront, kTrimBack, kAll, kReload, kCount };
  Kind kind = kLoad;
  int64_t position = 0;
};

// What a loader does to its run, by the loader's contract: loads extend a
// run by one fragment at either end, start a new run of one fragment
// (clearing what was loaded) when they are not contiguous, and replace the
// document in another top-level skeleton; adds never leave the top-level
// skeleton; trims keep at least one fragment.
class Model {
 public:
  explicit Model(const Book& book) : book_(book) {}
  Run run;

  // The change the step makes; result as the loader answers.
  int apply(const Step& step, bool& result) {
    // Refusal is the starting answer, so the early returns below need only give change 0. The
    // returned 0, 1 and 2 stand for kDomNoChange, kDomFragmentsChanged and kDomSkeletonReplaced.
    result = false;
    switch (step.kind) {
      case Step::kLoad:
        return load(step.position, result);
      case Step::kFront:
      case Step::kBack: {
        if (!run.loaded) return 0;
        const bool back = step.kind == Step::kBack;
        // The ends of the book are ruled out before next is computed, as first - 1 would wrap
        // around at 0.
        if (back ? run.last + 1 >= book_.fragments.size() : run.first == 0) return 0;
        const size_t next = back ? run.last + 1 : run.first - 1;
        if (top(next) != top(run.first)) return 0;
        (back ? run.last : run.first) = next;
        result = true;
        return 1;
      }
      case Step::kTrimFront: {
        if (!run.loaded) return 0;
        // With 0 to 6 held and position 109, endOf(0) is 109 and fragment 0 goes; endOf(1) is 118
        // and stops the loop. The test first < last keeps one fragment however large the position
        // is.
        const size_t before = run.first;
        while (run.first < run.last && book_.endOf(run.first) <= step.position) ++run.first;
        result = before != run.first;
        return result ? 1 : 0;
      }
      case Step::kTrimBack: {
        if (!run.loaded) return 0;
        // The mirror case: with 0 to 6 held and position 127, fragments 6 down to 3 start at or
        // after it and go, leaving 0 to 2.
        const size_t before = run.last;
        while (run.last > run.first && book_.positionOf(run.last) >= step.position) --run.last;
        result = before != run.last;
        return result ? 1 : 0;
      }
      case Step::kAll:
        // Grows the run both ways up to the borders of the top-level skeleton. The result is true
        // even when nothing was added, and the change stays 0 because the loader's call reports
        // none.
        if (!run.loaded) return 0;
        while (run.first > 0 && top(run.first - 1) == top(run.first)) --run.first;
        while (run.last + 1 < book_.fragments.size() && top(run.last + 1) == top(run.last))
          ++run.last;
        result = true;
        return 0;
      case Step::kReload:
        result = run.loaded;
        return 0;
      default:
        return 0;
    }
  }

  int64_t first() const {
    return run.loaded ? static_cast<int64_t>(book_.positionOf(run.first)) : -1;
  }
  int64_t last() const { return run.loaded ? static_cast<int64_t>(book_.endOf(run.last)) - 1 : -1; }

 private:
  uint32_t top(size_t index) const { return book_.topOf(book_.fragments[index].skeleton); }

  int load(int64_t position, bool& result) {
    // The unsigned shift catches both kinds of bad position at once: a negative one has its high
    // bits set, and one from 2^32 on has bits above the low 32.
    if ((static_cast<uint64_t>(position) >> 32) != 0) return 0;
    if (run.loaded && first() <= position && position <= last()) {
      result = true;
      return 0;
    }
    const int64_t found = book_.indexAt(position);
    if (found < 0) return 0;
    const size_t k = static_cast<size_t>(found);
    result = true;
    // Tested before the neighbour cases, because fragment 7 follows 6 in the book but belongs to
    // another top-level skeleton and must replace the document.
    if (!run.loaded || top(k) != top(run.first)) {
      run = {true, k, k};
      return 2;
    }
    // With 2 to 3 held, fragment 4 extends the back, 1 extends the front, and 6 starts a new run 6
    // to 6. Position 50 with 0 to 3 held lies outside the run but finds fragment 0, so it ends in
    // the last branch and leaves 0 to 0. Comparing k + 1 with first avoids going below 0.
    if (k == run.last + 1)
      run.last = k;
    else if (k + 1 == run.first)
      run.first = k;
    else
      run = {true, k, k};
    return 1;
  }

  const Book& book_;
};

}  // namespace loaderbook
