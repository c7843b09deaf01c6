// The public interface over the corpus books: the book manager (two
// openings of one book, providers outliving their manager, storage modes,
// a missing file), the content provider's links and extraction bounds, the
// metadata provider's covers and guide items on edited copies, and every
// step from getBookManager to an extraction while the Nth allocation fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "SdkBooks.h"
#include "Tavo8SDK/RecordingLogger.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ErrorCodes.h"

namespace sdkproviderstest {

using namespace Tavo8SDK;

std::string book_path(const char* name) {
  return sdkbooks::books_dir() + "/" + name;
}

// A failed open is recorded here with its path and a null pointer comes back, so callers test the
// result before using it. EXPECT is needed rather than ASSERT, because a fatal assertion returns
// without a value and cannot stand in a function that returns one.
ManagedPtr<IBookManager> open_manager(const std::string& path) {
  ManagedPtr<IBookManager> manager;
  EXPECT_EQ(BookManagerFactory::getBookManager(manager, path.c_str()), SDK_OK) << path;
  return manager;
}

// The manager pointer is local and gone on return, so every test that uses this helper relies on a
// provider working without its manager being held, which the first SdkManager test checks
// directly. When the book cannot be opened the result is null.
ManagedPtr<IContentProvider> content_of(const std::string& path) {
  ManagedPtr<IContentProvider> content;
  ManagedPtr<IBookManager> manager = open_manager(path);
  if (manager != nullptr) {
    EXPECT_EQ(manager->getContentProvider(content), SDK_OK);
  }
  return content;
}

ManagedPtr<IMetadataProvider> metadata_of(const std::string& path) {
  ManagedPtr<IMetadataProvider> metadata;
  ManagedPtr<IBookManager> manager = open_manager(path);
  if (manager != nullptr) {
    EXPECT_EQ(manager->getMetadataProvider(metadata), SDK_OK);
  }
  return metadata;
}

// An extracted text; an empty one reads as "".
std::string text_of(const IParsedContent& content) {
  // Constructing a std::string from a null pointer is undefined, so null is mapped to "" first.
  // Tests that care about the difference check getContent() against null themselves.
  return content.getContent() ? content.getContent() : "";
}

// Counts the entries of the Linux /proc/self/fd folder. The descriptor that the listing itself
// holds open is counted too, so a result means something only when compared with another result of
// this function. An error turns the iterator into the end iterator, which ends the count instead
// of throwing.
size_t open_descriptors() {
  size_t n = 0;
  std::error_code ignored;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ignored);
       it != std::filesystem::directory_iterator(); it.increment(ignored))
    ++n;
  return n;
}

TEST(SdkManager, TwoManagersOfOneBookAndProvidersThatOutliveThem) {
  const std::string path = book_path("trees.qxj3");
  ManagedPtr<IBookManager> first = open_manager(path);
  ManagedPtr<IBookManager> second = open_manager(path);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Opening the same path twice has to give two objects, not one shared instance. The same holds
  // below for two content providers of one manager.
  EXPECT_NE(first.get(), second.get());
  ManagedPtr<IContentProvider> a;
  ManagedPtr<IContentProvider> b;
  ASSERT_EQ(first->getContentProvider(a), SDK_OK);
  ASSERT_EQ(first->getContentProvider(b), SDK_OK);
  EXPECT_NE(a.get(), b.get());
  ManagedPtr<IMetadataProvider> metadata;
  ASSERT_EQ(second->getMetadataProvider(metadata), SDK_OK);
  // Letting both managers go leaves the providers working on their own.
  first = nullptr;
  second = nullptr;
  ManagedPtr<IParsedContent> text;
  // Three words are asked from position 0, although the first word starts only at 476: the start
  // is a lower bound, not the position of a word.
  ASSERT_EQ(a->extractWords(text, 0, 3), SDK_OK);
  EXPECT_STREQ(text->getContent(), "Trees Classification Morphology");
  ManagedPtr<IFragment> fragment;
  EXPECT_EQ(b->getFragment(fragment, 500), SDK_OK);
  std::string uri;
  EXPECT_EQ(metadata->getBigCoverArtResourceIdOnly(uri), SDK_OK);
  // The cover offset in the book's header counts from 0 and the link counts from 1, so EXTH 201 =
  // 0 becomes 0001.
  EXPECT_EQ(uri, "brevel:embed:0001");
  uint32_t location = 0;
  ManagedPtr<IBookManager> third = open_manager(path);
  // Position 300 gives location 3, and position 450 in the message test below gives 4. Both agree
  // with whole division by 150 plus one: 300 / 150 + 1 = 3 and 450 / 150 + 1 = 4.
  EXPECT_EQ(third->getUserLocationForPosition(location, 300), SDK_OK);
  EXPECT_EQ(location, 3u);
  EXPECT_FALSE(third->bookContainsResourceContainers());
}

TEST(SdkManager, StorageModesAndAMissingFile) {
  // This manager is opened before the descriptors are counted, so whatever it holds open is
  // already part of the baseline.
  ManagedPtr<IBookManager> kept = open_manager(book_path("trees.qxj3"));
  ASSERT_NE(kept, nullptr);
  // The out-pointer starts with a live manager instead of null, so that a failing call which
  // clears or replaces it is noticed.
  ManagedPtr<IBookManager> out = kept;
  const size_t descriptors = open_descriptors();
  struct Case {
    // The mode is a plain int so that the table can also hold values that are not named modes,
    // such as 3 and -1; the loop casts them.
    int mode;
    const char* path;
    int code;
  };
  const std::string missing = sdkbooks::books_dir() + "/no-such-book.qxj3";
  const Case cases[] = {
      {BookStorageFactory::TAVO, missing.c_str(), SDK_CANNOT_OPEN_BOOK},
      {BookStorageFactory::TAVO, "", SDK_CANNOT_OPEN_BOOK},
      {3, missing.c_str(), SDK_INVALID_STORAGE_MODE},
      {-1, missing.c_str(), SDK_INVALID_STORAGE_MODE},
  };
  // The rows with a bad mode also name a file that does not exist, yet they expect the mode's
  // code. The mode therefore has to be judged before the file is opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    BookStorageFactory::setMode(static_cast<BookStorageFactory::StorageMode>(c.mode));
    EXPECT_EQ(BookManagerFactory::getBookManager(out, c.path), c.code);
    EXPECT_EQ(out.get(), kept.get());
  }
  // The mode is set through a static call and outlasts this test, so it has to go back to TAVO or
  // later tests would open their books with the last bad mode.
  BookStorageFactory::setMode(BookStorageFactory::TAVO);
  // An equal count shows that none of the four refused openings left a descriptor behind.
  EXPECT_EQ(open_descriptors(), descriptors);
  // The in-memory storage has no table of contents of its own.
  BookStorageFactory::setMode(BookStorageFactory::INMEMORY);
  ManagedPtr<IBookManager> memory;
  // The result is stored and the mode restored before anything is asserted. An ASSERT placed
  // directly on the call would return on failure and leave INMEMORY set for the tests that follow.
  const int opened = BookManagerFactory::getBookManager(memory, "ignored");
  BookStorageFactory::setMode(BookStorageFactory::TAVO);
  ASSERT_EQ(opened, SDK_OK);
  ManagedPtr<IContentProvider> content;
  ASSERT_EQ(memory->getContentProvider(content), SDK_OK);
  ManagedPtr<ITableOfContents> toc;
  EXPECT_EQ(content->getTableOfContents(toc), 34);
  ManagedPtr<ISecondaryTOCProvider> secondary;
  EXPECT_EQ(content->getSecondaryTOCProvider(secondary), 68);
  EXPECT_EQ(toc, nullptr);
}

// Every class logger of the entry, the providers and the table of contents
// fetched anew from a recording factory while it lives.
class SdkProviderMessages : public ::testing::Test {
 protected:
  // The cached loggers are dropped before the recording factory goes in, because a class that
  // already holds a logger from an earlier test would go on using it and its messages would not be
  // recorded.
  void SetUp() override {
    forget();
    LoggerFactory::setLoggerFactory(&factory_);
  }
  // The factory is removed first and the caches are cleared second, so nothing is fetched from the
  // recording factory in between. Both must happen before the fixture is destroyed, since the
  // cached pointers would otherwise still refer to logger_.
  void TearDown() override {
    LoggerFactory::setLoggerFactory(nullptr);
    forget();
  }
  // The loggers are static members that outlive a single test, and null makes the owner fetch a
  // new one. A class whose messages are checked in this fixture must have its logger reset here as
  // well.
  static void forget() {
    LoggerUtils::defaultLogger = nullptr;
    BookManager::logger = nullptr;
    ContentProvider::logger = nullptr;
    MetadataProvider::logger = nullptr;
    TableOfContentsEntry::logger = nullptr;
  }
  bool logged(const std::string& text, LoggingLevel level) const {
    return logger_.logged(text, level);
  }
  // Declared before factory_, which takes its address; members are built in declaration order and
  // destroyed in reverse. The debug level is needed because most of the expected messages are
  // debug messages.
  sdktest::RecordingLogger logger_{LEVEL_DEBUG};
  sdktest::RecordingFactory factory_{&logger_};
};

TEST_F(SdkProviderMessages, AbsentTablesAndTraces) {
  const std::string path = book_path("hefty-water.qxj3");
  ManagedPtr<IBookManager> manager = open_manager(path);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(logged("Get Book Manager invoked with ebook " + path + ", Function: getBookManager",
                     LEVEL_DEBUG));
  EXPECT_TRUE(logged("Created book manager instance, Function: BookManager", LEVEL_DEBUG));
  ManagedPtr<IContentProvider> content;
  ASSERT_EQ(manager->getContentProvider(content), SDK_OK);
  ManagedPtr<ISecondaryTOCProvider> secondary;
  EXPECT_EQ(content->getSecondaryTOCProvider(secondary), 68);
  EXPECT_TRUE(
      logged("Book does not contain secondary table of contents, Function: getSecondaryTOCProvider",
             LEVEL_ERROR));
  ManagedPtr<ITableOfContents> toc;
  ASSERT_EQ(content->getTableOfContents(toc), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> top;
  ASSERT_EQ(toc->getEntryForFirstSection(top), SDK_OK);
  // The list starts with two entries and the book's top entry has three children, so the message
  // must say 5. It reports the size of the whole list, not the number of entries appended.
  std::vector<ManagedPtr<ITableOfContentsEntry>> list = {top, top};
  ASSERT_EQ(top->getChildren(list), SDK_OK);
  EXPECT_TRUE(
      logged("Returning TOC child entry list with 5 elements, Function: getChildren", LEVEL_DEBUG));
  ManagedPtr<ITableOfContentsEntry> parent;
  EXPECT_EQ(top->getParent(parent), 36);
  EXPECT_TRUE(logged("TOC parent entry not found, Function: getParent", LEVEL_DEBUG));
  uint32_t location = 0;
  ASSERT_EQ(manager->getUserLocationForPosition(location, 450), SDK_OK);
  EXPECT_TRUE(
      logged("Returning user location 4 for position 450, Function: "
             "getUserLocationForPosition",
             LEVEL_DEBUG));
  ManagedPtr<IParsedContent> text;
  // The call is refused because the end lies before the start, yet its message is expected, so the
  // arguments are logged for refused calls too.
  EXPECT_EQ(content->extractContent(text, 9, 8), SDK_END_BEFORE_START);
  EXPECT_TRUE(
      logged("extractContent invoked with startPosition: 9 and endPosition: 8, Function: "
             "extractContent",
             LEVEL_INFO));
  BookStorageFactory::setMode(BookStorageFactory::INMEMORY);
  ManagedPtr<IBookManager> memory;
  // As in the storage mode test, the mode is put back before the result is asserted, so that a
  // failure here cannot leak INMEMORY into other tests.
  const int opened = BookManagerFactory::getBookManager(memory, "ignored");
  BookStorageFactory::setMode(BookStorageFactory::TAVO);
  ASSERT_EQ(opened, SDK_OK);
  EXPECT_TRUE(
      logged("Get book storage returns an instance for type INMEMORY, Function: "
             "getBookStorage",
             LEVEL_DEBUG));
  // The content pointer is reused and now refers to the in-memory book. A missing main table is
  // logged at INFO, whereas the missing secondary table above is logged at ERROR.
  ASSERT_EQ(memory->getContentProvider(content), SDK_OK);
  EXPECT_EQ(content->getTableOfContents(toc), 34);
  EXPECT_TRUE(
      logged("Book does not contain table of contents, Function: getTableOfContents", LEVEL_INFO));
}

TEST(SdkContentProvider, LinkTypesAndLinkPositions) {
  ManagedPtr<IContentProvider> content = content_of(book_path("trees.qxj3"));
  ASSERT_NE(content, nullptr);
  struct Case {
    const char* link;
    IContentProvider::LinkType type;
  };
  // The two position links differ only in the width of the fid part: 0001 is accepted, while 01
  // makes the whole link unknown. A null link is also classified as unknown rather than rejected
  // with an error.
  const Case cases[] = {
      {nullptr, IContentProvider::LINK_TYPE_UNKNOWN},
      {"http://example.com/", IContentProvider::LINK_TYPE_UNKNOWN},
      {"brevel:embed:0001", IContentProvider::LINK_TYPE_RESOURCE},
      {"brevel:flow:0001", IContentProvider::LINK_TYPE_RESOURCE},
      {"brevel:pos:fid:0001:off:0000000000", IContentProvider::LINK_TYPE_POSITION},
      {"brevel:pos:fid:01:off:0000000000", IContentProvider::LINK_TYPE_UNKNOWN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(content->getLinkType(c.link), c.type) << (c.link ? c.link : "null");
  // 77 is an arbitrary marker that shows whether a failing call writes to its output.
  uint32_t position = 77;
  EXPECT_EQ(content->getPositionForLink(position, nullptr), SDK_NULL_ARGUMENT);
  EXPECT_EQ(position, 77u);
  ManagedPtr<IFragment> fragment;
  EXPECT_EQ(content->getFragmentForLink(fragment, nullptr), SDK_NULL_ARGUMENT);
  ASSERT_EQ(content->getFragmentForLink(fragment, "brevel:pos:fid:0001:off:0000000000"), SDK_OK);
  ASSERT_EQ(content->getPositionForLink(position, "brevel:pos:fid:0001:off:0000000000"), SDK_OK);
  // A link with offset 0 must give the start of the fragment it names. The offset is then added to
  // that start, so offset 5 gives position + 5.
  EXPECT_EQ(position, fragment->getPosition());
  uint32_t inside = 0;
  ASSERT_EQ(content->getPositionForLink(inside, "brevel:pos:fid:0001:off:0000000005"), SDK_OK);
  EXPECT_EQ(inside, position + 5);
  ManagedPtr<IResource> resource;
  EXPECT_EQ(content->getResource(resource, nullptr), SDK_NULL_ARGUMENT);
  EXPECT_EQ(content->getResourceFromContainer(resource, nullptr, 0), SDK_NULL_ARGUMENT);
  EXPECT_EQ(resource, nullptr);
  // Lists behave differently from out-pointers: the old content is removed even though the call
  // fails, so a caller cannot keep earlier values in the list across an error.
  std::vector<std::string> uris = {"stale"};
  EXPECT_NE(content->getContainerResourceList(0, uris), SDK_OK);
  EXPECT_TRUE(uris.empty());
}

TEST(SdkContentProvider, ExtractionBounds) {
  ManagedPtr<IContentProvider> content = content_of(book_path("trees.qxj3"));
  ASSERT_NE(content, nullptr);
  // The value reported for a start or end position that does not exist.
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  // trees.qxj3 begins with the words "Trees" 476-480, "Classification"
  // 679-692 and "Morphology" 832-841.
  struct Case {
    uint32_t start, end;
    int code;
    const char* text;
    uint32_t first, last;
  };
  // The end is inclusive, and a word counts only if it fits whole. The first position is that of
  // the first word found, even if that word is then not taken; the last position is set only by a
  // word that was taken. For 682 to 690 the search skips "Classification", which starts at 679,
  // and finds "Morphology" at 832, past the end: the text is empty, first is 832 and last is
  // kNone.
  const Case cases[] = {
      {476, 480, SDK_OK, "Trees", 476, 480},
      {0, 700, SDK_OK, "Trees Classification", 476, 692},
      {476, 476, SDK_OK, "", 476, kNone},  // the word reaches past the end
      {600, 841, SDK_OK, "Classification Morphology", 679, 841},
      // A start inside a word begins at the next word: the book's iterator
      // skips the words that start before the position.
      {682, 690, SDK_OK, "", 832, kNone},
      {682, 841, SDK_OK, "Morphology", 832, 841},
      {692, 841, SDK_OK, "Morphology", 832, 841},
      {693, 841, SDK_OK, "Morphology", 832, 841},
      // Past the last word: nothing to extract.
      {8150, 9000, SDK_OK, "", kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ManagedPtr<IParsedContent> text;
    ASSERT_EQ(content->extractContent(text, c.start, c.end), c.code);
    ASSERT_NE(text->getContent(), nullptr);  // an empty text is "", not null
    EXPECT_STREQ(text->getContent(), c.text);
    EXPECT_EQ(text->getStartPosition(), c.first);
    EXPECT_EQ(text->getEndPosition(), c.last);
  }
  ManagedPtr<IParsedContent> kept;
  ASSERT_EQ(content->extractWords(kept, 0, 1), SDK_OK);
  ManagedPtr<IParsedContent> out = kept;
  // An end before the start is an error and leaves the earlier text in place, unlike an empty
  // range inside the book, which succeeds with an empty text.
  EXPECT_EQ(content->extractContent(out, 10, 9), SDK_END_BEFORE_START);
  EXPECT_EQ(out.get(), kept.get());
  // No words asked: an empty text without positions.
  ASSERT_EQ(content->extractWords(out, 476, 0), SDK_OK);
  EXPECT_EQ(text_of(*out), "");
  EXPECT_EQ(out->getStartPosition(), kNone);
  EXPECT_EQ(out->getEndPosition(), kNone);
  // A count far beyond the book takes every word and reserves no more than
  // the book's size.
  ManagedPtr<IParsedContent> all;
  ASSERT_EQ(content->extractWords(all, 0, 0xFFFFFFFFu), SDK_OK);
  ManagedPtr<IParsedContent> whole;
  ASSERT_EQ(content->extractContent(whole, 0, 8178), SDK_OK);
  // Without this check, two empty texts would satisfy the comparison that follows.
  EXPECT_GT(all->getContentLength(), 1000u);
  EXPECT_EQ(text_of(*all), text_of(*whole));
  ManagedPtr<IParsedContent> exact;
  ASSERT_EQ(content->extractExactContent(exact, 477, 690), SDK_OK);
  // Exact extraction cuts through words where extractContent would leave them out. Position 477 is
  // the second letter of "Trees" (476-480), and 690 is the twelfth letter of "Classification"
  // (679-692), which gives "rees" and "Classificati".
  EXPECT_EQ(text_of(*exact), "rees Classificati");
}

// Having no words is a success, not an error: the text is "" with length 0, and neither position
// is set, because there is not even a first word to report.
TEST(SdkContentProvider, ABookWithoutWordsExtractsAnEmptyText) {
  ManagedPtr<IContentProvider> content = content_of(book_path("svg-in-spine.qxj3"));
  ASSERT_NE(content, nullptr);
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  ManagedPtr<IParsedContent> text;
  ASSERT_EQ(content->extractContent(text, 0, 100000), SDK_OK);
  ASSERT_NE(text->getContent(), nullptr);
  EXPECT_STREQ(text->getContent(), "");
  EXPECT_EQ(text->getContentLength(), 0u);
  EXPECT_EQ(text->getStartPosition(), kNone);
  EXPECT_EQ(text->getEndPosition(), kNone);
  ManagedPtr<IParsedContent> words;
  ASSERT_EQ(content->extractWords(words, 0, 10), SDK_OK);
  EXPECT_STREQ(words->getContent(), "");
  EXPECT_EQ(words->getStartPosition(), kNone);
}

// ---- Covers and guide items ---------------------------------------------

class SdkCovers : public ::testing::Test {
 protected:
  // Applies a space-separated list of edits to a fresh copy of trees.qxj3. The counter gives every
  // call its own file name, so a provider opened on an earlier copy does not have its file
  // overwritten by the next one.
  std::string edited(const std::string& edits) {
    const std::string copy = folder_.file("book" + std::to_string(++copies_) + ".qxj3");
    EXPECT_TRUE(sdkbooks::edit_book(book_path("trees.qxj3"), copy, edits)) << edits;
    return copy;
  }
  testsupport::ScratchFolder folder_{"sdk-covers"};
  int copies_ = 0;
};

// The test's own signature check, kept apart from ImageUtils so that the cover scan is compared
// with something independent. The string is built with an explicit length because image data may
// contain zero bytes. Comparing from offset 0 does not throw on short content; the shorter string
// simply compares unequal.
bool has_signature(const IResource& resource) {
  const std::string bytes(reinterpret_cast<const char*>(resource.getContent()),
                          resource.getContentLength());
  return (bytes.size() >= 4 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) ||
         bytes.compare(0, 2, "BM") == 0 || bytes.compare(0, 3, "GIF") == 0;
}

TEST(SdkImageUtils, SignaturesOfImages) {
  struct Case {
    std::string bytes;
    bool image;
  };
  // The JPEG prefix needs a fourth byte after it, so three bytes alone are refused, while "BM" is
  // enough by itself. A PNG signature does not count as an image here.
  const Case cases[] = {
      {"\xFF\xD8\xFF", false},
      {"\xFF\xD8\xFF\xE0", true},
      {"BM", true},
      {"B", false},
      {"GIF89a", true},
      {"GI", false},
      {"", false},
      {"\x89PNG", false},
  };
  for (const Case& c : cases) {
    ManagedPtr<Resource> resource;
    ASSERT_EQ(
        Resource::getInstance(resource, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              static_cast<uint32_t>(c.bytes.size()), nullptr),
        SDK_OK);
    EXPECT_EQ(ImageUtils::isImageResource(resource), c.image) << c.bytes.size();
  }
  // A null resource has to answer false instead of being dereferenced.
  EXPECT_FALSE(ImageUtils::isImageResource(ManagedPtr<Resource>()));
}

TEST_F(SdkCovers, CoverChoices) {
  // trees.qxj3: EXTH 201 = 0, 202 = 2, 125 = 3.
  ManagedPtr<IMetadataProvider> as_is = metadata_of(book_path("trees.qxj3"));
  ManagedPtr<IContentProvider> content = content_of(book_path("trees.qxj3"));
  ASSERT_NE(as_is, nullptr);
  ManagedPtr<IResource> cover;
  ASSERT_EQ(as_is->getCoverArt(cover), SDK_OK);
  ManagedPtr<IResource> thumbnail;
  ASSERT_EQ(content->getResource(thumbnail, "brevel:embed:0003"), SDK_OK);
  // The cover and the resource come from two separate openings of the book, so they are different
  // objects and are matched by their length. EXTH 202 = 2 corresponds to link 0003, as the link
  // number is the offset plus one.
  EXPECT_EQ(cover->getContentLength(), thumbnail->getContentLength());
  ManagedPtr<IResource> big;
  ASSERT_EQ(as_is->getBigCoverArt(big), SDK_OK);
  EXPECT_TRUE(as_is->hasBigCoverArt());

  // EXTH 202 = 3: resource 3, whatever it holds.
  ManagedPtr<IResource> third;
  ASSERT_EQ(metadata_of(edited("exth32:v8:202:3"))->getCoverArt(third), SDK_OK);
  ManagedPtr<IResource> resource3;
  ASSERT_EQ(content->getResource(resource3, "brevel:embed:0004"), SDK_OK);
  EXPECT_EQ(third->getContentLength(), resource3->getContentLength());

  // Without 202: the first resource that starts with an image signature.
  ManagedPtr<IResource> scanned;
  // Changing the record's type from 202 to 999 hides it from the lookup without removing it from
  // the header, which forces the search through the resources.
  ASSERT_EQ(metadata_of(edited("retype:v8:202:999"))->getCoverArt(scanned), SDK_OK);
  // Repeats the expected search by hand: resources are visited in order, those without a signature
  // are skipped, and only the first match is compared.
  for (const char* uri : {"brevel:embed:0001", "brevel:embed:0002", "brevel:embed:0003"}) {
    ManagedPtr<IResource> r;
    ASSERT_EQ(content->getResource(r, uri), SDK_OK);
    if (!has_signature(*r)) continue;
    EXPECT_EQ(scanned->getContentLength(), r->getContentLength()) << uri;
    break;
  }

  // Without 202 and 125: no way to scan.
  ManagedPtr<IResource> out = cover;
  // The scan depends on record 125, so hiding both records ends in code 64, and the out-pointer
  // keeps the cover it was given.
  EXPECT_EQ(metadata_of(edited("retype:v8:202:999 retype:v8:125:998"))->getCoverArt(out), 64);
  EXPECT_EQ(out.get(), cover.get());

  // Without 201: no big cover.
  ManagedPtr<IMetadataProvider> no_big = metadata_of(edited("retype:v8:201:997"));
  EXPECT_FALSE(no_big->hasBigCoverArt());
  EXPECT_EQ(no_big->getBigCoverArt(out), 22);
  // A string output is also left as it was on failure, so the marker must survive the call.
  std::string uri = "kept";
  EXPECT_EQ(no_big->getBigCoverArtResourceIdOnly(uri), 22);
  EXPECT_EQ(uri, "kept");
}

TEST(SdkMetadataProvider, GuideItemsMetadataResourceAndLists) {
  ManagedPtr<IMetadataProvider> with_guide = metadata_of(book_path("childrens-literature.qxj3"));
  ManagedPtr<IMetadataProvider> without = metadata_of(book_path("trees.qxj3"));
  ASSERT_NE(with_guide, nullptr);
  ManagedPtr<IGuideItem> item;
  // A null type gets the same answer as a type that the book's guide does not have.
  EXPECT_EQ(with_guide->getGuideItem(item, nullptr), 23);
  ASSERT_EQ(with_guide->getGuideItem(item, "toc"), SDK_OK);
  EXPECT_STREQ(item->getTitle(), "Table of Contents");
  EXPECT_STREQ(item->getResourceId(), "brevel:pos:fid:0000:off:0000000003");
  ManagedPtr<IGuideItem> kept = item;
  EXPECT_EQ(without->getGuideItem(item, "toc"), 23);
  EXPECT_EQ(item.get(), kept.get());
  // The list already holds one item, so a size of 3 means that two were appended, and items[1] is
  // the first of the book's own items.
  std::vector<ManagedPtr<IGuideItem>> items = {kept};
  ASSERT_EQ(with_guide->getGuideItems(items), SDK_OK);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[1]->getType(), "text");
  ManagedPtr<IResource> resource;
  uint32_t type = 0;
  uint32_t version = 0;
  ASSERT_EQ(without->getMetadataResource(resource, type, version), SDK_OK);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(without->getMetadataValueAsResource(resource, "anything"), SDK_NOT_SUPPORTED);
  std::vector<std::string> values;
  ASSERT_EQ(without->getExtraHeaderStringValueList(values, 524), SDK_OK);
  ASSERT_EQ(without->getMetadataStringValueList(values, 524), SDK_OK);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], values[1]);
  // A header type that is not found gives an error and also empties the list, so the two old
  // values must be gone.
  std::vector<uint32_t> numbers = {7, 7};
  EXPECT_EQ(without->getExtraHeaderUINT32ValueList(numbers, 4000), SDK_EXTH_NOT_FOUND);
  EXPECT_TRUE(numbers.empty());
}

// ---- Allocation failures -------------------------------------------------

// One pass from getBookManager through the TOC walk, the guide items, the
// cover and an extraction; every step answers 0, 2 or a lower layer's code
// and leaves its out-pointer as it was on failure.
struct Pass {
  // Result codes in the order of the calls. The normal end of a sibling chain (45) and a cover
  // search without a result (64) are left out, so an undisturbed pass holds nothing but SDK_OK.
  std::vector<int> codes;
  size_t entries = 0;
  size_t guide = 0;
  std::string text;
};

// Follows the sibling chain from the given entry and counts three levels: the entry, its children
// and its grandchildren, which are counted but not descended into. An entry with two children, one
// of which has three children, adds 1 + 2 + 3 = 6.
void walk_toc(ManagedPtr<ITableOfContentsEntry> entry, Pass& pass, int depth) {
  while (entry != nullptr && depth < 8) {
    ++pass.entries;
    std::vector<ManagedPtr<ITableOfContentsEntry>> children;
    pass.codes.push_back(entry->getChildren(children));
    for (auto& child : children) {
      ++pass.entries;
      std::vector<ManagedPtr<ITableOfContentsEntry>> grand;
      pass.codes.push_back(child->getChildren(grand));
      pass.entries += grand.size();
    }
    // The pointer starts as the current entry, so a failing getNextEntry can be seen to leave it
    // unchanged.
    ManagedPtr<ITableOfContentsEntry> next = entry;
    const int moved = entry->getNextEntry(next);
    if (moved != SDK_OK) {
      EXPECT_EQ(next.get(), entry.get());
      // 45 only says that there is no further sibling. Any other code is a real failure and is
      // recorded for the caller to judge.
      if (moved != 45) pass.codes.push_back(moved);
      return;
    }
    entry = next;
  }
}

// The sentinel is what the manager pointer holds before opening; a failed opening must leave
// exactly that in place. After a successful opening, a failing step skips only the steps that need
// its result, so the metadata part still runs when the content provider could not be had.
Pass one_pass(const std::string& path, ManagedPtr<IBookManager>& sentinel) {
  Pass pass;
  ManagedPtr<IBookManager> manager = sentinel;
  const int opened = BookManagerFactory::getBookManager(manager, path.c_str());
  pass.codes.push_back(opened);
  if (opened != SDK_OK) {
    EXPECT_EQ(manager.get(), sentinel.get());
    return pass;
  }
  ManagedPtr<IContentProvider> content;
  int result = manager->getContentProvider(content);
  pass.codes.push_back(result);
  if (result == SDK_OK) {
    ManagedPtr<ITableOfContents> toc;
    result = content->getTableOfContents(toc);
    pass.codes.push_back(result);
    ManagedPtr<ITableOfContentsEntry> first;
    if (result == SDK_OK) {
      result = toc->getEntryForFirstSection(first);
      pass.codes.push_back(result);
      if (result == SDK_OK) walk_toc(first, pass, 0);
    }
    ManagedPtr<IParsedContent> text;
    result = content->extractContent(text, 0, 2000);
    pass.codes.push_back(result);
    if (result == SDK_OK) {
      pass.text = text_of(*text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  ManagedPtr<IMetadataProvider> metadata;
  result = manager->getMetadataProvider(metadata);
  pass.codes.push_back(result);
  if (result == SDK_OK) {
    std::vector<ManagedPtr<IGuideItem>> items;
    pass.codes.push_back(metadata->getGuideItems(items));
    pass.guide = items.size();
    ManagedPtr<IResource> cover;
    result = metadata->getCoverArt(cover);
    // A resource that cannot be had for want of memory ends the search.
    if (result != 64) pass.codes.push_back(result);
  }
  return pass;
}

// Runs the pass again and again, letting allocation 0, then 1, then 2 and so on fail, until n is
// past the last allocation and nothing fails any more. The sentinel is opened first, outside any
// failure scope.
void fail_every_allocation(const std::string& path) {
  ManagedPtr<IBookManager> sentinel = open_manager(book_path("trees.qxj3"));
  ManagedPtr<IBookManager> none;
  const Pass clean = one_pass(path, none);
  // The undisturbed pass has to succeed completely, since its counts and text are the reference
  // for the final round. More than one entry is required so that the table walk does real work.
  for (int code : clean.codes) ASSERT_EQ(code, SDK_OK);
  ASSERT_GT(clean.entries, 1u);
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    // The counter is compared before and after the pass, so only a change during this round
    // matters, not its absolute value.
    const long before = f_injected_failures();
    Pass pass;
    {
      // The inner block ends the failure scope before the results are checked, so the checks below
      // run with normal allocation.
      AllocationFailureScope fail(n);
      pass = one_pass(path, sentinel);
    }
    // No failure was injected, so n exceeded the number of allocations in the pass. Results must
    // then equal the clean ones, which also shows that the earlier failures left no lasting
    // damage. The lower bound on n makes sure that the loop did inject failures.
    if (f_injected_failures() == before) {
      EXPECT_EQ(pass.entries, clean.entries);
      EXPECT_EQ(pass.guide, clean.guide);
      EXPECT_EQ(pass.text, clean.text);
      EXPECT_GT(n, 10);
      return;
    }
    // While an allocation fails, each recorded step may either succeed or report a lack of memory;
    // any other code means that the cause was lost on the way up.
    for (size_t i = 0; i < pass.codes.size(); ++i)
      EXPECT_TRUE(pass.codes[i] == SDK_OK || pass.codes[i] == SDK_NO_MEMORY)
          << pass.codes[i] << " at step " << i << " of " << pass.codes.size();
    // Bounds a loop that has no other limit, in case the pass keeps running into injected
    // failures.
    ASSERT_LT(n, 40000);
  }
}

// Covers one book of each file type. A fatal assertion inside the helper returns only from the
// helper, so the second book is still tried after the first one fails.
TEST(SdkProvidersMemory, FromTheManagerToAnExtractionAtEveryAllocation) {
  fail_every_allocation(book_path("hefty-water.qxj3"));
  fail_every_allocation(book_path("childrens-literature.tavo"));
}

}  // namespace sdkproviderstest
