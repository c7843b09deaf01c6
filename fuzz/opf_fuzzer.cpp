// libFuzzer target for the package reader: the input is loaded as a
// package document and every query of the reader runs on it (manifest by
// id, position and type, the spine walk, the guide, the metadata of all
// three generations, the output options, hrefs resolved against the book
// folder), then the package build's metadata and guide steps over the
// recording seam (both versions, and version 7 alone), followed by the
// edits and a save. Any crash, leak, hang or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   opf_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/opf
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/driver/GuidePreparation.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/PackageMetadata.h"
#include "converter/driver/RecordingTargets.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/startup/ConversionOptions.h"

namespace {

// The package file of this process, rewritten for every input.
const std::string& scratch_path() {
  static const std::string path = "/tmp/opf_fuzzer_" + std::to_string(getpid()) + ".opf";
  return path;
}

void query(OPFParser& p) {
  String id, href, type, idref, linear, title, onclick, value;
  const int32_t count = p.count_items();
  for (int32_t n = 0; n < count && n < 4096; ++n) {
    if (!p.get_item_at(static_cast<uint32_t>(n), id, href, type)) continue;
    p.get_item_by_id(id, href, type);
    String resolved;
    (void)p.resolve_href(href, resolved);
  }
  uint32_t pos = 0;
  while (p.get_next_spine_item(pos, href, type, &idref, &linear)) {
  }
  (void)p.check_spine();
  p.count_spine_items();
  for (int32_t n = 0; n < p.count_guide_references() && n < 4096; ++n)
    p.get_guide_reference_at(static_cast<uint32_t>(n), title, href, type, onclick);
  p.get_cover_image_href(href);
  p.get_nav_href(href);
  p.get_toc_href(href);
  p.get_page_map_href(href);
  CombStorage<String> paths;
  CombStorage<String> types;
  p.get_asp_files(paths);
  p.get_resource_files(paths, types);
  CombStorage<OPFParser::SAudioTourItem> tour;
  p.get_audio_tour(tour);
  Storage_d<SChildDocs> kids;
  p.get_child_documents(kids, false);
  p.find_item_by_type(String("qlv-special-child"), type, href);
  OPFParser::Epub3MetadataValue found;
  p.get_main_title(found);
  p.get_dc_metadata_text(String("language"), value, String("dc"), 0, nullptr, nullptr);
  p.get_dc_metadata(String("Title"), found, String("dc"), 0, nullptr, nullptr);
  p.get_dcterms_value(String("Identifier"), value, 0);
  p.get_dcterms_value(String("modified"), value, 0);
  bool error = false;
  for (const char* name : {"fixed-layout", "orientation-lock", "original-resolution", "cover"})
    p.get_meta_content(String(name), value, error, 0);
  p.get_x_metadata_text(String("DatabaseName"), value, 0, nullptr, nullptr);
  p.get_metadata_attribute(String("creator"), String("role"), value, String("dc"), 0, true);
  bool asp = false;
  bool keep = false;
  int32_t content = 0;
  OPFParser::AudioOutputOptions audio;
  p.get_output_options(&asp, &keep, &content, &audio);
  p.get_output_encoding();
}

void build_steps(OPFParser& p, bool build7, bool build8) {
  RecordingTargets targets;
  ConversionOptions options;
  HeaderCollection header;
  PackageMetadata metadata;
  if (f_package_metadata_to_exth(p, options, String::ENC_UTF8, build7, build8, true, header,
                                 targets, metadata) != 0)
    return;
  bool start = false;
  (void)f_prepare_guide_items(p, String::ENC_UTF8, build7, build8, true, metadata.fixed_layout,
                              targets, start);
}

void edit(OPFParser& p) {
  const uint32_t item = p.add_manifest_item(String(), String("new file.html"), String("text/html"));
  if (item != XmlParser::kNoNode) (void)p.insert_spine_item_for(item, 0);
  (void)p.set_guide_reference(String("toc"), String("T"), String("t.html"), String(), 0);
  p.move_spine_item_to_end(String("item1"));
  p.remove_spine_item(String("item1"));
  (void)p.remove_manifest_item(String("item1"));
  (void)p.set_metadata_text(String("Region"), String("x"), nullptr, String());
  p.save(String((scratch_path() + ".saved").c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratch_path().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  OPFParser p;
  (void)p.load(String(scratch_path().c_str()));
  query(p);
  build_steps(p, true, true);
  build_steps(p, true, false);
  edit(p);
  std::remove(scratch_path().c_str());
  std::remove((scratch_path() + ".saved").c_str());
  return 0;
}
