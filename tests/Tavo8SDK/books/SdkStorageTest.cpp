// TavoFile and BookMetadata over fixture books and edited copies: presence
// tests, the operations that answer 18 for now, the generic metadata that
// is never loaded twice after a failure, and the getters' traces.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

using namespace Tavo8SDK;

namespace {

// Serves as both the factory and the logger it hands out: getInstance returns this same object
// whatever name is asked for, so the messages of all classes land in one list, in the order they
// were logged.
class Recorder : public ILogger, public ILoggerFactory {
 public:
  int setLevel(LoggingLevel) override { return 0; }
  // The text is copied into a std::string, so the caller's buffer need not outlive the call.
  int logMessage(const char* text, LoggingLevel level) override {
    messages.emplace_back(level, text);
    return 0;
  }
  LoggingLevel getLevel() override { return LEVEL_DEBUG; }
  ILogger* getInstance(const char*) override { return this; }
  // Compares the whole message, including the ", Function: name" ending, and ignores the level; a
  // partial text does not match.
  bool logged(const std::string& text) const {
    for (const auto& m : messages)
      if (m.second == text) return true;
    return false;
  }
  std::vector<std::pair<LoggingLevel, std::string>> messages;
};

// Installs a recorder as every class's logger while it lives.
class RecordedTest : public ::testing::Test {
 protected:
  // The cached pointers are cleared before the factory is installed, since a class that still held
  // a logger from earlier would not ask the recorder's factory for one.
  void SetUp() override {
    forget();
    LoggerFactory::setLoggerFactory(&recorder);
  }
  // The recorder dies with the fixture, so both the factory and the cached static pointers must
  // let go of it here or they would dangle into the next test.
  void TearDown() override {
    LoggerFactory::setLoggerFactory(nullptr);
    forget();
  }
  static void forget() {
    TavoFile::logger = nullptr;
    BookMetadata::logger = nullptr;
    LoggerUtils::defaultLogger = nullptr;
  }
  int open(const std::string& path, ManagedPtr<TavoFile>& book) {
    FilenameString name(path.c_str(), String::ENC_UTF8);
    return TavoFile::getInstance(book, name);
  }
  // GoogleTest builds a new fixture object for each test, so the list starts empty every time.
  Recorder recorder;
};

using SdkStorage = RecordedTest;

TEST_F(SdkStorage, PresenceTestsReadTheHeaderRecord) {
  testsupport::ScratchFolder scratch("sdk-storage");
  const std::string plain = sdkbooks::books_dir() + "/hefty-water.qxj3";
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(plain, book), SDK_OK);
  EXPECT_TRUE(book->isTableOfContentsPresent());
  EXPECT_FALSE(book->isLocationToPositionMapPresent());
  EXPECT_TRUE(
      recorder.logged("Returning Is Location to Position Map Present? 0, Function: "
                      "isLocationToPositionMapPresent"));
  EXPECT_FALSE(book->isResourceContainersPresent());

  const std::string edited = scratch.path() + "/no-toc.qxj3";
  // One edit covers both directions: 0xFFFFFFFF at 244 takes the table of contents away, and
  // 0x1234 at 256 makes the location map count as present.
  ASSERT_TRUE(sdkbooks::edit_book(plain, edited, "set32:0:244:0xFFFFFFFF set32:0:256:0x1234"));
  ManagedPtr<TavoFile> without;
  ASSERT_EQ(open(edited, without), SDK_OK);
  EXPECT_FALSE(without->isTableOfContentsPresent());
  // The absent index reads back as 0xFFFF, although the edit wrote the 32-bit value 0xFFFFFFFF.
  EXPECT_EQ(without->getTOCRecordIndex(), 0xFFFF);
  EXPECT_TRUE(without->isLocationToPositionMapPresent());

  ManagedPtr<TavoFile> combined;
  ASSERT_EQ(open(sdkbooks::books_dir() + "/hefty-water.tavo", combined), SDK_OK);
  EXPECT_TRUE(combined->isCombined());
  EXPECT_TRUE(recorder.logged("MasterTavo provided to SDK, Function: getInstance"));
  // The guard is the last record of the whole file; the header record is
  // the version-8 part's record 0.
  EXPECT_EQ(combined->getHeaderRecord().u32(TavoFile::kFormatVersion), 8u);
  // The combined file reports the same size as the plain book, so the size does not grow with the
  // other content of the file.
  EXPECT_EQ(combined->getBookSize(), book->getBookSize());
}

TEST_F(SdkStorage, GuideSecondaryTablesContainersAndLinkTypes) {
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(sdkbooks::books_dir() + "/hefty-water.qxj3", book), SDK_OK);
  uint32_t n = 0;
  EXPECT_FALSE(book->isSecondaryTableOfContentsPresent());
  // The 68 here is the returned code, not a count; a count would arrive through n, which is not
  // checked.
  EXPECT_EQ(book->getSecondaryTOCStartIndex(n), 68);
  EXPECT_EQ(book->getSecondaryTableOfContentsCount(n), 68);
  CombStorage<GuideItemMetaData> items;
  EXPECT_EQ(book->getAllGuideItemMetaData(items), SDK_OK);
  std::vector<std::string> uris;
  EXPECT_EQ(book->fetchContainerResourceList(0, uris), SDK_NO_CONTAINERS);
  // Starts as LINK_OTHER so that the LINK_POSITION expected below can only have been written by
  // the call.
  LinkType type = LINK_OTHER;
  EXPECT_EQ(book->getLinkType(type, UTF8EncodedString("brevel:pos:off:0000000001", 65001)), SDK_OK);
  EXPECT_EQ(type, LINK_POSITION);
  EXPECT_EQ(book->getLinkType(type, UTF8EncodedString("http://x", 65001)), SDK_NULL_ARGUMENT);
  // The type was LINK_POSITION before the failing call, so this shows that the call resets the
  // output even when it returns an error.
  EXPECT_EQ(type, LINK_OTHER);
}

TEST_F(SdkStorage, TheMetadataResourceAndItsSize) {
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(sdkbooks::books_dir() + "/hefty-water.qxj3", book), SDK_OK);
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  UTF8EncodedString uri;
  // This overload takes an index and gives the resolved URI back in its third argument; the
  // overload used further down takes a URI last and has the MIME type in that third place.
  ASSERT_EQ(book->getResource(data, length, uri, 0), SDK_OK);
  const std::string resolved(uri.to_char());
  // rfind with position 0 is a prefix test. Index 0 resolves to embed number 0001, so embed
  // numbers run one ahead of the indexes, and 0000 below names no resource.
  EXPECT_EQ(resolved.rfind("brevel:embed:0001?", 0), 0u) << resolved;
  EXPECT_NE(resolved.find("type=1"), std::string::npos);
  // The record is padded; the "size" attribute cuts the padding off.
  EXPECT_LT(length, 4096u);
  // Exactly five bytes are taken, because the data comes with a length and need not end in a null
  // byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 5), "<?xml");
  // The caller owns the returned buffer and releases it with f_free; the cast is needed only
  // because the output pointer is const. The later calls reuse the variable but fail, and it is
  // not read again.
  f_free(const_cast<unsigned char*>(data));
  UTF8EncodedString mime;
  UTF8EncodedString zero("brevel:embed:0000", 65001);
  EXPECT_EQ(book->getResource(data, length, mime, zero), SDK_RESOURCE_NOT_FOUND);
  UTF8EncodedString position("brevel:pos:off:0000000001", 65001);
  EXPECT_EQ(book->getResource(data, length, mime, position), SDK_WRONG_URI_TYPE);
  EXPECT_EQ(book->getResource(data, length, uri, 100000), SDK_RESOURCE_NOT_FOUND);
}

TEST_F(SdkStorage, AFailedGenericMetadataLoadIsNotTriedAgain) {
  testsupport::ScratchFolder scratch("sdk-storage");
  const std::string edited = scratch.path() + "/no-129.qxj3";
  // Renumbers the header entry 129 to 9129, so that a lookup of 129 finds nothing and the metadata
  // load fails.
  ASSERT_TRUE(sdkbooks::edit_book(sdkbooks::books_dir() + "/hefty-water.qxj3", edited,
                                  "retype:0:129:9129"));
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(edited, book), SDK_OK);
  UTF8EncodedString name("meta", 65001);
  UTF8EncodedString value;
  // This first read triggers the load that fails; the two reads after it must give the same code
  // from the remembered failure.
  EXPECT_EQ(book->getMetadataValueAsString(value, name), SDK_RESOURCE_NOT_FOUND);
  // Drops the messages of the first attempt, so that the absence check at the end speaks only for
  // the later reads.
  recorder.messages.clear();
  uint32_t number = 0;
  EXPECT_EQ(book->getMetadataValueAsUINT32(number, name), SDK_RESOURCE_NOT_FOUND);
  std::vector<uint32_t> numbers;
  EXPECT_EQ(book->getMetadataUINT32ValueAsList(numbers, name), SDK_RESOURCE_NOT_FOUND);
  EXPECT_TRUE(recorder.logged(
      "Generic metadata record intialisation failed before, Function: loadGenericMDContent"));
  EXPECT_FALSE(
      recorder.logged("Failed to get Extra header HXDATA_MetadataResourceURI from tavo , Function: "
                      "loadGenericMDContent"));
}

TEST_F(SdkStorage, BookMetadataGettersTraceTheirResults) {
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(sdkbooks::books_dir() + "/childrens-literature.qxj3", book), SDK_OK);
  ManagedPtr<BookMetadata> metadata;
  ASSERT_EQ(BookMetadata::getInstance(metadata, ManagedPtr<IBookStorage>(book)), SDK_OK);
  EXPECT_TRUE(recorder.logged("Created book metadata instance, Function: BookMetadata"));
  book = nullptr;  // the record stays valid without the storage
  // The list starts with one entry to show that getAuthors appends instead of replacing. The
  // traced count is the size of the whole list: 1 already there plus 2 added gives 3.
  std::vector<std::string> authors{"already"};
  metadata->getAuthors(authors);
  EXPECT_EQ(authors, (std::vector<std::string>{"already", "Charles Madison Curry",
                                               "Erle Elsworth Clippinger"}));
  EXPECT_TRUE(recorder.logged("Returning author list with count: 3, Function: getAuthors"));
  EXPECT_STREQ(metadata->getTitle(), "Children's Literature");
  EXPECT_EQ(metadata->getStartReadingLocation(), 0u);
  // The trace shows 4294967295, which is 0xFFFFFFFF, while the caller receives 0; the two differ
  // on purpose in this check.
  EXPECT_TRUE(recorder.logged("Returning SRL: 4294967295, Function: getStartReadingLocation"));
  // With an empty CDE key the getter falls back to the CTID, which is empty for this book too, so
  // the result is an empty string and not null.
  EXPECT_STREQ(metadata->getCdeKey(), "");
  EXPECT_TRUE(recorder.logged("Returning CTID since CDE key is empty, Function: getCdeKey"));
  EXPECT_TRUE(metadata->hasSpecialFeature(6));
  EXPECT_FALSE(metadata->hasSpecialFeature(32));
  EXPECT_TRUE(recorder.logged(
      "hasSpecialFeature invoked with key 32, Returning: 0, Function: hasSpecialFeature"));
  EXPECT_FALSE(metadata->isTTSMetadataPresent());
  // When the TTS metadata is absent the answer is no, not a permissive default.
  EXPECT_FALSE(metadata->isTTSAllowed());
  EXPECT_TRUE(recorder.logged("Returning is tts allowed? 0, Function: isTTSAllowed"));
  EXPECT_EQ(metadata->getCreatorMajorVersion(), 2u);
  EXPECT_TRUE(
      recorder.logged("Returning creator major version: 2, Function: getCreatorMajorVersion"));
}

}  // namespace
