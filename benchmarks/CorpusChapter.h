// The longest chapter of the children's-literature book of the corpus,
// unpacked into a temporary folder with its book (shared/corpus/epub
// beside the checkout), and a one-line file beside it; fonts pinned by
// tests/data/webengine/fonts.conf. Shared by the page benchmarks.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/webengine/Document.h"
#include "support/TestPaths.h"
#include "tools/bookview/BookFolder.h"

namespace corpus_chapter {

using namespace WebCore;

struct Chapter {
  std::string folder, root, file, oneLine;
  Chapter() {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    char name[] = "/tmp/weblayout-bench-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    root = folder + "/book";
    const std::string epub =
        std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub/childrens-literature.epub";
    const std::string list = folder + "/largest.txt";
    // The largest HTML document of the book is its longest chapter.
    const std::string command =
        "python3 -c \"import os,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1]); z.extractall(sys.argv[2])\n"
        "n=max((i for i in z.infolist() if i.filename.endswith(('.xhtml','.html'))),"
        "key=lambda i:i.file_size)\n"
        "print(os.path.join(sys.argv[2],n.filename))\" '" +
        epub + "' '" + root + "' > '" + list + "'";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream(list) >> file;
    oneLine = root + "/one-line.html";
    std::ofstream(oneLine) << "<!DOCTYPE html><p>One line.</p>\n";
  }
  ~Chapter() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

inline Chapter& chapter() {
  static Chapter c;
  return c;
}

// mutool draw of a file into PNG pages at 600 x 800 (72 dpi) in the
// chapter's folder; the seconds of one run, or -1 when it failed.
inline double mutoolSeconds(const std::string& file) {
  const std::string out = chapter().folder + "/out";
  std::system(("rm -f '" + out + "'*.png").c_str());
  const std::string command =
      "mutool draw -q -r 72 -W 600 -H 800 -o '" + out + "%d.png' '" + file + "' > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

// The pages the last mutoolSeconds wrote.
inline int mutoolPages() {
  int pages = 0;
  while (std::ifstream(chapter().folder + "/out" + std::to_string(pages + 1) + ".png")) ++pages;
  return pages;
}

inline RefPtr<Document> load(const std::string& file) {
  std::string bytes;
  if (!f_read_file(file, bytes, 64u << 20)) return nullptr;
  const std::string url = f_serve_book_root(chapter().root, file);
  RefPtr<Document> document = Document::create(nullptr, KURL(url));
  (void)document->writeUTF8(bytes);
  document->finishParsing();
  return document;
}

}  // namespace corpus_chapter
