// bookdump nav FILE toc|landmarks: the navigation tree an EPUB 3
// navigation document gives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "converter/importers/Epub3Nav.h"

namespace {

// Prints the entries below node depth first, each one before its own children, and never node
// itself. Called with node 0 and depth 0, it gives the top entries depth 0 and their children
// depth 1.
void print_tree(const NavTree& tree, uint32_t node, int depth) {
  const NavTree::NodeInfo& info = tree.node(node);
  for (uint32_t i = 0; i < info.children.get_count(); ++i) {
    const uint32_t child = static_cast<uint32_t>(info.children[i]);
    const NavItem& item = tree.node(child).item;
    f_tool_line({std::to_string(depth), f_tool_field(f_utf8_text(item.type)),
                 f_tool_field(f_utf8_text(item.label)), f_tool_field(f_utf8_text(item.href))});
    print_tree(tree, child, depth + 1);
  }
}

}  // namespace

int bookdump_nav(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "toc") != 0 && std::strcmp(argv[1], "landmarks") != 0)) {
    std::fprintf(stderr, "usage: bookdump nav FILE toc|landmarks\n");
    return 2;
  }
  bookdump_conv::RecordingSink sink;
  // The sink is local to this function, so the earlier handler has to be put back before
  // returning.
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  const bool landmarks = std::strcmp(argv[1], "landmarks") == 0;
  Epub3NavTOCParser toc;
  Epub3NavLandmarksParser marks;
  // The cast gives both branches the common base type, since a conditional cannot join two
  // different parser classes by itself.
  Epub3Nav& reader = landmarks ? static_cast<Epub3Nav&>(marks) : toc;
  String path(argv[0]);
  path.set_encoding(String::ENC_UTF8);
  path.select_all();
  NavTree tree;
  bool ok = reader.load(path, String::ENC_UTF8);
  if (ok) ok = reader.build_nav_tree(landmarks ? kNavTypeLandmarks : kNavTypeToc, tree, {});
  // Runs after a failed load or build too; only the result line and the exit code tell the two
  // cases apart.
  print_tree(tree, 0, 0);
  for (const std::vector<std::string>& message : sink.messages) {
    std::string out;
    for (const std::string& f : message) out += (out.empty() ? "" : "\t") + f;
    std::printf("%s\n", out.c_str());
  }
  std::printf("result\t%d\n", ok ? 1 : 0);
  f_set_error_handler(previous);
  return ok ? 0 : 1;
}
