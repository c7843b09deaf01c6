// bookview vistrel-assemble STREAM LINES DIR: builds each skeleton's
// document the way the viewer does, from what `bookdump v8cut` wrote (its
// text stream and its printed entries): the skeleton through a DOM updater
// at "/", then every fragment at its selector ("P-" inside, "S-" after the
// named element) and its insert position, in stream order. DIR/dom-N.html
// receives skeleton N's serialisation as `web-dom -html` prints it; one
// line "skeleton N FRAGMENTS FAILED" goes to standard output per skeleton.
// Exit 0 when every piece went in, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BookFolder.h"
#include "Subcommands.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"

// Works in two steps: readEntries turns the printed lines into Skeleton records that carry their
// fragments, then bookview_vistrel_assemble cuts each record's bytes out of the stream and hands
// them to a DOM updater. One view and one updater serve the whole run, so the document written for
// a skeleton is what the view holds once that skeleton's insertions are done. Every slice passes
// inside() before a pointer to it is formed. A fragment that cannot go in is counted and the run
// continues; a skeleton outside the stream or an output file that cannot be written ends it.
const char* const kVistrelAssembleUsage =
    "vistrel-assemble STREAM LINES DIR   feeds the skeletons and fragments `bookdump v8cut` "
    "cut into a viewer's DOM updater and writes each skeleton's document to DIR/dom-N.html";

namespace {

using VLX::ReaderInternal::IDOMUpdater;

// offset counts from the end of the owning skeleton's text, not from the start of the stream.
// insert takes no part in the slicing and goes to the updater as it is; selector still carries its
// two-character prefix.
struct Piece {
  long insert = 0, offset = 0, length = 0;
  std::string selector;
};

struct Skeleton {
  long start = 0, length = 0;
  std::vector<Piece> fragments;
};

// The skeleton and fragment entries of v8cut's printed lines.
std::vector<Skeleton> readEntries(const std::string& text) {
  std::vector<Skeleton> skeletons;
  // Fragments come before the skeleton that owns them, so they wait here until a "skel" line takes
  // them. Fragments after the last "skel" line are dropped.
  std::vector<Piece> pending;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Empty fields are kept so that column numbers stay fixed: "a\t\tb" gives "a", "" and "b".
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
      fields.push_back(line.substr(at, tab - at));
    // The rest of the line is added even when empty, so fields[0] exists for a blank line too.
    fields.push_back(line.substr(at));
    if (fields[0] == "frag" && fields.size() >= 7) {
      pending.push_back({std::atol(fields[2].c_str()), std::atol(fields[3].c_str()),
                         std::atol(fields[4].c_str()), fields[6]});
    } else if (fields[0] == "skel" && fields.size() >= 5) {
      skeletons.push_back({std::atol(fields[2].c_str()), std::atol(fields[3].c_str()), pending});
      // The skeleton received a copy; without the clear its fragments would go to the next
      // skeleton as well.
      pending.clear();
    }
  }
  return skeletons;
}

// Compares length with the bytes left instead of adding it to at, so the sum cannot overflow. With
// 100 bytes, at 90 and length 10 pass and length 11 fails. The sign tests come first because the
// casts would turn negative values into huge ones.
bool inside(const std::string& stream, long at, long length) {
  return at >= 0 && length > 0 && static_cast<size_t>(at) <= stream.size() &&
         static_cast<size_t>(length) <= stream.size() - static_cast<size_t>(at);
}

std::string serialisation(WebCore::Document* document) {
  std::string out;
  if (!document) return out;
  if (WebCore::DocumentType* doctype = document->doctype())
    out += "<!DOCTYPE " + WebCore::toUTF8(doctype->name()) + ">\n";
  if (WebCore::Element* root = document->documentElement())
    out += WebCore::toUTF8(root->outerHTML());
  return out + '\n';
}

int vistrel_assemble_usage() {
  std::fprintf(stderr, "usage: bookview %s\n", kVistrelAssembleUsage);
  return 2;
}

}  // namespace

int bookview_vistrel_assemble(int argc, char** argv) {
  if (argc != 4) return vistrel_assemble_usage();
  std::string stream, lines;
  if (!f_read_file(argv[1], stream, WebCore::kMaxWriteBytes * 4) ||
      !f_read_file(argv[2], lines, WebCore::kMaxWriteBytes)) {
    std::fprintf(stderr, "bookview vistrel-assemble: the stream or the lines cannot be read\n");
    return 1;
  }
  const std::vector<Skeleton> skeletons = readEntries(lines);
  ReaderView view;
  WebCoreRenderingSettings settings;
  view.init(settings, false, "en");
  // Declared after the view, so it is destroyed before the view that made it.
  std::unique_ptr<WebCoreDOMUpdater> updater(view.createDOMUpdater());
  int status = 0;
  for (size_t n = 0; n < skeletons.size(); ++n) {
    const Skeleton& skeleton = skeletons[n];
    // Holds the returned ranges until this skeleton's document is written; they are released
    // before the next skeleton goes in.
    std::vector<std::unique_ptr<VLX::ReaderInternal::IDOMRange>> ranges;
    int failed = 0;
    if (!inside(stream, skeleton.start, skeleton.length)) {
      std::fprintf(stderr, "bookview vistrel-assemble: skeleton %zu lies outside the stream\n", n);
      return 1;
    }
    ranges.emplace_back(updater->insertHTMLContent(stream.data() + skeleton.start,
                                                   static_cast<unsigned long>(skeleton.length), "/",
                                                   IDOMUpdater::InsertAsChild, skeleton.start));
    if (!ranges.back()) ++failed;
    // Base of the fragment offsets: with start 1000 and length 200, a fragment at offset 0 of
    // length 50 is read from bytes 1200 to 1249.
    const long fragmentText = skeleton.start + skeleton.length;
    for (const Piece& piece : skeleton.fragments) {
      // The size test also refuses a bare "P-", so skipping two characters below leaves a name
      // that is not empty.
      const bool known = piece.selector.size() > 2 && piece.selector[1] == '-' &&
                         (piece.selector[0] == 'P' || piece.selector[0] == 'S');
      if (!known || !inside(stream, fragmentText + piece.offset, piece.length)) {
        ++failed;
        continue;
      }
      const auto type =
          piece.selector[0] == 'P' ? IDOMUpdater::InsertAsChild : IDOMUpdater::InsertAsSibling;
      ranges.emplace_back(updater->insertHTMLContent(
          stream.data() + fragmentText + piece.offset, static_cast<unsigned long>(piece.length),
          piece.selector.c_str() + 2, type, piece.insert));
      if (!ranges.back()) ++failed;
    }
    const std::string path = std::string(argv[3]) + "/dom-" + std::to_string(n) + ".html";
    const std::string dom = serialisation(view.document());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(dom.data(), 1, dom.size(), out) != dom.size()) {
      if (out) std::fclose(out);
      std::fprintf(stderr, "bookview vistrel-assemble: %s cannot be written\n", path.c_str());
      return 1;
    }
    std::fclose(out);
    std::printf("skeleton %zu %zu %d\n", n, skeleton.fragments.size(), failed);
    // Stays 1 once set, while the remaining skeletons are still assembled and written.
    if (failed) status = 1;
  }
  return status;
}
