// libFuzzer target for the EPUB container document: the input is read as
// META-INF/container.xml of a work folder by the EPUB root-file detector
// (which must never name a package outside the folder) and by the
// container reader itself. Any crash, leak, hang or sanitizer report is a
// fault.
//
// Run with a memory cap, e.g.
//   container_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/container
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "converter/importers/CompressedFileType.h"
#include "converter/importers/EpubContainerParser.h"
#include "converter/importers/Import.h"

namespace {

String u8(const std::string& text) {
  String out(text.c_str());
  out.set_encoding(String::ENC_UTF8);
  out.select_all();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char folder[] = "/tmp/container_fuzzer_XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const std::string work = folder;
  mkdir((work + "/META-INF").c_str(), 0700);
  const std::string container = work + "/META-INF/container.xml";
  if (FILE* f = std::fopen(container.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  if (FILE* f = std::fopen((work + "/p.opf").c_str(), "wb")) {
    std::fputs("<package/>", f);
    std::fclose(f);
  }
  EpubContainerParser parser(u8(container));
  String found;
  parser.find_root_file(found);
  EPUBFileType detector(u8(work));
  (void)detector.check_file(u8(container), false);
  (void)detector.check_file(u8(work + "/p.opf"), false);
  const String root = detector.get_root_file();
  String copy(root);
  copy.select_all();
  const std::string chosen =
      copy.is_empty()
          ? std::string()
          : std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  // The root file is always inside the work folder.
  if (!chosen.empty() && chosen.compare(0, work.size() + 1, work + "/") != 0) std::abort();
  (void)f_remove_work_tree(folder);
  return 0;
}
