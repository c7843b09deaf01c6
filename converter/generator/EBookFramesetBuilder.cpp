// The flow table and frameset records (layouts in EBookFramesetBuilder.h).
//
// Writing runs in three passes over the entries: prepare_entries checks
// every tree, converts its names and serialises it once (FLIS form with
// entry-local name numbers, and the FCIS body without its FLIS reference);
// write_flis places the distinct trees and notes where each lies;
// write_fcis places the bodies with those references. Every record is made
// at an upper bound of its size, zeroed, filled and shrunk to its real
// length, so no byte of it is left unset.
#include "converter/generator/EBookFramesetBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"

namespace {

constexpr uint32_t kUnset = 0xFFFFFFFFu;
constexpr uint32_t kNoName = 0xFFFFFFFFu;
constexpr uint32_t kOffsetBits = 16;
constexpr uint16_t kNodeHasChildren = 0x0001;
constexpr uint16_t kNodeStacked = 0x0040;
constexpr uint16_t kNodeFlagMask = 0xFFBE;
constexpr uint32_t kFdstHeader = 12;
constexpr uint32_t kFlisHeader = 8;
constexpr uint32_t kFcisHeader = 20;
constexpr uint32_t kMaxRecordNumber = 0xFFFF;
// Deepest layout tree accepted: deeper than any tree that fits a record.
constexpr uint32_t kMaxTreeDepth = 4096;

uint32_t pad4(uint32_t n) {
  return (n + 3) & ~3u;
}

void append16(std::string& out, uint16_t v) {
  uint8_t b[2];
  BookBytes::put16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}

void append32(std::string& out, uint32_t v) {
  uint8_t b[4];
  BookBytes::put32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

void patch16(std::string& out, size_t at, uint16_t v) {
  BookBytes::put16(reinterpret_cast<uint8_t*>(&out[at]), v);
}

std::string name_bytes(const String& name) {
  return std::string(reinterpret_cast<const char*>(name.to_bytes()), name.nb_bytes());
}

// One record being written: made at its bound, zeroed, filled, released
// and shrunk. Released without change when abandoned.
class RecordFill {
 public:
  RecordFill(PalmDatabase& database, uint32_t index, uint32_t size)
      : database_(database), index_(index), size_(size) {
    if (index > kMaxRecordNumber - 1) return;
    record_ = database.NewRecord(static_cast<uint16_t>(index), size);
    bytes_ = record_ ? record_->LockWrite(true) : nullptr;
    if (bytes_) std::memset(bytes_, 0, size);
  }
  ~RecordFill() { finish(size_); }
  RecordFill(const RecordFill&) = delete;
  RecordFill& operator=(const RecordFill&) = delete;

  uint8_t* bytes() const { return bytes_; }
  // Releases the record and shrinks it to real_size; false when it could
  // not be written or resized.
  bool finish(uint32_t real_size) {
    if (!record_) return false;
    if (bytes_) record_->Unlock();
    database_.ReleaseRecord(record_, bytes_ != nullptr);
    record_ = nullptr;
    const bool written = bytes_ != nullptr;
    bytes_ = nullptr;
    if (!written) return false;
    return real_size == size_ || database_.ResizeRecord(static_cast<uint16_t>(index_), real_size);
  }

 private:
  PalmDatabase& database_;
  uint32_t index_;
  uint32_t size_;
  PalmRecord* record_ = nullptr;
  uint8_t* bytes_ = nullptr;
};

// The FLIS form of one tree: the structure bytes, with each name offset
// holding the number of the name in `names` (kNoName: none), the places
// of those fields, and the distinct names in order of first use.
struct SFlisScratch {
  std::string structure;
  std::vector<uint32_t> name_fields;
  std::vector<std::string> names;

  std::string key() const {
    std::string k = structure;
    for (const std::string& n : names) {
      append32(k, static_cast<uint32_t>(n.size()));
      k += n;
    }
    return k;
  }
};

void serialise_flis(const EBookFramesetBuilder::FramesetDesc& node, bool top, SFlisScratch& out) {
  const uint16_t flags = top ? 0 : static_cast<uint16_t>(node.flags & kNodeFlagMask);
  uint16_t word = flags;
  if (node.is_frameset()) word |= kNodeHasChildren | (node.side_by_side == 0 ? kNodeStacked : 0);
  append16(out.structure, word);
  append16(out.structure, top ? 0 : static_cast<uint16_t>(node.breadth_unit));
  append32(out.structure, top ? 0 : node.breadth);
  uint32_t name = kNoName;
  if (node.name.nb_bytes() > 0) {
    const std::string bytes = name_bytes(node.name);
    const auto found = std::find(out.names.begin(), out.names.end(), bytes);
    name = static_cast<uint32_t>(found - out.names.begin());
    if (found == out.names.end()) out.names.push_back(bytes);
    out.name_fields.push_back(static_cast<uint32_t>(out.structure.size()));
  }
  append32(out.structure, name);
  if (!node.is_frameset()) return;
  const size_t head = out.structure.size();
  append16(out.structure, static_cast<uint16_t>(node.child_count()));
  append16(out.structure, 0);
  for (uint32_t i = 0; i < node.child_count(); ++i) serialise_flis(node.child(i), false, out);
  patch16(out.structure, head + 2, static_cast<uint16_t>((out.structure.size() - head - 4) / 4));
}

// The FCIS form of a frameset's children part: u16 count, u16 words, then
// each child (frameset: its own children part; frame: u32 flow).
void serialise_body(const EBookFramesetBuilder::FramesetDesc& node, std::string& out) {
  const size_t head = out.size();
  append16(out, static_cast<uint16_t>(node.child_count()));
  append16(out, 0);
  for (uint32_t i = 0; i < node.child_count(); ++i) {
    const EBookFramesetBuilder::FramesetDesc& child = node.child(i);
    if (child.is_frameset())
      serialise_body(child, out);
    else
      append32(out, static_cast<uint32_t>(child.flow));
  }
  patch16(out, head + 2, static_cast<uint16_t>((out.size() - head - 4) / 4));
}

}  // namespace

// ---- FramesetDesc ------------------------------------------------------------------------

// Copying has no result: a caller that must know whether the whole tree
// came over calls copy_from.
EBookFramesetBuilder::FramesetDesc::FramesetDesc(const FramesetDesc& other) {
  (void)copy_from(other);
}

EBookFramesetBuilder::FramesetDesc& EBookFramesetBuilder::FramesetDesc::operator=(
    const FramesetDesc& other) {
  if (this != &other) (void)copy_from(other);
  return *this;
}

bool EBookFramesetBuilder::FramesetDesc::copy_from(const FramesetDesc& other) {
  if (this == &other) return true;
  // The copy is made aside first: other may lie inside this node's tree.
  bool complete = true;
  FOwned<CombStorage<FramesetDesc>> list;
  if (other.children) {
    list = f_make<CombStorage<FramesetDesc>>();
    const uint32_t n = other.child_count();
    complete = list && list->extends_to(n);
    for (uint32_t i = 0; complete && i < n; ++i) {
      FramesetDesc* child = list->new_top();
      complete = child && child->copy_from(other.child(i));
    }
  }
  String copied;
  if (other.name.nb_bytes() > 0)
    complete = copied.copy(other.name.to_bytes(), other.name.nb_bytes(), other.name.get_type(),
                           other.name.get_encoding()) &&
               complete;
  else
    copied.set_encoding(other.name.get_encoding());
  breadth_unit = other.breadth_unit;
  breadth = other.breadth;
  side_by_side = other.side_by_side;
  name.move_from(copied);
  flags = other.flags;
  flow = other.flow;
  entry_flags = other.entry_flags;
  children = std::move(list);
  return complete;
}

bool EBookFramesetBuilder::FramesetDesc::make_frameset() {
  if (!children) children = f_make<CombStorage<FramesetDesc>>();
  return children != nullptr;
}

bool EBookFramesetBuilder::FramesetDesc::add_child(const FramesetDesc& node, int32_t index) {
  FramesetDesc copy;
  if (!copy.copy_from(node)) return false;
  return add_child(std::move(copy), index);
}

bool EBookFramesetBuilder::FramesetDesc::add_child(FramesetDesc&& node, int32_t index) {
  FramesetDesc taken(std::move(node));
  if (!make_frameset()) return false;
  const uint32_t n = children->get_count();
  if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) > n)) return false;
  const uint32_t at = index == -1 ? n : static_cast<uint32_t>(index);
  if (!children->new_top()) return false;
  for (uint32_t i = n; i > at; --i) (*children)[i] = std::move((*children)[i - 1]);
  (*children)[at] = std::move(taken);
  return true;
}

void EBookFramesetBuilder::FramesetDesc::clear() {
  children.reset();
}

// ---- Filling ---------------------------------------------------------------------------

EBookFramesetBuilder::EBookFramesetBuilder() = default;
EBookFramesetBuilder::~EBookFramesetBuilder() = default;

bool EBookFramesetBuilder::set_flow(int32_t index, uint32_t start, uint32_t end) {
  if (index < 0) return false;
  const uint32_t at = static_cast<uint32_t>(index);
  const uint32_t n = flows_.get_count();
  if (at >= n) {
    if (!flows_.extends_to(at + 1)) return false;
    for (uint32_t i = n; i < at; ++i) flows_[i] = SFlow();
  }
  flows_[at] = SFlow{start, end};
  return true;
}

bool EBookFramesetBuilder::add_index_entry(FramesetDesc& node, uint32_t position) {
  const uint32_t n = entries_.get_count();
  if (n > 0 && position < entries_[n - 1].position) return false;
  FramesetIndexEntry* entry = entries_.new_top();
  if (!entry) return false;
  entry->position = position;
  FramesetDesc& top = entry->top;
  top.breadth_unit = node.breadth_unit;
  top.breadth = node.breadth;
  top.side_by_side = node.side_by_side;
  top.name.empty();
  if (node.name.nb_bytes() > 0 && !top.name.copy(node.name.to_bytes(), node.name.nb_bytes(),
                                                 node.name.get_type(), node.name.get_encoding())) {
    entries_.truncate(n);
    return false;
  }
  top.flags = node.flags;
  top.flow = node.flow;
  top.entry_flags = node.entry_flags;
  top.children = std::move(node.children);
  return true;
}

// ---- Writing ---------------------------------------------------------------------------

bool EBookFramesetBuilder::write_records(PalmDatabase& database, uint16_t first_record,
                                         FramesetRecordInfo& info) {
  if (!write_flow_table(database, first_record, info)) return false;
  uint32_t next = first_record;
  if (info.fdst_count > 0) next = uint32_t{info.fdst_first} + info.fdst_count;
  if (entries_.get_count() == 0) {
    info.flis_first = FramesetRecordInfo::kNone;
    info.flis_count = 0;
    info.fcis_first = FramesetRecordInfo::kNone;
    info.fcis_count = 0;
    return true;
  }
  if (next >= kMaxRecordNumber || !prepare_entries()) return false;
  bool written = write_flis(database, static_cast<uint16_t>(next), info);
  next = uint32_t{info.flis_first} + info.flis_count;
  written =
      written && next < kMaxRecordNumber && write_fcis(database, static_cast<uint16_t>(next), info);
  scratch_.reset();
  return written;
}

bool EBookFramesetBuilder::write_flow_table(PalmDatabase& database, uint16_t first,
                                            FramesetRecordInfo& info) {
  if (text_length_ < main_text_length_) return false;
  const uint32_t n = flows_.get_count();
  if (n < 2) {
    info.fdst_first = FramesetRecordInfo::kNone;
    info.fdst_count = 0;
    info.flow_count = 1;
    if (n == 0) return true;
    return flows_[0].start == 0 && flows_[0].end == main_text_length_ &&
           flows_[0].end == text_length_;
  }
  const uint64_t limit = record_limit_;
  uint64_t records = 1;
  uint64_t capacity = n;
  if (uint64_t{n} * 8 + kFdstHeader >= limit) {
    records = (uint64_t{n} * 8 + (limit - kFdstHeader) - 1) / (limit - kFdstHeader);
    capacity = (n + records - 1) / records;
  }
  if (first + records > kMaxRecordNumber) return false;
  for (uint64_t k = 0; k < records; ++k) {
    const uint32_t size = static_cast<uint32_t>(capacity * 8 + kFdstHeader);
    RecordFill record(database, static_cast<uint32_t>(first + k), size);
    uint8_t* out = record.bytes();
    if (!out) return false;
    std::memcpy(out, "FDST", 4);
    BookBytes::put32(out + 4, kFdstHeader);
    BookBytes::put32(out + 8, static_cast<uint32_t>(capacity));
    for (uint64_t slot = 0; slot < capacity; ++slot) {
      const uint64_t f = k * capacity + slot;
      if (f >= n) break;
      const SFlow& flow = flows_[static_cast<uint32_t>(f)];
      if (flow.start == kUnset || flow.end == kUnset) {
        record.finish(size);
        return false;
      }
      BookBytes::put32(out + kFdstHeader + slot * 8, flow.start);
      BookBytes::put32(out + kFdstHeader + slot * 8 + 4, flow.end);
    }
    if (!record.finish(size)) return false;
  }
  info.fdst_first = first;
  info.fdst_count = static_cast<uint16_t>(records);
  info.flow_count = static_cast<int32_t>(n);
  return true;
}

namespace {

// Checks the frames of a tree against the flow table and converts its
// names; counts its FLIS bytes (12 a node, 4 more for a child list, each
// non-empty name + 2), its name bytes and its nodes below the top.
struct STreeWalk {
  int32_t code_page = 65001;
  uint32_t flow_count = 0;
  std::vector<std::pair<uint32_t, uint32_t>> flows;
  uint64_t flis_size = 0;
  uint64_t name_size = 0;
  uint64_t nodes_below_top = 0;

  bool walk(EBookFramesetBuilder::FramesetDesc& node, uint32_t depth) {
    if (depth > kMaxTreeDepth) return false;
    if (depth > 0) ++nodes_below_top;
    flis_size += 12;
    if (node.name.nb_bytes() > 0) {
      const int32_t encoding = node.name.get_encoding();
      if (encoding != code_page && encoding != String::ENC_NONE && !node.name.convert(code_page))
        return false;
      flis_size += node.name.nb_bytes() + 2;
      name_size += node.name.nb_bytes() + 2;
    }
    if (!node.is_frameset()) {
      if (node.flow < 0 || static_cast<uint32_t>(node.flow) >= flow_count) return false;
      const auto& pair = flows[static_cast<uint32_t>(node.flow)];
      return pair.first != kUnset && pair.second != kUnset;
    }
    flis_size += 4;
    for (uint32_t i = 0; i < node.child_count(); ++i)
      if (!walk(node.child(i), depth + 1)) return false;
    return true;
  }
};

}  // namespace

// The serialised trees and bodies between prepare_entries and the writers.
struct EBookFramesetBuilder::Scratch {
  std::vector<SFlisScratch> flis;   // per entry (empty for shared ones)
  std::vector<std::string> bodies;  // per entry
};

bool EBookFramesetBuilder::prepare_entries() {
  extended_ = 0;
  const uint32_t n = entries_.get_count();
  sizes_.empty();
  if (!sizes_.extends_to(n)) return false;
  STreeWalk walk;
  walk.code_page = code_page_;
  walk.flow_count = flows_.get_count();
  for (uint32_t f = 0; f < walk.flow_count; ++f)
    walk.flows.emplace_back(flows_[f].start, flows_[f].end);
  for (uint32_t i = 0; i < n; ++i) {
    FramesetDesc& top = entries_[i].top;
    if (!top.is_frameset()) return false;
    walk.flis_size = walk.name_size = walk.nodes_below_top = 0;
    if (!walk.walk(top, 0)) return false;
    if (top.entry_flags > 1) extended_ = 1;
    SEntrySizes& s = sizes_[i];
    s = SEntrySizes();
    // Sizes past a record are kept as too large: the writers refuse them.
    s.flis_size = static_cast<int32_t>(std::min<uint64_t>(walk.flis_size, 0x7FFFFFFF));
    s.name_size = static_cast<int32_t>(std::min<uint64_t>(walk.name_size, 0x7FFFFFFF));
    s.body_size = static_cast<int32_t>(std::min<uint64_t>(walk.nodes_below_top * 4, 0x7FFFFFF0));
  }
  scratch_ = std::make_unique<Scratch>();
  Scratch& scratch = *scratch_;
  scratch.flis.assign(n, SFlisScratch());
  scratch.bodies.assign(n, std::string());
  std::unordered_map<std::string, int32_t> canonical;
  for (uint32_t i = 0; i < n; ++i) {
    SEntrySizes& s = sizes_[i];
    s.body_size += extended_ ? 12 : 8;
    SFlisScratch flis;
    serialise_flis(entries_[i].top, true, flis);
    const auto found = canonical.emplace(flis.key(), static_cast<int32_t>(i));
    s.canonical = found.first->second;
    if (found.second) scratch.flis[i] = std::move(flis);
  }
  return true;
}

bool EBookFramesetBuilder::write_flis(PalmDatabase& database, uint16_t first,
                                      FramesetRecordInfo& info) {
  Scratch& scratch = *scratch_;
  const uint32_t n = entries_.get_count();
  const uint64_t limit8 = record_limit_ - kFlisHeader;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (sizes_[i].canonical == static_cast<int32_t>(i)) sum += sizes_[i].flis_size;
  uint64_t target = sum;
  if (sum > limit8) {
    const uint64_t m = (sum + limit8 - 1) / limit8;
    target = (sum + m - 1) / m;
  }
  // Greedy grouping of the canonical entries into records.
  std::vector<std::vector<uint32_t>> groups(1);
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (sizes_[i].canonical != static_cast<int32_t>(i)) continue;
    const uint64_t size = static_cast<uint64_t>(sizes_[i].flis_size);
    if (size >= limit8) return false;
    const bool joins =
        sum <= limit8 || groups.back().empty() || (bytes < target && bytes + size < limit8);
    if (!joins) {
      groups.emplace_back();
      bytes = 0;
    }
    groups.back().push_back(i);
    bytes += size;
  }
  if (uint64_t{first} + groups.size() > kMaxRecordNumber) return false;
  for (size_t k = 0; k < groups.size(); ++k) {
    uint64_t bound = 0;
    uint32_t structure = 0;
    for (uint32_t i : groups[k]) {
      bound += static_cast<uint64_t>(sizes_[i].flis_size);
      structure += static_cast<uint32_t>(scratch.flis[i].structure.size());
    }
    const uint32_t allocated = pad4(static_cast<uint32_t>(bound)) + kFlisHeader;
    RecordFill record(database, first + static_cast<uint32_t>(k), allocated);
    uint8_t* out = record.bytes();
    if (!out) return false;
    std::memcpy(out, "FLIS", 4);
    BookBytes::put32(out + 4, kFlisHeader);
    uint32_t at = kFlisHeader;
    uint32_t names_at = kFlisHeader + structure;
    std::unordered_map<std::string, uint32_t> written;
    for (uint32_t i : groups[k]) {
      SFlisScratch& flis = scratch.flis[i];
      sizes_[i].flis_record = static_cast<int32_t>(k);
      sizes_[i].flis_offset = static_cast<int32_t>(at);
      std::memcpy(out + at, flis.structure.data(), flis.structure.size());
      for (uint32_t field : flis.name_fields) {
        const uint32_t local = BookBytes::get32(out + at + field);
        const std::string& name = flis.names[local];
        auto place = written.emplace(name, names_at);
        if (place.second) {
          BookBytes::put16(out + names_at, static_cast<uint16_t>(name.size()));
          std::memcpy(out + names_at + 2, name.data(), name.size());
          names_at += 2 + static_cast<uint32_t>(name.size());
        }
        BookBytes::put32(out + at + field, place.first->second);
      }
      at += static_cast<uint32_t>(flis.structure.size());
    }
    if (!record.finish(pad4(names_at))) return false;
  }
  // Shared entries point where their canonical entry went.
  for (uint32_t i = 0; i < n; ++i) {
    const SEntrySizes& canonical = sizes_[static_cast<uint32_t>(sizes_[i].canonical)];
    sizes_[i].flis_record = canonical.flis_record;
    sizes_[i].flis_offset = canonical.flis_offset;
  }
  info.flis_first = first;
  info.flis_count = static_cast<uint16_t>(groups.size());
  return true;
}

bool EBookFramesetBuilder::write_fcis(PalmDatabase& database, uint16_t first,
                                      FramesetRecordInfo& info) {
  Scratch& scratch = *scratch_;
  const uint32_t n = entries_.get_count();
  const int64_t limit = record_limit_;
  int64_t largest = 0;
  int64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) {
    std::string& body = scratch.bodies[i];
    const uint32_t reference = static_cast<uint32_t>(sizes_[i].flis_record) << kOffsetBits |
                               static_cast<uint32_t>(sizes_[i].flis_offset);
    append32(body, reference);
    serialise_body(entries_[i].top, body);
    if (extended_) append32(body, entries_[i].top.entry_flags);
    largest = std::max<int64_t>(largest, static_cast<int64_t>(body.size()));
    total += static_cast<int64_t>(body.size()) + 8;
  }
  if (largest > limit - 32) return false;
  const int64_t estimate = total / (limit - 24);
  const int64_t reserve = (estimate + 1) * 4;
  std::vector<uint32_t> end_positions;
  std::vector<uint32_t> first_table;  // record 0's body references
  uint32_t placed = 0;
  uint32_t k = 0;
  while (placed < n) {
    if (uint64_t{first} + k >= kMaxRecordNumber) return false;
    const uint32_t allocated = static_cast<uint32_t>(largest + limit);
    RecordFill record(database, first + k, allocated);
    uint8_t* out = record.bytes();
    if (!out) return false;
    int64_t room = limit - kFcisHeader - (k == 0 ? reserve : 0);
    uint32_t at = kFcisHeader;
    std::unordered_map<std::string, uint32_t> bodies;
    std::vector<std::pair<uint32_t, uint32_t>> items;  // position, body offset
    while (placed < n) {
      const std::string& body = scratch.bodies[placed];
      const auto found = bodies.find(body);
      if (found != bodies.end()) {
        if (room < 8) break;
        room -= 8;
        items.emplace_back(entries_[placed].position, found->second);
      } else {
        const int64_t need = static_cast<int64_t>(body.size()) + 8;
        if (room < need) break;
        room -= need;
        std::memcpy(out + at, body.data(), body.size());
        bodies.emplace(body, at);
        items.emplace_back(entries_[placed].position, at);
        at += static_cast<uint32_t>(body.size());
      }
      ++placed;
      if (placed < n) room -= 8;
    }
    // A record that takes nothing would never end.
    if (items.empty()) return false;
    const uint32_t table = static_cast<uint32_t>(items.size()) * 8;
    std::memmove(out + kFcisHeader + table, out + kFcisHeader, at - kFcisHeader);
    for (size_t e = 0; e < items.size(); ++e) {
      const uint32_t reference = k << kOffsetBits | (items[e].second + table);
      BookBytes::put32(out + kFcisHeader + e * 8, items[e].first);
      BookBytes::put32(out + kFcisHeader + e * 8 + 4, reference);
      if (k == 0) first_table.push_back(reference);
    }
    std::memcpy(out, "FCIS", 4);
    BookBytes::put32(out + 4, kFcisHeader);
    BookBytes::put32(out + 8, kOffsetBits);
    BookBytes::put32(out + 12, static_cast<uint32_t>(items.size()));
    BookBytes::put32(out + 16, static_cast<uint32_t>(extended_));
    if (!record.finish(at + table)) return false;
    end_positions.push_back(placed < n ? entries_[placed].position : main_text_length_);
    ++k;
  }
  // The end-position table goes into record 0, in front of its items.
  const uint32_t grow = k * 4;
  uint32_t size0 = 0;
  if (!database.RecordSize(first, size0) || !database.ResizeRecord(first, size0 + grow))
    return false;
  PalmRecord* record = database.GetRecord(first, true);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) database.ReleaseRecord(record, false);
    return false;
  }
  std::memmove(out + kFcisHeader + grow, out + kFcisHeader, size0 - kFcisHeader);
  for (uint32_t r = 0; r < k; ++r) BookBytes::put32(out + kFcisHeader + r * 4, end_positions[r]);
  for (size_t e = 0; e < first_table.size(); ++e)
    BookBytes::put32(out + kFcisHeader + grow + e * 8 + 4, first_table[e] + grow);
  record->Unlock();
  database.ReleaseRecord(record, true);
  info.fcis_first = first;
  info.fcis_count = static_cast<uint16_t>(k);
  return true;
}
