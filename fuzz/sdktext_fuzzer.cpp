// libFuzzer target for the content SDK's text-file book: the input is
// written to a file and loaded as a TavoFileText; what it holds is then
// read back as fragments (by position and walked) and skeletons. Any
// crash, leak or sanitizer report is a fault.
//
//   sdktext_fuzzer -malloc_limit_mb=256 -timeout=10 fuzz/corpus/sdktext
#include <unistd.h>

#include <cstdint>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/Skeleton.h"
#include "tavo8sdk/TavoFileInMemory.h"

using namespace Tavo8SDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/sdktext_fuzzer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    ManagedPtr<TavoFileText> book;
    (void)TavoFileText::getInstance(book, FilenameString(path, String::ENC_UTF8));
    if (book != nullptr) {
      ManagedPtr<IBookStorage> storage(book);
      ManagedPtr<Fragment> head;
      if (Fragment::getInstance(head, storage, 0u) == SDK_OK) {
        ManagedPtr<IFragment> at(head);
        for (uint32_t n = 0; n < TavoFileInMemory::kTableSize + 1; ++n) {
          ManagedPtr<IFragment> next;
          if (at->getNextFragment(next) != SDK_OK) break;
          at = next;
        }
      }
      for (uint32_t id = 0; id < TavoFileInMemory::kTableSize + 1; ++id) {
        ManagedPtr<Skeleton> skeleton;
        (void)Skeleton::getInstance(skeleton, storage, id);
      }
    }
  }
  unlink(path);
  return 0;
}
