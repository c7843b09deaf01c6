#include "TavoFormat/PDBModify.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "System/PDBFile.h"

namespace {

constexpr uint32_t kRawRead = OPEN_READ;             // "rb"
constexpr uint32_t kRawReadWrite = OPEN_READ_WRITE;  // "r+b"

}  // namespace

PDBModify::~PDBModify() {
  close();
}

void PDBModify::close() {
  file_.reset();
  f_free(entries_);
  entries_ = nullptr;
  f_free(loaded_);
  loaded_ = nullptr;
  f_free(path_);
  path_ = nullptr;
  record_count_ = 0;
  file_size_ = 0;
  loaded_offset_ = loaded_length_ = 0;
  new_type_ = new_creator_ = 0;
  type_creator_changed_ = false;
  read_only_ = true;
}

Outcome PDBModify::fail_open() {
  close();
  return Outcome::failure();
}

Outcome PDBModify::open(const char* path, uint32_t& creator, uint32_t& type, bool read_only) {
  close();
  if (path == nullptr) return Outcome::failure();
  // Opened for reading first: opening for writing would create a missing file.
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  if (!file || !file->Open(path, kRawRead, 0)) return Outcome::failure();
  if (!read_only) {
    file->Close();
    if (!file->Open(path, kRawReadWrite, 0)) return Outcome::failure();
  }
  file_ = std::move(file);
  read_only_ = read_only;
  const size_t path_length = std::strlen(path);
  path_ = static_cast<char*>(f_alloc(path_length + 1));
  if (path_ == nullptr) return fail_open();
  std::memcpy(path_, path, path_length + 1);

  file_size_ = file_->Size();
  uint8_t head[PDBLayout::kEntriesOffset];
  if (file_size_ < sizeof head || file_size_ > PDBLayout::kMaxFileSize ||
      !PDBLayout::read_at(*file_, 0, head, sizeof head))
    return fail_open();
  std::memcpy(&creator, head + PDBLayout::kCreatorOffset, 4);
  std::memcpy(&type, head + PDBLayout::kTypeOffset, 4);

  const uint16_t count = BookBytes::get16(head + PDBLayout::kCountOffset);
  // The list must lie in the file before it is allocated.
  if (PDBLayout::list_end(count) > file_size_) return fail_open();
  if (count != 0) {
    const uint32_t list_size = count * PDBLayout::kEntrySize;
    entries_ = static_cast<uint8_t*>(f_alloc(list_size));
    if (entries_ == nullptr ||
        !PDBLayout::read_at(*file_, PDBLayout::kEntriesOffset, entries_, list_size) ||
        !PDBLayout::check_entries(entries_, count, file_size_))
      return fail_open();
  }
  record_count_ = count;
  return Outcome::success();
}

int32_t PDBModify::get_record_size(uint16_t index) const {
  if (entries_ == nullptr || index >= record_count_) return -1;
  const uint32_t offset = BookBytes::get32(entries_ + index * PDBLayout::kEntrySize);
  const uint32_t end = index + 1u < record_count_
                           ? BookBytes::get32(entries_ + (index + 1) * PDBLayout::kEntrySize)
                           : file_size_;
  if (end < offset || end > file_size_) return -1;
  return static_cast<int32_t>(end - offset);
}

uint8_t* PDBModify::load_record(uint16_t index, uint32_t& size) {
  const int32_t length = get_record_size(index);
  if (!file_ || length < 0) return nullptr;
  const uint32_t offset = BookBytes::get32(entries_ + index * PDBLayout::kEntrySize);
  const uint32_t n = static_cast<uint32_t>(length);
  uint8_t* bytes = static_cast<uint8_t*>(f_alloc(n));
  if (bytes == nullptr || static_cast<uint64_t>(offset) + n > file_size_ ||
      !PDBLayout::read_at(*file_, offset, bytes, n)) {
    f_free(bytes);
    return nullptr;
  }
  f_free(loaded_);
  loaded_ = bytes;
  loaded_offset_ = offset;
  loaded_length_ = n;
  size = n;
  return loaded_;
}

void PDBModify::set_type_creator(uint32_t type, uint32_t creator) {
  new_type_ = type;
  new_creator_ = creator;
  type_creator_changed_ = true;
}

bool PDBModify::reopen() {
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  if (!file || !file->Open(path_, kRawReadWrite, 0)) return false;
  file_ = std::move(file);
  return true;
}

Outcome PDBModify::save() {
  if (!file_ || read_only_ || path_ == nullptr) return Outcome::failure();
  if (!type_creator_changed_ && loaded_ == nullptr) return Outcome::failure();
  // Someone else changed the file's length: the list no longer describes it.
  if (file_->Size() != file_size_) return Outcome::failure();

  PDBFileReplacement replacement(path_);
  replacement.copy_from(*file_, file_size_);
  if (type_creator_changed_) {
    replacement.write_at(PDBLayout::kTypeOffset, &new_type_, 4);
    replacement.write_at(PDBLayout::kCreatorOffset, &new_creator_, 4);
  }
  if (loaded_ != nullptr) replacement.write_at(loaded_offset_, loaded_, loaded_length_);
  if (!replacement.ok()) return Outcome::failure();
  file_.reset();
  const bool committed = replacement.commit();
  const bool reopened = reopen();
  return Outcome::failure_if(!committed || !reopened || loaded_ == nullptr);
}

Outcome PDBBookModify::open(const char* path, uint32_t& creator, uint32_t& type, bool read_only) {
  creator = 0;
  type = 0;
  if (PDBModify::open(path, creator, type, read_only).failed()) return Outcome::failure();
  if (creator == f_four_char_code("TAVO") || creator == f_four_char_code("REAd"))
    return Outcome::success();
  close();
  return Outcome::failure();
}
