// TavoFile: the table-of-contents and naming indexes, tagged values, named
// columns and the secondary tables of contents.
//
// Table-of-contents index entries (key: the entry's id text):
//   tag 1  position of the target    tag 2  its length
//   tag 3  label (pool offset)       tag 4  level
//   tag 5  class (pool offset; optional)
//   tag 21 parent, 22 first child, 23 last child (absolute entry numbers)
//   named columns: tags that the naming index names
// Naming index entries (key: the column name):
//   tag 11 groups of three: column type (0 strings, 5 images), index record
//          counted from the column base (record-0 offset 80), tag number
#include <new>

#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kStringColumn = 0;
constexpr uint32_t kImageColumn = 5;
constexpr uint8_t kTagPosition = 1;
constexpr uint8_t kTagLength = 2;
constexpr uint8_t kTagLabel = 3;
constexpr uint8_t kTagLevel = 4;
constexpr uint8_t kTagClass = 5;
constexpr uint8_t kTagColumns = 11;
constexpr uint8_t kTagParent = 21;
constexpr uint8_t kTagFirstChild = 22;
constexpr uint8_t kTagLastChild = 23;

// Groups of a tag with per values each on the selected entry; 0 when the
// tag is absent or its groups have another width.
uint32_t groups(IndexEntryControl& control, uint8_t tag, uint32_t per) {
  uint32_t length = 0;
  uint32_t width = 0;
  if (control.get_tagged_subgroup(tag, length, width).failed() || width != per || length == 0)
    return 0;
  return control.get_current_subgroup_nb_elem(length, width);
}

StrDescriptor text_key(const char* text) {
  StrDescriptor key;
  uint32_t n = 0;
  while (text[n]) ++n;
  (void)key.attach(reinterpret_cast<const unsigned char*>(text), n);
  return key;
}

// An index of the book at record, opened with a control over its entries;
// false when it does not open (the pointers then stay empty).
bool open_index(MappedMMPDBFile* database, uint16_t record, FOwned<Index>& index,
                FOwned<IndexEntryControl>& control) {
  FOwned<Index> made = f_make<Index>();
  if (!made || made->open(database, record).failed()) return false;
  FOwned<IndexEntryControl> reader = f_make<IndexEntryControl>(*made);
  if (!reader || !reader->is_valid()) return false;
  index = std::move(made);
  control = std::move(reader);
  return true;
}

}  // namespace

// ---- Opening ----------------------------------------------------------------

int TavoFile::initTableOfContentsIndex() {
  if (!isTableOfContentsPresent()) {
    TAVO8_LOG(logger, LEVEL_INFO, "initTableOfContentsIndex",
              "Table of contents not available in TAVO file");
    return 34;
  }
  const uint16_t record = getTOCRecordIndex();
  if (!open_index(database_.get(), record, tocIndex_, tocControl_)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initTableOfContentsIndex",
              "Failed loading TOC from record " << static_cast<uint32_t>(record));
    return 35;
  }
  return SDK_OK;
}

int TavoFile::initNamingIndex() {
  const uint16_t record = getHeaderRecordNumber(kNamingIndex);
  if (record == 0xFFFF) {
    TAVO8_LOG(logger, LEVEL_INFO, "initNamingIndex", "Naming index not available");
    return 34;
  }
  if (!open_index(database_.get(), record, namingIndex_, namingControl_)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initNamingIndex",
              "Failed loading naming index from record " << static_cast<uint32_t>(record));
    return 49;
  }
  return SDK_OK;
}

// ---- Tagged values ----------------------------------------------------------

int TavoFile::getTaggedIntValue(uint32_t& value, uint8_t tag, IndexEntryControl& control) {
  if (groups(control, tag, 1) == 0) return SDK_TAG_MISSING;
  uint32_t read = 0;
  if (control.get_next_sub(&read, 1).failed()) return SDK_TAG_UNREADABLE;
  value = read;
  return SDK_OK;
}

int TavoFile::getTaggedIntArrayValue(std::vector<uint32_t>& values, uint8_t tag,
                                     IndexEntryControl& control) {
  const uint32_t n = groups(control, tag, 1);
  if (n == 0) return SDK_TAG_MISSING;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t read = 0;
    if (control.get_next_sub(&read, 1).failed()) break;
    values.push_back(read);
  }
  return SDK_OK;
}

namespace {

// The pool string at ref with its character references decoded.
int pool_text(IndexEntryControl& control, uint32_t ref, UTF8EncodedString& out) {
  StrDescriptor raw;
  RefusedAllocationWatch watch;
  if (control.get_pool_string(ref, raw, false).failed())
    return watch.any_refused() ? SDK_NO_MEMORY : SDK_TAG_UNREADABLE;
  String source;
  if (raw.get_length() > 0 && !source.copy(raw.get_data(), raw.get_length(), String::ENC_UTF8))
    return SDK_NO_MEMORY;
  source.select_all();
  String decoded;
  if (!f_html_entities_code(source, decoded, false) || watch.any_refused()) return SDK_NO_MEMORY;
  decoded.select_all();
  UTF8EncodedString text(decoded);
  if (!text.is_ok()) return SDK_NO_MEMORY;
  out = text;
  return out.is_ok() ? SDK_OK : SDK_NO_MEMORY;
}

}  // namespace

int TavoFile::getTaggedStringValue(UTF8EncodedString& text, uint8_t tag,
                                   IndexEntryControl& control) {
  uint32_t ref = 0;
  const int result = getTaggedIntValue(ref, tag, control);
  if (result != SDK_OK) return result;
  return pool_text(control, ref, text);
}

int TavoFile::getTaggedStringArrayValue(CombStorage<UTF8EncodedString>& texts, uint8_t tag,
                                        IndexEntryControl& control) {
  std::vector<uint32_t> refs;
  const int result = getTaggedIntArrayValue(refs, tag, control);
  if (result != SDK_OK) return result;
  for (uint32_t ref : refs) {
    UTF8EncodedString text;
    const int read = pool_text(control, ref, text);
    if (read != SDK_OK) return read;
    if (texts.push(text) == CombTable::kNoIndex) return SDK_NO_MEMORY;
  }
  return SDK_OK;
}

int32_t TavoFile::getTagColumn(uint32_t& type, const StrDescriptor& name, uint32_t indexRecord) {
  if (!namingIndex_) return -1;
  IndexState state;
  if (!namingIndex_->search(name, state, true)) return -1;
  if (namingControl_->set_entry(state).failed()) return -1;
  const uint32_t n = groups(*namingControl_, kTagColumns, 3);
  const uint32_t base = getHeaderRecordNumber(kNamingColumns);
  int32_t tag = -1;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t group[3] = {0, 0, 0};
    if (namingControl_->get_next_sub(group, 3).failed()) break;
    if (((base + group[1]) & 0xFFFF) == indexRecord) {
      type = group[0];
      tag = static_cast<int32_t>(group[2] & 0xFF);
    }
  }
  return tag;
}

int TavoFile::getIndexEntry(IndexState& state, Index& index, const StrDescriptor& key, bool exact) {
  if (index.search(key, state, true)) return SDK_OK;
  if (exact) return SDK_NO_SUCH_SKELETON;
  if (state.is_none()) return 31;
  IndexState back = state;
  if (index.canonize(back, -1) == 0) state = back;
  return SDK_OK;
}

// ---- Entries ----------------------------------------------------------------

int TavoFile::getColumnValues(CombStorage<UTF8EncodedString>& values, const StrDescriptor& name,
                              const IndexState& entry, bool images) {
  uint32_t type = 0;
  const int32_t tag = getTagColumn(type, name, getTOCRecordIndex());
  if (tag < 0 || tocControl_->set_entry(entry).failed()) return SDK_OK;
  if (!images) return getTaggedStringArrayValue(values, static_cast<uint8_t>(tag), *tocControl_);
  std::vector<uint32_t> numbers;
  if (getTaggedIntArrayValue(numbers, static_cast<uint8_t>(tag), *tocControl_) != SDK_OK)
    return SDK_OK;
  for (uint32_t number : numbers) {
    String uri;
    if (URIGenerator::generateEmbedURI(uri, number) != 0) return SDK_NO_MEMORY;
    uri.select_all();
    if (values.push(UTF8EncodedString(uri)) == CombTable::kNoIndex) return SDK_NO_MEMORY;
  }
  return SDK_OK;
}

int TavoFile::readTableOfContentsEntryData(TableOfContentsEntryData& entry, IndexState& state) {
  static const char* const kFunction = "readTableOfContentsEntryData";
  if (state.is_none() || !tocIndex_) {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Unexpected error - TOC State is invalid");
    return 44;
  }
  StrDescriptor key;
  RefusedAllocationWatch watch;
  if (tocIndex_->get_entry_text(state, key, false).failed() ||
      tocControl_->set_entry(state).failed()) {
    if (watch.any_refused()) return SDK_NO_MEMORY;
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Unexpected error - TOC State is invalid");
    return 44;
  }
  if (key.get_length() > 0 && !entry.key.concat(key.get_data(), key.get_length(), String::ENC_UTF8))
    return SDK_NO_MEMORY;
  entry.self = state;
  int result = getTaggedStringValue(entry.label, kTagLabel, *tocControl_);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to get TOC Title");
    return result;
  }
  result = getTaggedStringValue(entry.nodeClass, kTagClass, *tocControl_);
  if (result != SDK_OK && result != SDK_TAG_MISSING) {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to get TOC Class");
    return result;
  }
  if ((result = getTaggedIntValue(entry.level, kTagLevel, *tocControl_)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to get TOC level");
    return result;
  }
  if ((result = getTaggedIntValue(entry.position, kTagPosition, *tocControl_)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to get TOC position");
    return result;
  }
  if ((result = getTaggedIntValue(entry.length, kTagLength, *tocControl_)) != SDK_OK) return result;
  const uint8_t links[3] = {kTagParent, kTagFirstChild, kTagLastChild};
  IndexState* targets[3] = {&entry.parent, &entry.firstChild, &entry.lastChild};
  for (int i = 0; i < 3; ++i) {
    IndexState linked = state;
    if (tocControl_->follow_link(linked, links[i])) *targets[i] = linked;
  }
  // Neighbours in the index are siblings only under the same parent.
  for (int32_t step : {1, -1}) {
    IndexState neighbour = state;
    if (tocIndex_->canonize(neighbour, step) != 0) continue;
    IndexState parent = neighbour;
    if (!tocControl_->follow_link(parent, kTagParent)) parent = IndexState();
    if (parent == entry.parent) (step > 0 ? entry.next : entry.previous) = neighbour;
  }
  // Named columns are optional: a failure leaves their lists empty.
  if (getColumnValues(entry.descriptions, text_key("description"), state, false) != SDK_OK)
    entry.descriptions.empty();
  if (getColumnValues(entry.authors, text_key("author"), state, false) != SDK_OK)
    entry.authors.empty();
  if (getColumnValues(entry.mastheadImages, text_key("mastheadImage"), state, true) != SDK_OK)
    entry.mastheadImages.empty();
  if (watch.any_refused()) return SDK_NO_MEMORY;
  return SDK_OK;
}

int TavoFile::getTableOfContentsEntryData(TableOfContentsEntryData& entry, uint32_t position) {
  IndexState state;
  RefusedAllocationWatch watch;
  if (tocIndex_ && textBook_ && position <= 0x7FFFFFFFu &&
      textBook_->get_current_entry(static_cast<int32_t>(position), tocIndex_.get(), state))
    return readTableOfContentsEntryData(entry, state);
  if (watch.any_refused()) return SDK_NO_MEMORY;
  TAVO8_LOG(logger, LEVEL_ERROR, "getTableOfContentsEntryData",
            "Failed getting TOC entry for position " << position);
  return 47;
}

int TavoFile::getTableOfContentsEntryData(TableOfContentsEntryData& entry, IndexState& state) {
  return readTableOfContentsEntryData(entry, state);
}

uint32_t TavoFile::getTableOfContentsRow(const IndexState& state) const {
  return tocIndex_ ? tocIndex_->get_absolute_entry_number(state) : 0xFFFFFFFFu;
}

int TavoFile::tocRow(IndexState& state, uint32_t row, const char* function) {
  state = IndexState();
  if (!tocIndex_ || row >= 0x7FFFFFFFu ||
      tocIndex_->canonize(state, static_cast<int32_t>(row) + 1) != 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, function,
              "Failed to canonize toc index for the given row index");
    return SDK_TAG_UNREADABLE;
  }
  return SDK_OK;
}

int TavoFile::getTableOfContentsEntryDataByIndex(TableOfContentsEntryData& entry, uint32_t row) {
  IndexState state;
  const int result = tocRow(state, row, "getTableOfContentsEntryDataByIndex");
  if (result != SDK_OK) return result;
  return readTableOfContentsEntryData(entry, state);
}

// ---- Named columns ----------------------------------------------------------

int TavoFile::getImageResourcesByTagName(CombStorage<UTF8EncodedString>& uris,
                                         UTF8EncodedString& name, IndexState entry) {
  StrDescriptor key;
  (void)key.attach(name.to_bytes(), name.nb_bytes());
  if (!tocIndex_) return SDK_OK;
  return getColumnValues(uris, key, entry, true);
}

int TavoFile::getStringsByTagName(CombStorage<UTF8EncodedString>& values, UTF8EncodedString& name,
                                  IndexState entry) {
  StrDescriptor key;
  (void)key.attach(name.to_bytes(), name.nb_bytes());
  if (!tocIndex_) return SDK_OK;
  return getColumnValues(values, key, entry, false);
}

int TavoFile::getMetadataListByType(CombStorage<UTF8EncodedString>& names,
                                    CombStorage<UTF8EncodedString>& values, IndexState entry,
                                    uint32_t type) {
  if (!namingIndex_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getMetadataListByType", "Failed to load the naming index");
    return 49;
  }
  if (!tocIndex_) return SDK_OK;
  const uint32_t base = getHeaderRecordNumber(kNamingColumns);
  const uint32_t toc = getTOCRecordIndex();
  IndexState column;
  while (namingIndex_->canonize(column, 1) == 0) {
    if (namingControl_->set_entry(column).failed()) continue;
    std::vector<uint32_t> tags;
    const uint32_t n = groups(*namingControl_, kTagColumns, 3);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t group[3] = {0, 0, 0};
      if (namingControl_->get_next_sub(group, 3).failed()) break;
      if (((base + group[1]) & 0xFFFF) == toc && group[0] == type) tags.push_back(group[2] & 0xFF);
    }
    if (tags.empty()) continue;
    StrDescriptor raw;
    if (namingIndex_->get_entry_text(column, raw, false).failed()) continue;
    UTF8EncodedString name(raw.get_data(), raw.get_length(), String::ENC_UTF8);
    for (uint32_t tag : tags) {
      CombStorage<UTF8EncodedString> found;
      if (tocControl_->set_entry(entry).failed()) return SDK_OK;
      if (type == kStringColumn) {
        if (getTaggedStringArrayValue(found, static_cast<uint8_t>(tag), *tocControl_) ==
            SDK_NO_MEMORY)
          return SDK_NO_MEMORY;
      } else if (type == kImageColumn) {
        std::vector<uint32_t> numbers;
        (void)getTaggedIntArrayValue(numbers, static_cast<uint8_t>(tag), *tocControl_);
        for (uint32_t number : numbers) {
          String uri;
          if (URIGenerator::generateEmbedURI(uri, number) != 0) return SDK_NO_MEMORY;
          uri.select_all();
          if (found.push(UTF8EncodedString(uri)) == CombTable::kNoIndex) return SDK_NO_MEMORY;
        }
      }
      for (uint32_t i = 0; i < found.get_count(); ++i)
        if (names.push(name) == CombTable::kNoIndex || values.push(found[i]) == CombTable::kNoIndex)
          return SDK_NO_MEMORY;
    }
  }
  return SDK_OK;
}

int TavoFile::getStringMetadataList(CombStorage<UTF8EncodedString>& names,
                                    CombStorage<UTF8EncodedString>& values, IndexState entry) {
  return getMetadataListByType(names, values, entry, kStringColumn);
}

int TavoFile::getImageMetadataList(CombStorage<UTF8EncodedString>& names,
                                   CombStorage<UTF8EncodedString>& uris, IndexState entry) {
  return getMetadataListByType(names, uris, entry, kImageColumn);
}

// ---- Secondary tables of contents ------------------------------------------

bool TavoFile::isSecondaryTableOfContentsPresent() {
  if (!isTableOfContentsPresent() || !tocIndex_) return false;
  IndexState state;
  (void)tocIndex_->search(text_key("|"), state, true);
  const uint32_t number = tocIndex_->make_xlink(state);
  return number < tocIndex_->get_total_entries();
}

bool TavoFile::firstChildOf(const IndexState& state, uint32_t& child) {
  IndexState linked = state;
  if (!tocControl_->follow_link(linked, kTagFirstChild)) return false;
  child = tocIndex_->get_absolute_entry_number(linked);
  return child != 0xFFFFFFFFu;
}

int TavoFile::getSecondaryTOCStartIndex(uint32_t& row) {
  if (!isSecondaryTableOfContentsPresent()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSecondaryTOCStartIndex",
              "Book does not contain secondary table of contents");
    return 68;
  }
  IndexState state;
  if (tocIndex_->search(text_key("|"), state, true)) {
    if (tocIndex_->canonize(state, 1) != 0) return 31;
  } else {
    if (state.is_none()) return 31;
    IndexState back = state;
    if (tocIndex_->canonize(back, -1) == 0) state = back;
    if (tocIndex_->canonize(state, 1) != 0) return 31;
  }
  const uint32_t number = tocIndex_->get_absolute_entry_number(state);
  if (number == 0xFFFFFFFFu) return 31;
  row = number;
  return SDK_OK;
}

int TavoFile::getSecondaryTableOfContentsCount(uint32_t& count) {
  uint32_t start = 0;
  const int result = getSecondaryTOCStartIndex(start);
  if (result != SDK_OK) return result;
  const uint32_t total = tocIndex_->get_total_entries();
  IndexState state = tocIndex_->follow_xlink(start);
  if (state.is_none()) return 31;
  // The tables' nodes come first, their entries after them: the first node
  // with a child marks where the entries begin. A child link that points
  // back before the start counts no table.
  const auto span = [start, total](uint32_t child) {
    return child > start && child <= total ? child - start : 0u;
  };
  for (uint32_t number = start; number + 1 < total; ++number) {
    uint32_t child = 0;
    if (firstChildOf(state, child)) {
      count = span(child);
      return SDK_OK;
    }
    if (tocIndex_->canonize(state, 1) != 0) break;
  }
  uint32_t child = 0;
  count = firstChildOf(state, child) ? span(child) : total - start;
  return SDK_OK;
}

int TavoFile::getFirstChildNodeIndex(uint32_t& childRow, uint32_t row) {
  IndexState state;
  const int result = tocRow(state, row, "getFirstChildNodeIndex");
  if (result != SDK_OK) return result;
  uint32_t child = 0;
  if (firstChildOf(state, child)) {
    childRow = child;
  } else {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getFirstChildNodeIndex", "The First child was not found");
  }
  return SDK_OK;
}

int TavoFile::getSecondaryTOCLabel(UTF8EncodedString& label, uint32_t row) {
  IndexState state;
  int result = tocRow(state, row, "getSecondaryTOCLabel");
  if (result != SDK_OK) return result;
  if (tocControl_->set_entry(state).failed()) return SDK_TAG_UNREADABLE;
  result = getTaggedStringValue(label, kTagLabel, *tocControl_);
  if (result != SDK_OK)
    TAVO8_LOG(logger, LEVEL_ERROR, "getSecondaryTOCLabel", "Failed to get TOC Title");
  return result;
}

int TavoFile::getSecondaryTOCClass(UTF8EncodedString& nodeClass, uint32_t row) {
  IndexState state;
  int result = tocRow(state, row, "getSecondaryTOCClass");
  if (result != SDK_OK) return result;
  if (tocControl_->set_entry(state).failed()) return SDK_TAG_UNREADABLE;
  result = getTaggedStringValue(nodeClass, kTagClass, *tocControl_);
  if (result == SDK_TAG_MISSING) return SDK_OK;
  if (result != SDK_OK)
    TAVO8_LOG(logger, LEVEL_ERROR, "getSecondaryTOCClass", "Failed to get TOC Class");
  return result;
}

}  // namespace Tavo8SDK
