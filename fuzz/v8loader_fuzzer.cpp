// libFuzzer target for the version-8 fragment loader: the input is a
// sequence of loader operations over a small book with nested skeletons
// (tests/VLX/Tavo8Binding/LoaderBook.h), two bytes each (operation, then a
// position byte scaled over the book), run on one loader while a second
// one is synchronised to it after every fourth step. The first byte picks
// the mode: even, every result, change, range and document text must
// follow the list model; odd, the book's reads fail now and then (by the
// operation byte's high bits) and only crashes, sanitizer reports and a
// loaded range that runs backwards are faults.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "VLX/Tavo8Binding/LoaderBook.h"

namespace {

using VLX::ReaderInternal::EDomChange;
using VLX::ReaderInternal::FragmentLoader;

struct Side {
  textdom::TextDocument doc;
  std::unique_ptr<FragmentLoader> loader;
};

bool runStep(FragmentLoader& loader, const loaderbook::Step& step, EDomChange& change) {
  change = VLX::ReaderInternal::kDomNoChange;
  switch (step.kind) {
    case loaderbook::Step::kLoad:
      return loader.loadFragment(step.position, change);
    case loaderbook::Step::kFront:
      return loader.addFragmentFront(change);
    case loaderbook::Step::kBack:
      return loader.addFragmentBack(change);
    case loaderbook::Step::kTrimFront:
      return loader.removeFragmentsFront(step.position, change);
    case loaderbook::Step::kTrimBack:
      return loader.removeFragmentsBack(step.position, change);
    case loaderbook::Step::kAll:
      return loader.loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays);
    default:
      return loader.reloadResources();
  }
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool hostile = data[0] & 1;
  auto* book = new loaderbook::Book;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content(book);
  loaderbook::fillNestedBook(*book);
  VLX::ReaderInternal::TargetedResourceSelector selector;
  Side one, two;
  one.loader =
      std::make_unique<FragmentLoader>(new textdom::TextDOMUpdater(one.doc), content, selector);
  two.loader =
      std::make_unique<FragmentLoader>(new textdom::TextDOMUpdater(two.doc), content, selector);
  loaderbook::Model model(*book);
  const int64_t span = book->endOf(book->fragments.size() - 1) + 16;
  for (size_t at = 1, n = 0; at + 1 < size; at += 2, ++n) {
    loaderbook::Step step;
    step.kind = static_cast<loaderbook::Step::Kind>((data[at] & 0x0F) % loaderbook::Step::kCount);
    step.position = static_cast<int64_t>(data[at + 1]) * span / 255;
    if (data[at] & 0x10) step.position = -step.position - 1;
    if (data[at] & 0x20) step.position += int64_t{1} << 32;
    if (hostile) {
      book->failFragments = (data[at] & 0xC0) == 0xC0;
      book->failingSkeletons.clear();
      if (data[at] & 0x40) book->failingSkeletons.insert(data[at + 1] % 2 ? 10 : 11);
      book->failingNeighbours.clear();
      if (data[at] & 0x80) book->failingNeighbours.insert(data[at + 1] % book->fragments.size());
    }
    EDomChange change;
    const bool result = runStep(*one.loader, step, change);
    if (!hostile) {
      bool expected = false;
      check(model.apply(step, expected) == static_cast<int>(change));
      check(result == expected);
      check(one.loader->getFirstLoadedPosition() == model.first());
      check(one.loader->getLastLoadedPosition() == model.last());
      check(one.doc.text == loaderbook::assembled(*book, model.run));
    }
    check(one.loader->getFirstLoadedPosition() <= one.loader->getLastLoadedPosition());
    if (n % 4 == 3 && one.loader->getFirstLoadedPosition() >= 0) {
      EDomChange synced;
      const bool ok = two.loader->synchronizeLoader(*one.loader, synced);
      if (!hostile) {
        const VLX::ReaderInternal::IFragmentLoader& a = *two.loader;
        const VLX::ReaderInternal::IFragmentLoader& b = *one.loader;
        check(ok && a == b);
        check(two.doc.text == one.doc.text);
      }
    }
  }
  std::fflush(stdout);
  return 0;
}
