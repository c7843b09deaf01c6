// bookview web-boxes: the boxes the web engine lays out for an HTML file in
// a page box of W x H pixels (the document grows as one long column).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BookFolder.h"
#include "HookedLanguage.h"
#include "NumberArgs.h"
#include "Subcommands.h"
#include "WebBoxesMarks.h"
#include "WebPage.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace {

int web_boxes_usage() {
  std::fprintf(stderr,
               "usage: bookview web-boxes FILE [-root DIR] [-w W] [-h H] [-zoom Z] [-lines]\n"
               "       [-lang L]\n");
  return 2;
}

using bookview::parseNumber;

// Writes the last four columns and ends the row, so the caller must already have written the
// leading columns and the tab after them.
void printRect(std::string& out, const WebCore::IntRect& r) {
  out += std::to_string(r.x) + "\t" + std::to_string(r.y) + "\t" + std::to_string(r.width) + "\t" +
         std::to_string(r.height) + "\n";
}

}  // namespace

int bookview_web_boxes(int argc, char** argv) {
  std::string file, root, lang;
  double width = 600, height = 800, zoom = 1;
  // Adds the ruby and mark rows alone; the "line" rows are printed with or without it.
  bool lines = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-w") && hasValue) {
      if (!parseNumber(argv[++i], 1, 100000, width)) return web_boxes_usage();
    } else if (!std::strcmp(argv[i], "-h") && hasValue) {
      if (!parseNumber(argv[++i], 1, 100000, height)) return web_boxes_usage();
    } else if (!std::strcmp(argv[i], "-zoom") && hasValue) {
      if (!parseNumber(argv[++i], 0.05, 20, zoom)) return web_boxes_usage();
    } else if (!std::strcmp(argv[i], "-lines")) {
      lines = true;
    } else if (!std::strcmp(argv[i], "-lang") && hasValue) {
      lang = argv[++i];
    } else if (!std::strcmp(argv[i], "-root") && hasValue) {
      root = argv[++i];
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return web_boxes_usage();
    }
  }
  if (file.empty()) return web_boxes_usage();
  // Locals are destroyed in reverse order, so this has to stay declared above page.
  HookedLanguage hooked;  // outlives the page
  // The sizes were parsed as doubles and lose their fraction here: -w 600.9 opens a page 600 wide.
  std::unique_ptr<WebPage> page =
      WebPage::open("web-boxes", file, root, static_cast<int>(width), static_cast<int>(height));
  if (!page) return 1;
  WebCore::Document* document = page->document();
  // The language and the text zoom are both set before the layout call below, whose boxes are the
  // ones printed.
  if (!lang.empty()) hooked.install(*document, lang.c_str());
  WebCore::FrameView& view = *page->view();
  view.setTextZoomFactor(static_cast<float>(zoom));
  view.layout();
  WebCore::RenderView* tree = view.renderView();
  // A page without a render tree is not an error: the output is empty and the status 0.
  if (!tree) return 0;
  std::string out;
  // Starts below the root, so the view itself gets no row. Skipping a renderer that has no node
  // does not skip its children, since the walk goes on from it in pre-order.
  for (WebCore::RenderObject* o = tree->firstChild(); o; o = o->nextInPreOrder(tree)) {
    WebCore::Node* node = o->node();
    if (!node) continue;
    // An element split around blocks shows once, as the union of its parts
    // (the lines of a text's later parts, a parted ruby's, follow its own).
    if (o->isLaterPart() && !o->isText()) continue;
    const int index = document->nodeAbsIndex(node);
    // A later part of a text gets no second box row but still goes on to the loop below, which
    // lists the line boxes it holds.
    if (!o->isLaterPart()) {
      out += "box\t" + std::to_string(index) + "\t" + WebCore::toUTF8(node->nodeName()) + "\t";
      printRect(out, o->partsBoundingBoxRect(true));
    }
    if (!o->isText() || o->isBR()) continue;
    const auto* text = static_cast<const WebCore::RenderText*>(o);
    for (const WebCore::InlineTextBox* box = text->firstTextBox(); box; box = box->nextTextBox()) {
      const auto& offsets = text->domOffsets();
      // Guards the lookups below: a start past the table would read outside it, and an empty box
      // has no last character to look up.
      if (box->start() >= offsets.size() || !box->len()) continue;
      // domOffsets maps a character of the laid-out text to its offset in the node's text. With
      // offsets {0, 1, 3}, a box of start 0 and length 3 gives start 0 and last 3, so the row says
      // length 4: it counts the node's characters, including one that was not laid out.
      const unsigned start = offsets[box->start()];
      // The end is clamped to the table, so a box that runs past the mapped text ends at its last
      // mapped character.
      const unsigned last =
          offsets[std::min<size_t>(box->start() + box->len(), offsets.size()) - 1];
      out += "line\t" + std::to_string(index) + "\t" + std::to_string(start) + "\t" +
             std::to_string(last + 1 - start) + "\t";
      const WebCore::LogicalRect r = text->absoluteRectOfLineRect(
          {box->x(), box->y(), box->logicalWidth(), box->logicalHeight()}, true);
      printRect(out, WebCore::roundedIntRect(r.x, r.y, r.width, r.height));
      if (lines) f_append_ruby_and_mark_lines(out, *text, *box, index, start, last + 1 - start);
    }
  }
  // Rows are gathered in one string and written after the walk is complete.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
