// The single auxiliary records of a container version, each in its own
// work database (big-endian numbers):
//   "PAGE"  "PAGE", u32 8, the page-map bytes (PageMapBuilder::write_record)
//   "POSI"  "POSI", u32 8, the position map as UTF-8 JSON text
//   "SRCS"  the packer's 16-byte header ("SRCS", u32 16, u32 47 or 48,
//           u32 1), then the bytes of the sources zip file
// Each work database is closed whatever happens, so that the merge finds
// it complete or empty.
#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/importers/PageMapBuilder.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/Platform.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kTaggedHeader = 8;
constexpr uint32_t kSourcesHeader = 16;
constexpr uint32_t kMaxRecordBytes = 0x7FFFFFFFu;

// Appends a record of header_size + file_size bytes: the header, then the
// file's bytes from its start. False when it cannot be made or the file
// cannot be read whole (the record is then taken out again).
bool append_file_record(PalmDatabase& database, const uint8_t* header, uint32_t header_size,
                        RawFile& file, uint32_t file_size) {
  if (uint64_t{header_size} + file_size > kMaxRecordBytes) return false;
  PalmRecord* record = database.NewRecord(kAppend, header_size + file_size);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) database.ReleaseRecord(record, false);
    return false;
  }
  std::memcpy(out, header, header_size);
  uint32_t read = 0;
  if (file.Seek(0, RAWFILE_SEEK_SET) == 0 && file_size)
    read = file.Read(out + header_size, file_size);
  const uint16_t index = record->GetIndex();
  record->Unlock();
  database.ReleaseRecord(record, true);
  if (read == file_size) return true;
  (void)database.DeleteRecord(index);  // cleanup of a failure already reported
  return false;
}

}  // namespace

bool TavoAssembler::write_page_map(PageMapBuilder* page_map) {
  PalmDatabase* pages = work_ok_ ? work(kWorkPageMap) : nullptr;
  bool written = false;
  if (page_map && pages) {
    char name[kTemporaryPathBytes];
    uint32_t size = sizeof name;
    if (f_make_temporary_name(name, size, nullptr)) {
      const String path(name, String::ENC_UTF8);
      RawFile file;
      if (file.Open(name, OPEN_READ_WRITE, 0) && page_map->write_record(file)) {
        file.Flush();
        const uint32_t length = file.Size();
        uint8_t header[kTaggedHeader];
        std::memcpy(header, "PAGE", 4);
        BookBytes::put32(header + 4, kTaggedHeader);
        written = length < kMaxRecordBytes &&
                  append_file_record(*pages, header, kTaggedHeader, file, length);
      }
      file.Close();
      f_discard_file(path);
    }
  }
  // A work database that could not be saved is reported when the merge
  // reads it back.
  (void)close_work(kWorkPageMap);
  return written;
}

void TavoAssembler::write_sources(SourceAdder* sources) {
  PalmDatabase* packed = work_ok_ ? work(kWorkSources) : nullptr;
  // A packer that failed on the way still owes its archive: the warning
  // tells that the sources are missing.
  if (sources && packed && sources->get_input_kind() != 5 &&
      (sources->is_packing() || sources->failed())) {
    const std::string& archive = sources->archive_path();
    RawFile file;
    bool written = !archive.empty() && file.Open(archive.c_str(), OPEN_READ, 0);
    if (written) {
      const uint32_t length = file.Size();
      const std::string header = sources->record_header();
      written = header.size() == kSourcesHeader && length < kMaxRecordBytes &&
                append_file_record(*packed, reinterpret_cast<const uint8_t*>(header.data()),
                                   kSourcesHeader, file, length);
      file.Close();
    }
    if (!written) {
      const String path(archive.c_str(), String::ENC_UTF8);
      const int id = register_name(path, PERSIST_SHORT);
      set_warning(kWarnSourceFileNotFound, id < 0 ? kNoValue : static_cast<uint32_t>(id));
    }
  }
  (void)close_work(kWorkSources);
}

bool TavoAssembler::write_positions(uint32_t unique_id, bool wanted) {
  PalmDatabase* positions = work_ok_ ? work(kWorkPositions) : nullptr;
  bool written = false;
  if (wanted && positions) {
    PositionMap& map = PositionMap::instance();
    String json;
    if (PositionMap::write_json(json, map.get_version7_offsets(), map.get_version8_offsets(),
                                unique_id)) {
      json.select_all();
      if (json.get_encoding() != String::ENC_UTF8 && json.get_encoding() != String::ENC_NONE)
        json.convert(String::ENC_UTF8);
      const uint32_t length = json.nb_bytes();
      if (length > 0 && length < kMaxRecordBytes - kTaggedHeader) {
        PalmRecord* record = positions->NewRecord(kAppend, kTaggedHeader + length);
        uint8_t* out = record ? record->LockWrite(true) : nullptr;
        if (out) {
          std::memcpy(out, "POSI", 4);
          BookBytes::put32(out + 4, kTaggedHeader);
          std::memcpy(out + kTaggedHeader, json.to_bytes(), length);
          record->Unlock();
          written = true;
        }
        if (record) positions->ReleaseRecord(record, written);
      }
    }
  }
  (void)close_work(kWorkPositions);
  return written;
}
