// bookdump pagemap FILE: the PAGE record body in FILE, decoded.
#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConvSubcommands.h"
#include "converter/importers/PageMapBuilder.h"

namespace {

// The JSON object's string members in key order; false when the text is
// not such an object.
bool members(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  // The parser gets both ends of the text and needs no terminating null. Valid JSON that is an
  // array or a bare number also returns false, and out is then left as it was.
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors) || !value.isObject())
    return false;
  // Members that are not strings are kept as their JSON text, which toStyledString ends with a
  // line feed: the number 5 becomes "5" and a line feed.
  for (const std::string& key : value.getMemberNames())
    out.emplace_back(key,
                     value[key].isString() ? value[key].asString() : value[key].toStyledString());
  return true;
}

}  // namespace

int bookdump_pagemap(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump pagemap FILE\n");
    return 2;
  }
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bookdump pagemap: %s: cannot read\n", argv[0]);
    return 1;
  }
  // Stream buffer iterators keep every byte, whitespace included, and the braces stop the
  // declaration from being read as a function.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  PageMapReader reader;
  if (!reader.read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    std::fprintf(stderr, "bookdump pagemap: %s: %s\n", argv[0], reader.error().c_str());
    return 1;
  }
  // Printed before the metadata is parsed, so a record with bad metadata still shows its header
  // line although the exit code is 1.
  f_tool_line({"header", std::to_string(reader.version), std::to_string(reader.maps.size()),
               std::to_string(reader.metadata.size())});
  std::vector<std::pair<std::string, std::string>> meta;
  if (!members(reader.metadata, meta)) {
    std::fprintf(stderr, "bookdump pagemap: %s: metadata is not a JSON object\n", argv[0]);
    return 1;
  }
  for (const auto& [key, value] : meta)
    f_tool_line({"meta", f_tool_field(key), f_tool_field(value)});
  for (size_t k = 0; k < reader.maps.size(); ++k) {
    const PageMapReader::Map& map = reader.maps[k];
    std::vector<std::pair<std::string, std::string>> text;
    std::string ranges;
    // Unlike bad metadata, map text that is not a JSON object does not end the run; the map line
    // is printed with an empty last field.
    if (members(map.text, text))
      for (const auto& [key, value] : text)
        if (key == "pageMap") ranges = value;
    f_tool_line({"map", std::to_string(k), std::to_string(map.width),
                 std::to_string(map.pages.size()), f_tool_field(ranges)});
    // Pages are numbered from 1 and start again for each map, while maps count from 0: pages[0] of
    // the first map is page 1 under map 0.
    for (size_t p = 0; p < map.pages.size(); ++p)
      f_tool_line({"page", std::to_string(p + 1), std::to_string(map.pages[p])});
  }
  return 0;
}
