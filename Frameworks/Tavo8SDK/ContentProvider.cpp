// The content provider: fragments, skeletons, resources, links, word
// iterators, the tables of contents and text extraction.
#include "tavo8sdk/ContentProvider.h"

#include <algorithm>
#include <new>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

IContentProvider::~IContentProvider() = default;

const char* const ContentProvider::loggerName = "Tavo8SDK::ContentProvider";
ILogger* ContentProvider::logger = nullptr;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr int kNoTableOfContents = 34;
constexpr int kNoSecondaryTables = 68;

// Text joined from consecutive words, with the first and last positions.
struct JoinedWords {
  UTF8EncodedString text;
  uint32_t first = kNone;
  uint32_t last = kNone;
  bool failed = false;

  // Room for n more bytes, doubling the buffer so that a long extraction
  // is not copied over at every word.
  bool room(uint32_t n) {
    const String& held = text.str();
    const uint64_t needed = uint64_t{held.nb_bytes()} + n + 2;
    if (needed <= held.get_capacity()) return true;
    // Doubling stops below the largest text a String holds.
    const uint64_t doubled = std::min<uint64_t>(uint64_t{held.get_capacity()} * 2, 0x7FFFFF00u);
    const uint64_t grown = std::max(needed, doubled);
    return text.allocate(static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu)));
  }

  void add(const IWord& word) {
    const char* bytes = word.get();
    if (first == kNone) first = word.getPosition();
    uint32_t n = 0;
    while (bytes && bytes[n]) ++n;
    failed = failed || !room(n + 1);
    // A word that starts right after the previous one's last position
    // continues it; any other follows a space.
    if (last != kNone && word.getPosition() != last + 1)
      failed = failed || !text.concat(Tavo8WordIterator::WORD_SEPERATOR, 1, String::ENC_UTF8);
    if (n > 0) failed = failed || !text.concat(bytes, n, String::ENC_UTF8);
    last = word.getEndPosition();
  }
};

int finish(ManagedPtr<IParsedContent>& out, JoinedWords& words, ILogger* logger) {
  if (words.failed) return SDK_NO_MEMORY;
  words.text.select_all();
  ManagedPtr<ParsedContent> made;
  const int result = ParsedContent::getInstance(made, words.text.str(), words.first, words.last);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractContent",
              "Failed to get an instance of ParsedContent with error code: " << result);
    return result;
  }
  out = made.get();
  return SDK_OK;
}

// The text of a stretch without words: empty, with neither position.
int finishEmpty(ManagedPtr<IParsedContent>& out, ILogger* logger) {
  JoinedWords none;
  return finish(out, none, logger);
}

}  // namespace

ContentProvider::ContentProvider() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "ContentProvider", "Created content provider instance");
}

int ContentProvider::getInstance(ManagedPtr<ContentProvider>& out,
                                 ManagedPtr<IBookStorage> storage) {
  ContentProvider* made = new (std::nothrow) ContentProvider();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to create content provider instance");
    return SDK_NO_MEMORY;
  }
  out = made;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  const int result = storage->initializeContentLookup();
  if (result != SDK_OK) return result;
  made->storage_ = storage;
  return SDK_OK;
}

int ContentProvider::getFragment(ManagedPtr<IFragment>& out, uint32_t position) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getFragment", "Get fragment invoked with position " << position);
  ManagedPtr<Fragment> made;
  const int result = Fragment::getInstance(made, storage_, position);
  if (result == SDK_OK) out = made.get();
  return result;
}

int ContentProvider::getSkeleton(ManagedPtr<ISkeleton>& out, uint32_t skeletonId) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getSkeleton",
            "Get skeleton invoked with skeletonid " << skeletonId);
  ManagedPtr<Skeleton> made;
  const int result = Skeleton::getInstance(made, storage_, skeletonId);
  if (result == SDK_OK) out = made.get();
  return result;
}

int ContentProvider::getResource(ManagedPtr<IResource>& out, const char* resourceId) {
  if (!resourceId) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource", "Get resource id invoked with NULL resourceId");
    return SDK_NULL_ARGUMENT;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getResource",
            "Get resource invoked with resourceid " << resourceId);
  ManagedPtr<Resource> made;
  const int result = Resource::getInstance(made, storage_, resourceId);
  if (result == SDK_OK) out = made.get();
  return result;
}

IContentProvider::LinkType ContentProvider::getLinkType(const char* link) {
  if (!link) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getLinkType", "Get link type invoked with NULL resourceId");
    return LINK_TYPE_UNKNOWN;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLinkType", "Get link type invoked with resourceId " << link);
  const UTF8EncodedString uri(link, String::ENC_UTF8);
  Tavo8SDK::LinkType found = LINK_OTHER;
  if (!uri.is_ok() || storage_->getLinkType(found, uri) != SDK_OK) return LINK_TYPE_UNKNOWN;
  const LinkType type = found == LINK_RESOURCE   ? LINK_TYPE_RESOURCE
                        : found == LINK_POSITION ? LINK_TYPE_POSITION
                                                 : LINK_TYPE_UNKNOWN;
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLinkType",
            "Returning link type as " << static_cast<int32_t>(type));
  return type;
}

int ContentProvider::getPositionForLink(uint32_t& position, const char* link) {
  if (!link) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getPositionForLink",
              "Get position for link invoked with NULL resourceId");
    return SDK_NULL_ARGUMENT;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getPositionForLink",
            "Get position for link invoked with resourceId " << link);
  FragmentMetaData fragment;
  uint32_t offset = 0;
  const UTF8EncodedString uri(link, String::ENC_UTF8);
  if (!uri.is_ok()) return SDK_NO_MEMORY;
  const int result = storage_->getFragmentMetaData(fragment, uri, offset);
  if (result == SDK_OK) position = offset + fragment.position;
  return result;
}

int ContentProvider::getFragmentForLink(ManagedPtr<IFragment>& out, const char* link) {
  if (!link) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentForLink",
              "Get fragment for link  invoked with NULL resourceId");
    return SDK_NULL_ARGUMENT;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getFragmentForLink",
            "Get fragment for link invoked with resource id" << link);
  ManagedPtr<Fragment> made;
  const int result = Fragment::getInstance(made, storage_, link);
  if (result == SDK_OK) out = made.get();
  return result;
}

int ContentProvider::getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                                     bool noBlockCache) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getWordIterator",
            "Get word iterator invoked with position " << position);
  return storage_->getWordIterator(out, position, noBlockCache);
}

bool ContentProvider::isTableOfContentsAvailable() {
  const bool present = storage_->isTableOfContentsPresent();
  TAVO8_LOG(logger, LEVEL_DEBUG, "isTableOfContentsAvailable",
            "Returning is table of contents available? " << present);
  return present;
}

int ContentProvider::getTableOfContents(ManagedPtr<ITableOfContents>& out) {
  if (!isTableOfContentsAvailable()) {
    TAVO8_LOG(logger, LEVEL_INFO, "getTableOfContents", "Book does not contain table of contents");
    return kNoTableOfContents;
  }
  ManagedPtr<TableOfContents> made;
  const int result = TableOfContents::getInstance(made, storage_);
  out = made.get();
  return result;
}

bool ContentProvider::isSecondaryTableOfContentsAvailable() {
  const bool present = storage_->isSecondaryTableOfContentsPresent();
  TAVO8_LOG(logger, LEVEL_DEBUG, "isSecondaryTableOfContentsAvailable",
            "Returning is secondary table of contents available? " << present);
  return present;
}

int ContentProvider::getSecondaryTOCProvider(ManagedPtr<ISecondaryTOCProvider>& out) {
  if (!isSecondaryTableOfContentsAvailable()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSecondaryTOCProvider",
              "Book does not contain secondary table of contents");
    return kNoSecondaryTables;
  }
  ManagedPtr<SecondaryTOCProvider> made;
  const int result = SecondaryTOCProvider::getInstance(made, storage_);
  out = made.get();
  return result;
}

int ContentProvider::extractContent(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t end) {
  TAVO8_LOG(logger, LEVEL_INFO, "extractContent",
            "extractContent invoked with startPosition: " << start << " and endPosition: " << end);
  if (end < start) return SDK_END_BEFORE_START;
  ManagedPtr<IWordIterator> iterator;
  const int opened = getWordIterator(iterator, start, true);
  // No word from the start on (a book without text, a start past the last
  // word) is an empty text, not a failure.
  if (opened == SDK_NO_MORE_WORDS) return finishEmpty(out, logger);
  if (opened != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractContent",
              "Failed to get wordIterator at specified position");
    return opened;
  }
  JoinedWords words;
  while (iterator->hasNext()) {
    ManagedPtr<IWord> word;
    const int result = iterator->next(word);
    if (result != SDK_OK) {
      TAVO8_LOG(logger, LEVEL_INFO, "extractContent",
                "Failed to get  next word from wordIterator with error code " << result);
      return result;
    }
    if (words.first == kNone) words.first = word->getPosition();
    if (word->getEndPosition() > end) break;
    words.add(*word);
  }
  return finish(out, words, logger);
}

int ContentProvider::extractWords(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t count) {
  TAVO8_LOG(logger, LEVEL_INFO, "extractWords",
            "extractWords invoked with startPosition: " << start << " and wordCount: " << count);
  ManagedPtr<IWordIterator> iterator;
  const int opened = storage_->getWordIteratorByType(iterator, start, WORD_ITERATOR_LEXING);
  if (opened == SDK_NO_MORE_WORDS) return finishEmpty(out, logger);
  if (opened != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractWords",
              "Failed to get wordIterator at specified position");
    return opened;
  }
  JoinedWords words;
  // Room for six bytes a word, but never more than the book holds: the
  // count comes from the caller and may be anything.
  uint64_t room = static_cast<uint64_t>(count) * 6;
  const TavoFile* book = dynamic_cast<const TavoFile*>(storage_.get());
  const uint64_t limit = book ? book->getBookSize() : 0;
  if (room > limit) room = limit;
  if (room > 0 && !words.text.allocate(static_cast<uint32_t>(room))) return SDK_NO_MEMORY;
  while (count != 0 && iterator->hasNext()) {
    ManagedPtr<IWord> word;
    const int result = iterator->next(word);
    if (result != SDK_OK) {
      TAVO8_LOG(logger, LEVEL_INFO, "extractWords",
                "Failed to get  next word from wordIterator with error code " << result);
      return result;
    }
    words.add(*word);
    --count;
  }
  return finish(out, words, logger);
}

int ContentProvider::extractExactContent(ManagedPtr<IParsedContent>& out, uint32_t start,
                                         uint32_t end) {
  ManagedPtr<Tavo8WordIterator> iterator;
  const int opened = storage_->getTavo8WordIterator(iterator, start, true);
  if (opened != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractExactContent",
              "Failed to get wordIterator at specified position");
    return opened;
  }
  return iterator->extractExactContent(out, start, end);
}

int ContentProvider::getContainerResourceList(uint32_t containerId,
                                              std::vector<std::string>& uris) {
  uris.clear();
  return storage_->fetchContainerResourceList(containerId, uris);
}

int ContentProvider::getResourceFromContainer(ManagedPtr<IResource>& out, const char* resourceId,
                                              uint32_t containerId) {
  if (!resourceId) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResourceFromContainer",
              "Get resource id invoked with NULL resourceId");
    return SDK_NULL_ARGUMENT;
  }
  TAVO8_LOG(
      logger, LEVEL_DEBUG, "getResourceFromContainer",
      "Get resource invoked with resourceid " << resourceId << " and containerId " << containerId);
  ManagedPtr<Resource> made;
  const int result = Resource::getInstance(made, storage_, resourceId, containerId);
  if (result == SDK_OK) out = made.get();
  return result;
}

}  // namespace Tavo8SDK
