// libFuzzer target for NCX files: the input is read by the table-of-
// contents builder (in a UTF-8 and a code-page-1252 book), every link is
// bound to an anchor whose position the link's name decides, and the
// entries are written into a recording index. Any crash, leak, hang or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   ncx_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/ncx
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/generator/IndexCollection.h"
#include "converter/importers/NCXBuilder.h"
#include "converter/pipeline/Tag.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = "/tmp/ncx_fuzzer_" + std::to_string(getpid()) + ".ncx";
  return path;
}

// Every link resolves, at a position made from its anchor name's bytes.
class AnyAnchor : public NavLinkResolver {
 public:
  void resolve_hyperlinks(CombStorage<HyperlinkTag>& links) override {
    anchors_.empty();
    for (uint32_t i = 0; i < links.get_count(); ++i) {
      Tag anchor;
      uint32_t position = 0;
      String name(links[i].name);
      name.select_all();
      for (uint32_t k = 0; k < name.nb_bytes(); ++k)
        position = position * 31 + name.get_buffer()[k];
      anchor.position.offset = position % 5000;
      anchor.position.flag = static_cast<uint8_t>(position & 1);
      const uint32_t n = anchors_.push(anchor);
      links[i].anchor = n == CombStorage<Tag>::kNoIndex ? nullptr : &anchors_[n];
    }
  }

 private:
  CombStorage<Tag> anchors_;
};

class CountingIndex : public NavIndexWriter {
 public:
  int32_t get_ncx_index() override { return 0; }
  bool add_label(int32_t, const uint8_t*, uint32_t, int32_t& entry, bool) override {
    entry = entries_++;
    return true;
  }
  bool add_position_info(const SIndexPosInfo&) override { return false; }
  int32_t get_column_tag(const uint8_t*, uint32_t length, int32_t, int32_t, uint32_t& tag,
                         int32_t& property) override {
    tag = 256u + 69u + length % 40u;
    property = static_cast<int32_t>(tag & 0xFF);
    return 0;
  }
  bool set_tag_value(int32_t, int32_t entry, const uint32_t*, uint32_t) override {
    return entry < 0 || entry >= entries_;
  }
  int32_t add_cncx_text(int32_t, const String& text) override {
    return static_cast<int32_t>(text.nb_bytes());
  }
  int32_t get_code_page() override { return String::ENC_UTF8; }

 private:
  int32_t entries_ = 0;
};

class AnyMedia : public NavMediaLookup {
 public:
  uint16_t get_media_index(const String& path) override { return path.nb_bytes() % 2 ? 3 : 0xFFFF; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  String path(scratch_path().c_str());
  path.set_encoding(String::ENC_UTF8);
  path.select_all();
  for (const int32_t code_page : {String::ENC_UTF8, String::ENC_WESTERN}) {
    NCXBuilder builder;
    String cover("/tmp/cover.xhtml");
    builder.set_excluded_page(cover);
    if (!builder.load_ncx(path, code_page)) continue;
    AnyAnchor resolver;
    if (!builder.resolve_links(resolver, 5000, path)) continue;
    CountingIndex index;
    AnyMedia media;
    (void)builder.write_index(&index, &media);
  }
  std::remove(scratch_path().c_str());
  return 0;
}
