// bookview hooks-paginate: paginates an HTML file with the document hook as
// the server does and prints the page vectors; optionally the ranges the
// walk collected, page turns, and each page painted as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BookFolder.h"
#include "Subcommands.h"
#include "hooks/DocumentHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FrameView.h"
#include "support/hookpage/HookPage.h"

// An HTML file is loaded into a HookPage, and the document hook attached to it does the
// paginating. The order matters: hooks are registered before the page is created, and header,
// margin and dweller values are set before the first pagination. The page vectors, ranges and byte
// offsets are then read back from the hook and printed. Turns act on that same hook, so they
// change what is current for whatever follows, while the PNG pass paginates afresh from the start.
const char* const kHooksPaginateUsage =
    "hooks-paginate FILE [-root DIR] [-w W] [-h H] [-start BYTE] [-first] [-dweller EM] [-top PX] "
    "[-last] "
    "[-ranges] [-bytes] [-turns +,-,...] [-png DIR]   paginates FILE with the document hook in a W "
    "x H "
    "page box (default 600 x 800) from byte location BYTE: per page page N TOP START FLAGS "
    "OFFSET, then end TOP BYTE and current N (tab-separated); -first marks the book's first "
    "fragment, -dweller the margin-dweller size in em, -top the physical top margin, -last shows "
    "the last page; -ranges first lists the collected line, element, break and dweller ranges "
    "(after a params line: page height, with header, dweller height, dweller size, first "
    "fragment, start byte, start row, largest bottom); -turns turns pages and prints turn DELTA "
    "RESULT CURRENT "
    "BYTE; -bytes prints, per laid-out text node, text X B0,B1,... (the byte offset of each "
    "character); -png writes each page as painted to DIR/N.png; -root serves DIR (the book's top "
    "folder) "
    "instead of FILE's folder";

namespace {

int hooks_paginate_usage() {
  std::fprintf(stderr, "usage: bookview %s\n", kHooksPaginateUsage);
  return 2;
}

// out is written only on success, so a rejected value leaves the default in place. The range is
// checked on the long before it is narrowed to int.
bool parseInt(const char* text, long low, long high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// Commas are skipped wherever they stand, so "+,+,-" and "++-" both give 1, 1, -1. A text with no
// sign in it fails, as does any other character. Signs are appended, so a repeated -turns adds to
// the earlier ones.
bool parseTurns(const char* text, std::vector<int>& turns) {
  for (const char* p = text; *p; ++p) {
    if (*p == '+')
      turns.push_back(1);
    else if (*p == '-')
      turns.push_back(-1);
    else if (*p != ',')
      return false;
  }
  return !turns.empty();
}

// Prints what the hook collected during its last pagination, so it has to run after one. The
// params row comes first and holds the values the later rows are to be read with.
void printRanges(const WebCore::DocumentHelperImpl& hook, int pageHeight, float dwellerSize,
                 bool first) {
  const WebCore::PaginationRanges& r = hook.collectedRanges();
  // The second column is the page height plus the header: with the header height set to 0 by the
  // caller, a page of 800 prints 800 twice.
  std::printf("params\t%d\t%d\t%d\t%g\t%d\t%d\t%d\t%d\n", pageHeight,
              pageHeight + hook.headerHeight(), hook.marginDwellerHeight(), dwellerSize,
              first ? 1 : 0, hook.collectedStartByte(), hook.collectedStartRow(), r.largestBottom);
  for (const auto& line : r.lines)
    std::printf("line\t%d\t%d\t%d\n", line.top, line.bottom, line.byteLocation);
  for (const auto& element : r.elements)
    std::printf("element\t%d\t%d\t%d\n", element.top, element.bottom, element.byteLocation);
  for (int row : r.forcedBreaks) std::printf("break\t%d\n", row);
  for (const auto& d : hook.collectedDwellers())
    std::printf("dweller\t%d\t%d\n", d.position, d.height);
}

// The byte offset of each character of every laid-out text node.
void printTextBytes(const HookPage& page, WebCore::DocumentHelperImpl& hook) {
  for (WebCore::Node* node = page.document()->firstChild(); node; node = node->traverseNextNode()) {
    // This test has to come before the cast below, which is valid only for text nodes.
    if (!hook.isValidTextNode(node)) continue;
    const unsigned length = static_cast<WebCore::CharacterData*>(node)->length();
    std::printf("text\t%d\t", node->location().x);
    // The comma is written ahead of each offset except the first, so three characters give
    // B0,B1,B2 and an empty node gives an empty last column.
    for (unsigned i = 0; i < length; ++i)
      std::printf(i ? ",%d" : "%d", hook.convertToByteOffsetInsideText(node, static_cast<int>(i)));
    std::printf("\n");
  }
}

}  // namespace

int bookview_hooks_paginate(int argc, char** argv) {
  std::string file, pngDir, root;
  int width = 600, height = 800, start = 0, top = 0;
  double dweller = 0;
  bool first = false, last = false, ranges = false, bytes = false;
  std::vector<int> turns;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    // Options that take a value match on name alone and refuse a bad value at once. One that
    // stands last, with no value after it, falls through to the final branch and is refused there.
    if (!std::strcmp(argv[i], "-w") && hasValue) {
      if (!parseInt(argv[++i], 1, 20000, width)) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-h") && hasValue) {
      if (!parseInt(argv[++i], 1, 20000, height)) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-start") && hasValue) {
      if (!parseInt(argv[++i], 0, 2000000000, start)) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-top") && hasValue) {
      if (!parseInt(argv[++i], 0, 20000, top)) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-dweller") && hasValue) {
      char* end = nullptr;
      dweller = std::strtod(argv[++i], &end);
      // i has already moved on to the value, so end == argv[i] means strtod read no number at all,
      // and a non-zero *end means text was left over after it.
      if (end == argv[i] || *end || dweller < 0 || dweller > 10) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-turns") && hasValue) {
      if (!parseTurns(argv[++i], turns)) return hooks_paginate_usage();
    } else if (!std::strcmp(argv[i], "-root") && hasValue) {
      root = argv[++i];
    } else if (!std::strcmp(argv[i], "-png") && hasValue) {
      pngDir = argv[++i];
    } else if (!std::strcmp(argv[i], "-first")) {
      first = true;
    } else if (!std::strcmp(argv[i], "-last")) {
      last = true;
    } else if (!std::strcmp(argv[i], "-ranges")) {
      ranges = true;
    } else if (!std::strcmp(argv[i], "-bytes")) {
      bytes = true;
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return hooks_paginate_usage();
    }
  }
  if (file.empty()) return hooks_paginate_usage();
  std::string markup, url;
  // An empty root stands for the file's own folder. The url filled in here goes to the page
  // together with the markup.
  if (!f_read_web_file("hooks-paginate", file, root, markup, url)) return 1;
  // Must come before the page is built, since the hook is looked up on the page's finished
  // document just below.
  WebCore::registerLayoutHooks();
  HookPage page(markup, width, height, url);
  WebCore::DocumentHelperImpl* hook = page.hook();
  if (!hook) {
    std::fprintf(stderr, "bookview hooks-paginate: %s: the document has no hook\n", file.c_str());
    return 1;
  }
  // All four values are inputs of the pagination that follows; setting one later would not change
  // the page vectors already made.
  hook->setHeaderHeight(0);
  hook->setIsFirstFrag(first);
  hook->setPhysicalTopMargin(top);
  hook->setMarginDwellerSize(static_cast<float>(dweller));
  if (!hook->paginationWithCalculate(start, !last)) {
    std::fprintf(stderr, "bookview hooks-paginate: %s: the column is too tall to paginate\n",
                 file.c_str());
    return 1;
  }
  if (ranges)
    printRanges(*hook, hook->isVertical() ? width : height, static_cast<float>(dweller), first);
  if (bytes) printTextBytes(page, *hook);
  // The vectors hold one entry more than there are pages, the last being the end of the text. Four
  // entries print as pages 1 to 3 and one end row.
  const int size = hook->pageVectorSize();
  for (int i = 0; i + 1 < size; ++i)
    std::printf("page\t%d\t%d\t%d\t%d\t%d\n", i + 1, hook->pageTops()[i],
                hook->pageStartByteLocations()[i], hook->pageFlags()[i], hook->pageOffsets()[i]);
  // The vectors may be empty, and back() must not be called on them then.
  if (size > 0)
    std::printf("end\t%d\t%d\n", hook->pageTops().back(), hook->pageStartByteLocations().back());
  std::printf("current\t%d\n", hook->currentPage());
  for (int delta : turns) {
    // The flag is given again before each turn because a turn can paginate anew, and that run has
    // to see the same first-fragment setting.
    hook->setIsFirstFrag(first);
    const bool paginated = hook->changePageNumber(delta);
    // RESULT is what the hook returned for the turn; the page number and byte location are read
    // afterwards, so they describe the page arrived at.
    std::printf("turn\t%c\t%d\t%d\t%d\n", delta > 0 ? '+' : '-', paginated ? 1 : 0,
                hook->currentPage(), hook->getCurrentPageByteLocation());
  }
  if (!pngDir.empty()) {
    // Page by page from the first, as a reader turns them.
    hook->setIsFirstFrag(first);
    // Starts over from byte 0, so neither -start nor the turns made above decide which pages are
    // written.
    hook->paginationWithCalculate(0, true);
    // The loop ends when a turn leaves the page number unchanged. With three pages, shown goes 0,
    // 1, 2, 3; the turn after page 3 stays on 3 and the loop stops. Starting at 0 lets page 1
    // through.
    for (int shown = 0; shown != hook->currentPage();) {
      shown = hook->currentPage();
      const std::string out = pngDir + "/" + std::to_string(shown) + ".png";
      // The page is painted as the hook currently shows it, so the file has to be written before
      // the next turn.
      if (!page.writePNG(out)) {
        std::fprintf(stderr, "bookview hooks-paginate: %s: cannot write it\n", out.c_str());
        return 1;
      }
      hook->changePageNumber(1);
    }
  }
  return 0;
}
