// bookdump sdktoc, sdkguide, sdkcover, sdkextract and sdklink: the content
// SDK's navigation, covers, extracted text and links of a version-8 book,
// read through its public interface (BookManagerFactory::getBookManager).
//
//   sdktoc [-log LEVEL] FILE
//     toc DEPTH POSITION LENGTH LEVEL CLASS LABEL per entry, walked from the
//     first section through children and next entries, with author TEXT,
//     description TEXT and masthead URI lines under it; then stoc N LABEL
//     CLASS and its tree per secondary table of contents; an entry met
//     twice ends the walk with loop ROW; result CODE.
//   sdkguide [-log LEVEL] FILE      guide TYPE TITLE URI per guide item, result CODE.
//   sdkcover [-log LEVEL] FILE      big HAS CODE URI, cover CODE LENGTH MD5,
//                                   metares CODE TYPE VERSION.
//   sdkextract [-log LEVEL] FILE A B [-words N|-exact]
//     content CODE START END TEXT: the words from A ending by B, N words
//     from A, or the exact text of [A, B].
//   sdklink [-log LEVEL] FILE LINK...  link LINK TYPE CODE POSITION.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "SdkSupport.h"
#include "Subcommands.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ErrorCodes.h"

using namespace Tavo8SDK;
using namespace sdktool;

namespace {

std::string text_field(const char* text) {
  return text ? field(text, std::strlen(text)) : std::string();
}

std::string text_field(const std::string& text) {
  return field(text.data(), text.size());
}

// Opens the book through the manager; prints "result CODE" when it fails.
bool open_manager(const char* path, ManagedPtr<IBookManager>& manager) {
  const int result = BookManagerFactory::getBookManager(manager, path);
  if (result == SDK_OK) return true;
  std::printf("result\t%d\n", result);
  return false;
}

// The walk of one tree, which remembers the entries it met.
class TocWalk {
 public:
  explicit TocWalk(const char* path) : path_(path) {}

  // The entry, its subtree and its next entries at the top level: 0 when
  // the walk ended normally; a code, or -1 after a loop.
  int walk(ManagedPtr<ITableOfContentsEntry> entry) {
    while (entry != nullptr) {
      const int result = walk_one(entry, 0);
      if (result != SDK_OK) return result;
      ManagedPtr<ITableOfContentsEntry> next;
      const int moved = entry->getNextEntry(next);
      if (moved == 45) return SDK_OK;
      if (moved != SDK_OK) return moved;
      entry = next;
    }
    return SDK_OK;
  }

 private:
  // The entry and its children (getChildren walks their next entries).
  int walk_one(ManagedPtr<ITableOfContentsEntry> entry, uint32_t depth) {
    const int shown = show(entry, depth);
    if (shown != SDK_OK) return shown;
    std::vector<ManagedPtr<ITableOfContentsEntry>> children;
    const int listed = entry->getChildren(children);
    if (listed != SDK_OK) return listed;
    for (auto& child : children) {
      const int result = walk_one(child, depth + 1);
      if (result != SDK_OK) return result;
    }
    return SDK_OK;
  }

  int show(ManagedPtr<ITableOfContentsEntry>& entry, uint32_t depth) {
    const TableOfContentsEntryData& data =
        static_cast<TableOfContentsEntry*>(entry.get())->getData();
    const std::pair<int32_t, int32_t> key(data.self.record, data.self.entry);
    if (!met_.insert(key).second) {
      std::printf("loop\t%u\n", row(data.self));
      return -1;
    }
    std::printf("toc\t%u\t%u\t%u\t%u\t", depth, entry->getPosition(), entry->getLength(),
                entry->getLevel());
    put_line(text_field(entry->getNodeClass()) + "\t" + text_field(entry->getLabel()));
    std::vector<std::string> values;
    if (entry->getStringsByTagName(values, "author") == SDK_OK)
      for (const auto& value : values) put_line("author\t" + text_field(value));
    if (entry->getStringsByTagName(values, "description") == SDK_OK)
      for (const auto& value : values) put_line("description\t" + text_field(value));
    for (uint32_t i = 0; i < data.mastheadImages.get_count(); ++i)
      put_line("masthead\t" + field(data.mastheadImages[i]));
    return SDK_OK;
  }

  uint32_t row(const IndexState& state) {
    ManagedPtr<TavoFile> book;
    FilenameString name(path_, String::ENC_UTF8);
    if (TavoFile::getInstance(book, name) != SDK_OK) return 0xFFFFFFFFu;
    return book->getTableOfContentsRow(state);
  }

  const char* path_;
  std::set<std::pair<int32_t, int32_t>> met_;
};

int finish_walk(int result) {
  if (result < 0) return 0;
  std::printf("result\t%d\n", result);
  return 0;
}

}  // namespace

int bookdump_sdktoc(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc != 1) return usage("sdktoc [-log LEVEL] FILE");
  ManagedPtr<IBookManager> manager;
  if (!open_manager(argv[0], manager)) return 0;
  ManagedPtr<IContentProvider> content;
  int result = manager->getContentProvider(content);
  if (result != SDK_OK) return finish_walk(result);
  ManagedPtr<ITableOfContents> toc;
  if ((result = content->getTableOfContents(toc)) != SDK_OK) return finish_walk(result);
  ManagedPtr<ITableOfContentsEntry> first;
  if ((result = toc->getEntryForFirstSection(first)) != SDK_OK) return finish_walk(result);
  TocWalk walk(argv[0]);
  if ((result = walk.walk(first)) != SDK_OK) return finish_walk(result);
  if (!content->isSecondaryTableOfContentsAvailable()) return finish_walk(SDK_OK);
  ManagedPtr<ISecondaryTOCProvider> secondary;
  if ((result = content->getSecondaryTOCProvider(secondary)) != SDK_OK) return finish_walk(result);
  uint32_t count = 0;
  (void)secondary->getSecondaryTOCCount(count);
  for (uint32_t n = 0; n < count; ++n) {
    ManagedPtr<ISecondaryTableOfContents> table;
    if ((result = secondary->getSecondaryTOCByIndex(table, n)) != SDK_OK)
      return finish_walk(result);
    std::printf("stoc\t%u\t", n);
    put_line(text_field(table->getLabel()) + "\t" + text_field(table->getClass()));
    ManagedPtr<ITableOfContentsEntry> entry;
    if ((result = table->getFirstEntry(entry)) != SDK_OK) return finish_walk(result);
    if ((result = walk.walk(entry)) != SDK_OK) return finish_walk(result);
  }
  return finish_walk(SDK_OK);
}

int bookdump_sdkguide(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc != 1) return usage("sdkguide [-log LEVEL] FILE");
  ManagedPtr<IBookManager> manager;
  if (!open_manager(argv[0], manager)) return 0;
  ManagedPtr<IMetadataProvider> metadata;
  int result = manager->getMetadataProvider(metadata);
  std::vector<ManagedPtr<IGuideItem>> items;
  if (result == SDK_OK) result = metadata->getGuideItems(items);
  for (auto& item : items)
    put_line("guide\t" + text_field(item->getType()) + "\t" + text_field(item->getTitle()) + "\t" +
             text_field(item->getResourceId()));
  std::printf("result\t%d\n", result);
  return 0;
}

int bookdump_sdkcover(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc != 1) return usage("sdkcover [-log LEVEL] FILE");
  ManagedPtr<IBookManager> manager;
  if (!open_manager(argv[0], manager)) return 0;
  ManagedPtr<IMetadataProvider> metadata;
  const int result = manager->getMetadataProvider(metadata);
  if (result != SDK_OK) {
    std::printf("result\t%d\n", result);
    return 0;
  }
  const bool has = metadata->hasBigCoverArt();
  std::string uri;
  const int big = metadata->getBigCoverArtResourceIdOnly(uri);
  put_line(std::string("big\t") + (has ? "1" : "0") + "\t" + std::to_string(big) + "\t" +
           text_field(uri));
  ManagedPtr<IResource> cover;
  const int found = metadata->getCoverArt(cover);
  if (found == SDK_OK)
    std::printf("cover\t0\t%u\t%s\n", cover->getContentLength(),
                md5_hex(cover->getContent(), cover->getContentLength()).c_str());
  else
    std::printf("cover\t%d\t-\t-\n", found);
  ManagedPtr<IResource> resource;
  uint32_t type = 0xFFFFFFFFu;
  uint32_t version = 0xFFFFFFFFu;
  const int meta = metadata->getMetadataResource(resource, type, version);
  if (meta == SDK_OK)
    std::printf("metares\t0\t%u\t%u\n", type, version);
  else
    std::printf("metares\t%d\t-\t-\n", meta);
  return 0;
}

int bookdump_sdkextract(int argc, char** argv) {
  static const char* const kUsage = "sdkextract [-log LEVEL] FILE A B [-words N|-exact]";
  if (!take_log_option(argc, argv) || argc < 3) return usage(kUsage);
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t words = 0;
  bool by_words = false;
  bool exact = false;
  if (!number(argv[1], a) || !number(argv[2], b)) return usage(kUsage);
  if (argc == 5 && std::strcmp(argv[3], "-words") == 0 && number(argv[4], words))
    by_words = true;
  else if (argc == 4 && std::strcmp(argv[3], "-exact") == 0)
    exact = true;
  else if (argc != 3)
    return usage(kUsage);
  ManagedPtr<IBookManager> manager;
  if (!open_manager(argv[0], manager)) return 0;
  ManagedPtr<IContentProvider> content;
  int result = manager->getContentProvider(content);
  ManagedPtr<IParsedContent> text;
  if (result == SDK_OK)
    result = by_words ? content->extractWords(text, a, words)
             : exact  ? content->extractExactContent(text, a, b)
                      : content->extractContent(text, a, b);
  if (result != SDK_OK) {
    std::printf("content\t%d\t-\t-\t\n", result);
    return 0;
  }
  std::printf("content\t0\t%u\t%u\t", text->getStartPosition(), text->getEndPosition());
  put_line(field(text->getContent(), text->getContentLength()));
  return 0;
}

int bookdump_sdklink(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc < 2) return usage("sdklink [-log LEVEL] FILE LINK...");
  ManagedPtr<IBookManager> manager;
  if (!open_manager(argv[0], manager)) return 0;
  ManagedPtr<IContentProvider> content;
  const int opened = manager->getContentProvider(content);
  if (opened != SDK_OK) {
    std::printf("result\t%d\n", opened);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const int type = content->getLinkType(argv[i]);
    uint32_t position = 0;
    const int result = content->getPositionForLink(position, argv[i]);
    const std::string shown = result == SDK_OK ? std::to_string(position) : "-";
    put_line("link\t" + text_field(argv[i]) + "\t" + std::to_string(type) + "\t" +
             std::to_string(result) + "\t" + shown);
  }
  return 0;
}
