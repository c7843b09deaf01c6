// Cleaning the content documents of the sample books with f_tidy_html,
// against the tidy command with the same options on the same files (its
// time includes starting the program once per file, as a converter calling
// it would). The books are read from shared/corpus/epub beside the checkout.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/importers/SourceCleaning.h"
#include "support/TestPaths.h"

namespace {

// Times two ways of cleaning the same documents: f_tidy_html called within this process, and the
// tidy program started through the shell. The constructor unpacks the books into a temporary
// folder and keeps each document both as a path, for the command, and as a string, for the call.
// The one instance behind corpus() is made on first use and removes the folder when the program
// exits. If unpacking fails, both lists stay empty and the benchmarks report an error.
struct Corpus {
  std::string folder;
  std::vector<std::string> files;
  std::vector<std::string> texts;
  Corpus() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. On failure
    // folder stays empty, and the destructor then has nothing to remove.
    char name[] = "/tmp/tidy-bench-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    const std::string corpus = std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub";
    const std::string list = folder + "/list.txt";
    // The script stands in double quotes for the shell, so its Python strings use single ones. The
    // entry OEBPS/a.xhtml of b.epub is written as b.epub_OEBPS_a.xhtml, which keeps entries of
    // different books and folders apart in one flat folder. Each path is printed into list.txt.
    const std::string command =
        "python3 -c \"import glob,os,sys,zipfile\n"
        "for f in sorted(glob.glob(sys.argv[1]+'/*.epub')):\n"
        "  z=zipfile.ZipFile(f)\n"
        "  for n in z.namelist():\n"
        "    if n.endswith(('.xhtml','.html')):\n"
        "      p=os.path.join(sys.argv[2],os.path.basename(f)+'_'+n.replace('/','_'))\n"
        "      open(p,'wb').write(z.read(n)); print(p)\n\" '" +
        corpus + "' '" + folder + "' > '" + list + "'";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream in(list);
    // files and texts grow together, so the same index means the same document in both.
    for (std::string line; std::getline(in, line);) {
      files.push_back(line);
      std::ifstream f(line, std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The unnamed stream is closed at the end of this statement, so the options are on disk before
    // a tidy process reads them.
    std::ofstream(folder + "/tidy.cfg")
        << "output-xhtml: yes\ntidy-mark: no\nanchor-as-name: no\n"
           "new-empty-tags: qlv:pagebreak,source\nnew-inline-tags: qlv:pagebreak\nwrap: 0\n"
           "wrap-attributes: no\ndrop-empty-paras: no\nwrap-sections: no\n"
           "literal-attributes: yes\nindent-spaces: 0\nnewline: CRLF\naccessibility-check: 1\n"
           "preserve-entities: yes\nquiet: yes\nnumeric-entities: yes\nshow-warnings: no\n"
           "char-encoding: utf8\n";
  }
  ~Corpus() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

Corpus& corpus() {
  static Corpus c;
  return c;
}

// Swallows the reports, as a quiet converter run would print them later.
class Quiet : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
};

void BM_TidyHtmlCorpus(benchmark::State& state) {
  Corpus& c = corpus();
  if (c.texts.empty()) state.SkipWithError("no sample books");
  Quiet quiet;
  f_set_error_handler(&quiet);
  for (auto _ : state) {
    for (const std::string& t : c.texts) {
      // String and context are made anew for each document, so nothing carries over from one to
      // the next. The copy is part of the measured time.
      String text;
      text.copy(t.data(), static_cast<uint32_t>(t.size()), String::ENC_UTF8);
      text.select_all();
      CleanerContext context;
      benchmark::DoNotOptimize(f_tidy_html(context, text, 65001, true, false, false));
    }
  }
  // The handler points to the local quiet, so it must be unset before this function returns.
  f_set_error_handler(nullptr);
  state.counters["files"] = static_cast<double>(c.texts.size());
}
BENCHMARK(BM_TidyHtmlCorpus)->Unit(benchmark::kMillisecond);

void BM_TidyCommandCorpus(benchmark::State& state) {
  Corpus& c = corpus();
  if (c.files.empty()) state.SkipWithError("no sample books");
  for (auto _ : state) {
    // One iteration is a pass over the whole set, as in BM_TidyHtmlCorpus, so the two times
    // compare directly.
    for (const std::string& f : c.files) {
      const std::string command =
          "tidy -config '" + c.folder + "/tidy.cfg' '" + f + "' > /dev/null 2>&1";
      benchmark::DoNotOptimize(std::system(command.c_str()));
    }
  }
}
BENCHMARK(BM_TidyCommandCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
