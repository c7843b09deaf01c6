// bookdump srvassemble BOOK POSITION [COUNT] [-markers] [-list]: the
// server's assembly of COUNT fragments (1 by default; 0: up to the end of
// the skeleton) from the fragment that holds POSITION, within its
// skeleton, into the skeleton's text. Prints the assembled text, or with
// -list one line per fragment placed,
//   insert ID POSITION INDEX FINAL LENGTH
// (its insertion index in the skeleton and in the assembled text) and
//   errors N
// (fragments that could not be placed). -markers wraps every fragment in
// the server's [BEGIN] and [END] lines. Exit 1 when the book or the
// fragment cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Subcommands.h"
#include "server/fragloader/FragAssemble.h"
#include "server/messages/FolioLensMessage.h"
#include "tavo8sdk/BookManager.h"

using Tavo8SDK::IContentProvider;
using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;

namespace {

int srvassemble_usage() {
  std::fprintf(stderr, "usage: bookdump srvassemble BOOK POSITION [COUNT] [-markers] [-list]\n");
  return 2;
}

bool number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= 0 && out <= 0xFFFFFFFFL;
}

}  // namespace

int bookdump_srvassemble(int argc, char** argv) {
  const char* path = nullptr;
  long position = -1, count = 1;
  int numbers = 0;
  bool markers = false, list = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-markers") == 0) {
      markers = true;
    } else if (std::strcmp(argv[i], "-list") == 0) {
      list = true;
    } else if (!path) {
      path = argv[i];
    } else if (numbers < 2 && number(argv[i], numbers == 0 ? position : count)) {
      ++numbers;
    } else {
      return srvassemble_usage();
    }
  }
  if (!path || numbers == 0) return srvassemble_usage();
  // The server's messages go to standard output: keep them out of the text.
  foliolens_message_set_level(0);

  ManagedPtr<Tavo8SDK::IBookManager> manager;
  ManagedPtr<IContentProvider> provider;
  int code = Tavo8SDK::BookManagerFactory::getBookManager(manager, path);
  if (code == 0) code = manager->getContentProvider(provider);
  ManagedPtr<IFragment> fragment;
  if (code == 0) code = provider->getFragment(fragment, static_cast<uint32_t>(position));
  if (code != 0) {
    std::printf("result %d\n", code);
    return 1;
  }
  FragmentList fragments{fragment};
  const uint32_t skeleton = fragment->getSkeletonId();
  while (count == 0 || static_cast<long>(fragments.size()) < count) {
    ManagedPtr<IFragment> next;
    if (!fragments.back()->hasNextFragment() || fragments.back()->getNextFragment(next) != 0 ||
        next->getSkeletonId() != skeleton)
      break;
    fragments.push_back(next);
  }
  HTML_INFO info;
  if (!fragLoader_buildAssembly(fragments, provider, markers, false, info)) {
    std::printf("result skeleton\n");
    return 1;
  }
  if (!list) {
    std::fwrite(info.assembled.data(), 1, info.assembled.size(), stdout);
    return 0;
  }
  for (const HTML_INSERTION& insertion : info.insertions)
    std::printf("insert %u %u %d %d %d\n", insertion.fragmentId, insertion.fragmentPosition,
                insertion.index, insertion.finalIndex, insertion.length);
  std::printf("errors %d\n", info.errors);
  return 0;
}
