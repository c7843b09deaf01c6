// The content objects over the in-memory and text-file books: skeletons
// and their links and properties, fragments and their neighbours, guide
// items, resources and containers, extracted content, the books' tables
// and the text-file format.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "RecordingLogger.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/Skeleton.h"
#include "tavo8sdk/TavoFileInMemory.h"
#include "tavo8sdk/TavoStreamReader.h"

using namespace Tavo8SDK;

namespace {

// Passing ENC_UTF8 makes the bytes of the literal count as UTF-8, so escapes such as \xC3\xA9
// stand for one character.
UTF8EncodedString text(const char* t) {
  return UTF8EncodedString(t, String::ENC_UTF8);
}

// The in-memory book with spine values of its own.
class SpineBook : public TavoFileInMemory {
 public:
  // Overrides the spine lookup with a map whose keys join skeleton id and property name, so
  // "1:properties" answers for skeleton 1. value is written on a hit and left alone on a miss, and
  // a miss reports SDK_METADATA_NOT_FOUND.
  int getSpineMetadataValue(uint32_t skeleton, UTF8EncodedString& key,
                            UTF8EncodedString& value) override {
    const auto found = values.find(std::to_string(skeleton) + ":" + key.to_char());
    if (found == values.end()) return SDK_METADATA_NOT_FOUND;
    value = text(found->second.c_str());
    return SDK_OK;
  }
  std::map<std::string, std::string> values;
};

// Shares one in-memory book and one recording logger among the tests below. The book comes from
// getInstance and may still hold entries from elsewhere, so it is cleared before and after every
// test; the logger belongs to the fixture and dies with it.
class ContentObjects : public ::testing::Test {
 protected:
  // The static logger pointers outlive a test. They are nulled before this test's factory is
  // installed, because a pointer kept from an earlier test would lead to a recorder that no longer
  // exists.
  void SetUp() override {
    forget();
    LoggerFactory::setLoggerFactory(&factory);
    ASSERT_EQ(TavoFileInMemory::getInstance(memory), SDK_OK);
    memory->clear();
  }
  // The factory and the recorder are members of the fixture, so both the registered factory and
  // the static pointers have to be dropped here, before those members are destroyed.
  void TearDown() override {
    memory->clear();
    LoggerFactory::setLoggerFactory(nullptr);
    forget();
  }
  // A class used by these tests that keeps a static logger needs its line here; without it the
  // pointer would carry over from one fixture to the next.
  static void forget() {
    Skeleton::logger = nullptr;
    SkeletonLink::logger = nullptr;
    Fragment::logger = nullptr;
    GuideItem::logger = nullptr;
    Resource::logger = nullptr;
    TavoStreamReader::logger = nullptr;
  }
  // Builds a description hung on skeleton 0 with a "P" link. The default length of 0xFFFFFFFF
  // stands for no practical limit: in the position test, 150 falls 50 into the fragment at 100
  // although its text is three bytes long.
  static FragmentMetaData fragment(uint32_t id, uint32_t position, uint32_t length = 0xFFFFFFFFu) {
    FragmentMetaData f;
    f.id = id;
    f.position = position;
    f.skeletonId = 0;
    f.scopeLength = length;
    f.linkType = text("P");
    f.selector = text("//*[@aid='0']");
    return f;
  }
  // Order matters: factory takes the address of logger, so logger is declared first. Members are
  // destroyed in reverse, which releases memory while the recorder still exists.
  sdktest::RecordingLogger logger{LEVEL_DEBUG};
  sdktest::RecordingFactory factory{&logger};
  ManagedPtr<TavoFileInMemory> memory;
};

TEST_F(ContentObjects, SkeletonLinkTypesIgnoreTheCaseOfTheirLetter) {
  const struct {
    const char* type;
    int result;
    int link;
  } cases[] = {{"P", SDK_OK, 0},
               {"p", SDK_OK, 0},
               {"S", SDK_OK, 1},
               {"s", SDK_OK, 1},
               {"X", SDK_BAD_LINK_TYPE, -1},
               {"", SDK_BAD_LINK_TYPE, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ManagedPtr<SkeletonLink> link;
    EXPECT_EQ(SkeletonLink::getInstance(link, text("//p"), text(c.type)), c.result);
    // A bad letter fails the call yet still leaves an object in link, with its path kept and a
    // link type of -1, so callers have to look at the result code and not at the pointer.
    ASSERT_TRUE(link != nullptr);
    EXPECT_STREQ(link->getXPath(), "//p");
    EXPECT_EQ(link->getLinkType(), c.link);
  }
  ManagedPtr<SkeletonLink> bare;
  ASSERT_EQ(SkeletonLink::getInstance(bare, UTF8EncodedString(), text("S")), SDK_OK);
  // An empty path comes back as a null pointer, not as "", and is logged as an error.
  EXPECT_EQ(bare->getXPath(), nullptr);
  EXPECT_TRUE(logger.logged("Returning empty xpath, Function: getXPath", LEVEL_ERROR));
  // This message stems from the "S" and "s" rounds of the loop, as nothing here asks bare for its
  // link type. The recorder keeps its messages until they are cleared.
  EXPECT_TRUE(logger.logged("Returning skeleton link type 1, Function: getLinkType", LEVEL_DEBUG));
}

TEST_F(ContentObjects, SkeletonsReadTheirStorageAndSpineProperties) {
  ManagedPtr<SpineBook> book = new SpineBook();
  SkeletonMetaData plain;
  plain.id = 1;
  plain.fragmentCount = 2;
  plain.linkType = text("Q");  // not looked at without a parent
  ASSERT_EQ(book->addSkeleton(plain, text("<html/>")), SDK_OK);
  SkeletonMetaData child;
  child.id = 2;
  child.parentId = 1;
  // The book accepts the unknown letter, since addSkeleton does not check it. The error shows up
  // later, when a Skeleton is made for id 2.
  child.linkType = text("X");
  ASSERT_EQ(book->addSkeleton(child, text("<p/>")), SDK_OK);
  // Two blanks and mixed case are deliberate input: the blanks produce an empty piece when the
  // value is split, and the capitals test the case-blind search.
  book->values["1:properties"] = "rendition:layout-pre-paginated  Page-Spread-Left";

  ManagedPtr<Skeleton> skeleton;
  ASSERT_EQ(Skeleton::getInstance(skeleton, ManagedPtr<IBookStorage>(book), 1), SDK_OK);
  EXPECT_EQ(skeleton->id(), 1u);
  EXPECT_FALSE(skeleton->hasParentSkeleton());
  EXPECT_TRUE(skeleton->getParentSkeletonLink() == nullptr);
  // Without a parent the id reads as 0xFFFFFFFF, the value to compare with; 0 is a valid skeleton
  // id.
  EXPECT_EQ(skeleton->getParentSkeletonId(), 0xFFFFFFFFu);
  EXPECT_EQ(skeleton->getFragmentCount(), 2u);
  EXPECT_STREQ(skeleton->getContent(), "<html/>");
  EXPECT_EQ(skeleton->getContentLength(), 7u);
  EXPECT_TRUE(logger.logged("Created skeleton instance, Function: Skeleton", LEVEL_DEBUG));

  // The stale entry shows that getPropertyList replaces the contents of the list and does not
  // append to them.
  std::vector<std::string> list{"old"};
  ASSERT_EQ(skeleton->getPropertyList(list), SDK_OK);
  EXPECT_EQ(list, (std::vector<std::string>{"rendition:layout-pre-paginated", "Page-Spread-Left"}));
  // The log counts 3 where the list holds 2: splitting at single blanks gives the layout entry, an
  // empty piece and the page-spread entry, and the empty piece is left out of the result.
  EXPECT_TRUE(logger.logged(
      "The number of properties associated with this skeleton3, Function: getPropertyList",
      LEVEL_DEBUG));
  // The location in the log is zero-based and counts the empty piece too: 0 is the layout entry, 1
  // the empty one, 2 the match.
  EXPECT_TRUE(skeleton->isPropertySet("page-spread-left"));
  EXPECT_TRUE(logger.logged("Found the input property at location 2, Function: isPropertySet",
                            LEVEL_DEBUG));
  EXPECT_FALSE(skeleton->isPropertySet("page-spread-right"));
  std::string value = "kept";
  // A failed lookup must not touch the caller's string, so a default put there beforehand
  // survives.
  EXPECT_EQ(skeleton->getMetadata(value, "missing"), SDK_METADATA_NOT_FOUND);
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(logger.logged("Failed to get the spine metadatamissing, Function: getMetadata",
                            LEVEL_WARNING));

  // A parent with a link type of another letter; an id never added.
  ManagedPtr<Skeleton> other;
  EXPECT_EQ(Skeleton::getInstance(other, ManagedPtr<IBookStorage>(book), 2), SDK_BAD_LINK_TYPE);
  EXPECT_EQ(Skeleton::getInstance(other, ManagedPtr<IBookStorage>(book), 7),
            SDK_SKELETON_NOT_ADDED);
  // A fresh object whose properties have not been asked for yet. The value is still in the book
  // when it is created and gone when the list is requested, so the failure below shows that the
  // lookup happens on request.
  ManagedPtr<Skeleton> without;
  ASSERT_EQ(Skeleton::getInstance(without, ManagedPtr<IBookStorage>(book), 1), SDK_OK);
  book->values.clear();
  EXPECT_FALSE(without->isPropertySet("x"));
  EXPECT_EQ(without->getPropertyList(list), SDK_METADATA_NOT_FOUND);
  // The list held two entries from the earlier call; a failed lookup empties it as well.
  EXPECT_TRUE(list.empty());
}

TEST_F(ContentObjects, FragmentsByPositionAndTheirNeighbours) {
  ASSERT_EQ(memory->addFragment(fragment(0, 0), text("zero")), SDK_OK);
  ASSERT_EQ(memory->addFragment(fragment(1, 100), text("one")), SDK_OK);
  // The last fragment has a scope of 10 but no text, which separates the length used for positions
  // from the length of the content.
  ASSERT_EQ(memory->addFragment(fragment(2, 200, 10), text("")), SDK_OK);
  ManagedPtr<IBookStorage> storage(memory);
  // Offsets count from the start of the fragment found: 150 - 100 = 50. In the last fragment, 200
  // with length 10, position 210 is still accepted as the end, offset 10. Anything beyond, 211 as
  // well as 99999, is pulled back to the last position inside, offset 9.
  const struct {
    uint32_t position;
    uint32_t id;
    uint32_t offset;
  } cases[] = {{150, 1, 50}, {99999, 2, 9}, {210, 2, 10}, {211, 2, 9}, {205, 2, 5}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    ManagedPtr<Fragment> found;
    ASSERT_EQ(Fragment::getInstance(found, storage, c.position), SDK_OK);
    EXPECT_EQ(found->id(), c.id);
    EXPECT_EQ(found->getOffset(), c.offset);
  }
  ManagedPtr<Fragment> first;
  // The suffix in 0u picks the overload by position. A plain 0 would convert equally well to the
  // link overload's character pointer, and the call would be ambiguous.
  ASSERT_EQ(Fragment::getInstance(first, storage, 0u), SDK_OK);
  EXPECT_STREQ(first->getContent(), "zero");
  EXPECT_EQ(first->getSkeletonLink()->getLinkType(), 0);
  EXPECT_FALSE(first->hasPreviousFragment());
  ManagedPtr<IFragment> next;
  ManagedPtr<IFragment> again;
  ASSERT_EQ(first->getNextFragment(next), SDK_OK);
  ASSERT_EQ(first->getNextFragment(again), SDK_OK);
  // A fragment keeps the neighbour it has loaded, so asking twice yields the same object.
  EXPECT_EQ(next.get(), again.get());
  EXPECT_EQ(next->getPosition(), 100u);
  // Back from the second fragment: a new object for the first one's place.
  ManagedPtr<IFragment> back;
  ASSERT_EQ(next->getPreviousFragment(back), SDK_OK);
  EXPECT_NE(back.get(), static_cast<IFragment*>(first.get()));
  EXPECT_EQ(back->id(), 0u);

  ManagedPtr<IFragment> last;
  ASSERT_EQ(next->getNextFragment(last), SDK_OK);
  EXPECT_EQ(last->getContentLength(), 0u);
  EXPECT_FALSE(last->hasNextFragment());
  // Clearing the recorder ties the message checked below to this one call, as earlier fetches may
  // have logged it already.
  logger.messages.clear();
  ManagedPtr<IFragment> none;
  EXPECT_EQ(last->getNextFragment(none), SDK_NO_SUCH_FRAGMENT);
  EXPECT_TRUE(none == nullptr);
  EXPECT_TRUE(logger.logged(
      "Next fragment could not be fetched due to earlier failures, Function: loadNextFragment",
      LEVEL_ERROR));
  // By link, the in-memory book answers that it does not offer it.
  ManagedPtr<Fragment> linked;
  EXPECT_EQ(Fragment::getInstance(linked, storage, "brevel:pos:fid:0000:off:0000000000"),
            SDK_NOT_SUPPORTED);
  // storage refers to the same book as memory, so the clear is visible through it. With no
  // fragments left, even position 0 has nothing to fall back on.
  memory->clear();
  ManagedPtr<Fragment> empty;
  EXPECT_EQ(Fragment::getInstance(empty, storage, 0u), SDK_NO_SUCH_FRAGMENT);
}

TEST_F(ContentObjects, InMemoryTablesHoldFiftyEntries) {
  for (uint32_t id = 0; id < 50; ++id)
    ASSERT_EQ(memory->addFragment(fragment(id, id * 10), text("f")), SDK_OK);
  // Id 3 is within range and already present, yet the call is refused: the limit here is the
  // number of entries, not the id.
  EXPECT_EQ(memory->addFragment(fragment(3, 900), text("x")), 1);
  EXPECT_EQ(memory->getFragmentCount(), 50u);
  memory->clear();
  // With the table empty again, this refusal comes from the id alone. Valid ids run from 0 to 49,
  // and a refused call leaves the count at 0.
  EXPECT_EQ(memory->addFragment(fragment(50, 0), text("x")), 1);
  EXPECT_EQ(memory->addFragment(fragment(0xFFFFFFFFu, 0), text("x")), 1);
  EXPECT_EQ(memory->getFragmentCount(), 0u);

  SkeletonMetaData skeleton;
  skeleton.id = 4;
  ASSERT_EQ(memory->addSkeleton(skeleton, text("old skeleton")), SDK_OK);
  memory->clear();
  // Texts are stored by id, so adding id 3 again overwrites the "f" that the loop left there.
  ASSERT_EQ(memory->addFragment(fragment(3, 0), text("new")), SDK_OK);
  UTF8EncodedString got;
  ASSERT_EQ(memory->getFragmentContent(got, fragment(3, 0)), SDK_OK);
  EXPECT_STREQ(got.to_char(), "new");
  // Texts stay after clear; an id never added has an empty text.
  ASSERT_EQ(memory->getSkeletonContent(got, skeleton), SDK_OK);
  EXPECT_STREQ(got.to_char(), "old skeleton");
  skeleton.id = 9;
  ASSERT_EQ(memory->getSkeletonContent(got, skeleton), SDK_OK);
  EXPECT_EQ(got.nb_bytes(), 0u);
  skeleton.id = 50;
  // An id outside the table is an error, unlike an unused id such as 9, which succeeds with an
  // empty text.
  EXPECT_EQ(memory->getSkeletonContent(got, skeleton), 1);
}

TEST_F(ContentObjects, ResourcesOfTheInMemoryBook) {
  ManagedPtr<Resource> a;
  ManagedPtr<Resource> b;
  const unsigned char bytes_a[] = {1, 2, 3};
  const unsigned char bytes_b[] = {9};
  ASSERT_EQ(Resource::getInstance(a, bytes_a, 3, "a"), SDK_OK);
  ASSERT_EQ(Resource::getInstance(b, bytes_b, 1, "b"), SDK_OK);
  EXPECT_NE(a->getContent(), bytes_a);  // a copy
  // The two names differ in case alone and are both accepted, so the book does not reject
  // duplicates.
  ASSERT_EQ(memory->addResource(text("Cover.JPG"), a), SDK_OK);
  ASSERT_EQ(memory->addResource(text("cover.jpg"), b), SDK_OK);
  ManagedPtr<IBookStorage> storage(memory);

  ManagedPtr<Resource> first;
  ASSERT_EQ(Resource::getInstance(first, storage, 0u), SDK_OK);
  // Fetched by index, a resource gets a made-up id that counts from one: index 0 becomes 0001. The
  // name it was added under is not used.
  EXPECT_STREQ(first->getResourceId(), "brevel:embed:0001");
  EXPECT_EQ(first->getContentLength(), 3u);
  EXPECT_EQ(first->getMimeType(), nullptr);
  EXPECT_TRUE(logger.logged("No mimetype found for resource, Function: getMimeType", LEVEL_INFO));
  ManagedPtr<Resource> missing;
  // Two resources occupy indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(Resource::getInstance(missing, storage, 2u), SDK_RESOURCE_NOT_FOUND);

  // By name: ASCII case ignored, the first of two equal ids.
  ManagedPtr<Resource> named;
  // Both names match here. The length of 3 proves that the one added first wins, as the other has
  // a single byte, and the id keeps the caller's spelling and not the stored one.
  ASSERT_EQ(Resource::getInstance(named, storage, "COVER.jpg"), SDK_OK);
  EXPECT_EQ(named->getContentLength(), 3u);
  EXPECT_STREQ(named->getResourceId(), "COVER.jpg");
  EXPECT_EQ(Resource::getInstance(named, storage, "none"), SDK_RESOURCE_NOT_FOUND);
  EXPECT_STREQ(named->getResourceId(), "none");  // the id is set on failure too
  EXPECT_EQ(Resource::getInstance(named, storage, "brevel:embed:0001", 0), SDK_NOT_SUPPORTED);

  // Taken over, not copied: the resource frees the caller's array.
  unsigned char* owned = static_cast<unsigned char*>(f_alloc(4));
  ManagedPtr<Resource> taken;
  ASSERT_EQ(Resource::getInstance(taken, owned, 4, nullptr, false), SDK_OK);
  EXPECT_EQ(taken->getContent(), owned);
  EXPECT_EQ(taken->getResourceId(), nullptr);  // no id given
  // Dropping the sole reference runs the destructor at this point, which frees the array; the test
  // must not free owned itself.
  taken = nullptr;
  EXPECT_TRUE(logger.logged("Resource is being cleaned up, Function: ~Resource", LEVEL_DEBUG));

  ManagedPtr<ResourceContainer> container;
  ASSERT_EQ(ResourceContainer::getInstance(container, String("2400x3840"), 3), SDK_OK);
  EXPECT_EQ(container->getResourceContainerId(), 3u);
  EXPECT_STREQ(container->getResourceContainerFidelity(), "2400x3840");
}

TEST_F(ContentObjects, GuideItemsAndExtractedContent) {
  GuideItemMetaData description;
  description.title = text("Contents");
  description.type = text(IGuideItem::TABLE_OF_CONTENTS);
  ManagedPtr<GuideItem> item;
  ASSERT_EQ(GuideItem::getInstance(item, description), SDK_OK);
  EXPECT_STREQ(item->getTitle(), "Contents");
  EXPECT_STREQ(item->getType(), "toc");
  // resourceId was not filled in the description, and an unset text is returned as null, not as
  // "".
  EXPECT_EQ(item->getResourceId(), nullptr);
  EXPECT_TRUE(logger.logged("Returning NULL resource id, Function: getResourceId", LEVEL_DEBUG));
  EXPECT_TRUE(
      logger.logged("Returning guide item title as Contents, Function: getTitle", LEVEL_DEBUG));

  ManagedPtr<ParsedContent> parsed;
  ASSERT_EQ(ParsedContent::getInstance(parsed, String("caf\xC3\xA9", String::ENC_UTF8), 10, 15),
            SDK_OK);
  EXPECT_STREQ(parsed->getContent(), "caf\xC3\xA9");
  // The length counts bytes, not characters: "caf" takes three and the accented letter two.
  EXPECT_EQ(parsed->getContentLength(), 5u);
  EXPECT_EQ(parsed->getStartPosition(), 10u);
  EXPECT_EQ(parsed->getEndPosition(), 15u);
}

TEST_F(ContentObjects, AStreamReaderWithoutARead) {
  ManagedPtr<TavoStreamReader> reader;
  ASSERT_EQ(TavoStreamReader::getInstance(reader, nullptr), SDK_OK);
  EXPECT_TRUE(logger.logged("Created tavo stream reader instance, Function: TavoStreamReader",
                            LEVEL_DEBUG));
  UTF8EncodedString out;
  // A request for nothing succeeds even without a record to read from; the first byte actually
  // needed is what fails.
  EXPECT_EQ(reader->consumeStreamTillLength(out, 0), SDK_OK);
  EXPECT_EQ(reader->consumeStreamTillLength(out, 5), SDK_RECORD_MISSING);
  EXPECT_FALSE(reader->initTavoStream(0, 0));
  EXPECT_EQ(reader->countLeadingBytes(), -1);
}

// Writes lines (joined by "\n") to a scratch file and loads it.
int load(const testsupport::ScratchFolder& scratch, const std::string& lines,
         ManagedPtr<TavoFileText>& book) {
  const std::string path = scratch.file("book.txt");
  // Binary mode keeps the line ends and byte-order marks exactly as given. The stream is a
  // temporary, so it is flushed and closed at the end of this statement, before the book opens the
  // file. A second call overwrites the first one's file.
  std::ofstream(path, std::ios::binary) << lines;
  return TavoFileText::getInstance(book, FilenameString(path.c_str(), String::ENC_UTF8));
}

TEST_F(ContentObjects, TextFileBooks) {
  testsupport::ScratchFolder scratch("sdk-textbook");
  // The format goes by line order: a count, six lines for a fragment, a second count, then seven
  // lines for a skeleton. What stands before the first "=" is a free label and may be missing, as
  // the cases below show. Blanks around a value are dropped, so "  10 " reads as 10.
  const std::string good =
      "fragments = 2\n"
      "id=0\npos=  10 \nskel=0\ntext=<p>a=b</p>\ntype=P\nxpath=//*[@aid='1']\n"
      "id=1\npos=40\nskel=0\ntext= <p>c</p>\ntype=S\nxpath=//*[@aid='2']\n"
      "skeletons=1\n"
      "id=0\nparent=-1\ncount=2\nsub=0\ntext=<html><body/></html>\ntype=\nxpath=\n"
      "ignored=after the last skeleton\n";
  ManagedPtr<TavoFileText> book;
  ASSERT_EQ(load(scratch, good, book), SDK_OK);
  EXPECT_NE(static_cast<TavoFileInMemory*>(book.get()), memory.get());  // not the shared one
  EXPECT_EQ(book->getFragmentCount(), 2u);
  ManagedPtr<IBookStorage> storage(book);
  ManagedPtr<Fragment> found;
  ASSERT_EQ(Fragment::getInstance(found, storage, 45u), SDK_OK);
  EXPECT_EQ(found->id(), 1u);
  EXPECT_STREQ(found->getContent(), "<p>c</p>");
  EXPECT_EQ(found->getSkeletonLink()->getLinkType(), 1);
  ASSERT_EQ(Fragment::getInstance(found, storage, 12u), SDK_OK);
  EXPECT_STREQ(found->getContent(), "<p>a=b</p>");  // later "=" signs kept
  ManagedPtr<Skeleton> skeleton;
  // The line parent=-1 has to be read as no parent. With a parent, the empty type line would make
  // this call fail with SDK_BAD_LINK_TYPE.
  ASSERT_EQ(Skeleton::getInstance(skeleton, storage, 0), SDK_OK);
  EXPECT_STREQ(skeleton->getContent(), "<html><body/></html>");
  EXPECT_EQ(skeleton->getFragmentCount(), 2u);
  EXPECT_FALSE(book->isResourceContainersPresent());
  UTF8EncodedString name = text("title");
  UTF8EncodedString value;
  EXPECT_EQ(book->getMetadataValueAsString(value, name), SDK_NOT_SUPPORTED);
  uint32_t location = 0;
  EXPECT_EQ(book->getUserLocationForPosition(location, 0), SDK_NOT_SUPPORTED);

  // Two kinds of failure are told apart. A count of zero or a missing count gives
  // SDK_CANNOT_OPEN_BOOK, while an entry that breaks off or is refused gives 1: the third case
  // stops after two of six lines, and the fourth uses the first id past the table.
  const struct {
    const char* what;
    std::string lines;
    int result;
  } bad[] = {
      {"no fragment", "count=0\n", SDK_CANNOT_OPEN_BOOK},
      {"no skeleton", "count=1\n0\n0\n0\nt\nP\nx\ncount=0\n", SDK_CANNOT_OPEN_BOOK},
      {"lines run out", "count=1\n0\n0\n", 1},
      {"fragment id 50", "count=1\nid=50\n0\n0\nt\nP\nx\n", 1},
      {"empty file", "", SDK_CANNOT_OPEN_BOOK},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    ManagedPtr<TavoFileText> made;
    EXPECT_EQ(load(scratch, b.lines, made), b.result);
    EXPECT_TRUE(made != nullptr);  // the partly filled book stays in out
  }
  ManagedPtr<TavoFileText> none;
  EXPECT_EQ(TavoFileText::getInstance(
                none, FilenameString(scratch.file("absent").c_str(), String::ENC_UTF8)),
            SDK_CANNOT_OPEN_BOOK);
}

// A byte-order mark chooses UTF-8 or UTF-16; without one the text is ASCII.
TEST_F(ContentObjects, TextFileLinesInUtf8AndUtf16) {
  testsupport::ScratchFolder scratch("sdk-textbook");
  // After the one fragment come the skeleton's seven lines without labels: id 0, parent -1, count
  // 1, sub 0, text "s", then an empty type and an empty path. The closing line breaks are
  // therefore data; without them the lines would run out.
  const std::string utf8 =
      "\xEF\xBB\xBFn=1\nid=0\npos=0\nskel=0\ntext=caf\xC3\xA9\ntype=P\nx=y\nn=1\n0\n-"
      "1\n1\n0\ns\n\n\n";
  // The mark FF FE announces little-endian UTF-16, so an ASCII character is its own byte followed
  // by a zero.
  std::string utf16 = "\xFF\xFE";
  for (const unsigned char c : std::string("n=1\nid=0\npos=0\nskel=0\ntext=caf")) {
    utf16 += static_cast<char>(c);
    utf16 += '\0';
  }
  // The accented letter is U+00E9, stored as E9 00. The explicit length of 2 is needed because a
  // plain C string would end at the zero byte.
  utf16 += std::string("\xE9\0", 2);
  for (const unsigned char c : std::string("\ntype=P\nx=y\nn=1\n0\n-1\n1\n0\ns\n\n\n")) {
    utf16 += static_cast<char>(c);
    utf16 += '\0';
  }
  // Both encodings must end up as the same UTF-8 bytes in the book.
  for (const std::string& lines : {utf8, utf16}) {
    ManagedPtr<TavoFileText> book;
    ASSERT_EQ(load(scratch, lines, book), SDK_OK);
    UTF8EncodedString got;
    ASSERT_EQ(book->getFragmentContent(got, fragment(0, 0)), SDK_OK);
    EXPECT_STREQ(got.to_char(), "caf\xC3\xA9");
  }
}

}  // namespace
