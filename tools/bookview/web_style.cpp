// bookview web-style: the computed style of every element of an HTML file,
// as the engine's getComputedStyle writes it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BookFolder.h"
#include "Subcommands.h"
#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/SVGDocumentParser.h"
#include "platform/webengine/StyleResolver.h"

namespace {

// Wrong arguments give 2, as does an unknown property later on; a file that cannot be loaded gives
// 1.
int web_style_usage() {
  std::fprintf(stderr, "usage: bookview web-style FILE [-root DIR] PROP...\n");
  return 2;
}

}  // namespace

// Reads the file and sets up where its resources are served from, leaving the document's URL in
// url. The command name is used for the messages alone. A false return means the reason has been
// printed, so callers just pass the failure on.
bool f_read_web_file(const char* command, const std::string& file, const std::string& root,
                     std::string& bytes, std::string& url) {
  if (!f_read_file(file, bytes, WebCore::kMaxWriteBytes)) {
    // An errno of zero after a failed read is reported as the size limit.
    std::fprintf(stderr, "bookview %s: %s: %s\n", command, file.c_str(),
                 errno ? std::strerror(errno) : "larger than the engine takes");
    return false;
  }
  // Without a root, the file's own folder is served.
  if (root.empty()) {
    f_serve_book_folder(file);
    url = f_book_folder_document_url(file);
    return true;
  }
  // An empty URL is how f_serve_book_root says that the file does not lie under root.
  url = f_serve_book_root(root, file);
  if (url.empty()) {
    std::fprintf(stderr, "bookview %s: %s: not inside %s\n", command, file.c_str(), root.c_str());
    return false;
  }
  return true;
}

// Loads FILE as bookview web-dom does, from its folder or from root.
WebCore::RefPtr<WebCore::Document> f_load_web_document(const char* command, const std::string& file,
                                                       const std::string& root) {
  std::string bytes, url;
  // Null means failure with the message already printed, so web-script and web-style return 1
  // without adding one.
  if (!f_read_web_file(command, file, root, bytes, url)) return nullptr;
  WebCore::RefPtr<WebCore::Document> document =
      WebCore::Document::create(nullptr, WebCore::KURL(url));
  // An .svg file is an SVG picture (image/svg+xml), read as XML.
  const bool svg = file.size() > 4 && (file.compare(file.size() - 4, 4, ".svg") == 0 ||
                                       file.compare(file.size() - 4, 4, ".SVG") == 0);
  // The name must be longer than four characters, which also keeps the subtraction above from
  // wrapping, and end in exactly .svg or .SVG. A file named a.Svg is parsed as HTML.
  if (svg) {
    if (!WebCore::parseSVGDocument(*document, bytes)) {
      std::fprintf(stderr, "bookview %s: %s: not an SVG picture\n", command, file.c_str());
      return nullptr;
    }
    return document;
  }
  (void)document->writeUTF8(bytes);
  // The nesting check needs the finished parse; a refused document is released here instead of
  // being handed on.
  document->finishParsing();
  if (document->parseRefused()) {
    std::fprintf(stderr, "bookview %s: %s: elements nest deeper than the engine takes (%zu)\n",
                 command, file.c_str(), WebCore::kMaxParseNesting);
    return nullptr;
  }
  return document;
}

// Shared by web-style and web-script; the return value becomes the exit status of both.
int f_print_web_styles(WebCore::Document& document, const std::vector<char*>& props) {
  std::vector<WebCore::CSSPropertyID> properties;
  std::vector<std::string> names;
  // Every name is resolved before any row is made, so one unknown property gives status 2 and no
  // style rows at all.
  for (char* name : props) {
    const WebCore::CSSPropertyID id = WebCore::cssPropertyID(WebCore::fromUTF8(name));
    if (id == WebCore::CSSPropertyInvalid) {
      std::fprintf(stderr, "bookview: unknown property %s\n", name);
      return 2;
    }
    properties.push_back(id);
    // Kept in step with properties: names[p] is the caller's spelling of properties[p], and that
    // spelling is what the rows show.
    names.push_back(name);
  }
  std::string out;
  int index = 0;
  // Appends one row a property: element index, name, property, value. It captures by reference and
  // is used within this function alone.
  auto print = [&](int at, const std::string& name, WebCore::Element* element,
                   WebCore::PseudoId pseudo) {
    WebCore::CSSComputedStyleDeclaration style(element, pseudo);
    for (size_t p = 0; p < properties.size(); ++p)
      out += std::to_string(at) + "\t" + name + "\t" + names[p] + "\t" +
             WebCore::toUTF8(style.getPropertyValue(properties[p])) + "\n";
  };
  // The walk visits all nodes in document order, but index advances for elements alone. For html,
  // head, body, a text and a p, the p has index 3; web-dom numbers nodes, so the two indexes
  // differ.
  for (WebCore::Node* node = document.firstChild(); node;
       node = node->traverseNextNode(&document)) {
    WebCore::Element* element = WebCore::toElement(node);
    if (!element) continue;
    const std::string name = WebCore::toUTF8(element->nodeName());
    print(index, name, element, WebCore::PseudoId::None);
    // A pseudo-element gets rows when the resolver has a style for it. They carry the index of
    // their element, with ::before or ::after added to the name.
    if (document.styleResolver().styleForElement(element, WebCore::PseudoId::Before))
      print(index, name + "::before", element, WebCore::PseudoId::Before);
    if (document.styleResolver().styleForElement(element, WebCore::PseudoId::After))
      print(index, name + "::after", element, WebCore::PseudoId::After);
    ++index;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int bookview_web_style(int argc, char** argv) {
  std::string file, root;
  // Points into argv, which outlives the call, so the names need no copies.
  std::vector<char*> props;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-root") && i + 1 < argc) {
      root = argv[++i];
    } else if (file.empty()) {
      // Applies while the file is still missing; later arguments may start with a dash, as
      // vendor-prefixed properties do.
      if (argv[i][0] == '-') return web_style_usage();
      file = argv[i];
    } else {
      props.push_back(argv[i]);
    }
  }
  // At least one property is required; there is no default list.
  if (file.empty() || props.empty()) return web_style_usage();
  WebCore::RefPtr<WebCore::Document> document = f_load_web_document("web-style", file, root);
  if (!document) return 1;
  return f_print_web_styles(*document, props);
}
