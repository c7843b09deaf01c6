// bookview vistrel-paginate, vistrel-walk and vistrel-body: a version-8
// book fed into a reader view through a fragment loader over the content
// SDK, with NAME=VALUE settings (VistrelViewerBook.h): the page starts of
// whole-skeleton or whole-book pagination, the pages a walk of page turns
// reaches, and the body's inline style after the first load. Output is
// tab-separated.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RunWithUsage.h"
#include "Subcommands.h"
#include "ToolText.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "VistrelViewerBook.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

// The three commands share parse() and openViewerBook(), which supplies the view, the loader and
// the book's first and last skeleton positions. paginate asks the view for page starts without
// turning a page; walk goes to one position and turns page by page, printing where each turn
// lands; body loads the first page and reads one attribute from its document. Each handler returns
// 2 for bad usage, 1 after a message about the failure and 0 on success. Rows are printed as they
// are found, so a failure may follow valid output.
const char* const kVistrelPaginateUsage =
    "vistrel-paginate BOOK [SETTINGS] [-all]   the page starts of a version-8 book paginated "
    "skeleton after skeleton (with -all the whole book at once): page INDEX START per page, "
    "then end LAST";
const char* const kVistrelWalkUsage =
    "vistrel-walk BOOK [SETTINGS] [-from POS] [-back]   turns pages from the book's first page "
    "(its last with -back, the one holding POS with -from) to its end (its start with -back): "
    "per page reached page NUMBER TOP BOTTOM NEXTTOP LTOP LBOTTOM CHANGED (byte locations, "
    "logical coordinates, 1 when the listener heard of changed content)";
const char* const kVistrelBodyUsage =
    "vistrel-body BOOK [SETTINGS]   the body's inline style after the book's first load: "
    "style TEXT";

namespace {

using bookview::ViewerBook;
using bookview::VistrelOptions;

// Walks stop after this many pages: a turn that never reaches the end is a
// fault to report, not a loop to run.
constexpr int kMaxWalkPages = 100000;

// One turn may bring several notifications; content stays true once any of them reported changed
// content. walk() resets the object before each turn, so the flag speaks of that turn alone.
struct ContentListener : IVistrelListener {
  bool heard = false, content = false;
  void onContentChanged(int, int, int, int, bool, bool contentChanged) override {
    heard = true;
    content = content || contentChanged;
  }
};

// from records that a position was given, since position 0 is valid and cannot mark its absence.
// book points into argv and is not a copy.
struct Arguments {
  const char* book = nullptr;
  VistrelOptions options;
  bool all = false, back = false, from = false;
  long long position = 0;
};

// Takes a whole decimal number from 0 to 4294967295, so that walk() can cast it to unsigned
// without loss. The test of *text refuses an empty string, for which strtoll also leaves end at a
// zero byte; !*end refuses "12x". errno is cleared first because strtoll sets it on overflow but
// does not reset it on success.
bool readPosition(const char* text, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text, &end, 10);
  return *text && !*end && errno == 0 && out >= 0 && out <= 0xFFFFFFFFLL;
}

// BOOK, then settings and the flags the subcommand takes; 2 on bad usage.
int parse(const char* subcommand, int argc, char** argv, bool paginate, bool walk, Arguments& out) {
  if (argc < 2) return 2;
  out.book = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string error;
    if (paginate && !std::strcmp(argv[i], "-all")) {
      out.all = true;
    } else if (walk && !std::strcmp(argv[i], "-back")) {
      out.back = true;
    } else if (walk && !std::strcmp(argv[i], "-from") && i + 1 < argc) {
      if (!readPosition(argv[++i], out.position)) return 2;
      out.from = true;
    } else if (argv[i][0] == '-' || !bookview::applyVistrelSetting(out.options, argv[i], error)) {
      // error is empty when the argument began with '-', because applyVistrelSetting was then not
      // called. An unknown flag, a flag of another subcommand or a -from without a value therefore
      // gets no list of settings.
      if (!error.empty()) {
        std::fprintf(stderr, "bookview %s: %s\nsettings:", subcommand, error.c_str());
        bookview::printVistrelSettingNames(stderr);
      }
      return 2;
    }
  }
  return 0;
}

// index is the caller's running count, so numbering goes on across skeletons: after one with pages
// 0 to 2, the next begins at 3.
void printStarts(const std::vector<long long>& starts, size_t& index) {
  for (long long start : starts) std::printf("page\t%zu\t%lld\n", index++, start);
}

int paginate(int argc, char** argv) {
  Arguments args;
  if (parse("vistrel-paginate", argc, argv, true, false, args)) return 2;
  ViewerBook book;
  if (!bookview::openViewerBook("vistrel-paginate", args.book, args.options, book)) return 1;
  std::vector<long long> starts;
  long long end = 0;
  size_t index = 0;
  if (args.all) {
    if (!book.view->paginateAll(starts, end)) {
      std::fprintf(stderr, "bookview vistrel-paginate: the book cannot be paginated\n");
      return 1;
    }
    printStarts(starts, index);
  } else {
    // The loader is asked for the next start only after the current skeleton has been paginated; a
    // negative answer ends the loop.
    for (long long start = book.firstPosition; start >= 0; start = book.loader->getNextPosition()) {
      // Emptied for each skeleton so that no start is printed twice.
      starts.clear();
      if (!book.view->paginateSkeleton(start, starts, end)) {
        std::fprintf(
            stderr, "bookview vistrel-paginate: the skeleton at %lld cannot be paginated\n", start);
        return 1;
      }
      printStarts(starts, index);
    }
  }
  // After a run skeleton by skeleton, this is the end reported for the last one.
  std::printf("end\t%lld\n", end);
  return 0;
}

void printPage(ReaderView& view, const ContentListener& listener) {
  std::printf("page\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", view.getPageNumber(),
              view.getPageTopByteLocation(), view.getPageBottomByteLocation(),
              view.getNextPageTopByteLocation(), view.getLogicalPageTop(),
              view.getLogicalPageBottom(), listener.content ? 1 : 0);
}

int walk(int argc, char** argv) {
  Arguments args;
  if (parse("vistrel-walk", argc, argv, false, true, args)) return 2;
  ViewerBook book;
  if (!bookview::openViewerBook("vistrel-walk", args.book, args.options, book)) return 1;
  ReaderView& view = *book.view;
  ContentListener listener;
  view.setListener(listener);
  long long start = args.from ? args.position : book.firstPosition;
  // A walk back from the end starts on the book's last page as a reader
  // coming from the front sees it: the last page start of the last
  // skeleton paginated from its start, or that skeleton's start when it
  // holds no page start.
  if (args.back && !args.from) {
    // The search for the last page uses a view of its own, so the view being walked makes its
    // first load in gotoPosition below.
    ViewerBook scratch;
    std::vector<long long> starts;
    long long end = 0;
    start = book.lastSkeletonPosition;
    if (!bookview::openViewerBook("vistrel-walk", args.book, args.options, scratch) ||
        !scratch.view->paginateSkeleton(start, starts, end)) {
      std::fprintf(stderr, "bookview vistrel-walk: the last page cannot be found\n");
      return 1;
    }
    if (!starts.empty()) start = starts.back();
  }
  if (!view.gotoPosition(static_cast<unsigned>(start), nullptr)) {
    std::fprintf(stderr, "bookview vistrel-walk: no page holds %lld\n", start);
    return 1;
  }
  bool notFirst = true;
  printPage(view, listener);
  // pages starts at 1 because the starting page is already printed. With the limit of 100000, the
  // turn after the 100000th printed page is refused.
  for (int pages = 1; args.back ? view.hasPreviousPage() : view.hasNextPage(); ++pages) {
    // Kept from before the turn, both for the messages and for the check below that the turn
    // moved.
    const int top = view.getPageTopByteLocation(), number = view.getPageNumber();
    // Assigning a fresh value clears the flags while the object given to setListener stays the
    // same one.
    listener = ContentListener();
    if (pages >= kMaxWalkPages ||
        !(args.back ? view.previousPage(notFirst) : view.nextPage(notFirst))) {
      std::fprintf(stderr, "bookview vistrel-walk: the turn from page %d at %d failed\n", number,
                   top);
      return 1;
    }
    printPage(view, listener);
    // Only when both values are unchanged does the turn count as stuck; a page with the same top
    // byte but another number is progress. The page is printed before this check, so a stuck page
    // shows up twice in the output.
    if (view.getPageTopByteLocation() == top && view.getPageNumber() == number) {
      std::fprintf(stderr, "bookview vistrel-walk: the turn from page %d at %d stayed there\n",
                   number, top);
      return 1;
    }
  }
  return 0;
}

int body(int argc, char** argv) {
  Arguments args;
  if (parse("vistrel-body", argc, argv, false, false, args)) return 2;
  ViewerBook book;
  if (!bookview::openViewerBook("vistrel-body", args.book, args.options, book)) return 1;
  // The body is looked up only after this load has brought the book's text into the document.
  if (!book.view->gotoFirstPage()) {
    std::fprintf(stderr, "bookview vistrel-body: the first page cannot be loaded\n");
    return 1;
  }
  WebCore::Document* document = book.view->document();
  WebCore::Element* element = document ? document->body() : nullptr;
  if (!element) {
    std::fprintf(stderr, "bookview vistrel-body: the document has no body\n");
    return 1;
  }
  const std::string style = WebCore::toUTF8(element->getAttribute(u"style"));
  // Escaping keeps a tab or newline inside the style from breaking the one-row, tab-separated
  // output.
  std::printf("style\t%s\n", bookview::escaped(style.c_str()).c_str());
  return 0;
}

}  // namespace

int bookview_vistrel_paginate(int argc, char** argv) {
  return bookview::runWithUsage(paginate, kVistrelPaginateUsage, argc, argv);
}

int bookview_vistrel_walk(int argc, char** argv) {
  return bookview::runWithUsage(walk, kVistrelWalkUsage, argc, argv);
}

int bookview_vistrel_body(int argc, char** argv) {
  return bookview::runWithUsage(body, kVistrelBodyUsage, argc, argv);
}
