// libFuzzer target for the server's assembly of a skeleton with its
// fragments: the input is cut at zero bytes into the skeleton, then pairs
// of a link (its first byte the link type, '0' parent, '1' sibling, any
// other an unknown type; the rest the XPath) and a fragment's markup. The
// fragments are assembled plain, with markers and with the skeleton
// rewrite; every insertion must lie inside the result. Any crash, leak or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   srvassemble_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/srvassemble
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/fragloader/FragAssemble.h"
#include "server/messages/FolioLensMessage.h"
#include "support/FragmentFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foliolens_message_set_level(0);
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  Tavo8SDK::ManagedPtr<fragfakes::FakeBook> book(new fragfakes::FakeBook);
  book->skeletons[0] = pieces[0];
  for (size_t i = 1; i + 1 < pieces.size() && book->fragments.size() < 64; i += 2) {
    fragfakes::FragmentData fragment;
    const std::string& link = pieces[i];
    fragment.type = link.empty() ? 0 : link[0] - '0';
    fragment.xpath = link.empty() ? std::string() : link.substr(1);
    fragment.content = pieces[i + 1];
    book->fragments.push_back(fragment);
  }
  book->place();
  FragmentList list;
  for (size_t i = 0; i < book->fragments.size(); ++i) list.push_back(book->fragment(i));
  for (int mode = 0; mode < 3; ++mode) {
    HTML_INFO info;
    if (fragLoader_buildAssembly(list, book, mode == 1, mode == 2, info)) {
      for (const HTML_INSERTION& insertion : info.insertions)
        if (insertion.finalIndex < 0 ||
            static_cast<size_t>(insertion.finalIndex) + insertion.text.size() >
                info.assembled.size())
          std::abort();
    }
    g_free(fragLoader_getAssembleHTML(list, book, mode == 1, mode == 2));
  }
  return 0;
}
