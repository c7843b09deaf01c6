// Stand-ins for the content SDK's objects that the version-8 binding
// reads: a forward-only word iterator over a fixed list of words, the
// book manager with its metadata and content providers, and tables of
// contents over a tree of nodes. They count or record their calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VLX/Reader/Position.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"

namespace fakes {

// Reads the position's payload as a 64-bit number, so that a test can compare positions as plain
// integers.
inline long long idOf(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

// One word of the fixed list. The iterator treats end as exclusive: a word with position 0 and end
// 5 holds positions 0 to 4.
struct FakeWordData {
  uint32_t position;
  uint32_t end;
  std::string text;
};

// Keeps its own copy of the data, so the text pointer from get() stays good for as long as the
// word lives, whatever happens to the iterator that made it.
class FakeWord : public Tavo8SDK::IWord {
 public:
  explicit FakeWord(const FakeWordData& data) : data_(data) {}
  const char* get() const override { return data_.text.c_str(); }
  uint32_t getPosition() const override { return data_.position; }
  uint32_t getEndPosition() const override { return data_.end; }
  bool hasLeadingSpace() const override { return false; }

 private:
  FakeWordData data_;
};

// gotoPosition stands on the word that holds the position, else the next
// one; it fails past the last word. failAfter makes the n-th following
// next() fail.
class FakeWordIterator : public Tavo8SDK::IWordIterator {
 public:
  explicit FakeWordIterator(std::vector<FakeWordData> words) : words_(std::move(words)) {}
  // Looks only at the place in the list and not at failNextAfter, so it can answer true just
  // before a next() that is set to fail.
  bool hasNext() override { return at_ < words_.size(); }
  // Hands out the word at the current place and moves one on. A failing call leaves both the place
  // and out as they were, but is still counted in nexts.
  int next(Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>& out) override {
    ++nexts;
    if (failNextAfter == 0) return Tavo8SDK::SDK_NO_MORE_WORDS;
    // Counts down to 0 and stays there: with failNextAfter at 2, two calls pass this check, and
    // the third and later ones fail. A negative value switches the countdown off.
    if (failNextAfter > 0) --failNextAfter;
    if (at_ >= words_.size()) return Tavo8SDK::SDK_NO_MORE_WORDS;
    out = new FakeWord(words_[at_++]);
    return 0;
  }
  int next(std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>>&, int) override { return 18; }
  // Searches from the start of the list each time, so jumps backwards work as well. With words 0-5
  // and 6-10, position 3 stands on the first word, position 5 on the second, and position 10 runs
  // off the end and fails.
  int gotoPosition(uint32_t position) override {
    ++gotos;
    at_ = 0;
    // The second condition matters for an empty word whose position and end are equal: a jump to
    // exactly that position stops there instead of skipping it.
    while (at_ < words_.size() && words_[at_].end <= position && words_[at_].position < position)
      ++at_;
    return at_ < words_.size() ? 0 : Tavo8SDK::SDK_NO_MORE_WORDS;
  }
  int getWordIteratorType() override { return 1; }

  int gotos = 0;
  int nexts = 0;
  // How many more next() calls may succeed; -1 means no limit.
  int failNextAfter = -1;

 private:
  std::vector<FakeWordData> words_;
  // Index of the word that the following next() returns; equal to the list's size once the words
  // are used up.
  size_t at_ = 0;
};

}  // namespace fakes

// ---- Providers -----------------------------------------------------------------

namespace fakes {

using Tavo8SDK::ManagedPtr;

// Owns its bytes and id, so the pointers it returns are good only while the resource itself is
// alive.
class FakeResource : public Tavo8SDK::IResource {
 public:
  FakeResource(std::string bytes, std::string id) : bytes_(std::move(bytes)), id_(std::move(id)) {}
  const unsigned char* getContent() const override {
    return reinterpret_cast<const unsigned char*>(bytes_.data());
  }
  // Taken from the string's size and not from a terminator, so content with zero bytes in it keeps
  // its full length.
  uint32_t getContentLength() const override { return static_cast<uint32_t>(bytes_.size()); }
  const char* getMimeType() const override { return nullptr; }
  const char* getResourceId() const override { return id_.c_str(); }

 private:
  std::string bytes_;
  std::string id_;
};

// A guide entry of which only the target is filled in; title and type answer null.
class FakeGuideItem : public Tavo8SDK::IGuideItem {
 public:
  explicit FakeGuideItem(std::string target) : target_(std::move(target)) {}
  const char* getTitle() const override { return nullptr; }
  const char* getType() const override { return nullptr; }
  const char* getResourceId() const override { return target_.c_str(); }

 private:
  std::string target_;
};

// The book record's values; numbers default to "absent".
struct BookValues {
  std::string title = "Title";
  std::string ctid = "CT";
  std::string guid = "Name:0000002A";
  std::vector<std::string> authors;
  uint32_t bookSize = 1000;
  uint32_t language = 9;
  uint32_t contentType = 2;
  // Bit set read by hasSpecialFeature: bit n answers for key n, so the value 5 turns on keys 0 and
  // 2.
  uint32_t features = 0;
  bool sample = false;
};

// Answers from a copy of the values made at construction. A test that changes the provider's book
// afterwards affects only records fetched later. Fields that BookValues lacks give fixed answers:
// an empty text, false, kAbsent or, for the start of reading, 0.
class FakeBookMetadata : public Tavo8SDK::IBookMetadata {
 public:
  explicit FakeBookMetadata(BookValues values) : v(std::move(values)) {}
  const char* getTitle() const override { return v.title.c_str(); }
  uint32_t getBookSize() const override { return v.bookSize; }
  // Appends to out without clearing it, so authors that the caller already has there stay in
  // front.
  void getAuthors(std::vector<std::string>& out) const override {
    out.insert(out.end(), v.authors.begin(), v.authors.end());
  }
  const char* getPublicationDate() const override { return ""; }
  const char* getRights() const override { return ""; }
  const char* getCTID() const override { return v.ctid.c_str(); }
  const char* getCdeKey() const override { return ""; }
  const char* getCdeType() const override { return ""; }
  const char* getPublisher() const override { return ""; }
  const char* getGUID() const override { return v.guid.c_str(); }
  const char* getBookDescription() const override { return ""; }
  bool isSample() const override { return v.sample; }
  uint32_t getClippingLimit() const override { return Tavo8SDK::kAbsent; }
  bool isPublisherLimit() const override { return false; }
  uint32_t getContentLanguage() const override { return v.language; }
  bool isTTSMetadataPresent() const override { return false; }
  bool isTTSAllowed() const override { return false; }
  const char* getWatermark() const override { return ""; }
  bool isTSC() const override { return false; }
  bool isLocationsMatch() const override { return false; }
  uint32_t getSampleStartLocation() const override { return Tavo8SDK::kAbsent; }
  uint32_t getSampleEndLocation() const override { return Tavo8SDK::kAbsent; }
  uint32_t getVersion() const override { return Tavo8SDK::kAbsent; }
  uint32_t getStartReadingLocation() const override { return 0; }
  uint32_t getCreatorSoftware() const override { return Tavo8SDK::kAbsent; }
  uint32_t getCreatorMajorVersion() const override { return Tavo8SDK::kAbsent; }
  uint32_t getCreatorMinorVersion() const override { return Tavo8SDK::kAbsent; }
  uint32_t getCreatorBuildNumber() const override { return Tavo8SDK::kAbsent; }
  uint32_t getContentType() const override { return v.contentType; }
  bool hasSpecialFeature(uint32_t key) const override {
    // The range check must come first, because shifting a 32-bit value by 32 or more is undefined
    // in C++. Larger keys simply answer false.
    return key < 32 && ((v.features >> key) & 1u) != 0;
  }

 private:
  BookValues v;
};

// EXTH texts by item number; a missing item answers 21. failAll makes
// every lookup fail; noBook refuses the book record.
class FakeMetadataProvider : public Tavo8SDK::IMetadataProvider {
 public:
  static constexpr int kMissing = 21;
  // Values for the lookups by number, kept as text; the numeric, list and resource getters derive
  // their answers from that text.
  std::map<uint32_t, std::string> items;
  // Values for the lookups by name, separate from items: an entry in one table is not found
  // through the other.
  std::map<std::string, std::string> named;
  BookValues book;
  bool noBook = false;
  bool failAll = false;
  bool hasToc = false;
  std::string cover;  // bytes of the cover image, none when empty
  // Counts requests for the book record and text lookups, failed ones included. The cover and
  // guide calls do not change it.
  int calls = 0;

  // Makes a new record on each call, from the values that book has at that moment.
  int getBookMetadata(ManagedPtr<Tavo8SDK::IBookMetadata>& out) override {
    ++calls;
    if (noBook || failAll) return kMissing;
    out = new FakeBookMetadata(book);
    return 0;
  }
  // The lookup beneath all the getters by number, which is why each of them raises calls by
  // exactly one and obeys failAll without testing it. On failure out keeps its old value.
  int getExtraHeaderValueAsString(std::string& out, uint32_t type) override {
    ++calls;
    auto found = items.find(type);
    if (failAll || found == items.end()) return kMissing;
    out = found->second;
    return 0;
  }
  int getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type) override {
    std::string text;
    if (getExtraHeaderValueAsString(text, type) != 0) return kMissing;
    // The item must start with a decimal number, since stoul throws on other text. That exception
    // would reach the caller instead of an error code.
    out = static_cast<uint32_t>(std::stoul(text));
    return 0;
  }
  int getExtraHeaderStringValueList(std::vector<std::string>& out, uint32_t type) override {
    std::string text;
    if (getExtraHeaderValueAsString(text, type) != 0) return kMissing;
    // Makes two values out of one item, so that a reader which takes only the first can be told
    // from one which takes the whole list: "Ann" gives "Ann" and "Ann2".
    out = {text, text + "2"};
    return 0;
  }
  int getExtraHeaderValueAsResource(ManagedPtr<Tavo8SDK::IResource>& out, uint32_t type) override {
    std::string text;
    if (getExtraHeaderValueAsString(text, type) != 0) return kMissing;
    // The item's text serves as the resource's bytes; the id is the same for each item.
    out = new FakeResource(text, "brevel:embed:0009");
    return 0;
  }
  int getExtraHeaderUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) override {
    uint32_t value = 0;
    if (getExtraHeaderValueAsUINT32(value, type) != 0) return kMissing;
    // Replaces the list by the value and its successor: an item "7" gives 7 and 8.
    out = {value, value + 1};
    return 0;
  }
  bool hasBigCoverArt() override { return !failAll && !cover.empty(); }
  int getBigCoverArt(ManagedPtr<Tavo8SDK::IResource>& out) override {
    // Uses the same test as hasBigCoverArt, so the two answers cannot disagree. An empty cover
    // counts as no cover.
    if (!hasBigCoverArt()) return 22;
    out = new FakeResource(cover, "brevel:embed:0001");
    return 0;
  }
  int getBigCoverArtResourceIdOnly(std::string&) override { return 18; }
  int getCoverArt(ManagedPtr<Tavo8SDK::IResource>&) override { return 18; }
  int getGuideItems(std::vector<ManagedPtr<Tavo8SDK::IGuideItem>>&) override { return 18; }
  int getGuideItem(ManagedPtr<Tavo8SDK::IGuideItem>& out, const char* type) override {
    // Knows the one type "toc", and that only while hasToc is set. The flag is tested before the
    // type is turned into a string.
    if (failAll || !hasToc || std::string(type) != "toc") return kMissing;
    out = new FakeGuideItem("brevel:pos:fid:0000:off:0000000000");
    return 0;
  }
  int getMetadataResource(ManagedPtr<Tavo8SDK::IResource>&, uint32_t&, uint32_t&) override {
    return 18;
  }
  // Forwards to the extra-header lookup, as the other metadata getters by number do: both families
  // read the same items and share the count in calls.
  int getMetadataValueAsString(std::string& out, uint32_t type) override {
    return getExtraHeaderValueAsString(out, type);
  }
  // The lookup by name on which the other getters by name rest, except the resource one. It has
  // the same rules as the one by number: the call is counted first, and out is untouched on
  // failure.
  int getMetadataValueAsString(std::string& out, const char* name) override {
    ++calls;
    auto found = named.find(name);
    if (failAll || found == named.end()) return kMissing;
    out = found->second;
    return 0;
  }
  int getMetadataValueAsUINT32(uint32_t& out, uint32_t type) override {
    return getExtraHeaderValueAsUINT32(out, type);
  }
  int getMetadataValueAsUINT32(uint32_t& out, const char* name) override {
    std::string text;
    if (getMetadataValueAsString(text, name) != 0) return kMissing;
    out = static_cast<uint32_t>(std::stoul(text));
    return 0;
  }
  int getMetadataStringValueList(std::vector<std::string>& out, uint32_t type) override {
    return getExtraHeaderStringValueList(out, type);
  }
  int getMetadataStringValueList(std::vector<std::string>& out, const char* name) override {
    std::string text;
    if (getMetadataValueAsString(text, name) != 0) return kMissing;
    // A list by name holds the single value, unlike the list by number, which adds a second one.
    out = {text};
    return 0;
  }
  int getMetadataUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) override {
    return getExtraHeaderUINT32ValueList(out, type);
  }
  int getMetadataUINT32ValueList(std::vector<uint32_t>& out, const char* name) override {
    uint32_t value = 0;
    if (getMetadataValueAsUINT32(value, name) != 0) return kMissing;
    out = {value};
    return 0;
  }
  int getMetadataValueAsResource(ManagedPtr<Tavo8SDK::IResource>& out, uint32_t type) override {
    return getExtraHeaderValueAsResource(out, type);
  }
  int getMetadataValueAsResource(ManagedPtr<Tavo8SDK::IResource>&, const char*) override {
    return 18;
  }
};

// A container that is nothing but its id; the fidelity text is the same for all of them.
class FakeContainer : public Tavo8SDK::IResourceContainer {
 public:
  explicit FakeContainer(uint32_t id) : id_(id) {}
  uint32_t getResourceContainerId() override { return id_; }
  const char* getResourceContainerFidelity() override { return "600x800"; }

 private:
  uint32_t id_;
};

// Resources of the book and of containers by id ("" stands for the book),
// and a table of contents; every call is recorded.
class FakeContentProvider : public Tavo8SDK::IContentProvider {
 public:
  // Keyed by container id and resource id together, so the same resource id can have different
  // bytes in two containers.
  std::map<std::pair<uint32_t, std::string>, std::string> containerResources;
  std::map<std::string, std::string> bookResources;
  ManagedPtr<Tavo8SDK::ITableOfContents> toc;
  ManagedPtr<Tavo8SDK::ISecondaryTOCProvider> secondary;
  // Makes the secondary tables look available although there is no provider, so that fetching it
  // fails. It has an effect only while secondary is null.
  bool secondaryFails = false;
  // Resource requests in the order they came, as "book <id>" or "container <number> <id>". A test
  // can read from it which places were tried, and in what order.
  std::vector<std::string> log;

  int getFragment(ManagedPtr<Tavo8SDK::IFragment>&, uint32_t) override { return 18; }
  int getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>&, uint32_t) override { return 18; }
  int getResource(ManagedPtr<Tavo8SDK::IResource>& out, const char* id) override {
    // Written before the lookup, so that a request which finds nothing shows up in the log too.
    log.push_back(std::string("book ") + id);
    auto found = bookResources.find(id);
    if (found == bookResources.end()) return 27;
    out = new FakeResource(found->second, id);
    return 0;
  }
  LinkType getLinkType(const char*) override { return LINK_TYPE_UNKNOWN; }
  int getPositionForLink(uint32_t&, const char*) override { return 18; }
  int getFragmentForLink(ManagedPtr<Tavo8SDK::IFragment>&, const char*) override { return 18; }
  int getWordIterator(ManagedPtr<Tavo8SDK::IWordIterator>&, uint32_t, bool) override { return 18; }
  bool isTableOfContentsAvailable() override { return toc != nullptr; }
  // Hands out the same table object on each call, so what a test reads from its own FakeToc shows
  // the calls made through out.
  int getTableOfContents(ManagedPtr<Tavo8SDK::ITableOfContents>& out) override {
    if (toc == nullptr) return 34;
    out = toc;
    return 0;
  }
  // Can answer true while getSecondaryTOCProvider fails with 68; that is the case secondaryFails
  // sets up.
  bool isSecondaryTableOfContentsAvailable() override {
    return secondary != nullptr || secondaryFails;
  }
  int getSecondaryTOCProvider(ManagedPtr<Tavo8SDK::ISecondaryTOCProvider>& out) override {
    if (secondary == nullptr) return 68;
    out = secondary;
    return 0;
  }
  int extractContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int extractWords(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int extractExactContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int getContainerResourceList(uint32_t, std::vector<std::string>&) override { return 18; }
  int getResourceFromContainer(ManagedPtr<Tavo8SDK::IResource>& out, const char* id,
                               uint32_t container) override {
    log.push_back("container " + std::to_string(container) + " " + id);
    // The container id and the resource id must both match exactly. A miss does not fall back to
    // bookResources; trying another place is left to the caller.
    auto found = containerResources.find({container, id});
    if (found == containerResources.end()) return 27;
    out = new FakeResource(found->second, id);
    return 0;
  }
};

// Entry point of the fakes. The content and metadata pointers may be left null, and their getters
// then answer 2. They have the fakes' own types, so that a test can fill them and read their
// records.
class FakeBookManager : public Tavo8SDK::IBookManager {
 public:
  std::vector<uint32_t> containers;
  ManagedPtr<FakeContentProvider> content;
  ManagedPtr<FakeMetadataProvider> metadata;
  std::map<uint32_t, uint32_t> locations;  // position -> location
  int locationCalls = 0;
  int metadataCalls = 0;
  // Counts the question whether there are containers and the request for their list together:
  // asking first and then fetching makes 2.
  int containerCalls = 0;

  int getContentProvider(ManagedPtr<Tavo8SDK::IContentProvider>& out) override {
    if (content == nullptr) return 2;
    // Passes on the very object that the test holds, so calls made through out appear in the
    // test's log.
    out = content.get();
    return 0;
  }
  // Knows only the positions entered in locations, with no rounding to a neighbour: with an entry
  // for 100, position 101 answers 51 and leaves location alone.
  int getUserLocationForPosition(uint32_t& location, uint32_t position) override {
    ++locationCalls;
    auto found = locations.find(position);
    if (found == locations.end()) return 51;
    location = found->second;
    return 0;
  }
  int getPositionForUserLocation(uint32_t&, uint32_t) override { return 18; }
  int getMetadataProvider(ManagedPtr<Tavo8SDK::IMetadataProvider>& out) override {
    ++metadataCalls;
    if (metadata == nullptr) return 2;
    out = metadata.get();
    return 0;
  }
  bool bookContainsResourceContainers() override {
    ++containerCalls;
    return !containers.empty();
  }
  int getResourceContainersInfo(
      std::vector<ManagedPtr<Tavo8SDK::IResourceContainer>>& out) override {
    ++containerCalls;
    if (containers.empty()) return 84;
    // Appends in the order of the ids, so a test decides through containers which one the reader
    // meets first.
    for (uint32_t id : containers) out.push_back(new FakeContainer(id));
    return 0;
  }
  int attachResourceContainer(const unsigned char*,
                              ManagedPtr<Tavo8SDK::IResourceContainer>&) override {
    return 18;
  }
};

}  // namespace fakes

// ---- Tables of contents ---------------------------------------------------------

namespace fakes {

// A node is identified by its index in TocTree::nodes, and parent is such an index. The order in
// the vector has meaning: it is the order of siblings and decides searches by position.
struct TocNode {
  uint32_t level;
  uint32_t position;
  std::string label;
  int parent;  // -1 at the top
  // The texts that getStringsByTagName returns for the tag "author".
  std::vector<std::string> tagged;
};

// The tree of nodes; relatives answer the SDK's codes when missing.
// brokenNext names the entries whose getNextEntry fails.
struct TocTree {
  std::vector<TocNode> nodes;
  std::vector<int> brokenNext;
};

// A light handle made of the shared tree and a node's index. Each step to a relative creates a new
// handle, so two entries for one node are different objects and must be compared by their values.
// The shared pointer keeps the tree alive as long as an entry exists.
class FakeEntry : public Tavo8SDK::ITableOfContentsEntry {
 public:
  FakeEntry(std::shared_ptr<TocTree> tree, int self) : tree_(std::move(tree)), self_(self) {}
  uint32_t getLevel() const override { return node().level; }
  uint32_t getLength() const override { return 1; }
  uint32_t getPosition() const override { return node().position; }
  // Nodes with an odd index have a class and those with an even index answer null, so a tree of
  // two nodes covers both cases.
  const char* getNodeClass() const override { return self_ % 2 ? "odd" : nullptr; }
  const char* getLabel() const override { return node().label.c_str(); }
  // The first child is the one with the lowest index. A leaf answers 37 here and 38 in
  // getLastChild, so the two failures can be told apart.
  int getFirstChild(ManagedPtr<ITableOfContentsEntry>& out) override {
    const std::vector<int> c = children();
    if (c.empty()) return 37;
    out = new FakeEntry(tree_, c.front());
    return 0;
  }
  int getLastChild(ManagedPtr<ITableOfContentsEntry>& out) override {
    const std::vector<int> c = children();
    if (c.empty()) return 38;
    out = new FakeEntry(tree_, c.back());
    return 0;
  }
  // Having no children is a success that adds nothing, unlike in getFirstChild and getLastChild.
  // Found children are appended to what out already holds.
  int getChildren(std::vector<ManagedPtr<ITableOfContentsEntry>>& out) override {
    for (int c : children()) out.push_back(new FakeEntry(tree_, c));
    return 0;
  }
  int getParent(ManagedPtr<ITableOfContentsEntry>& out) override {
    if (node().parent < 0) return 36;
    out = new FakeEntry(tree_, node().parent);
    return 0;
  }
  int getNextEntry(ManagedPtr<ITableOfContentsEntry>& out) override {
    // A listed entry gives the same code as a last sibling, even if a sibling follows. Going
    // backwards is not affected by the list.
    for (int b : tree_->brokenNext)
      if (b == self_) return 45;
    return sibling(out, +1, 45);
  }
  int getPreviousEntry(ManagedPtr<ITableOfContentsEntry>& out) override {
    return sibling(out, -1, 46);
  }
  int getImageResourcesByTagName(std::vector<ManagedPtr<Tavo8SDK::IResource>>&,
                                 const char*) override {
    return 18;
  }
  int getStringsByTagName(std::vector<std::string>& out, const char* name) override {
    // Clears first, so that an unknown tag yields an empty list with success and not the caller's
    // old contents.
    out.clear();
    if (std::string(name) != "author") return 0;
    out = node().tagged;
    return 0;
  }
  int getStringMetadataList(std::vector<std::string>&, std::vector<std::string>&) override {
    return 18;
  }
  int getImageMetadataList(std::vector<std::string>&,
                           std::vector<ManagedPtr<Tavo8SDK::IResource>>&) override {
    return 18;
  }

 private:
  // The index is not checked, so an entry must be made with a valid one.
  const TocNode& node() const { return tree_->nodes[static_cast<size_t>(self_)]; }
  // Scans the whole tree for nodes that name this one as parent. Children therefore need not lie
  // next to each other; they come out in index order.
  std::vector<int> children() const {
    std::vector<int> out;
    for (size_t i = 0; i < tree_->nodes.size(); ++i)
      if (tree_->nodes[i].parent == self_) out.push_back(static_cast<int>(i));
    return out;
  }
  // Walks the vector in the direction of step and passes over nodes with another parent. With
  // parents -1, 0, -1, the node after node 0 is node 2, since node 1 is a child. Top nodes share
  // the parent -1 and so count as siblings.
  int sibling(ManagedPtr<ITableOfContentsEntry>& out, int step, int missing) {
    const int parent = node().parent;
    for (int i = self_ + step; i >= 0 && i < static_cast<int>(tree_->nodes.size()); i += step)
      if (tree_->nodes[static_cast<size_t>(i)].parent == parent) {
        out = new FakeEntry(tree_, i);
        return 0;
      }
    return missing;
  }

  std::shared_ptr<TocTree> tree_;
  int self_;
};

class FakeToc : public Tavo8SDK::ITableOfContents {
 public:
  explicit FakeToc(std::shared_ptr<TocTree> tree) : tree_(std::move(tree)) {}
  // Takes the last node in vector order that starts at or before the position, so the nodes should
  // be listed by rising position. With starts 0, 100 and 200, position 150 finds the second. If a
  // parent and its first child start together, the child, listed later, wins.
  int getEntryFromPosition(ManagedPtr<Tavo8SDK::ITableOfContentsEntry>& out,
                           uint32_t position) override {
    // Recorded before the search, so a test sees the requested position even when no entry is
    // found.
    lastPosition = position;
    int found = -1;
    for (size_t i = 0; i < tree_->nodes.size(); ++i)
      if (tree_->nodes[i].position <= position) found = static_cast<int>(i);
    if (found < 0) return 35;
    out = new FakeEntry(tree_, found);
    return 0;
  }
  // The first section is node 0, whatever its level or position.
  int getEntryForFirstSection(ManagedPtr<Tavo8SDK::ITableOfContentsEntry>& out) override {
    if (tree_->nodes.empty()) return 35;
    out = new FakeEntry(tree_, 0);
    return 0;
  }
  // The position last asked for; 0 also stands here before the first request.
  uint32_t lastPosition = 0;

 private:
  std::shared_ptr<TocTree> tree_;
};

// Secondary table n is the subtree under node roots[n].
class FakeSecondaryTable : public Tavo8SDK::ISecondaryTableOfContents {
 public:
  FakeSecondaryTable(std::shared_ptr<TocTree> tree, int root)
      : tree_(std::move(tree)), root_(root) {}
  int getFirstEntry(ManagedPtr<Tavo8SDK::ITableOfContentsEntry>& out) override {
    ManagedPtr<Tavo8SDK::ITableOfContentsEntry> root(new FakeEntry(tree_, root_));
    // The entry for the root is only a stepping stone and goes away on return. The child in out
    // has its own share of the tree. A root without children answers 37.
    return root->getFirstChild(out);
  }
  const char* getLabel() const override { return nullptr; }
  const char* getClass() const override { return nullptr; }

 private:
  std::shared_ptr<TocTree> tree_;
  int root_;
};

// Offers one secondary table per root, all over one shared tree. An empty list of roots gives the
// count 0 with success.
class FakeSecondaryProvider : public Tavo8SDK::ISecondaryTOCProvider {
 public:
  FakeSecondaryProvider(std::shared_ptr<TocTree> tree, std::vector<int> roots)
      : tree_(std::move(tree)), roots_(std::move(roots)) {}
  int getSecondaryTOCCount(uint32_t& count) override {
    count = static_cast<uint32_t>(roots_.size());
    return 0;
  }
  int getSecondaryTOCByIndex(ManagedPtr<Tavo8SDK::ISecondaryTableOfContents>& out,
                             uint32_t n) override {
    // Valid indexes run from 0 to the count less one; others answer 15 and leave out unchanged.
    if (n >= roots_.size()) return 15;
    out = new FakeSecondaryTable(tree_, roots_[n]);
    return 0;
  }

 private:
  std::shared_ptr<TocTree> tree_;
  std::vector<int> roots_;
};

}  // namespace fakes
