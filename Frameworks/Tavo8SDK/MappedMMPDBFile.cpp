#include "tavo8sdk/MappedMMPDBFile.h"

MappedMMPDBFile::MappedMMPDBFile(std::unique_ptr<PDBFile> file) : file_(std::move(file)) {}

MappedMMPDBFile::~MappedMMPDBFile() {
  file_.reset();
}

std::unique_ptr<MappedMMPDBFile> MappedMMPDBFile::access_database(const char* path, uint32_t flags,
                                                                  uint32_t, uint32_t, EOpenError*) {
  std::unique_ptr<PDBFile> file = PDBFile::OpenDatabase(path, flags, PDB_RECORDS_FROM_FLAGS);
  if (!file) return nullptr;
  return f_make_unique<MappedMMPDBFile>(std::move(file));
}

bool MappedMMPDBFile::rebase(uint16_t n, uint16_t& file_index) const {
  const uint32_t index = static_cast<uint32_t>(n) + recordBase;
  if (index > 0xFFFF) return false;
  file_index = static_cast<uint16_t>(index);
  return true;
}

bool MappedMMPDBFile::Save() {
  return file_->Save();
}

void MappedMMPDBFile::dont_save() {
  file_->dont_save();
}

bool MappedMMPDBFile::handles_direct_access() const {
  return file_->handles_direct_access();
}

PalmRecord* MappedMMPDBFile::GetRecord(uint16_t index) {
  return GetRecord(index, false);
}

PalmRecord* MappedMMPDBFile::GetRecord(uint16_t index, bool writable) {
  uint16_t n = 0;
  return rebase(index, n) ? file_->GetRecord(n, writable) : nullptr;
}

bool MappedMMPDBFile::GetRecordAddress(uint16_t index, uint8_t** address) {
  uint16_t n = 0;
  return rebase(index, n) && file_->GetRecordAddress(n, address);
}

PalmRecord* MappedMMPDBFile::NewRecord(uint16_t index, uint32_t size) {
  uint16_t n = 0;
  return rebase(index, n) ? file_->NewRecord(n, size) : nullptr;
}

void MappedMMPDBFile::ReleaseRecord(PalmRecord* record, bool flag) {
  file_->ReleaseRecord(record, flag);
}

bool MappedMMPDBFile::DeleteRecord(uint16_t index) {
  uint16_t n = 0;
  return rebase(index, n) && file_->DeleteRecord(n);
}

bool MappedMMPDBFile::ResizeRecord(uint16_t index, uint32_t size) {
  uint16_t n = 0;
  return rebase(index, n) && file_->ResizeRecord(n, size);
}

bool MappedMMPDBFile::RecordSize(uint16_t index, uint32_t& size) {
  uint16_t n = 0;
  return rebase(index, n) && file_->RecordSize(n, size);
}

bool MappedMMPDBFile::RecordInfo(uint16_t index, uint32_t* attributes, uint32_t* unique_id) {
  uint16_t n = 0;
  return rebase(index, n) && file_->RecordInfo(n, attributes, unique_id);
}

bool MappedMMPDBFile::SetRecordInfo(uint16_t index, const uint32_t* attributes,
                                    const uint32_t* unique_id) {
  uint16_t n = 0;
  return rebase(index, n) && file_->SetRecordInfo(n, attributes, unique_id);
}

bool MappedMMPDBFile::InsertionSortDatabase(PDBRecordCompareFunction compare, void* context) {
  return file_->InsertionSortDatabase(compare, context);
}

bool MappedMMPDBFile::QuickSortDatabase(PDBRecordCompareFunction compare, void* context) {
  return file_->QuickSortDatabase(compare, context);
}

bool MappedMMPDBFile::FindSortPosition(PDBRecordCompareFunction compare, const uint8_t* data,
                                       const PDBSortInfo& info, uint16_t& index,
                                       void* context) const {
  return file_->FindSortPosition(compare, data, info, index, context);
}

bool MappedMMPDBFile::FindRecordByKey(uint32_t id, uint16_t& index) {
  return file_->FindRecordByKey(id, index);
}

bool MappedMMPDBFile::do_records_use_main_memory() const {
  return file_->do_records_use_main_memory();
}

bool MappedMMPDBFile::do_records_load_slowly() const {
  return file_->do_records_load_slowly();
}

void MappedMMPDBFile::SetDatabaseName(const char* name) {
  file_->SetDatabaseName(name);
}

const char* MappedMMPDBFile::GetDatabaseName() {
  return file_->GetDatabaseName();
}

bool MappedMMPDBFile::SetDatabaseInfo(const uint16_t* attributes, const uint16_t* version,
                                      const uint32_t* modification_number, const uint32_t* type,
                                      const uint32_t* creator) {
  return file_->SetDatabaseInfo(attributes, version, modification_number, type, creator);
}

bool MappedMMPDBFile::DatabaseInfo(uint16_t* attributes, uint16_t* version,
                                   uint32_t* modification_number, uint32_t* type,
                                   uint32_t* creator) const {
  return file_->DatabaseInfo(attributes, version, modification_number, type, creator);
}

bool MappedMMPDBFile::SetDates(const uint32_t* creation, const uint32_t* modification,
                               const uint32_t* backup) {
  return file_->SetDates(creation, modification, backup);
}

bool MappedMMPDBFile::GetDates(uint32_t* creation, uint32_t* modification, uint32_t* backup) const {
  return file_->GetDates(creation, modification, backup);
}

uint16_t MappedMMPDBFile::RecordsCount() const {
  return file_->RecordsCount();
}

bool MappedMMPDBFile::is_mapped() {
  return file_->is_mapped();
}

bool MappedMMPDBFile::remap() {
  return file_->remap();
}
