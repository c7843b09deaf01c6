// bookview web-dom: the web engine's tree of an HTML file with the byte
// locations and maps of its nodes, or its serialisation.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BookFolder.h"
#include "Subcommands.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"

namespace {

int web_dom_usage() {
  std::fprintf(stderr, "usage: bookview web-dom FILE [-start N] [-html]\n");
  return 2;
}

// Keeps a name or text within one field of one row. The backslash is escaped too, so a real tab
// and a backslash followed by the letter t stay distinct. Working byte by byte is sound because
// these ASCII bytes do not occur inside a multi-byte UTF-8 character.
std::string escaped(const WebCore::String& text) {
  std::string out;
  for (char c : WebCore::toUTF8(text)) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// One row a node: index, depth, name, the two location numbers and the byte map. Text nodes have a
// seventh field with their text.
void printNodes(WebCore::Document& document) {
  for (int index = 0;; ++index) {
    WebCore::Node* node = document.nodeWithAbsIndex(index);
    if (!node) break;
    int depth = 0;
    // Depth is the number of ancestors, so a node without a parent has depth 0.
    for (WebCore::Node* n = node->parentNode(); n; n = n->parentNode()) ++depth;
    std::string map;
    // Entries are joined as location:length, for example "12:3,15:4". An empty map is printed as
    // "-" so that the column is not blank.
    for (const WebCore::ByteMapEntry& entry : node->getByteMap()) {
      if (!map.empty()) map += ',';
      map += std::to_string(entry.location) + ":" + std::to_string(entry.length);
    }
    std::printf("%d\t%d\t%s\t%d\t%d\t%s", index, depth, escaped(node->nodeName()).c_str(),
                node->location().x, node->location().y, map.empty() ? "-" : map.c_str());
    if (node->isTextNode())
      std::printf("\t%s", escaped(static_cast<WebCore::CharacterData*>(node)->data()).c_str());
    std::printf("\n");
  }
}

// The doctype is written by name alone, without its identifiers. Other nodes beside the root
// element, such as a comment before it, do not appear.
void printSerialisation(WebCore::Document& document) {
  std::string out;
  if (WebCore::DocumentType* doctype = document.doctype())
    out += "<!DOCTYPE " + WebCore::toUTF8(doctype->name()) + ">\n";
  if (WebCore::Element* root = document.documentElement())
    out += WebCore::toUTF8(root->outerHTML());
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int bookview_web_dom(int argc, char** argv) {
  const char* file = nullptr;
  long start = 0;
  bool html = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-html")) {
      html = true;
    } else if (!std::strcmp(argv[i], "-start") && i + 1 < argc) {
      char* end = nullptr;
      // strtol reports an out-of-range number through errno and leaves errno alone on success, so
      // it has to be cleared first.
      errno = 0;
      start = std::strtol(argv[++i], &end, 10);
      // An empty argument needs its own test: strtol returns 0 for it and end then points at the
      // terminator, as after a good number. The INT_MAX limit protects the cast to int below.
      if (errno || !*argv[i] || *end || start < 0 || start > INT_MAX) return web_dom_usage();
    } else if (argv[i][0] == '-' || file) {
      return web_dom_usage();
    } else {
      file = argv[i];
    }
  }
  if (!file) return web_dom_usage();
  std::string bytes;
  if (!f_read_file(file, bytes, WebCore::kMaxWriteBytes)) {
    std::fprintf(stderr, "bookview web-dom: %s: %s\n", file,
                 errno ? std::strerror(errno) : "larger than the engine takes");
    return 1;
  }
  f_serve_book_folder(file);
  WebCore::RefPtr<WebCore::Document> document =
      WebCore::Document::create(nullptr, WebCore::KURL(f_book_folder_document_url(file)));
  // Set before any byte is written, so the whole parse runs with it.
  document->setStartCount(static_cast<int>(start));
  (void)document->writeUTF8(bytes);
  document->finishParsing();
  // Checked after parsing has finished and before anything is printed, so a refused document gives
  // a message and status 1 rather than a partial tree.
  if (document->parseRefused()) {
    std::fprintf(stderr, "bookview web-dom: %s: elements nest deeper than the engine takes (%zu)\n",
                 file, WebCore::kMaxParseNesting);
    return 1;
  }
  if (html)
    printSerialisation(*document);
  else
    printNodes(*document);
  return 0;
}
