// The sample books of the corpus tests: real publishers' EPUB files, kept
// beside the checkout (../shared/corpus/epub, passed in by the build as
// CORPUS_DIR) or in the folder that BOOK_CORPUS_DIR names. A missing corpus
// fails those tests, naming the folder they looked in: it is never a
// silent skip.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace testsupport {

// The folder of the *.epub files.
inline std::string book_corpus_dir() {
  const char* dir = std::getenv("BOOK_CORPUS_DIR");
  return dir && *dir ? std::string(dir) : std::string(CORPUS_DIR) + "/epub";
}

// Unpacks the markup content documents (.xhtml, .html, .htm) of the books
// in corpus_dir under out_dir with Python's zipfile, entries that would
// leave out_dir excepted, and lists their paths. False, with why naming the
// folder, when there is no book or the unpacking failed.
inline bool unpack_book_documents(const std::string& corpus_dir, const std::string& out_dir,
                                  std::vector<std::string>& documents, std::string& why) {
  bool any_book = false;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_dir, ignored))
    any_book = any_book || entry.path().extension() == ".epub";
  if (!any_book) {
    why = "no sample books (*.epub) in " + corpus_dir +
          " (the corpus is looked for at ../shared/corpus/epub beside the checkout, or in the "
          "folder BOOK_CORPUS_DIR names)";
    return false;
  }
  static const char kScript[] =
      "import sys, zipfile, glob, os\n"
      "src, dst = sys.argv[1], sys.argv[2]\n"
      "for book in sorted(glob.glob(os.path.join(src, '*.epub'))):\n"
      "    name = os.path.splitext(os.path.basename(book))[0]\n"
      "    with zipfile.ZipFile(book) as z:\n"
      "        for info in z.infolist():\n"
      "            n = info.filename\n"
      "            parts = n.split('/')\n"
      "            if not n.lower().endswith(('.xhtml', '.html', '.htm')) or "
      "'..' in parts or n.startswith('/'):\n"
      "                continue\n"
      "            target = os.path.join(dst, name, *parts)\n"
      "            os.makedirs(os.path.dirname(target), exist_ok=True)\n"
      "            with open(target, 'wb') as f:\n"
      "                f.write(z.read(info))\n"
      "            print(target)\n";
  const std::string script_path = out_dir + "/unpack.py";
  {
    std::ofstream script(script_path);
    script << kScript;
    if (!script) {
      why = "cannot write " + script_path;
      return false;
    }
  }
  const CommandRun run = run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script_path) + " " +
                                     quoted(corpus_dir) + " " + quoted(out_dir));
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) documents.push_back(line);
  if (run.status != 0 || documents.empty()) {
    why = "the books in " + corpus_dir + " could not be unpacked (exit " +
          std::to_string(run.status) + ", " + std::to_string(documents.size()) + " documents)";
    return false;
  }
  return true;
}

// Unpacks every book in corpus_dir whole under out_dir/NAME with Python's
// zipfile (entries that would leave the folder excepted) and lists, per
// book in name order, the paths of its spine's HTML documents
// (application/xhtml+xml, text/html) in spine order. False, with why, when
// there is no book or the unpacking failed.
inline bool unpack_book_spines(const std::string& corpus_dir, const std::string& out_dir,
                               std::vector<std::vector<std::string>>& books, std::string& why) {
  static const char kScript[] =
      "import sys, zipfile, glob, os, posixpath, urllib.parse\n"
      "import xml.etree.ElementTree as ET\n"
      "src, dst = sys.argv[1], sys.argv[2]\n"
      "for book in sorted(glob.glob(os.path.join(src, '*.epub'))):\n"
      "    name = os.path.splitext(os.path.basename(book))[0]\n"
      "    root = os.path.join(dst, name)\n"
      "    with zipfile.ZipFile(book) as z:\n"
      "        for info in z.infolist():\n"
      "            n = info.filename\n"
      "            if not info.flag_bits & 0x800:\n"
      "                try: n = n.encode('cp437').decode('utf-8')\n"
      "                except UnicodeError: pass\n"
      "            parts = n.split('/')\n"
      "            if '..' in parts or n.startswith('/') or n.endswith('/'):\n"
      "                continue\n"
      "            target = os.path.join(root, *parts)\n"
      "            os.makedirs(os.path.dirname(target), exist_ok=True)\n"
      "            with open(target, 'wb') as f:\n"
      "                f.write(z.read(info))\n"
      "    c = ET.parse(os.path.join(root, 'META-INF', 'container.xml'))\n"
      "    opf = [e.get('full-path') for e in c.iter() if e.tag.endswith('rootfile')][0]\n"
      "    p = ET.parse(os.path.join(root, *opf.split('/')))\n"
      "    items = {e.get('id'): e for e in p.iter() if e.tag.endswith('}item')}\n"
      "    print('book ' + name)\n"
      "    for ref in [e for e in p.iter() if e.tag.endswith('itemref')]:\n"
      "        item = items.get(ref.get('idref'))\n"
      "        if item is None or item.get('media-type') not in "
      "('application/xhtml+xml', 'text/html'):\n"
      "            continue\n"
      "        href = urllib.parse.unquote(item.get('href').split('#')[0])\n"
      "        path = posixpath.normpath(posixpath.join(posixpath.dirname(opf), href))\n"
      "        if path.startswith('..') or not os.path.exists(os.path.join(root, path)):\n"
      "            continue\n"
      "        print('file ' + os.path.join(root, *path.split('/')))\n";
  const std::string script_path = out_dir + "/spines.py";
  {
    std::ofstream script(script_path);
    script << kScript;
    if (!script) {
      why = "cannot write " + script_path;
      return false;
    }
  }
  const CommandRun run = run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script_path) + " " +
                                     quoted(corpus_dir) + " " + quoted(out_dir));
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("book ", 0) == 0) books.emplace_back();
    if (line.rfind("file ", 0) == 0 && !books.empty()) books.back().push_back(line.substr(5));
  }
  if (run.status != 0 || books.empty()) {
    why = "the books in " + corpus_dir + " could not be unpacked (exit " +
          std::to_string(run.status) + ", " + std::to_string(books.size()) + " books)";
    return false;
  }
  return true;
}

// The largest spine document of the book unpacked at root (its longest
// chapter, as unpack_book_spines listed them), or empty.
inline std::string largest_spine_document(const std::vector<std::vector<std::string>>& books,
                                          const std::string& root) {
  std::string largest;
  std::uintmax_t size = 0;
  for (const auto& spine : books)
    for (const std::string& file : spine)
      if (file.rfind(root + "/", 0) == 0 && std::filesystem::file_size(file) > size)
        largest = file, size = std::filesystem::file_size(file);
  return largest;
}

}  // namespace testsupport
