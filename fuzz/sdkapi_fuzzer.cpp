// libFuzzer target for the content SDK's public interface: the input is
// written to a file and opened through BookManagerFactory::getBookManager;
// the content provider walks the table of contents (children and next
// entries, then every secondary table), looks entries up by position,
// classifies and resolves a few links, reads words and extracts text; the
// metadata provider reads the guide items, the covers and the metadata
// resource. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   sdkapi_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/sdkapi
#include <unistd.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ErrorCodes.h"

using namespace Tavo8SDK;

namespace {

// Bounds on the walks: a hostile index may list many entries or link them
// in circles.
constexpr uint32_t kMaxEntries = 512;

struct Walk {
  std::set<std::pair<uint32_t, uint32_t>> met;
  uint32_t visited = 0;
};

void walk(ManagedPtr<ITableOfContentsEntry> entry, Walk& state, uint32_t depth) {
  while (entry != nullptr && state.visited < kMaxEntries && depth < 64) {
    ++state.visited;
    const auto key = std::make_pair(entry->getPosition(), entry->getLength() ^ depth);
    if (!state.met.insert(key).second) return;
    (void)entry->getLabel();
    (void)entry->getNodeClass();
    (void)entry->getLevel();
    std::vector<std::string> names;
    std::vector<std::string> values;
    (void)entry->getStringMetadataList(names, values);
    std::vector<ManagedPtr<IResource>> images;
    (void)entry->getImageMetadataList(names, images);
    (void)entry->getImageResourcesByTagName(images, "mastheadImage");
    ManagedPtr<ITableOfContentsEntry> relative;
    (void)entry->getParent(relative);
    (void)entry->getLastChild(relative);
    (void)entry->getPreviousEntry(relative);
    std::vector<ManagedPtr<ITableOfContentsEntry>> children;
    if (entry->getChildren(children) == SDK_OK)
      for (auto& child : children) walk(child, state, depth + 1);
    ManagedPtr<ITableOfContentsEntry> next;
    if (entry->getNextEntry(next) != SDK_OK) return;
    entry = next;
  }
}

void read_content(IContentProvider& content, uint32_t size) {
  Walk state;
  ManagedPtr<ITableOfContents> toc;
  if (content.getTableOfContents(toc) == SDK_OK) {
    ManagedPtr<ITableOfContentsEntry> first;
    if (toc->getEntryForFirstSection(first) == SDK_OK) walk(first, state, 0);
    for (const uint32_t position : {0u, size / 2, size}) {
      ManagedPtr<ITableOfContentsEntry> at;
      (void)toc->getEntryFromPosition(at, position);
    }
  }
  ManagedPtr<ISecondaryTOCProvider> secondary;
  uint32_t count = 0;
  if (content.getSecondaryTOCProvider(secondary) == SDK_OK &&
      secondary->getSecondaryTOCCount(count) == SDK_OK) {
    for (uint32_t n = 0; n < count && n < 16; ++n) {
      ManagedPtr<ISecondaryTableOfContents> table;
      if (secondary->getSecondaryTOCByIndex(table, n) != SDK_OK) continue;
      (void)table->getLabel();
      ManagedPtr<ITableOfContentsEntry> entry;
      if (table->getFirstEntry(entry) == SDK_OK) walk(entry, state, 0);
    }
  }
  for (const char* link : {"brevel:pos:fid:0000:off:0000000000", "brevel:embed:0001",
                           "brevel:flow:0001", "brevel:pos:fid:0001:off:VVVVVVVVVV", "x"}) {
    (void)content.getLinkType(link);
    uint32_t position = 0;
    (void)content.getPositionForLink(position, link);
  }
  ManagedPtr<IWordIterator> words;
  if (content.getWordIterator(words, 0, false) == SDK_OK) {
    ManagedPtr<IWord> word;
    for (uint32_t n = 0; n < 2000 && words->hasNext() && words->next(word) == SDK_OK; ++n)
      (void)word->get();
  }
  ManagedPtr<IParsedContent> text;
  (void)content.extractContent(text, 0, 2000);
  (void)content.extractWords(text, size / 2, 200);
  (void)content.extractWords(text, 0, 0xFFFFFFFFu);
  (void)content.extractExactContent(text, 0, 500);
}

void read_metadata(IMetadataProvider& metadata) {
  std::vector<ManagedPtr<IGuideItem>> items;
  (void)metadata.getGuideItems(items);
  ManagedPtr<IGuideItem> item;
  (void)metadata.getGuideItem(item, "toc");
  (void)metadata.hasBigCoverArt();
  std::string uri;
  (void)metadata.getBigCoverArtResourceIdOnly(uri);
  ManagedPtr<IResource> resource;
  (void)metadata.getBigCoverArt(resource);
  (void)metadata.getCoverArt(resource);
  uint32_t type = 0;
  uint32_t version = 0;
  (void)metadata.getMetadataResource(resource, type, version);
  ManagedPtr<IBookMetadata> book;
  (void)metadata.getBookMetadata(book);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/sdkapi_fuzzer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    ManagedPtr<IBookManager> manager;
    if (BookManagerFactory::getBookManager(manager, path) == SDK_OK) {
      ManagedPtr<IContentProvider> content;
      if (manager->getContentProvider(content) == SDK_OK)
        read_content(*content, static_cast<uint32_t>(size));
      ManagedPtr<IMetadataProvider> metadata;
      if (manager->getMetadataProvider(metadata) == SDK_OK) read_metadata(*metadata);
      uint32_t location = 0;
      (void)manager->getUserLocationForPosition(location, 1000);
    }
  }
  unlink(path);
  return 0;
}
