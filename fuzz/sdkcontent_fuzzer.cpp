// libFuzzer target for the content SDK's content of a version-8 book: the
// input is written to a file and opened as a book container (TavoFile);
// the content lookup runs, every skeleton and every fragment (walked from
// position 0, and by URI) is read with its text, then the resources by
// index, the flows, the listed containers with their resources and lists,
// the user locations, and the words split by ICU from a few positions. Any crash, leak, hang or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   sdkcontent_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/sdkcontent
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TavoFormat/BrevelUri.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/Skeleton.h"
#include "tavo8sdk/Tavo8ICUWordIterator.h"
#include "tavo8sdk/TavoFile.h"

using namespace Tavo8SDK;

namespace {

// Bounds on the walks: a hostile index may list many entries.
constexpr uint32_t kMaxItems = 512;

void read_fragments(ManagedPtr<IBookStorage> storage, uint32_t size) {
  ManagedPtr<Fragment> head;
  if (Fragment::getInstance(head, storage, 0u) == SDK_OK) {
    ManagedPtr<IFragment> at(head);
    for (uint32_t n = 0; n < kMaxItems; ++n) {
      (void)at->getContent();
      (void)at->getSkeletonLink();
      ManagedPtr<IFragment> next;
      if (at->getNextFragment(next) != SDK_OK) break;
      at = next;
    }
    ManagedPtr<IFragment> back;
    (void)at->getPreviousFragment(back);
  }
  for (const uint32_t position : {size / 2, size - 1, size}) {
    ManagedPtr<Fragment> found;
    (void)Fragment::getInstance(found, storage, position);
  }
  for (const char* uri :
       {"brevel:pos:fid:0000:off:0000000000", "brevel:pos:fid:0001:off:VVVVVVVVVV",
        "brevel:pos:fid:VVVV:off:0000000000"}) {
    ManagedPtr<Fragment> found;
    (void)Fragment::getInstance(found, storage, uri);
  }
}

void read_resources(TavoFile& book, ManagedPtr<IBookStorage> storage) {
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    ManagedPtr<Resource> resource;
    if (Resource::getInstance(resource, storage, i) == SDK_RESOURCE_NOT_FOUND) break;
  }
  for (uint32_t flow = 0; flow < 8; ++flow) {
    UTF8EncodedString text;
    if (book.getFlowContent(text, flow) != SDK_OK) break;
  }
  std::vector<ManagedPtr<IResourceContainer>> containers;
  (void)book.fetchResourceContainersInfo(containers);
  for (uint32_t c = 0; c < containers.size() && c < 8; ++c) {
    const uint32_t id = containers[c]->getResourceContainerId();
    std::vector<std::string> uris;
    (void)book.fetchContainerResourceList(id, uris);
    for (uint32_t i = 0; i < 32; ++i) {
      String uri;
      if (URIGenerator::generateEmbedURI(uri, i) != 0) break;
      uri.select_all();
      const UTF8EncodedString text(uri);
      ManagedPtr<Resource> resource;
      (void)Resource::getInstance(resource, storage, text.to_char(), id);
    }
  }
}

// Words of the lexed records split by ICU, from a few positions.
void read_icu_words(TavoFile& book, ManagedPtr<IBookStorage> storage) {
  EBookPDB* text = book.getTextBook();
  if (!text) return;
  const uint32_t size = book.getBookSize();
  for (const uint32_t from : {0u, size / 2, size}) {
    auto* source = new ZQ8WordIterator::WordIteratorPDB(*text);
    source->setWordParserInstance(new ZQ8WordIterator::WordParser(*text));
    source->setBlockCacheValues(100, 100);
    ManagedPtr<IWordIterator> words;
    if (Tavo8ICUWordIterator::getInstance(
            words, storage, source, UTF8EncodedString("ja", String::ENC_UTF8), from) != SDK_OK)
      continue;
    ManagedPtr<IWord> word;
    for (uint32_t n = 0; n < 20000 && words->next(word) == SDK_OK; ++n) (void)word->get();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/sdkcontent_fuzzer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    FilenameString name(path, String::ENC_UTF8);
    ManagedPtr<TavoFile> book;
    if (TavoFile::getInstance(book, name) == SDK_OK) {
      ManagedPtr<IBookStorage> storage(book);
      if (book->initializeContentLookup() == SDK_OK) {
        for (uint32_t id = 0; id < kMaxItems; ++id) {
          ManagedPtr<Skeleton> skeleton;
          if (Skeleton::getInstance(skeleton, storage, id) == SDK_NO_SUCH_SKELETON) break;
        }
        read_fragments(storage, book->getBookSize());
        read_icu_words(*book, storage);
      }
      read_resources(*book, storage);
      for (const uint32_t n : {0u, 1u, 150u, 0xFFFFFFFFu}) {
        uint32_t value = 0;
        (void)book->getUserLocationForPosition(value, n);
        (void)book->getPositionForUserLocation(value, n);
      }
    }
  }
  unlink(path);
  return 0;
}
