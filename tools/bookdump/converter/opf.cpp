// bookdump opf FILE: what the package reader finds in a package document.
#include <cstdio>
#include <string>

#include "ConvSubcommands.h"
#include "OpfField.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"

int bookdump_opf(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump opf FILE\n");
    return 2;
  }
  OPFParser package;
  // A failed load ends the command before anything is written to standard output.
  if (!package.load(String(argv[0]))) {
    std::fprintf(stderr, "bookdump opf: %s: cannot read the package (error %d)\n", argv[0],
                 static_cast<int>(package.get_error()));
    return 1;
  }
  static const String properties("properties");
  const int32_t count = package.count_items();
  for (int32_t n = 0; n < count; ++n) {
    // Declared inside the loop so that each item starts with empty strings and an item without
    // properties cannot show those of the one before.
    String id, href, type, props;
    // An unreadable item is passed over without a message, so there can be fewer item lines than
    // count.
    if (!package.get_item_at(static_cast<uint32_t>(n), id, href, type)) continue;
    package.find_attribute(package.get_cached_item(), properties, props, true);
    f_tool_line({"item", opf_field(id), opf_field(href), opf_field(type), opf_field(props)});
  }
  // Lives outside the loop because it carries the place in the spine from one call to the next;
  // the first false return ends the listing.
  uint32_t pos = 0;
  for (;;) {
    String href, type, idref, linear;
    if (!package.get_next_spine_item(pos, href, type, &idref, &linear)) break;
    f_tool_line({"spine", opf_field(idref), opf_field(href), opf_field(type), opf_field(linear)});
  }
  const int32_t references = package.count_guide_references();
  for (int32_t n = 0; n < references; ++n) {
    String title, href, type, onclick;
    if (!package.get_guide_reference_at(static_cast<uint32_t>(n), title, href, type, onclick))
      continue;
    f_tool_line({"guide", opf_field(type), opf_field(title), opf_field(href)});
  }
  // Node 0 means that there is no such section; the dc lines are then left out, but the title and
  // output lines can still follow.
  const uint32_t dc = package.get_dc_metadata_node();
  if (dc != 0) {
    const XmlNode& section = package.get_node(dc);
    for (uint32_t i = 0; i < section.nb_children(); ++i) {
      const uint32_t c = section.child(i);
      if (!package.is_dc_element(c)) continue;
      String id, text;
      package.find_attribute(c, String("id"), id, true);
      package.get_text_content(c, text, String::ENC_NONE, true);
      // Converted to UTF-8 before trimming, so the line below escapes it with f_tool_field
      // directly instead of going through opf_field.
      const std::string value(opf_text::trim(opf_text::utf8(text)));
      f_tool_line({"dc", opf_field(XmlParser::local_name(package.get_node(c).text)), opf_field(id),
                   f_tool_field(value)});
    }
  }
  OPFParser::Epub3MetadataValue title;
  if (package.get_main_title(title)) f_tool_line({"title", opf_field(title.value)});
  // These starting values are what gets printed for any option the call leaves untouched: 0, 0 and
  // -1.
  bool asp = false;
  bool keep = false;
  int32_t content_type = -1;
  package.get_output_options(&asp, &keep, &content_type);
  f_tool_line({"output", asp ? "1" : "0", keep ? "1" : "0", std::to_string(content_type)});
  return 0;
}
