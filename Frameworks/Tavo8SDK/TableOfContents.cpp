// The table of contents, its entries and the secondary tables of contents.
#include "tavo8sdk/TableOfContents.h"

#include <new>

#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

// Lets callers walk a book's table of contents entry by entry, and reach the secondary tables
// stored beside it. TableOfContents and SecondaryTableOfContents produce a starting entry; from
// there each entry uses its own storage pointer and the index states in its data to load parents,
// children and neighbours on demand. SecondaryTOCProvider turns a number from 0 to count - 1 into
// a storage node and builds the table for it. Entry factories fill out before reading data, so the
// public methods load into a local pointer and pass it on only after SDK_OK.
ITableOfContentsEntry::~ITableOfContentsEntry() = default;
ITableOfContents::~ITableOfContents() = default;
ISecondaryTableOfContents::~ISecondaryTableOfContents() = default;
ISecondaryTOCProvider::~ISecondaryTOCProvider() = default;

namespace {

// Result codes that relative() returns when an entry has no such neighbour. Each direction has its
// own code, so a caller can tell which step was not possible.
constexpr int kNoParent = 36;
constexpr int kNoFirstChild = 37;
constexpr int kNoLastChild = 38;
constexpr int kNoNextEntry = 45;
constexpr int kNoPreviousEntry = 46;
// Shares its value with SDK_TAG_UNREADABLE, so the code alone does not tell a bad table number
// from that error.
constexpr uint32_t kBadSecondaryIndex = SDK_TAG_UNREADABLE;

// Copies by byte count and not up to the first zero byte, so zero bytes inside the text are kept.
std::string text_of(const UTF8EncodedString& text) {
  return std::string(reinterpret_cast<const char*>(text.to_bytes()), text.nb_bytes());
}

}  // namespace

// ---- TableOfContentsEntry -------------------------------------------------

const char* const TableOfContentsEntry::loggerName = "Tavo8SDK::TableOfContentsEntry";
ILogger* TableOfContentsEntry::logger = nullptr;

TableOfContentsEntry::TableOfContentsEntry(ManagedPtr<IBookStorage> storage) : storage_(storage) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "TableOfContentsEntry",
            "Created table of contents entry instance");
}

// Common first step of the three entry factories. The entry keeps the storage pointer, because it
// later loads its relatives, strings and images through it.
TableOfContentsEntry* TableOfContentsEntry::create(ManagedPtr<TableOfContentsEntry>& out,
                                                   ManagedPtr<IBookStorage>& storage,
                                                   const char* function) {
  TableOfContentsEntry* made = new (std::nothrow) TableOfContentsEntry(storage);
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, function,
              "Failed to create instance of table of contents entry");
    return nullptr;
  }
  // The object is in out before any data is read, so a factory that fails later leaves an entry
  // without valid data there.
  out = made;
  return made;
}

// Loads the entry that an index state points to. This is the form used for moving between entries,
// since the links in data_ are index states.
int TableOfContentsEntry::getInstance(ManagedPtr<TableOfContentsEntry>& out,
                                      ManagedPtr<IBookStorage> storage, IndexState state) {
  TableOfContentsEntry* made = create(out, storage, "getInstance");
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  return storage->getTableOfContentsEntryData(made->data_, state);
}

// Loads by row number, which is how a secondary table records its first entry.
int TableOfContentsEntry::getInstanceByIndex(ManagedPtr<TableOfContentsEntry>& out,
                                             ManagedPtr<IBookStorage> storage, uint32_t row) {
  TableOfContentsEntry* made = create(out, storage, "getInstanceByIndex");
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  return storage->getTableOfContentsEntryDataByIndex(made->data_, row);
}

int TableOfContentsEntry::getInstanceByPosition(ManagedPtr<TableOfContentsEntry>& out,
                                                ManagedPtr<IBookStorage> storage,
                                                uint32_t position) {
  TableOfContentsEntry* made = create(out, storage, "getInstanceByPosition");
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  // The overload is picked by argument type: a uint32_t is taken as a position, an IndexState as a
  // link. Row numbers are also uint32_t, hence the separately named storage call in
  // getInstanceByIndex.
  return storage->getTableOfContentsEntryData(made->data_, position);
}

uint32_t TableOfContentsEntry::getLevel() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLevel", "Returning entry level " << data_.level);
  return data_.level;
}

uint32_t TableOfContentsEntry::getLength() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLength", "Returning entry length " << data_.length);
  return data_.length;
}

uint32_t TableOfContentsEntry::getPosition() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getPosition", "Returning entry position " << data_.position);
  return data_.position;
}

// An empty class comes back as null, not as "", and getLabel does the same for an empty label.
const char* TableOfContentsEntry::getNodeClass() const {
  if (data_.nodeClass.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getNodeClass", "Returning entry class as NULL");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getNodeClass", "Returning entry class " << data_.nodeClass);
  return data_.nodeClass.to_char();
}

const char* TableOfContentsEntry::getLabel() const {
  if (data_.label.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getLabel", "Returning entry label as NULL");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLabel", "Returning entry label " << data_.label);
  return data_.label.to_char();
}

// Does the work for the five single-step moves. An empty state returns the code in missing without
// asking storage; otherwise the target entry is loaded. In both cases out changes only on success.
int TableOfContentsEntry::relative(ManagedPtr<ITableOfContentsEntry>& out, const IndexState& state,
                                   int missing, const char* function, const char* notFound,
                                   LoggingLevel level, const char* invoked) {
  // For an entry without children, getFirstChild ends here with 37 and leaves out as it was.
  if (state.is_none()) {
    TAVO8_LOG(logger, level, function, notFound);
    return missing;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, function, invoked);
  ManagedPtr<TableOfContentsEntry> made;
  const int result = getInstance(made, storage_, state);
  // The local pointer ends with this call, so out takes its own hold on the object. Loading
  // straight into out would expose a half-made entry after an error.
  if (result == SDK_OK) out = made.get();
  return result;
}

// A missing first or last child is logged as an error, while a missing parent or neighbour is only
// a debug message. Callers that merely want to test for children get a quiet answer from
// getChildren.
int TableOfContentsEntry::getFirstChild(ManagedPtr<ITableOfContentsEntry>& out) {
  return relative(out, data_.firstChild, kNoFirstChild, "getFirstChild",
                  "Failed to fetch the first child", LEVEL_ERROR, "get first child invoked");
}

int TableOfContentsEntry::getLastChild(ManagedPtr<ITableOfContentsEntry>& out) {
  return relative(out, data_.lastChild, kNoLastChild, "getLastChild",
                  "Failed to fetch the last child", LEVEL_ERROR, "get last child invoked");
}

int TableOfContentsEntry::getParent(ManagedPtr<ITableOfContentsEntry>& out) {
  return relative(out, data_.parent, kNoParent, "getParent", "TOC parent entry not found",
                  LEVEL_DEBUG, "get parent entry invoked");
}

int TableOfContentsEntry::getNextEntry(ManagedPtr<ITableOfContentsEntry>& out) {
  return relative(out, data_.next, kNoNextEntry, "getNextEntry", "TOC next entry not found",
                  LEVEL_DEBUG, "get next entry invoked");
}

int TableOfContentsEntry::getPreviousEntry(ManagedPtr<ITableOfContentsEntry>& out) {
  return relative(out, data_.previous, kNoPreviousEntry, "getPreviousEntry",
                  "TOC previous entry not found", LEVEL_DEBUG, "get previous entry invoked");
}

// Appends to out without clearing it, unlike the list methods below, so pass an empty vector to
// get just this entry's children. After a read error the children found so far stay in it.
int TableOfContentsEntry::getChildren(std::vector<ManagedPtr<ITableOfContentsEntry>>& out) {
  // Having no children is a success here, whereas getFirstChild returns kNoFirstChild for the same
  // entry.
  if (data_.firstChild.is_none()) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getChildren",
              "Did not find the first child, returning success happily");
    return SDK_OK;
  }
  ManagedPtr<TableOfContentsEntry> child;
  int result = getInstance(child, storage_, data_.firstChild);
  if (result != SDK_OK) return result;
  // The first child is accepted on the strength of the firstChild link alone; the parent test
  // applies from the second one on.
  out.push_back(child.get());
  // The walk ends at the first neighbour under another parent; a child
  // that names itself (or this entry) as its next entry ends it too.
  for (;;) {
    const IndexState next = child->data_.next;
    if (next.is_none() || next == child->data_.self || next == data_.self) break;
    // A new pointer for each round, so that loading the next entry does not touch the child still
    // in use.
    ManagedPtr<TableOfContentsEntry> made;
    result = getInstance(made, storage_, next);
    if (result != SDK_OK) return result;
    // The neighbour must be loaded before its parent is known, so one entry beyond the last child
    // may be read. With children A and B followed by C under another parent, C is read and
    // dropped, and out gains two entries.
    if (!(made->data_.parent == data_.self)) break;
    out.push_back(made.get());
    child = made;
  }
  // The logged number is the size of the whole vector, including anything the caller had in it
  // before.
  TAVO8_LOG(
      logger, LEVEL_DEBUG, "getChildren",
      "Returning TOC child entry list with " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

// Collects the strings stored under a tag for this entry, which storage finds by the entry's own
// index state. It needs an entry that was loaded with SDK_OK, since storage_ is used without a
// null test.
int TableOfContentsEntry::getStringsByTagName(std::vector<std::string>& out, const char* name) {
  // Clearing comes before the null test, so a null name also leaves an empty list.
  out.clear();
  if (!name) return SDK_NULL_ARGUMENT;
  CombStorage<UTF8EncodedString> values;
  UTF8EncodedString tag(name, String::ENC_UTF8);
  const int result = storage_->getStringsByTagName(values, tag, data_.self);
  if (result == SDK_OK)
    for (uint32_t i = 0; i < values.get_count(); ++i) out.push_back(text_of(values[i]));
  return result;
}

// Storage returns only names for the tag; each one is then loaded as a full Resource with content
// and MIME type.
int TableOfContentsEntry::getImageResourcesByTagName(std::vector<ManagedPtr<IResource>>& out,
                                                     const char* name) {
  out.clear();
  if (!name) return SDK_NULL_ARGUMENT;
  CombStorage<UTF8EncodedString> uris;
  UTF8EncodedString tag(name, String::ENC_UTF8);
  const int result = storage_->getImageResourcesByTagName(uris, tag, data_.self);
  if (result != SDK_OK) return result;
  for (uint32_t i = 0; i < uris.get_count(); ++i) {
    ManagedPtr<Resource> resource;
    const int made = Resource::getInstance(resource, storage_, uris[i].to_char());
    // The first image that fails ends the call. If the third of five fails, out keeps the first
    // two and the caller gets the third one's error code.
    if (made != SDK_OK) return made;
    out.push_back(resource.get());
  }
  return SDK_OK;
}

// Fills two parallel lists: names[i] belongs to values[i].
int TableOfContentsEntry::getStringMetadataList(std::vector<std::string>& names,
                                                std::vector<std::string>& values) {
  names.clear();
  values.clear();
  CombStorage<UTF8EncodedString> found_names;
  CombStorage<UTF8EncodedString> found_values;
  const int result = storage_->getStringMetadataList(found_names, found_values, data_.self);
  if (result != SDK_OK) return result;
  // Stops at the shorter list, so three names with two values give two pairs and no index runs
  // past the end.
  for (uint32_t i = 0; i < found_names.get_count() && i < found_values.get_count(); ++i) {
    names.push_back(text_of(found_names[i]));
    values.push_back(text_of(found_values[i]));
  }
  return SDK_OK;
}

int TableOfContentsEntry::getImageMetadataList(std::vector<std::string>& names,
                                               std::vector<ManagedPtr<IResource>>& values) {
  names.clear();
  values.clear();
  CombStorage<UTF8EncodedString> found_names;
  CombStorage<UTF8EncodedString> uris;
  const int result = storage_->getImageMetadataList(found_names, uris, data_.self);
  if (result != SDK_OK) return result;
  for (uint32_t i = 0; i < found_names.get_count() && i < uris.get_count(); ++i) {
    ManagedPtr<Resource> resource;
    const int made = Resource::getInstance(resource, storage_, uris[i].to_char());
    if (made != SDK_OK) return made;
    // The name is added only after its image has loaded, so both lists keep the same length even
    // when a later image fails.
    names.push_back(text_of(found_names[i]));
    values.push_back(resource.get());
  }
  return SDK_OK;
}

// ---- TableOfContents -------------------------------------------------------

const char* const TableOfContents::loggerName = "Tavo8SDK::TableOfContents";
ILogger* TableOfContents::logger = nullptr;

TableOfContents::TableOfContents(ManagedPtr<IBookStorage> storage) : storage_(storage) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "TableOfContents", "Created table of contents instance");
}

// A null storage is accepted here and shows up later: the entry factories return SDK_NULL_ARGUMENT
// when an entry is requested.
int TableOfContents::getInstance(ManagedPtr<TableOfContents>& out,
                                 ManagedPtr<IBookStorage> storage) {
  TableOfContents* made = new (std::nothrow) TableOfContents(storage);
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to create instance of Table of contents");
    // Here out is reset on failure, while the other factories leave its earlier value in place
    // when the allocation fails.
    out = nullptr;
    return SDK_NO_MEMORY;
  }
  out = made;
  return SDK_OK;
}

// The position goes to storage as it is, and storage decides which entry belongs to it and what an
// unknown position returns.
int TableOfContents::getEntryFromPosition(ManagedPtr<ITableOfContentsEntry>& out,
                                          uint32_t position) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getEntryFromPosition",
            "Creating entry from position " << position);
  ManagedPtr<TableOfContentsEntry> made;
  const int result = TableOfContentsEntry::getInstanceByPosition(made, storage_, position);
  if (result == SDK_OK) out = made.get();
  return result;
}

int TableOfContents::getEntryForFirstSection(ManagedPtr<ITableOfContentsEntry>& out) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getEntryForFirstSection", "Creating entry for first section");
  // The starting point is fixed at record 1, entry 0, and is loaded through the index state form,
  // so no position is needed.
  IndexState first;
  first.record = 1;
  first.entry = 0;
  ManagedPtr<TableOfContentsEntry> made;
  const int result = TableOfContentsEntry::getInstance(made, storage_, first);
  if (result == SDK_OK) out = made.get();
  return result;
}

// ---- SecondaryTableOfContents ------------------------------------------------

const char* const SecondaryTableOfContents::loggerName = "Tavo8SDK::SecondaryTableOfContents";
ILogger* SecondaryTableOfContents::logger = nullptr;

SecondaryTableOfContents::SecondaryTableOfContents(ManagedPtr<IBookStorage> storage)
    : storage_(storage) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "SecondaryTableOfContents",
            "Created secondary table of contents instance");
}

// Reads the first entry's row, the label and the class of one node, in that order. The first
// failing read ends the call with its code, and the later fields are then not filled.
int SecondaryTableOfContents::getInstance(ManagedPtr<SecondaryTableOfContents>& out,
                                          ManagedPtr<IBookStorage> storage, uint32_t node) {
  SecondaryTableOfContents* made = new (std::nothrow) SecondaryTableOfContents(storage);
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to create instance of Secondary Table of contents");
    return SDK_NO_MEMORY;
  }
  out = made;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  int result = storage->getFirstChildNodeIndex(made->firstEntryIndex_, node);
  if (result != SDK_OK) return result;
  if ((result = storage->getSecondaryTOCLabel(made->label_, node)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to instantiate label of Secondary Table of contents");
    return result;
  }
  if ((result = storage->getSecondaryTOCClass(made->class_, node)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to instantiate class of Secondary Table of contents");
    return result;
  }
  return SDK_OK;
}

// The result is an ordinary entry, loaded anew on each call, so the rest of the table is reached
// with getNextEntry and the other moves.
int SecondaryTableOfContents::getFirstEntry(ManagedPtr<ITableOfContentsEntry>& out) {
  ManagedPtr<TableOfContentsEntry> made;
  const int result = TableOfContentsEntry::getInstanceByIndex(made, storage_, firstEntryIndex_);
  if (result == SDK_OK) out = made.get();
  return result;
}

// Null stands for an empty label, and getClass follows the same rule.
const char* SecondaryTableOfContents::getLabel() const {
  return label_.nb_bytes() == 0 ? nullptr : label_.to_char();
}

const char* SecondaryTableOfContents::getClass() const {
  return class_.nb_bytes() == 0 ? nullptr : class_.to_char();
}

// ---- SecondaryTOCProvider -----------------------------------------------------

const char* const SecondaryTOCProvider::loggerName = "Tavo8SDK::SecondaryTOCProvider";
ILogger* SecondaryTOCProvider::logger = nullptr;

SecondaryTOCProvider::SecondaryTOCProvider(ManagedPtr<IBookStorage> storage) : storage_(storage) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "SecondaryTOCProvider",
            "Created secondary table of contents provider instance");
}

int SecondaryTOCProvider::getInstance(ManagedPtr<SecondaryTOCProvider>& out,
                                      ManagedPtr<IBookStorage> storage) {
  SecondaryTOCProvider* made = new (std::nothrow) SecondaryTOCProvider(storage);
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to create instance of Secondary Table of contents");
    return SDK_NO_MEMORY;
  }
  out = made;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  // Start index and count are read once and kept, so later calls do not ask storage for them
  // again. If this read fails, the count is not read at all.
  const int result = storage->getSecondaryTOCStartIndex(made->startIndex_);
  if (result != SDK_OK) return result;
  return storage->getSecondaryTableOfContentsCount(made->count_);
}

// Hands out the stored count and cannot fail; the return code is there only for the interface.
int SecondaryTOCProvider::getSecondaryTOCCount(uint32_t& count) {
  count = count_;
  return SDK_OK;
}

int SecondaryTOCProvider::getSecondaryTOCByIndex(ManagedPtr<ISecondaryTableOfContents>& out,
                                                 uint32_t n) {
  // Valid numbers run from 0 to count_ - 1, so a book without secondary tables refuses every n,
  // including 0.
  if (n >= count_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSecondaryTOCByIndex",
              "The Secondary TOC Index passed is invalid");
    return kBadSecondaryIndex;
  }
  ManagedPtr<SecondaryTableOfContents> made;
  // Secondary tables sit at consecutive nodes. With a start index of 5 and a count of 3, n = 2
  // opens node 7, and n = 3 was already turned away above.
  const int result = SecondaryTableOfContents::getInstance(made, storage_, startIndex_ + n);
  if (result == SDK_OK) out = made.get();
  return result;
}

}  // namespace Tavo8SDK
