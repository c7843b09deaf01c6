// bookview v8load: drives the version-8 fragment loader over a book
// through a DOM updater that keeps a text copy of the document, and prints
// what the loader wrote: one line per DOM call ("insert ID TYPE XPATH
// LENGTH", "remove ID"), one per operation ("op OP RESULT CHANGE FIRST
// LAST", RESULT 1 or 0, CHANGE the EDomChange value, FIRST and LAST the
// loaded range), then "text LENGTH MD5" of the text copy. With -dom OUT the
// calls also go to a viewer's own DOM updater, whose engine document is
// written to OUT as its HTML serialisation.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/Md5.h"
#include "RunWithUsage.h"
#include "Subcommands.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "support/textdom/TextDOMUpdater.h"
#include "tavo8sdk/BookManager.h"

// Replays a list of operations on one FragmentLoader and reports what each did to a text copy of
// the document. The operations are checked before the book is opened, so an unknown one gives no
// partial output. The loader writes through a TextDOMUpdater, which is also given the viewer's own
// updater under -dom; load prints the log left by an operation, then the loaded range, and after
// the last operation a digest of the text. The loader and the text live through the whole run, so
// later operations build on earlier ones and their order matters.
const char* const kV8LoadUsage =
    "v8load [-dom OUT] BOOK OP...   runs fragment loader operations (load:P, front, back, "
    "trimfront:P, trimback:P, all, reload) over a text copy of the document: insert ID TYPE "
    "XPATH LENGTH or remove ID per DOM call, op OP RESULT CHANGE FIRST LAST per operation, then "
    "text LENGTH MD5; -dom also fills a viewer's engine document and writes its HTML to OUT";

namespace {

using VLX::ReaderInternal::EDomChange;
using VLX::ReaderInternal::FragmentLoader;

// Matches a prefix followed by a number: "load:120" with prefix "load:" gives n = 5 and value 120.
// "load:" alone is refused by the op[n] test, which stays inside the string because strncmp has
// already matched n characters.
bool positionOf(const char* op, const char* prefix, long long& value) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(op, prefix, n) != 0 || !op[n]) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(op + n, &end, 10);
  return *end == '\0' && errno == 0;
}

// Has to accept the same operations as run, since load relies on this check and does not look at
// run's return value. p is thrown away here.
bool knownOperation(const char* op) {
  long long p = 0;
  return positionOf(op, "load:", p) || positionOf(op, "trimfront:", p) ||
         positionOf(op, "trimback:", p) || !std::strcmp(op, "front") || !std::strcmp(op, "back") ||
         !std::strcmp(op, "all") || !std::strcmp(op, "reload");
}

// Runs one operation; false for an unknown one.
bool run(FragmentLoader& loader, const char* op, bool& result, EDomChange& change) {
  long long p = 0;
  // Set first because all and reload do not report through change: for them the printed CHANGE is
  // kDomNoChange whatever the result is.
  change = VLX::ReaderInternal::kDomNoChange;
  if (positionOf(op, "load:", p))
    result = loader.loadFragment(p, change);
  else if (positionOf(op, "trimfront:", p))
    result = loader.removeFragmentsFront(p, change);
  else if (positionOf(op, "trimback:", p))
    result = loader.removeFragmentsBack(p, change);
  else if (!std::strcmp(op, "front"))
    result = loader.addFragmentFront(change);
  else if (!std::strcmp(op, "back"))
    result = loader.addFragmentBack(change);
  else if (!std::strcmp(op, "all"))
    result = loader.loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays);
  else if (!std::strcmp(op, "reload"))
    result = loader.reloadResources();
  else
    return false;
  return true;
}

bool writeEngineDocument(ReaderView& view, const char* path) {
  std::string out;
  WebCore::Document* document = view.document();
  // A view without a document leaves out empty, which gives an empty file and counts as written.
  if (document) {
    if (WebCore::DocumentType* doctype = document->doctype())
      out += "<!DOCTYPE " + WebCore::toUTF8(doctype->name()) + ">\n";
    if (WebCore::Element* root = document->documentElement())
      out += WebCore::toUTF8(root->outerHTML());
    out += '\n';
  }
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered data may fail to be written only at that point.
  return std::fclose(file) == 0 && written;
}

int load(int argc, char** argv) {
  int at = 1;
  const char* domOut = nullptr;
  if (argc > 2 && !std::strcmp(argv[1], "-dom")) {
    domOut = argv[2];
    at = 3;
  }
  // A book and at least one operation must remain: "-dom OUT BOOK all" gives argc 5 and at 3,
  // which leaves 2.
  if (argc - at < 2) return 2;
  const char* book = argv[at++];
  for (int i = at; i < argc; ++i)
    if (!knownOperation(argv[i])) return 2;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  int code = Tavo8SDK::BookManagerFactory::getBookManager(manager, book);
  // Asked only when the manager was obtained, so code keeps the first failure for the message.
  if (code == 0) code = manager->getContentProvider(content);
  if (code != 0 || content == nullptr) {
    std::fprintf(stderr, "bookview v8load: %s: not a readable version-8 book (error %d)\n", book,
                 code);
    return 1;
  }
  VLX::ReaderInternal::TargetedResourceSelector selector;
  selector.setBookmanager(manager);

  std::unique_ptr<ReaderView> view;
  VLX::ReaderInternal::IDOMUpdater* engine = nullptr;
  if (domOut) {
    view = std::make_unique<ReaderView>();
    WebCoreRenderingSettings settings;
    view->init(settings, false, "en");
    engine = view->createDOMUpdater();
  }
  // Declared before the loader, as view is, so both are still there when the loader is destroyed;
  // the updater passed to it works on this object.
  textdom::TextDocument text;
  FragmentLoader loader(new textdom::TextDOMUpdater(text, engine), content, selector);
  for (int i = at; i < argc; ++i) {
    bool result = false;
    EDomChange change = VLX::ReaderInternal::kDomNoChange;
    run(loader, argv[i], result, change);
    std::fputs(text.log.c_str(), stdout);
    // Emptied so that the next operation prints its own calls alone. text.text is left as it is,
    // being the running copy that is hashed at the end.
    text.log.clear();
    std::printf("op %s %d %d %lld %lld\n", argv[i], result ? 1 : 0, static_cast<int>(change),
                static_cast<long long>(loader.getFirstLoadedPosition()),
                static_cast<long long>(loader.getLastLoadedPosition()));
  }
  uint8_t digest[Md5::kDigestSize];
  char hex[Md5::kHexSize + 1] = {};
  Md5::digest(text.text.data(), text.text.size(), digest);
  Md5::to_hex(digest, false, hex);
  std::printf("text %zu %s\n", text.text.size(), hex);
  // Sends the results out before the DOM file is tried, so that they come ahead of an error
  // message about it.
  std::fflush(stdout);
  if (domOut && !writeEngineDocument(*view, domOut)) {
    std::fprintf(stderr, "bookview v8load: %s cannot be written\n", domOut);
    return 1;
  }
  return 0;
}

}  // namespace

int bookview_v8load(int argc, char** argv) {
  return bookview::runWithUsage(load, kV8LoadUsage, argc, argv);
}
