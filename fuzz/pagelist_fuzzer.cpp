// libFuzzer target for the page-list readers: the input is read as an NCX
// page list and as a page-map file, the pages are matched to a few anchors,
// folded into an edition map and the PAGE body written and decoded again;
// the input is also decoded as a PAGE body itself. Any crash, leak, hang
// or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   pagelist_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/pagelist
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "converter/importers/PageMapBuilder.h"

namespace {

void anchors(CombStorage<PageMapAnchor>& out) {
  const char* names[] = {"p1", "p2", "p 12", ""};
  for (uint32_t i = 0; i < 4; ++i) {
    PageMapAnchor a;
    a.file = String(i == 2 ? "/tmp/chapter 1.html" : "/tmp/c1.html");
    a.name = String(names[i]);
    a.position.offset = i * 40000;
    out.push(a);
  }
}

void run(PageMapParser& parser, const std::string& text) {
  CombStorage<PageInputItem> items;
  (void)parser.parse_text(String("/book/list.ncx"), text, items);
  // Each item as a symbol at a made-up position: ranges, labels, widths.
  CombStorage<PageSymbolPosition> symbols;
  for (uint32_t i = 0; i < items.get_count() && i < 70000; ++i) {
    PageSymbolPosition s;
    s.label = items[i].label;
    s.href = items[i].href;
    s.position.offset = i * 7;
    symbols.push(s);
  }
  PageMapBuilder builder;
  EditionPageMap map;
  (void)builder.build_edition_map(symbols, map);
}

// The whole road: the input as both page-list files of a builder, matched,
// written as a PAGE body and decoded again.
void resolve_and_write(const std::string& text) {
  const std::string base = "/tmp/pagelist_fuzzer_" + std::to_string(getpid());
  const std::string files[] = {base + ".ncx", base + ".xml"};
  PageMapBuilder builder;
  for (const std::string& f : files) {
    std::ofstream(f, std::ios::binary) << text;
    builder.add_page_list_file(FilenameString(f.c_str()));
  }
  CombStorage<PageMapAnchor> list;
  anchors(list);
  if (builder.resolve_positions(list)) {
    const std::string body = base + ".page";
    {
      RawFile file;
      if (file.Open(body.c_str(), OPEN_WRITE_NEW, 0)) (void)builder.write_record(file);
    }
    std::ifstream in(body, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    PageMapReader reader;
    if (!reader.read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) std::abort();
    std::remove(body.c_str());
  }
  for (const std::string& f : files) std::remove(f.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NCXPageMapParser ncx;
  run(ncx, text);
  XMLPageMapParser xml;
  run(xml, text);
  resolve_and_write(text);
  PageMapReader reader;
  (void)reader.read(data, size);
  return 0;
}
