// libFuzzer target for the XMDF import: the input is converted as "main.xml"
// (package document, working files, NCX) and then as a text object loaded
// through the file resolver, in a scratch folder emptied after each input.
// Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   xmdf_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/xmdf
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/importers/ImportText.h"
#include "converter/importers/XMDFProcessor.h"
#include "converter/startup/Platform.h"

namespace {

// The importer's part: where "main.xml" is.
class FolderImport : public IImport {
 public:
  explicit FolderImport(std::string main_xml) : main_xml_(std::move(main_xml)) {}
  void set_progress(ProgressTask*) override {}
  void set_source_filename(const String&, String::EEncoding) override {}
  void set_sub_source_name(const String&) override {}
  void set_target_name(const String&) override {}
  String get_html_filename() override { return import_text::from_utf8(main_xml_); }
  String get_source_filename() override { return String(); }
  bool unpack() override { return true; }
  void cleanup() override {}

 private:
  std::string main_xml_;
};

std::string fresh_folder() {
  char name[] = "/tmp/xmdf_fuzzer_XXXXXX";
  return mkdtemp(name) != nullptr ? name : "";
}

void write(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fresh_folder();
  if (folder.empty()) return 0;
  write(folder + "/main.xml", data, size);
  {
    FolderImport importer(folder + "/main.xml");
    XMDFProcessor processor(&importer, true);
    String opf;
    (void)processor.convert(import_text::from_utf8(folder), opf);
  }
  write(folder + "/t.xml", data, size);
  {
    XMDF_FileResolver resolver;
    resolver.set_base_dir(import_text::from_utf8(folder));
    String html;
    (void)resolver.load(FilenameString(import_text::from_utf8(folder + "/t.htm")), html);
  }
  f_discard_directory(import_text::from_utf8(folder));
  return 0;
}
