// bookdump make FILE.opf [--execute]: the make of an extended package.
#include <cstdio>
#include <cstring>
#include <string>

#include "ConvSubcommands.h"
#include "OpfField.h"
#include "converter/driver/OPFText.h"
#include "converter/driver/XOPFBuilder.h"
#include "converter/driver/XmlMake.h"

int bookdump_make(int argc, char** argv) {
  // The flag counts only as the second argument; any other second argument leads to the usage
  // message.
  const bool execute = argc == 2 && std::strcmp(argv[1], "--execute") == 0;
  if (argc != 1 && !execute) {
    std::fprintf(stderr, "usage: bookdump make FILE.opf [--execute]\n");
    return 2;
  }
  XOPFBuilder builder;
  if (!builder.load(String(argv[0]))) {
    // The make's own error is shown if it is set, otherwise the builder's.
    std::fprintf(
        stderr, "bookdump make: %s: cannot load the package (error %d)\n", argv[0],
        static_cast<int>(builder.get_make().get_error() != 0 ? builder.get_make().get_error()
                                                             : builder.get_error()));
    return 1;
  }
  // A reference into the builder, so the same object is read again after the build for the steps
  // it ran.
  XmlMake& make = builder.get_make();
  const CombStorage<SXMProductDependency>& table = make.get_make_table();
  for (uint32_t i = 0; i < table.get_count(); ++i) {
    const SXMProductDependency& e = table[i];
    // The position is looked up by item and step together, the same pair that keys the order and
    // built lines.
    const int32_t k = make.get_step_position({e.item, e.step});
    f_tool_line({"entry", std::to_string(e.kind), opf_field(make.get_item_id(e.item)),
                 std::to_string(k), opf_field(e.id), opf_field(e.href), opf_field(e.media_type)});
  }
  for (const XmlMakeStepKey& key : make.get_build_order())
    f_tool_line({"order", opf_field(make.get_item_id(key.item)),
                 std::to_string(make.get_step_position(key))});
  // Without --execute the plan alone is printed and nothing is built.
  if (!execute) return 0;
  const bool ok = builder.build(false);
  // Read after build() and printed even when it failed, ahead of the result line that tells which
  // it was.
  for (const XmlMakeStepKey& key : make.get_built_steps())
    f_tool_line({"built", opf_field(make.get_item_id(key.item)),
                 std::to_string(make.get_step_position(key))});
  f_tool_line({"result", ok ? "ok" : "failed"});
  return ok ? 0 : 1;
}
