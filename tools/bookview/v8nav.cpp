// bookview v8nav and v8skeletons: the version-8 viewer walked step by step,
// and the page type of every skeleton of a book.
//
// v8nav prints "notify SLOT" for every navigation listener call (0 to 3
// around next and previous turns, 4 and 5 around jumps), then per step
// "step STEP RESULT FIRST LAST TYPE POOL": the result 1 or 0, the current
// page's first and last positions and page type, and the pairs the viewer
// holds. v8skeletons prints "skeleton ID POSITION TYPE" per skeleton in
// book order, POSITION its first fragment's.
//
// Installing the version-8 builder and the viewer factory here makes the
// document factory of this program open version-8 books whose documents
// give viewers and indexers.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "NumberArgs.h"
#include "RunWithUsage.h"
#include "SettingsArgs.h"
#include "Subcommands.h"
#include "VLX/Reader/IPageSnapshotInfo.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"

// Drives a DocumentViewerWebCore through the steps of the command line, and separately lists the
// skeletons met along a book's chain of fragments. Both commands open the book with openVersion8,
// start from a page of 600 by 800 and cast the document's viewer to the version-8 class, failing
// with 1 when that gives null. nav registers a listener that prints while a step runs, so notify
// lines stand above the line of their step. One saved snapshot is carried from step to step for
// save and restore.
const char* const kV8NavUsage =
    "v8nav BOOK [NAME=VALUE...] STEP...   walks the version-8 viewer (STEP next, prev, cover, "
    "toc, first, srl, location:L, position:P, containing:P, save, restore): notify SLOT per "
    "listener call, step STEP RESULT FIRST LAST TYPE POOL per step";
const char* const kV8SkeletonsUsage =
    "v8skeletons BOOK   skeleton ID POSITION TYPE per skeleton, TYPE its page-type bits";

namespace {

using VLX::ReaderInternal::BrevelDocumentWebCore;
using VLX::ReaderInternal::DocumentViewerWebCore;

const bool navFactoryInstalled = (VLX::ReaderInternal::BrevelDocumentBuilderWebCore::install(),
                                  VLX::ReaderInternal::PageViewerFactoryVistrel::install(), true);

long long navPosition(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

// Holds no state; the number printed is what tells the calls apart. The viewer is given a plain
// pointer to a local object of this class, so nav has to remove it before that object goes out of
// scope.
class PrintingListener : public VLX::Reader::IDocumentNavigationListener {
 public:
  void onPreOpen() override { std::printf("notify 0\n"); }
  void onPostOpen() override { std::printf("notify 1\n"); }
  void onPreClose() override { std::printf("notify 2\n"); }
  void onPostClose() override { std::printf("notify 3\n"); }
  void onPreGotoPage() override { std::printf("notify 4\n"); }
  void onPostGotoPage() override { std::printf("notify 5\n"); }
};

using bookview::parseNumber;

// Returns the general document type after the cast has proved the class, and skeletons relies on
// that proof for its own cast by reference. The builder is a temporary that is gone after its
// statement, so the document has to stand without it.
std::unique_ptr<VLX::Reader::IBrevelDocument> openVersion8(const char* path, const char* command) {
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(path, error));
  if (!dynamic_cast<BrevelDocumentWebCore*>(document.get())) {
    std::fprintf(stderr, "bookview %s: %s: not a readable version-8 book (error %d)\n", command,
                 path, static_cast<int>(error));
    return nullptr;
  }
  return document;
}

// One step; false for a step the tool does not know.
bool runStep(DocumentViewerWebCore& viewer, const std::string& step,
             std::unique_ptr<VLX::Reader::IPageSnapshotInfo>& saved, bool& result) {
  using VLX::ReaderInternal::PositionUtils;
  const size_t colon = step.find(':');
  // Without a colon, find gives npos and substr takes the whole step. "position:120" has its colon
  // at 8, which gives the name "position" and the value 120.
  const std::string name = step.substr(0, colon);
  long long value = 0;
  if (colon != std::string::npos && !parseNumber(step.c_str() + colon + 1, value)) return false;
  // Tested in each branch below, so that "next:5" and a bare "location" both end in the unknown
  // case.
  const bool hasValue = colon != std::string::npos;
  if (name == "next" && !hasValue)
    result = viewer.nextPage();
  else if (name == "prev" && !hasValue)
    result = viewer.previousPage();
  else if (name == "cover" && !hasValue)
    result = viewer.gotoCoverPage();
  else if (name == "toc" && !hasValue)
    result = viewer.gotoTocPage();
  else if (name == "first" && !hasValue)
    result = viewer.gotoFirstPage();
  else if (name == "srl" && !hasValue)
    result = viewer.gotoStartReadingPage();
  else if (name == "location" && hasValue)
    result = viewer.gotoLocation(value);
  else if (name == "position" && hasValue)
    result = viewer.gotoPositionId(PositionUtils::createPosition(value));
  else if (name == "containing" && hasValue) {
    const VLX::Reader::IDocumentPage* page = viewer.getCurrentPage();
    // Null when the viewer has no current page. The snapshot is freed at the end of this branch,
    // after the jump has returned.
    std::unique_ptr<VLX::Reader::IPageSnapshotInfo> here(page ? page->createPageSnapshotInfo()
                                                              : nullptr);
    result = viewer.gotoPageContaining(PositionUtils::createPosition(value), here.get());
  } else if (name == "save" && !hasValue) {
    const VLX::Reader::IDocumentPage* page = viewer.getCurrentPage();
    // Replaces an earlier snapshot. With no current page saved becomes empty, so a restore after
    // that fails as well.
    saved.reset(page ? page->createPageSnapshotInfo() : nullptr);
    result = saved != nullptr;
  } else if (name == "restore" && !hasValue) {
    // With nothing saved the result is false and the viewer is not called, though the step still
    // counts as known. The snapshot is kept, so it can be restored more than once.
    result = saved && viewer.gotoPage(*saved);
  } else {
    return false;
  }
  return true;
}

int nav(int argc, char** argv) {
  if (argc < 2) return 2;
  VLX::Reader::RenderingSettings settings;
  // The size is set before the NAME=VALUE arguments are applied, so that they can replace it.
  settings.setWidth(600);
  settings.setHeight(800);
  int first = 2;
  // Settings end at the first argument without '='. One given later is taken as a step and refused
  // as unknown.
  for (; first < argc && std::strchr(argv[first], '='); ++first) {
    std::string error;
    if (!bookview::applySetting(settings, argv[first], error)) {
      std::fprintf(stderr, "bookview v8nav: %s\n", error.c_str());
      return 2;
    }
  }
  std::unique_ptr<VLX::Reader::IBrevelDocument> document = openVersion8(argv[1], "v8nav");
  if (!document) return 1;
  std::unique_ptr<VLX::Reader::IDocumentViewer> made(
      document->createViewer(settings, nullptr, true));
  auto* viewer = dynamic_cast<DocumentViewerWebCore*>(made.get());
  if (!viewer) {
    std::fprintf(stderr, "bookview v8nav: %s: no viewer under these settings\n", argv[1]);
    return 1;
  }
  PrintingListener listener;
  viewer->addListener(&listener);
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> saved;
  for (int i = first; i < argc; ++i) {
    bool result = false;
    // Steps are not checked ahead as v8load does with its operations: an unknown one stops the run
    // after the earlier steps have been walked and printed.
    if (!runStep(*viewer, argv[i], saved, result)) {
      std::fprintf(stderr, "bookview v8nav: unknown step %s\n", argv[i]);
      viewer->removeListener(&listener);
      return 2;
    }
    const VLX::Reader::IDocumentPage* page = viewer->getCurrentPage();
    // Without a current page the positions print as -1 and the type as 0, so the line keeps its
    // seven fields.
    std::printf("step %s %d %lld %lld %u %d\n", argv[i], result ? 1 : 0,
                page ? navPosition(page->getFirstPositionId()) : -1LL,
                page ? navPosition(page->getLastPositionId()) : -1LL,
                page ? page->getPageType() : 0u, viewer->getPoolSize());
  }
  // The listener is declared after the viewer and would be destroyed before it, so it is taken off
  // while both exist. Resetting made then destroys the viewer ahead of the document.
  viewer->removeListener(&listener);
  saved.reset();
  made.reset();
  return 0;
}

int skeletons(int argc, char** argv) {
  if (argc != 2) return 2;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document = openVersion8(argv[1], "v8skeletons");
  if (!document) return 1;
  auto& book = dynamic_cast<BrevelDocumentWebCore&>(*document);
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(600);
  settings.setHeight(800);
  std::unique_ptr<VLX::Reader::IDocumentViewer> made(
      document->createViewer(settings, nullptr, false));
  auto* viewer = dynamic_cast<DocumentViewerWebCore*>(made.get());
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment;
  // The tests stop at the first failure, so content is used only when there is a viewer and the
  // provider was obtained.
  if (!viewer || book.getBookManager()->getContentProvider(content) != 0 ||
      content->getFragment(fragment, 0) != 0 || fragment == nullptr) {
    std::fprintf(stderr, "bookview v8skeletons: %s: no skeletons to read\n", argv[1]);
    return 1;
  }
  // Stands for no skeleton yet, so that the first fragment prints a line. This works as long as
  // that fragment's skeleton id is not the same value.
  unsigned int skeleton = 0xFFFFFFFFu;
  for (;;) {
    // Neighbouring fragments with one skeleton id give one line, at the first of them: ids 0, 0,
    // 1, 1 print at the first and the third. An id that came back after another would print again.
    if (fragment->getSkeletonId() != skeleton) {
      skeleton = fragment->getSkeletonId();
      std::printf("skeleton %u %u %u\n", skeleton, fragment->getPosition(),
                  viewer->getPageTypeFromSkeletonId(skeleton));
    }
    // A separate pointer, so that fragment is kept until its successor is in hand. The list ends
    // when there is no successor or none is obtained.
    Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> next;
    if (!fragment->hasNextFragment() || fragment->getNextFragment(next) != 0 || next == nullptr)
      break;
    fragment = next;
  }
  return 0;
}

}  // namespace

int bookview_v8nav(int argc, char** argv) {
  return bookview::runWithUsage(nav, kV8NavUsage, argc, argv);
}

int bookview_v8skeletons(int argc, char** argv) {
  return bookview::runWithUsage(skeletons, kV8SkeletonsUsage, argc, argv);
}
