// The web engine's layout of the kusamakura preview's longest chapter in a
// 600-pixel column with the layout hooks registered (Japanese options on
// the document) beside the engine without them, horizontally and in
// vertical-rl columns (as the book's own style sheet sets it). The book is read from
// shared/corpus/epub beside the checkout; fonts are pinned by
// tests/data/webengine/fonts.conf.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "hooks/LanguageOptions.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/WebKitExtension.h"
#include "support/TestPaths.h"

namespace {

using namespace WebCore;

// The text of the book's largest HTML document, read through Python's
// zipfile module.
std::string chapterMarkup() {
  static const std::string markup = [] {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    const std::string epub =
        std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub/kusamakura-preview.epub";
    const std::string command =
        "python3 -c \"import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
        "n=max((i for i in z.infolist() if i.filename.endswith(('.xhtml','.html'))),"
        "key=lambda i:i.file_size)\nsys.stdout.buffer.write(z.read(n))\" '" +
        epub + "'";
    std::string bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::array<char, 65536> chunk;
      while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) bytes.append(chunk.data(), n);
      pclose(pipe);
    }
    return bytes;
  }();
  return markup;
}

void BM_ChapterLayout(benchmark::State& state, bool hooks, bool vertical) {
  std::string markup = chapterMarkup();
  if (vertical) markup = "<style>html{writing-mode:vertical-rl}</style>" + markup;
  if (markup.empty()) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  WebKitExtensionRegistry::Release();
  if (hooks) registerLayoutHooks();
  FontCache::singleton().invalidate();  // font set-up runs with or without the font hook
  std::unique_ptr<LanguageOptions> japanese(LanguageOptions::getOptionsFor("ja_JP"));
  RefPtr<Document> document = Document::create(nullptr);
  (void)document->writeUTF8(markup);
  document->finishParsing();
  document->setLanguageOptions(japanese.get());
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  for (auto _ : state) {
    view.setNeedsLayout();
    view.layout();
  }
  state.counters["pages"] =
      std::max(1, vertical ? view.contentsWidth() / 600 : view.contentsHeight() / 800);
  view.setDocument(nullptr);
  document = nullptr;
  WebKitExtensionRegistry::Release();
}

BENCHMARK_CAPTURE(BM_ChapterLayout, engine, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChapterLayout, hooks, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChapterLayout, vertical_engine, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChapterLayout, vertical_hooks, true, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
