// libFuzzer target for zip extraction: the input is opened as a zip
// archive in memory and extracted into a fresh work folder with the EPUB
// root-file detector watching (which reads a container document when one
// comes out), then the folder is removed. Nothing may be written outside
// the folder. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   unzip_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/unzip
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/importers/CompressedFileType.h"
#include "converter/importers/Import.h"
#include "converter/importers/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char folder[] = "/tmp/unzip_fuzzer_XXXXXX";
  if (!mkdtemp(folder)) return 0;
  std::string work = std::string(folder) + "/work";
  if (mkdir(work.c_str(), 0700) == 0) {
    String path(work.c_str());
    path.set_encoding(String::ENC_UTF8);
    path.select_all();
    EPUBFileType detector(path);
    ZipArchive archive;
    if (archive.open_memory(data, size)) (void)archive.extract_all(work, &detector);
    detector.get_root_file();
  }
  (void)f_remove_work_tree(folder);
  return 0;
}
