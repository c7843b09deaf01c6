// The document information, the resource selector and the tables of
// contents of the version-8 binding over fakes of the content SDK: the
// values the converter never writes, and failing lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/NavigationControlTavo8.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "VLX/Tavo8Binding/SdkFakes.h"

using Tavo8SDK::ManagedPtr;
using VLX::ReaderInternal::BrevelDocumentBuilderWebCore;
using VLX::ReaderInternal::DocumentInfoTavo8;
using VLX::ReaderInternal::NavigationControlTavo8;
using VLX::ReaderInternal::PositionUtils;
using VLX::ReaderInternal::TargetedResourceSelector;
using namespace fakes;

namespace {

// A one-pixel GIF: the cover the fakes hand out.
const std::string kGif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);

// Keeps the fake manager next to the information made from it, so a test can change the manager or
// read its call counters afterwards. The last member is fillDocumentInfo's own answer, which is
// false when a lookup failed.
struct Filled {
  ManagedPtr<FakeBookManager> manager;
  std::unique_ptr<DocumentInfoTavo8> info;
  bool filled;
};

// Two positions can be placed: 999 is location 7 and 10 is location 1. The metadata is given both
// to the manager, for later queries, and straight to fillDocumentInfo.
Filled fill(const ManagedPtr<FakeMetadataProvider>& metadata) {
  Filled out{new FakeBookManager(), nullptr, false};
  out.manager->metadata = metadata;
  out.manager->locations = {{999, 7}, {10, 1}};
  out.info = std::make_unique<DocumentInfoTavo8>(ManagedPtr<Tavo8SDK::IBookManager>(out.manager));
  out.filled = BrevelDocumentBuilderWebCore::fillDocumentInfo(*out.info, *metadata);
  return out;
}

// The values are all different, so a field filled from the wrong source would show. The title, the
// language and the other fields not set here come from the fake book's own defaults.
TEST(DocumentInfoTavo8, FillsEachFieldByItsRule) {
  ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
  m->items = {{101, "Pub"},     {106, "2020-01-02"}, {525, "horizontal-rl"},
              {420, "media:1"}, {122, "True"},       {126, "1200x1600"}};
  m->book.authors = {"Ann", "Bob"};
  m->book.features = 1u << 11;
  m->book.sample = true;
  m->hasToc = true;
  // The cover is handed out as raw image bytes; the width checked below shows that they were
  // decoded, not just stored.
  m->cover = kGif;
  Filled f = fill(m);
  ASSERT_TRUE(f.filled);
  const DocumentInfoTavo8& info = *f.info;
  EXPECT_TRUE(info.hasTocPage());
  ASSERT_NE(nullptr, info.getCover());
  EXPECT_EQ(1, info.getCover()->getWidth());
  EXPECT_STREQ("brevel:embed:0001", info.getCoverId());
  EXPECT_TRUE(info.isMasterTavo());
  // The plain strings of the book record are followed by those taken from the numbered items, such
  // as the publisher from 101 and the writing mode from 525.
  EXPECT_STREQ("Title", info.getTitle());
  EXPECT_STREQ("CT", info.getCtid());
  EXPECT_STREQ("en", info.getBaseLanguage());
  EXPECT_STREQ("application/x-tavo8-ebook", info.getMimeType());
  EXPECT_STREQ("2020-01-02", info.getPublishingDate());
  EXPECT_STREQ("horizontal-rl", info.getPrimaryWritingMode());
  EXPECT_STREQ("Pub", info.getPublisher());
  // Two authors become one string, joined by a semicolon and a space. Without authors the result
  // is an empty string, as ContentTypesLanguagesAndAuthors checks.
  EXPECT_STREQ("Ann; Bob", info.getAuthor());
  EXPECT_STREQ("Name:0000002A", info.getGuid());
  EXPECT_TRUE(info.isSample());
  EXPECT_STREQ("media:1", info.getMultimediaContentReference());
  // The last position is 999, which the fake places at location 7, so the next line follows from
  // this one.
  EXPECT_EQ(999, idOf(info.getMaxPositionId()));
  EXPECT_EQ(7, info.getMaxLocation());
  // The item says "True" with a capital, and the comparison accepts it. The resolution "1200x1600"
  // is then split at the x into width and height.
  EXPECT_TRUE(info.isFixedLayout());
  EXPECT_EQ(1200, info.getOriginalWidth());
  EXPECT_EQ(1600, info.getOriginalHeight());
  // The writing mode "horizontal-rl" gives direction 0, the value for modes that run from the
  // right.
  EXPECT_EQ(0, info.getReadingDirection());
  EXPECT_EQ(2, info.getBookFileType());
  EXPECT_FALSE(info.hasAudioMedia());
}

// Three rules are tried in combination. The fixed-layout item counts in any of the letter cases
// TRUE, True and true, but "yes" does not. A resolution needs two positive numbers, or both sizes
// become 0. The direction is 0 for "vertical-rl" and "horizontal-rl" in lower case, and 1 for the
// other modes here and for none.
TEST(DocumentInfoTavo8, EdgeCasesOfTheItems) {
  const struct {
    const char* fixed;  // null: no item
    const char* resolution;
    const char* mode;
    bool fixedLayout;
    int width, height, direction;
  } cases[] = {
      {"TRUE", "1200x1600", "vertical-rl", true, 1200, 1600, 0},
      {"True", "1200x0", "Vertical-RL", true, 0, 0, 1},
      {"yes", "1200", "horizontal-lr", false, 0, 0, 1},
      {"false", "x1600", "horizontal-rl", false, 0, 0, 0},
      {nullptr, "0x10", nullptr, false, 0, 0, 1},
      {"true", "-5x10", "", true, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // A null must be replaced before the string is built, since constructing a std::string from a
    // null pointer is undefined.
    SCOPED_TRACE(std::string(c.fixed ? c.fixed : "-") + " " + c.resolution);
    ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
    // With a null the item is left out altogether, which is a different case from an item with an
    // empty value, as in the last row's mode.
    if (c.fixed) m->items[122] = c.fixed;
    m->items[126] = c.resolution;
    if (c.mode) m->items[525] = c.mode;
    Filled f = fill(m);
    EXPECT_EQ(c.fixedLayout, f.info->isFixedLayout());
    EXPECT_EQ(c.width, f.info->getOriginalWidth());
    // One bad half spoils both: "1200x0" gives 0 and 0, not 1200 and 0, and "-5x10" drops the
    // valid 10 as well.
    EXPECT_EQ(c.height, f.info->getOriginalHeight());
    EXPECT_EQ(c.direction, f.info->getReadingDirection());
  }
}

// Each table value gets fresh metadata and a fresh information object, so no result can carry over
// from the row before.
TEST(DocumentInfoTavo8, ContentTypesLanguagesAndAuthors) {
  const struct {
    uint32_t type;
    const char* mime;
  } types[] = {{257, "application/x-tavo8-subscription"},
               {258, "application/x-tavo8-subscription-feed"},
               {259, "application/x-tavo8-subscription-magazine"},
               {260, "application/x-tavo8-ebook"},
               {2, "application/x-tavo8-ebook"}};
  for (const auto& t : types) {
    ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
    m->book.contentType = t.type;
    // The information lives in a temporary that lasts until the comparison has finished. Storing
    // the returned pointer and reading it on a later line would leave it dangling.
    EXPECT_STREQ(t.mime, fill(m).info->getMimeType()) << t.type;
  }
  const struct {
    // Values with no known language, here 0 and 0x7777, give an empty tag. Values with a region
    // give a longer one: 9 is "en" and 0x409 is "en-us", in lower case.
    uint32_t lcid;
    const char* tag;
  } languages[] = {{9, "en"}, {0x409, "en-us"}, {0x11, "ja"}, {1, "ar"}, {0, ""}, {0x7777, ""}};
  for (const auto& l : languages) {
    ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
    m->book.language = l.lcid;
    EXPECT_STREQ(l.tag, fill(m).info->getBaseLanguage()) << l.lcid;
  }
  ManagedPtr<FakeMetadataProvider> none(new FakeMetadataProvider());
  Filled f = fill(none);
  // The comparison tells an empty string from a null pointer, so this also checks that missing
  // values are never handed out as null.
  EXPECT_STREQ("", f.info->getAuthor());
  EXPECT_STREQ("", f.info->getPublisher());
  EXPECT_FALSE(f.info->hasTocPage());
  EXPECT_FALSE(f.info->hasCoverPage());
  // The last location of a book whose last position the SDK cannot place.
  ManagedPtr<FakeMetadataProvider> unplaced(new FakeMetadataProvider());
  // With this size the last position is no longer 999 and is missing from the table that fill sets
  // up, so the location becomes -1.
  unplaced->book.bookSize = 500;
  EXPECT_EQ(-1, fill(unplaced).info->getMaxLocation());
}

// When the book lookup fails, filling gives up but keeps what it already has. The contents flag is
// set, while the publisher and the fixed-layout flag stay at their defaults although their items
// are present.
TEST(DocumentInfoTavo8, FailingLookupsLeaveTheDefaults) {
  ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
  m->noBook = true;
  m->hasToc = true;
  m->items = {{101, "Pub"}, {122, "true"}};
  Filled f = fill(m);
  EXPECT_FALSE(f.filled);
  EXPECT_TRUE(f.info->hasTocPage());
  EXPECT_STREQ("", f.info->getTitle());
  EXPECT_STREQ("", f.info->getPublisher());
  EXPECT_FALSE(f.info->isFixedLayout());
  // The position reads as -1 because it was never set.
  EXPECT_EQ(-1, idOf(f.info->getMaxPositionId()));

  ManagedPtr<FakeMetadataProvider> failing(new FakeMetadataProvider());
  // Here each lookup fails, and each of the typed queries below has to answer null instead of an
  // object holding a default value.
  failing->failAll = true;
  Filled g = fill(failing);
  EXPECT_FALSE(g.filled);
  EXPECT_EQ(nullptr, g.info->createStringFromMetadata(101));
  EXPECT_EQ(nullptr, g.info->createIntFromMetadata("n"));
  EXPECT_EQ(nullptr, g.info->createStringListFromMetadata(101));
  EXPECT_EQ(nullptr, g.info->createIntListFromMetadata(101));
  EXPECT_EQ(nullptr, g.info->createBufferFromMetadata(101));
}

// Numbered and named items go through separate overloads of the same methods. The caller owns what
// the create methods return, including the single integer, which is why all of it goes into
// unique_ptr.
TEST(DocumentInfoTavo8, MetadataQueries) {
  ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
  m->items = {{300, "42"}};
  m->named = {{"key", "17"}};
  // The filling here and all the queries below together may fetch the provider from the manager
  // once, which the call counter at the end confirms.
  Filled f = fill(m);
  const DocumentInfoTavo8& info = *f.info;
  std::unique_ptr<char[]> text(info.createStringFromMetadata(300));
  ASSERT_TRUE(text);
  EXPECT_STREQ("42", text.get());
  std::unique_ptr<char[]> named(info.createStringFromMetadata("key"));
  ASSERT_TRUE(named);
  EXPECT_STREQ("17", named.get());
  std::unique_ptr<int> number(info.createIntFromMetadata(300));
  ASSERT_TRUE(number);
  // The item is stored as text, "42", and the integer query gives its numeric value.
  EXPECT_EQ(42, *number);
  std::unique_ptr<ZTM::Foundation::IArray<ZTM::Foundation::UString>> list(
      info.createStringListFromMetadata(300));
  ASSERT_TRUE(list);
  // The fake gives two entries, and the second differs from the first, so the index passed to
  // getItem matters: 422 among the strings, 43 among the integers.
  ASSERT_EQ(2u, list->getCount());
  EXPECT_STREQ("422", list->getItem(1).getData());
  std::unique_ptr<ZTM::Foundation::IArray<int>> ints(info.createIntListFromMetadata(300));
  ASSERT_TRUE(ints);
  EXPECT_EQ(43, ints->getItem(1));
  std::unique_ptr<ZTM::Foundation::IBuffer> bytes(info.createBufferFromMetadata(300));
  ASSERT_TRUE(bytes);
  // Two bytes for "42": the buffer has no terminating null in its length.
  EXPECT_EQ(2u, bytes->getLength());
  // Item 301 was never set, and a missing item gives null, not an empty string.
  EXPECT_EQ(nullptr, info.createStringFromMetadata(301));
  // The provider is fetched once and kept.
  EXPECT_EQ(1, f.manager->metadataCalls);
}

TEST(DocumentInfoTavo8, PositionsAndLocations) {
  ManagedPtr<FakeMetadataProvider> failing(new FakeMetadataProvider());
  failing->failAll = true;
  ManagedPtr<FakeMetadataProvider> m(new FakeMetadataProvider());
  Filled f = fill(m);
  const DocumentInfoTavo8& info = *f.info;
  // Filling may have asked for locations already, so the counter is cleared to count the queries
  // below alone.
  f.manager->locationCalls = 0;
  // The book's last position is 999, so 1000 is the first one past it. Neither this nor the two
  // invalid positions that follow may reach the SDK, as the counter of 0 shows.
  EXPECT_EQ(-1, info.getLocationFromPositionId(PositionUtils::createPosition(1000)));
  EXPECT_EQ(-1, info.getLocationFromPositionId(PositionUtils::createPosition(-2)));
  EXPECT_EQ(-1, info.getLocationFromPositionId(VLX::Reader::kInvalidPositionId));
  EXPECT_EQ(0, f.manager->locationCalls);
  EXPECT_EQ(1, info.getLocationFromPositionId(PositionUtils::createPosition(10)));
  // Position 11 lies inside the book, so the SDK is asked and the counter rises to 2, but it has
  // no location for it. The answer is -1, the same as for a position that was rejected beforehand.
  EXPECT_EQ(-1, info.getLocationFromPositionId(PositionUtils::createPosition(11)));
  EXPECT_EQ(2, f.manager->locationCalls);
  // The start and end positions come without the SDK, even when it fails.
  f.manager->metadata = failing;
  // A new object is needed here because the one above was filled from working metadata. This one
  // is never filled; its last position is set by hand.
  DocumentInfoTavo8 fresh{ManagedPtr<Tavo8SDK::IBookManager>(f.manager)};
  // The value needs 33 bits. If it were cut to 32 anywhere on the way through the buffer, it would
  // read back as 0x23456789.
  fresh.setMaxPositionId(PositionUtils::createPosition(0x123456789ll));
  for (const auto& [name, expected] : {std::pair<const char*, long long>{"StartPositionId", 0},
                                       {"EndPositionId", 0x123456789ll}}) {
    std::unique_ptr<ZTM::Foundation::IBuffer> bytes(fresh.createBufferFromMetadata(name));
    ASSERT_TRUE(bytes) << name;
    VLX::Reader::Position read;
    ASSERT_TRUE(read.deserializeFromBuffer(*bytes));
    EXPECT_EQ(expected, idOf(read)) << name;
  }
  // The names are matched with their case. With a small s the name goes to the metadata provider
  // like any other, and that one fails.
  EXPECT_EQ(nullptr, fresh.createBufferFromMetadata("startPositionId"));
}

// ---- Resource selector ----------------------------------------------------------

TEST(TargetedResourceSelector, ChoosesTheLastContainerThenTheBook) {
  // Each resource's data names its source and its key, so the string alone shows which lookup
  // answered. The name "b" is in container 3 and in the book but not in 7, which tells falling
  // back to the book from searching on through the containers.
  ManagedPtr<FakeContentProvider> content(new FakeContentProvider());
  content->bookResources = {{"a", "book-a"}, {"b", "book-b"}};
  content->containerResources = {{{7, "a"}, "hd7-a"}, {{3, "a"}, "hd3-a"}, {{3, "b"}, "hd3-b"}};
  ManagedPtr<Tavo8SDK::IContentProvider> provider(content.get());
  ManagedPtr<Tavo8SDK::IContentProvider> none;
  const struct {
    const char* name;
    std::vector<uint32_t> containers;  // attached, in order
    // The last number is the container attached last, and that is the one the selector asks.
    bool prefer;
    bool withManager;
    const char* expected;  // null: no resource
  } cases[] = {
      {"a", {3, 7}, true, true, "hd7-a"},   // the second (last) container first
      {"b", {3, 7}, true, true, "book-b"},  // missing there: the book, not container 3
      {"a", {3, 7}, false, true, "book-a"}, {"a", {}, true, true, "book-a"},
      {"a", {3, 7}, true, false, "book-a"}, {"c", {3, 7}, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.containers.size()));
    ManagedPtr<FakeBookManager> manager(new FakeBookManager());
    manager->containers = c.containers;
    TargetedResourceSelector selector;
    // Without a manager there is no way to learn of containers, so the book's resource is expected
    // even though containers are preferred.
    if (c.withManager) selector.setBookmanager(manager.get());
    selector.setPreferContainer(c.prefer);
    std::unique_ptr<ContentResource> got(selector.getTargetedResource(c.name, provider));
    if (!c.expected) {
      EXPECT_EQ(nullptr, got);
      // No resource was expected, so there is no data to read, and the next case follows.
      continue;
    }
    ASSERT_NE(nullptr, got);
    // The length is passed along because the data is bytes and need not end in a null.
    EXPECT_EQ(c.expected,
              std::string(reinterpret_cast<const char*>(got->getData()), got->getLength()));
  }
  // An empty provider gives null without asking the book manager.
  ManagedPtr<FakeBookManager> manager(new FakeBookManager());
  manager->containers = {1};
  TargetedResourceSelector selector(manager.get(), true);
  EXPECT_EQ(nullptr, selector.getTargetedResource("a", none));
  // The provider is checked first, so the containers are not even looked up when there is nothing
  // to read from.
  EXPECT_EQ(0, manager->containerCalls);
  // The name plays no part in the answer: the attached container is reported whether or not it
  // holds the resource.
  EXPECT_EQ(1u, selector.getContainerIdForResource("anything"));
  // Assignment shares the manager and copies the preference.
  TargetedResourceSelector copy;
  // Set to the opposite of the source's preference, so the check after the assignment can tell
  // copying from leaving the value alone.
  copy.setPreferContainer(false);
  copy = selector;
  EXPECT_TRUE(copy.isContainerPreferred());
  EXPECT_EQ(1u, copy.getContainerIdForResource("a"));
  // Without a manager the container number is 0.
  EXPECT_EQ(0u, TargetedResourceSelector().getContainerIdForResource("a"));
}

// ---- Tables of contents -----------------------------------------------------------

// 0 A (1 A1, 2 A2, 3 A3 (4 A3a)), 5 B, 6 C; secondary roots 7 (8, 9) and 10.
std::shared_ptr<TocTree> sampleTree() {
  // A node gives its depth, position, title, the index of its parent in this list and its authors.
  // Top-level nodes have the parent -1. The order is that of the contents, so A3a at index 4 names
  // its parent A3 by the index 3, and an insertion in the middle would shift these numbers.
  auto tree = std::make_shared<TocTree>();
  tree->nodes = {{0, 0, "A", -1, {"Ann"}}, {1, 10, "A1", 0, {}},  {1, 20, "A2", 0, {}},
                 {1, 30, "A3", 0, {}},     {2, 35, "A3a", 3, {}}, {0, 40, "B", -1, {}},
                 {0, 50, "C", -1, {}}};
  return tree;
}

// The tree is shared with the fakes that read it, so a test can break a link after the control or
// an iterator was created and see the effect on the next move.
struct Navigation {
  std::shared_ptr<TocTree> tree;
  ManagedPtr<FakeBookManager> manager;
  std::unique_ptr<NavigationControlTavo8> control;
};

// All nodes must be in place before the control is created, as the secondary provider is given the
// indexes of its roots. The control is null when create refuses, and the caller has to check for
// that where it matters.
Navigation navigation(std::shared_ptr<TocTree> tree, bool secondary) {
  Navigation n{tree, new FakeBookManager(), nullptr};
  n.manager->content = new FakeContentProvider();
  n.manager->content->toc = new FakeToc(tree);
  if (secondary) {
    // Two secondary tables after the main one, each a root with entries.
    const int root1 = static_cast<int>(tree->nodes.size());
    // The index was taken before this node is added, so it is the node's own: with seven nodes in
    // the sample, root1 is 7, its entries are 8 and 9, and root2 is 10.
    tree->nodes.push_back({0, 100, "Figures", -1, {}});
    tree->nodes.push_back({1, 112, "F1", root1, {}});
    tree->nodes.push_back({1, 122, "F2", root1, {}});
    const int root2 = static_cast<int>(tree->nodes.size());
    tree->nodes.push_back({0, 130, "Tables", -1, {}});
    tree->nodes.push_back({1, 133, "T1", root2, {}});
    n.manager->content->secondary = new FakeSecondaryProvider(tree, {root1, root2});
  }
  n.control.reset(NavigationControlTavo8::create(n.manager.get()));
  return n;
}

// The walk goes down to the third level and back up. The index has to be right after each return
// to a parent, where it cannot simply be counted on from the last move.
TEST(NCXIteratorTavo8, WalksSiblingsParentsAndChildren) {
  Navigation n = navigation(sampleTree(), false);
  ASSERT_TRUE(n.control);
  std::unique_ptr<VLX::Reader::INavigationIterator> it(n.control->createTocIterator());
  ASSERT_TRUE(it);
  EXPECT_EQ(0u, it->getCurrentIndex());
  EXPECT_EQ(3u, it->getSiblingsCount());
  EXPECT_STREQ("A", it->getItem().getTitle());
  EXPECT_FALSE(it->hasParent());
  EXPECT_TRUE(it->hasChild());
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_EQ(3u, it->getSiblingsCount());
  EXPECT_STREQ("A1", it->getItem().getTitle());
  EXPECT_EQ(10, idOf(it->getItem().getPositionId()));
  EXPECT_EQ(1, it->getItem().getDepthLevel());
  EXPECT_STREQ("odd", it->getItem().getClass());
  it->moveToLastSibling();
  EXPECT_EQ(2u, it->getCurrentIndex());
  EXPECT_STREQ("A3", it->getItem().getTitle());
  // A move that fails leaves the iterator where it was, so the next step can still go down from
  // A3.
  EXPECT_FALSE(it->moveToNextSibling());
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_EQ(1u, it->getSiblingsCount());
  ASSERT_TRUE(it->moveToParent());
  // Back from A3a the index is 2, the place of A3 among its siblings, and not 0.
  EXPECT_EQ(2u, it->getCurrentIndex());
  it->moveToFirstSibling();
  EXPECT_EQ(0u, it->getCurrentIndex());
  EXPECT_FALSE(it->moveToPreviousSibling());
  ASSERT_TRUE(it->moveToParent());
  EXPECT_EQ(0u, it->getCurrentIndex());
  EXPECT_FALSE(it->moveToParent());
  // Tagged strings: the first one, none for a missing tag, never a number.
  std::unique_ptr<char[]> author(it->getItem().createStringFromTag("author"));
  ASSERT_TRUE(author);
  EXPECT_STREQ("Ann", author.get());
  EXPECT_EQ(nullptr, it->getItem().createStringFromTag("description"));
  EXPECT_EQ(-1, it->getItem().getIntFromTag("author"));
  // Top-level siblings are counted through the neighbours.
  it->moveToLastSibling();
  EXPECT_EQ(2u, it->getCurrentIndex());
  EXPECT_STREQ("C", it->getItem().getTitle());
  EXPECT_FALSE(it->hasChild());
  EXPECT_FALSE(it->moveToFirstChild());
}

// Moves are tried forward, backward and over two places at once, and then with a broken link in
// the tree.
TEST(NCXIteratorTavo8, MoveToSibling) {
  Navigation n = navigation(sampleTree(), false);
  std::unique_ptr<VLX::Reader::INavigationIterator> it(n.control->createTocIterator());
  ASSERT_TRUE(it->moveToFirstChild());
  // Indexes start at 0, so the count itself is the first one that does not exist. The refused move
  // leaves the iterator at A1.
  EXPECT_FALSE(it->moveToSibling(3));  // the sibling count
  EXPECT_EQ(0u, it->getCurrentIndex());
  for (unsigned index : {1u, 2u, 0u, 2u, 1u}) {
    EXPECT_TRUE(it->moveToSibling(index)) << index;
    EXPECT_EQ(index, it->getCurrentIndex());
  }
  // A step that fails short of the index answers false and stays.
  n.tree->brokenNext = {1};
  it->moveToFirstSibling();
  EXPECT_FALSE(it->moveToSibling(1));
  EXPECT_EQ(0u, it->getCurrentIndex());
  EXPECT_STREQ("A1", it->getItem().getTitle());
  // The last index goes through the parent; stepping back still works.
  EXPECT_TRUE(it->moveToSibling(2));
  // Stepping back from A3 to A2 does not use the broken link, which leads forward from A1.
  EXPECT_TRUE(it->moveToSibling(1));
  EXPECT_STREQ("A2", it->getItem().getTitle());
}

TEST(NCXIteratorTavo8, MoveToSiblingFailingShortAnswersFalse) {
  // Top-level entries have no parent: moveToLastSibling steps one by one
  // and stops at the broken link before the last index.
  auto tree = sampleTree();
  Navigation n = navigation(tree, false);
  std::unique_ptr<VLX::Reader::INavigationIterator> it(n.control->createTocIterator());
  ASSERT_EQ(3u, it->getSiblingsCount());
  // The count was read while the links were whole. Node 5 is B, so the way from B to C is now cut.
  tree->brokenNext = {5};
  // The move gets from A to B and no further. It answers false but keeps the progress, leaving the
  // index at 1, and both moves back still succeed.
  EXPECT_FALSE(it->moveToSibling(2));
  EXPECT_EQ(1u, it->getCurrentIndex());
  EXPECT_TRUE(it->moveToSibling(1));
  EXPECT_TRUE(it->moveToSibling(0));
}

TEST(NavigationControlTavo8, TablesAndTheirIterators) {
  {  // Without a table of contents there is no control.
    ManagedPtr<FakeBookManager> manager(new FakeBookManager());
    manager->content = new FakeContentProvider();
    EXPECT_EQ(nullptr, NavigationControlTavo8::create(manager.get()));
    // A manager without any content provider has to be handled like one whose provider has no
    // table.
    manager->content = nullptr;
    EXPECT_EQ(nullptr, NavigationControlTavo8::create(manager.get()));
    // Secondary tables announced but not given: no control either.
    manager->content = new FakeContentProvider();
    manager->content->toc = new FakeToc(sampleTree());
    manager->content->secondaryFails = true;
    EXPECT_EQ(nullptr, NavigationControlTavo8::create(manager.get()));
  }
  {  // Without secondary tables.
    Navigation n = navigation(sampleTree(), false);
    EXPECT_EQ(0u, n.control->getSecondaryTableCount());
    for (unsigned i : {0u, 1u, 5u}) EXPECT_EQ(nullptr, n.control->createSecondaryTableIterator(i));
  }
  Navigation n = navigation(sampleTree(), true);
  ASSERT_EQ(2u, n.control->getSecondaryTableCount());
  std::unique_ptr<VLX::Reader::INavigationIterator> it(n.control->createSecondaryTableIterator(0));
  ASSERT_TRUE(it);
  EXPECT_STREQ("Figures", it->getItem().getTitle());
  // The root counts as the first and sole entry of its level. Neither the main table's top entries
  // nor the root of the second table are among its siblings, although they share one node list.
  EXPECT_EQ(0u, it->getCurrentIndex());
  EXPECT_EQ(1u, it->getSiblingsCount());
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_STREQ("F1", it->getItem().getTitle());
  EXPECT_EQ(2u, it->getSiblingsCount());
  // The count is 2, so this is the first index past the end.
  EXPECT_EQ(nullptr, n.control->createSecondaryTableIterator(2));
  // From a position: the entry that covers it; none outside 0..0xFFFFFFFE.
  std::unique_ptr<VLX::Reader::INavigationIterator> from(
      n.control->createTocIteratorFromPositionId(PositionUtils::createPosition(36)));
  ASSERT_TRUE(from);
  EXPECT_STREQ("A3a", from->getItem().getTitle());
  // Just above the range, just below it, and 2^32, which would turn into position 0 and find entry
  // A if it were cut to 32 bits.
  for (long long bad : {0xFFFFFFFFll, -1ll, 0x100000000ll})
    EXPECT_EQ(nullptr,
              n.control->createTocIteratorFromPositionId(PositionUtils::createPosition(bad)));
}

}  // namespace
