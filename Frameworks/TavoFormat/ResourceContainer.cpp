#include "TavoFormat/ResourceContainer.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "TavoFormat/BrevelUriText.h"
#include "TavoFormat/MediaTypes.h"

using namespace brevel_text;

namespace {

// Read-only access to an existing database.
constexpr uint32_t kReadAccess = OPEN_READ_BOOK;
constexpr int64_t kInt32Max = 0x7FFFFFFF;

// Plain unsigned decimal that fits 31 bits; false for anything else.
bool parse_decimal(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kInt32Max) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// One "id:first-last" entry; false when it is malformed.
bool parse_entry(std::string_view entry, std::string_view& id, int32_t& first, int32_t& last) {
  id = piece(entry, ':', 0);
  if (id.empty()) return false;
  const std::string_view range = piece(entry, ':', 1);
  if (piece_count(range, '-') != 2) return false;
  return parse_decimal(piece(range, '-', 0), first) && parse_decimal(piece(range, '-', 1), last) &&
         first <= last;
}

// Header record of a container database (record 0), big-endian:
//   offset  size  type    meaning
//   0       4     bytes   magic "CONT"
//   4       4     uint32  length of the header record (>= 48, <= record size)
//   8       2     uint16  generator value (1)
//   10      2     uint16  number of resources
//   12      4     uint32  text encoding (code page)
//   16      4     uint32  generator value
//   20      4     uint32  generator value (1)
//   24      4     uint32  generator value
//   28      4     uint32  count repeated by EXTH item 125
//   32      4     uint32  first record of the resource list
//   36      4     uint32  number of records of the resource list
//   40      4     uint32  offset of the title in the header record
//   44      4     uint32  length of the title
//   48      ...           EXTH block, title, padding (read elsewhere)
bool decode_header(const BookBytes& bytes, uint32_t record_count, TContainerHeaderRecord& h) {
  if (!bytes.has(0, ContainerUtils::kHeaderSize)) return false;
  if (std::memcmp(bytes.data(), "CONT", 4) != 0) return false;
  std::memcpy(h.magic, bytes.data(), 4);
  h.header_length = bytes.u32(4);
  h.generator_value_8 = bytes.u16(8);
  h.resource_count = bytes.u16(10);
  h.encoding = bytes.u32(12);
  h.generator_value_16 = bytes.u32(16);
  h.generator_value_20 = bytes.u32(20);
  h.generator_value_24 = bytes.u32(24);
  h.exth_count = bytes.u32(28);
  h.resource_list_first = bytes.u32(32);
  h.resource_list_count = bytes.u32(36);
  h.title_offset = bytes.u32(40);
  h.title_length = bytes.u32(44);
  if (h.header_length < ContainerUtils::kHeaderSize || h.header_length > bytes.size()) {
    return false;
  }
  if (h.title_length != 0 && (h.title_offset < ContainerUtils::kHeaderSize ||
                              uint64_t{h.title_offset} + h.title_length > h.header_length)) {
    return false;
  }
  // The resource list lies after the header record and inside the database.
  if (h.resource_list_count != 0 &&
      (h.resource_list_first == 0 ||
       uint64_t{h.resource_list_first} + h.resource_list_count > record_count)) {
    return false;
  }
  return true;
}

std::unique_ptr<PalmDatabase> open_container(const String& path) {
  const SystemText p(path);
  if (!p.ok() || p.view().empty()) return nullptr;
  const std::string name(p.view());
  return PalmDatabase::access_database(name.c_str(), kReadAccess, 0, 0, nullptr);
}

// Appends the text of one record (up to its end or its first zero byte).
bool append_record_text(PalmDatabase& db, uint32_t index, TextBuilder& text) {
  PalmRecord* record = db.GetRecord(static_cast<uint16_t>(index), false);
  if (!record) return false;
  const uint8_t* bytes = record->Lock();
  if (bytes) {
    const uint32_t size = record->GetSize();
    const void* zero = std::memchr(bytes, 0, size);
    const size_t n = zero ? static_cast<const uint8_t*>(zero) - bytes : size;
    text.add(std::string_view(reinterpret_cast<const char*>(bytes), n));
    record->Unlock();
  }
  db.ReleaseRecord(record, false);
  return bytes != nullptr;
}

// Appends a zero-terminated copy of piece to out.
bool append_copy(std::string_view piece, CombStorage<const unsigned char*>& out) {
  unsigned char* copy = static_cast<unsigned char*>(f_alloc(piece.size() + 1));
  if (!copy) return false;
  std::memcpy(copy, piece.data(), piece.size());
  copy[piece.size()] = 0;
  if (out.push(copy) == CombTable::kNoIndex) {
    f_free(copy);
    return false;
  }
  return true;
}

}  // namespace

bool ContainerUtils::parseContainersinfoString(String& info, CombStorage<ContainerInfo>& out,
                                               uint32_t firstRecord) {
  const SystemText text(info);
  if (!text.ok()) return false;
  const std::string_view all = text.view();
  int64_t offset = 0;  // records of the entries before this one
  int32_t position = 0;
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = std::min(all.find('|', start), all.size());
    const std::string_view entry = all.substr(start, end - start);
    if (entry.empty()) return true;
    std::string_view id;
    ContainerInfo info_entry;
    if (!parse_entry(entry, id, info_entry.first, info_entry.last)) return false;
    const int64_t base = int64_t{firstRecord} + offset;
    if (base > kInt32Max) return false;
    info_entry.record_base = static_cast<int32_t>(base);
    info_entry.index = position++;
    // An entry whose id cannot be copied, or that the list cannot take, is
    // dropped; the parse goes on.
    // Moving the id in allocates nothing, so a stored entry is always whole.
    if (f_store_text(info_entry.id, id, String::ENC_SYSTEM)) {
      if (ContainerInfo* slot = out.new_top()) {
        slot->id.move_from(info_entry.id);
        slot->first = info_entry.first;
        slot->last = info_entry.last;
        slot->record_base = info_entry.record_base;
        slot->resource_count = info_entry.resource_count;
        slot->index = info_entry.index;
      }
    }
    offset = int64_t{info_entry.last} + 1;
    start = end + 1;
  }
  return true;
}

bool ContainerUtils::generateContainersRecordInfo(CombStorage<ContainerInfo>& list, String& out,
                                                  String::EEncoding encoding) {
  TextBuilder b;
  for (uint32_t i = 0; i < list.get_count(); ++i) {
    const ContainerInfo& info = list[i];
    const SystemText id(info.id);
    if (!id.ok()) return false;
    char first[12];
    char last[12];
    const auto f = std::to_chars(first, first + sizeof first, info.first);
    const auto l = std::to_chars(last, last + sizeof last, info.last);
    b.add(id.view()).add(colonSeparator).add(std::string_view(first, f.ptr - first));
    b.add(dashSeparator).add(std::string_view(last, l.ptr - last)).add(containerSeparator);
  }
  return b.store(out, encoding);
}

bool ContainerUtils::getMimeTypeFromResourceType(uint32_t type, String& out) {
  static constexpr const char* kMimes[] = {MimeTypes::IMAGE_JPG, MimeTypes::IMAGE_GIF,
                                           MimeTypes::IMAGE_PNG, MimeTypes::IMAGE_BMP};
  return type >= 4 || f_store_text(out, kMimes[type], String::ENC_SYSTEM);
}

bool ContainerUtils::populateHeaderFromContainer(PalmDatabase* database,
                                                 TContainerHeaderRecord& header) {
  if (!database) return false;
  PalmRecord* record = database->GetRecord(0, false);
  if (!record) return false;
  const uint8_t* bytes = record->Lock();
  bool ok = false;
  if (bytes) {
    ok = decode_header(BookBytes(bytes, record->GetSize()), database->RecordsCount(), header);
    record->Unlock();
  }
  database->ReleaseRecord(record, false);
  return ok;
}

bool ContainerUtils::populateHeaderFromContainer(String path, TContainerHeaderRecord& header) {
  std::unique_ptr<PalmDatabase> db = open_container(path);
  return db && populateHeaderFromContainer(db.get(), header);
}

bool ContainerUtils::populateResourceListFromContainer(String path,
                                                       CombStorage<const unsigned char*>& out) {
  std::unique_ptr<PalmDatabase> db = open_container(path);
  TContainerHeaderRecord header;
  if (!db || !populateHeaderFromContainer(db.get(), header)) return false;
  TextBuilder joined;
  const uint32_t end = header.resource_list_first + header.resource_list_count;
  for (uint32_t i = header.resource_list_first; i < end; ++i) {
    if (!append_record_text(*db, i, joined)) return false;
  }
  if (!joined.ok()) return false;
  const std::string_view all = joined.view();
  size_t start = 0;
  while (start <= all.size()) {
    const size_t stop = std::min(all.find('|', start), all.size());
    const std::string_view piece_text = all.substr(start, stop - start);
    if (starts_with_ci(piece_text, BrevelURIFormat::BREVEL_SCHEMA) &&
        !append_copy(piece_text, out)) {
      return false;
    }
    start = stop + 1;
  }
  return true;
}

void ContainerUtils::freeResourceList(CombStorage<const unsigned char*>& out) {
  for (uint32_t i = 0; i < out.get_count(); ++i) {
    f_free(const_cast<unsigned char*>(out[i]));
    out[i] = nullptr;
  }
  out.empty();
}
