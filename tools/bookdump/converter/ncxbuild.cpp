// bookdump ncxbuild FILE: the entries the table-of-contents builder makes
// of an NCX file, in the order they are written.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "converter/importers/NCXBuilder.h"

namespace {

using NavPoint = NCXBuilder::NavPoint;

}  // namespace

int bookdump_ncxbuild(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump ncxbuild FILE\n");
    return 2;
  }
  bookdump_conv::RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  NCXBuilder builder;
  String path(argv[0]);
  path.set_encoding(String::ENC_UTF8);
  path.select_all();
  bool ok = builder.load_ncx(path, String::ENC_UTF8);
  // Taken once after loading and used for both lists, so that their names are padded alike.
  const uint32_t width = builder.name_width();
  // Keyed by the address of a point inside the builder's storage, so the builder must stay alive
  // and unchanged until the rows are printed.
  std::map<const NavPoint*, std::string> names;
  std::vector<std::pair<const NavPoint*, std::string>> rows;
  // Both lists are named before any row is printed, because a row also names its parent and
  // children, which may come later in the order.
  for (int list = 0; list < 2; ++list) {
    const CombStorage<NavPoint>& points = list == 0 ? builder.get_points() : builder.get_targets();
    std::vector<uint32_t> order;
    // The call stands left of the && so that it runs even when loading failed.
    ok = NCXBuilder::write_order(points, order) && ok;  // no order: rows missing
    for (size_t i = 0; i < order.size(); ++i) {
      // The number in a name is the place in the written order, not the storage index: with order
      // {2, 0, 1}, the point stored at 2 is named for place 0.
      const std::string name = NCXBuilder::entry_name(static_cast<uint32_t>(i), width, list == 1);
      names[&points[order[i]]] = name;
      rows.emplace_back(&points[order[i]], name);
    }
  }
  // A null link prints as "-"; a linked point that neither order contains gets an empty name from
  // the map lookup.
  auto name_of = [&](const NavPoint* p) { return p ? names[p] : std::string("-"); };
  for (const auto& [point, name] : rows)
    f_tool_line({name, std::to_string(point->depth), name_of(point->parent),
                 name_of(point->first_child), name_of(point->last_child),
                 f_tool_field(f_utf8_text(point->label)),
                 f_tool_field(f_utf8_text(point->source))});
  for (const std::vector<std::string>& message : sink.messages) {
    std::string out;
    for (const std::string& f : message) out += (out.empty() ? "" : "\t") + f;
    std::printf("%s\n", out.c_str());
  }
  std::printf("result\t%d\n", ok ? 1 : 0);
  f_set_error_handler(previous);
  return ok ? 0 : 1;
}
